// Made-up programs for the page's model and narrator tests: each is a text
// whose places are named by marks ("//@name" ends a line), with the
// description the page's builder would give of it (doc/web.md, "The
// program's description"). Each program's text holds the class's members
// too, in the same file.
"use strict";
const assert = require("node:assert");

const CTOR = "Person::Person()", DTOR = "Person::~Person()";
const CLASS = `
Person::Person()        //@ctor
{
}                       //@ctor-end
Person::~Person()       //@dtor
{
}                       //@dtor-end`;

// A program's text: its marks (name: line) and the places' names (line: name).
function marked(text) {
  const marks = {}, names = {};
  (text + CLASS).split("\n").forEach((line, i) => {
    for (const [, name] of line.matchAll(/@([\w-]+)/g)) {
      marks[name] = i + 1;
      names[i + 1] = names[i + 1] || name;
    }
  });
  const at = (name) => {
    assert.ok(name in marks, `no mark @${name}`);
    return marks[name];
  };
  return { at, name: (line) => names[line] || `line ${line}` };
}

// The table index the made-up programs' library code runs at, where a
// program has a library (its functions are at 1, 2, ...).
const LIBRARY = 1000;

// The builder's description of a made-up program, whole, as its schema has
// it: its file (main.cpp, unless the program names another), its functions
// (main and the class's members, and `functions` from a name to [first
// mark, last mark, events, more of the definition]), each at a table index
// of its own, its objects, and the classes and holders it has (none unless
// the program adds them).
function described(text, functions, objects, statics = [], classes = () => ({})) {
  const { at, name } = marked(text);
  const definition = (kind, first, last, events = [], extra = {}) => Object.assign(
    { kind, type: kind === "function" ? null : "Person", file: 0, line: at(first), end: at(last), events,
      pauses: [], role: kind === "function" ? null : kind === "constructor" ? "default" : "destructor" },
    extra);
  const definitions = { [CTOR]: definition("constructor", "ctor", "ctor-end"),
                        [DTOR]: definition("destructor", "dtor", "dtor-end") };
  for (const [fn, [first, last, events, extra]] of Object.entries(functions(at))) {
    definitions[fn] = definition("function", first, last, events, extra);
  }
  const indices = Object.fromEntries(Object.keys(definitions).map((fn, i) => [String(i + 1), fn]));
  return { program: { files: [{ name: "main.cpp", text: text + CLASS }], functions: indices, definitions,
                      objects: objects(at), statics, classes: classes(at), holders: [] }, name, at };
}
const automatic = (name, owner, at) => ({ type: "Person", name, storage: "automatic", owner, at: [0, at] });

const SHIPPED = described(`
int main()              //@main
{
    {
        Person person;  //@person
    }                   //@block-end
    console::pause();   //@pause
}                       //@main-end`,
(at) => ({ main: ["main", "main-end", [{ made: 0 }, { ended: 0, how: "scope", at: [0, at("block-end")] }],
                  { pauses: [[0, at("pause")]] }] }),
(at) => [automatic("person", "main", at("person"))]);

const TWICE = described(`
void visit()            //@visit
{
    static Person once; //@once
    Person each;        //@each
}                       //@visit-end
int main()              //@main
{
    visit();
    visit();
}                       //@main-end`,
(at) => ({ main: ["main", "main-end"],
           "visit()": ["visit", "visit-end", [{ made: 0 }, { made: 1 },
                                              { ended: 1, how: "scope", at: [0, at("visit-end")] }]] }),
(at) => [{ type: "Person", name: "once", storage: "static", owner: "visit()", at: [0, at("once")], once: true },
         automatic("each", "visit()", at("each"))]);

// The order is known up to the loop.
const LOOP = described(`
int main()              //@main
{
    Person first;       //@first
    for (int i = 0; i < 2; ++i)
        Person looped;  //@looped
}                       //@main-end`,
(at) => ({ main: ["main", "main-end", [{ made: 0 }]] }),
(at) => [automatic("first", "main", at("first")), automatic("looped", "main", at("looped"))]);

// Every kind of step the narrator tells: functions before and after main,
// an object with static storage, a named one, a temporary, new with and
// without a pointer to keep it, a call, the pause, then a loop past which
// no object can be named.
const EVERY = described(`
Person everyone;                //@everyone
void helper()                   //@helper
{
}                               //@helper-end
void visit()                    //@visit
{
    Person inside;              //@inside
}                               //@visit-end
int main()                      //@main
{
    Person host;                //@host
    Person{};                   //@temporary
    Person* guest = new Person; //@new
    delete guest;               //@delete
    new Person;                 //@leaked
    visit();
    helper();
    console::pause();           //@pause
    for (;;)
        Person looped;
}                               //@main-end`,
(at) => ({
  main: ["main", "main-end", [{ made: 2 }, { made: 3 }, { ended: 3, how: "expression", at: [0, at("temporary")] },
                              { made: 4 }, { ended: 4, how: "delete", at: [0, at("delete")] }, { made: 5 }],
         { pauses: [[0, at("pause")]] }],
  "visit()": ["visit", "visit-end", [{ made: 1 }, { ended: 1, how: "scope", at: [0, at("visit-end")] }]],
  "helper()": ["helper", "helper-end"]
}),
(at) => [{ type: "Person", name: "everyone", storage: "static", owner: null, at: [0, at("everyone")] },
         automatic("inside", "visit()", at("inside")), automatic("host", "main", at("host")),
         { type: "Person", name: null, storage: "temporary", owner: "main", at: [0, at("temporary")] },
         { type: "Person", name: null, storage: "dynamic", pointer: "guest", owner: "main", at: [0, at("new")] },
         { type: "Person", name: null, storage: "dynamic", owner: "main", at: [0, at("leaked")] }],
[0]);
EVERY.program.files[0].name = "lesson.cpp";

// Every kind of object inside or handed over by another: an array's
// elements, a struct's members (of a temporary, which has no name), a
// derived class's base and member, a parameter taken by value, an object a
// function returns (made in place, elided, or moved), each with the
// special member that makes it.
const COPY = "Person::Person(const Person &)", MOVE = "Person::Person(Person &&)";
const PARTS = described(`
struct Duo                          //@duo
{
    Person left;                    //@left
    Person right;                   //@right
};                                  //@duo-end
struct Pupil : Person               //@pupil
{
    Pupil() {}                      //@pupil-ctor
    ~Pupil() {}                     //@pupil-dtor
    Person tag;                     //@tag
};
Person::Person(const Person&) {}    //@copy
Person::Person(Person&&) {}         //@move
void check(Person guest) {}         //@check
Person issue()                      //@issue
{
    return Person();                //@issue-return
}
Person renew()                      //@renew
{
    Person fresh;                   //@fresh
    return fresh;                   //@renew-return
}                                   //@renew-end
Person keep()                       //@keep
{
    Person spare;                   //@spare
    return spare;                   //@keep-return
}                                   //@keep-end
int main()                          //@main
{
    Person seats[2];                //@seats
    Duo{};                          //@duo-temporary
    Pupil pupil;                    //@pupil-variable
    check(seats[0]);                //@check-call
    Person third = issue();         //@third
    Person fifth = renew();         //@fifth
    Person kept = keep();           //@kept
    Person again = renew();         //@again
    Duo held{};                     //@held
    Person pair[1];                 //@pair
    issue().~Person();              //@issue-temporary
    return 0;                       //@return
}                                   //@main-end`,
(at) => {
  const part = (made, part, last) => made ? { made: null, part } : { ended: null, part, how: "part", at: [0, at(last)] };
  const scope = (ended, last, more = {}) => Object.assign({ ended, how: "scope", at: [0, at(last)] }, more);
  const leave = (ended, element) => ({ ended, element, how: "leave", by: "return", at: [0, at("return")] });
  const special = (kind, type, role, first, last, events) => [first, last, events, { kind, type, role }];
  return {
    "Duo::Duo()": special("constructor", "Duo", "implicit", "duo", "duo-end", [part(1, 0), part(1, 1)]),
    "Duo::~Duo()": special("destructor", "Duo", "implicit", "duo", "duo-end",
                           [part(0, 1, "duo-end"), part(0, 0, "duo-end")]),
    "Pupil::Pupil()": special("constructor", "Pupil", "default", "pupil-ctor", "pupil-ctor", [part(1, 0), part(1, 1)]),
    "Pupil::~Pupil()": special("destructor", "Pupil", "destructor", "pupil-dtor", "pupil-dtor",
                               [part(0, 1, "pupil-dtor"), part(0, 0, "pupil-dtor")]),
    [COPY]: special("constructor", "Person", "copy", "copy", "copy", []),
    "Duo::Duo(const Duo &)": special("constructor", "Duo", "implicit copy", "duo", "duo-end", [part(1, 0), part(1, 1)]),
    "Duo::Duo(Duo &&)": special("constructor", "Duo", "implicit move", "duo", "duo-end", [part(1, 0), part(1, 1)]),
    [MOVE]: special("constructor", "Person", "move", "move", "move", []),
    "Person::operator=(const Person &)": special("function", "Person", "copy assignment", "copy", "copy", []),
    "Person::operator=(Person &&)": special("function", "Person", "move assignment", "move", "move", []),
    "check(Person)": ["check", "check"],
    "issue()": ["issue", "issue-return", [{ made: null, result: true, at: [0, at("issue-return")] }]],
    "renew()": ["renew", "renew-end", [{ made: 0 }, { made: null, result: true, maybe: 0, at: [0, at("renew-return")] },
                                        scope(0, "renew-end")]],
    "keep()": ["keep", "keep-end", [{ made: 1 }, { made: null, result: true, maybe: 1, at: [0, at("keep-return")] },
                                     scope(1, "keep-end")]],
    main: ["main", "main-end", [
      { made: 2, element: 0 }, { made: 2, element: 1 },
      { made: 3 }, { ended: 3, how: "expression", at: [0, at("duo-temporary")] },
      { made: 4 },
      { made: 5 }, { ended: 5, how: "parameter", at: [0, at("check-call")] },
      { made: 6, call: "issue()" }, { made: 7, call: "renew()" }, { made: 8, call: "keep()" },
      { made: 9, call: "renew()" },
      { made: 10, aggregate: "begin" }, { made: null, part: 0, of: 10 }, { made: null, part: 1, of: 10 },
      { made: 10, aggregate: "end" },
      { made: 12, element: 0 },
      { made: 11, call: "issue()" }, { ended: 11, how: "expression", at: [0, at("issue-temporary")] },
      leave(12, 0), scope(10, "main-end"), scope(9, "main-end"), scope(8, "main-end"), scope(7, "main-end"),
      scope(6, "main-end"), scope(4, "main-end"), scope(2, "main-end", { element: 1 }),
      scope(2, "main-end", { element: 0 })]]
  };
},
(at) => [Object.assign(automatic("fresh", "renew()", at("fresh")), { returned: true }),
         Object.assign(automatic("spare", "keep()", at("spare")), { returned: true }),
         Object.assign(automatic("seats", "main", at("seats")), { count: 2 }),
         { type: "Duo", name: null, storage: "temporary", owner: "main", at: [0, at("duo-temporary")],
           spelled: "Duo()" },
         Object.assign(automatic("pupil", "main", at("pupil-variable")), { type: "Pupil" }),
         { type: "Person", name: "guest", storage: "parameter", owner: "check(Person)", at: [0, at("check-call")] },
         automatic("third", "main", at("third")), automatic("fifth", "main", at("fifth")),
         automatic("kept", "main", at("kept")), automatic("again", "main", at("again")),
         Object.assign(automatic("held", "main", at("held")), { type: "Duo" }),
         { type: "Person", name: null, storage: "temporary", owner: "main", at: [0, at("issue-temporary")] },
         Object.assign(automatic("pair", "main", at("pair")), { count: 1 })],
[],
(at) => {
  const part = (kind, name, mark) => ({ kind, name, type: "Person", at: [0, at(mark)] });
  return { Duo: { parts: [part("member", "left", "left"), part("member", "right", "right")] },
           Pupil: { parts: [part("base", "Person", "pupil"), part("member", "tag", "tag")] } };
});
PARTS.program.files[0].name = "parts.cpp";

// A marked copy (it tells where it is, and which object each constructor
// and destructor is for): a loop, an early return, and objects the library
// makes and ends for a smart pointer, an optional and a vector. A mark's
// offset is the line's mark here, for readability.
const MARKED = described(`
bool admit(bool early)                //@admit
{
    Person doorman;                   //@doorman
    if (early) {                      //@if
        return false;                 //@return
    }
    return true;                      //@return-true
}                                     //@admit-end
int main()                            //@main
{
    auto box = std::make_unique<Person>(); //@box
    box.reset();                      //@reset
    std::optional<Person> maybe;      //@maybe
    maybe.emplace();                  //@emplace
    std::vector<Person> crowd(2);     //@crowd
    box = std::make_unique<Person>(); //@box-again
    auto taken = std::move(box);      //@taken
    taken.reset();                    //@taken-reset
    auto last = std::make_unique<Person>(); //@last
    auto spare = std::make_unique<Person>(); //@spare
    for (int i = 0; i < 2; ++i) {     //@for
        Person guest;                 //@guest
    }                                 //@for-end
    admit(true);                      //@admit-call
    admit(false);                     //@admit-again
}                                     //@main-end`,
(at) => {
  const mark = (name) => ({ mark: at(name), at: [0, at(name)] });
  const holds = (holder, name, first = false) =>
    Object.assign({ made: null, holds: holder, at: [0, at(name)] }, first ? { first } : {});
  const release = (holder, how = "scope") =>
    Object.assign({ ended: null, holds: holder, how, at: [0, at("main-end")] }, how === "leave" ? { by: "return" } : {});
  return {
    "admit(bool)": ["admit", "admit-end", [
      mark("doorman"), { made: 0 }, mark("if"), mark("return"),
      { ended: 0, how: "leave", by: "return", at: [0, at("return")] }, mark("return-true"),
      { ended: 0, how: "leave", by: "return", at: [0, at("return-true")] }, mark("admit-end"),
      { ended: 0, how: "scope", at: [0, at("admit-end")] }]],
    main: ["main", "main-end", [
      mark("box"), holds(0, "box", true), mark("reset"), holds(0, "reset"), mark("maybe"), holds(1, "maybe", true),
      mark("emplace"), holds(1, "emplace"), mark("crowd"), holds(2, "crowd", true), mark("box-again"),
      holds(0, "box-again"), mark("taken"), holds(0, "taken"), holds(3, "taken", true), mark("taken-reset"),
      holds(3, "taken-reset"), mark("last"), holds(4, "last", true), mark("spare"), holds(5, "spare", true),
      mark("for"), mark("guest"),
      { made: 1 }, mark("for-end"), { ended: 1, how: "scope", at: [0, at("for-end")] }, mark("admit-call"),
      mark("admit-again"), mark("main-end"), release(5, "leave"), release(4), release(3), release(2), release(1, "leave"),
      release(0)]]
  };
},
(at) => [automatic("doorman", "admit(bool)", at("doorman")), automatic("guest", "main", at("guest"))]);
MARKED.program.files[0].name = "library.cpp";
MARKED.program.library = [LIBRARY];
MARKED.program.holders = [
  { name: "box", kind: "pointer", type: "Person", owner: "main", at: [0, MARKED.at("box")] },
  { name: "maybe", kind: "other", type: "Person", owner: "main", at: [0, MARKED.at("maybe")] },
  { name: "crowd", kind: "sequence", type: "Person", owner: "main", at: [0, MARKED.at("crowd")] },
  { name: "taken", kind: "pointer", type: "Person", owner: "main", at: [0, MARKED.at("taken")] },
  { name: "last", kind: "pointer", type: "Person", owner: "main", at: [0, MARKED.at("last")] },
  { name: "spare", kind: "pointer", type: "Person", owner: "main", at: [0, MARKED.at("spare")] }];

// A teacher's own program (marked, with try blocks): an exception thrown two
// calls deep, caught in main, then one no handler waits for.
const THROWN = described(`
void open_file()                      //@open
{
    Person file;                      //@file
    throw 1;                          //@throw
}                                     //@open-end
void load()                           //@load
{
    open_file();                      //@call
}                                     //@load-end
int main()                            //@main
{
    try {                             //@try
        Person held;                  //@held
        load();                       //@load-call
    } catch (int) {                   //@catch
    }                                 //@catch-end
    throw 2;                          //@again
}                                     //@main-end`,
(at) => {
  const mark = (name, more) => Object.assign({ mark: at(name), at: [0, at(name)] }, more);
  return {
    "open_file()": ["open", "open-end", [mark("file"), { made: 0 }, mark("throw"), mark("open-end"),
                                         { ended: 0, how: "scope", at: [0, at("open-end")] }]],
    "load()": ["load", "load-end", [mark("call")]],
    main: ["main", "main-end", [mark("try"), mark("held"), { made: 1 }, mark("load-call"), mark("catch-end"),
                                { ended: 1, how: "scope", at: [0, at("catch-end")] },
                                mark("catch", { handler: true }), mark("again")]]
  };
},
(at) => [automatic("file", "open_file()", at("file")), automatic("held", "main", at("held"))]);
THROWN.program.files[0].name = "lesson.cpp";
THROWN.program.own = true;
THROWN.program.encoding = "UTF-8";
// Its second class, whose objects it never makes.
THROWN.program.definitions["Guard::~Guard()"] = Object.assign({}, THROWN.program.definitions[DTOR],
                                                              { type: "Guard", line: THROWN.at("main-end") + 1 });

// new[] and delete[] of as many elements as the run asks for, a marked
// copy telling where the program is.
const ARRAYS = described(`
int main(int argc, char**)              //@main
{
    Person* row = new Person[argc];     //@row
    delete[] row;                       //@free
}                                       //@main-end`,
(at) => ({ main: ["main", "main-end", [{ mark: 1, at: [0, at("row")] }, { made: 0, each: true },
                                      { mark: 2, at: [0, at("free")] },
                                      { ended: 0, how: "delete", at: [0, at("free")], each: true }]] }),
(at) => [{ type: "Person", name: null, storage: "dynamic", owner: "main", at: [0, at("row")], pointer: "row" }]);
ARRAYS.program.files[0].name = "lesson.cpp";

// A shared pointer's object with two owners, the first letting go before
// the second, whose scope ends first.
const SHARED = described(`
int main()                                      //@main
{
    auto first = std::make_shared<Person>();    //@first
    {
        auto second = first;                    //@second
        first.reset();                          //@reset
    }                                           //@block-end
    return 0;                                   //@return
}                                               //@main-end`,
(at) => {
  const mark = (name) => ({ mark: at(name), at: [0, at(name)] });
  return { main: ["main", "main-end", [
    mark("first"), { made: null, holds: 0, first: true, at: [0, at("first")] },
    mark("second"), { made: null, holds: 1, first: true, at: [0, at("second")] },
    mark("reset"), { made: null, holds: 0, at: [0, at("reset")] },
    mark("block-end"), { ended: null, holds: 1, how: "scope", at: [0, at("block-end")] },
    mark("return"), { ended: null, holds: 0, how: "leave", by: "return", at: [0, at("return")] }]] };
},
() => []);
SHARED.program.files[0].name = "lesson.cpp";
SHARED.program.library = [LIBRARY];
SHARED.program.holders = [{ name: "first", kind: "pointer", type: "Person", owner: "main", at: [0, SHARED.at("first")] },
                          { name: "second", kind: "pointer", type: "Person", owner: "main", at: [0, SHARED.at("second")] }];

// What new makes, handed to a unique_ptr: by its constructor, then by
// reset(), which ends the object it owned before.
const OWNED = described(`
int main()                                      //@main
{
    std::unique_ptr<Person> p(new Person);      //@p
    p.reset(new Person);                        //@reset
    p.reset();                                  //@clear
}                                               //@main-end`,
(at) => {
  const mark = (name) => ({ mark: at(name), at: [0, at(name)] });
  return { main: ["main", "main-end", [
    mark("p"), { made: 0, owned: 0 }, { made: null, holds: 0, first: true, at: [0, at("p")] },
    mark("reset"), { made: 1, owned: 0 }, { made: null, holds: 0, at: [0, at("reset")] },
    mark("clear"), { made: null, holds: 0, at: [0, at("clear")] },
    mark("main-end"), { ended: null, holds: 0, how: "scope", at: [0, at("main-end")] }]] };
},
(at) => ["p", "reset"].map((line) => ({ type: "Person", name: null, storage: "dynamic", owner: "main",
                                         at: [0, at(line)] })));
OWNED.program.files[0].name = "lesson.cpp";
OWNED.program.library = [LIBRARY];
OWNED.program.holders = [{ name: "p", kind: "pointer", type: "Person", owner: "main", at: [0, OWNED.at("p")] }];

// A vector that grows: its second element does not fit, and the library
// moves the first to new storage; then clear() ends both.
const GROWN = described(`
int main()                                      //@main
{
    std::vector<Person> crowd;                  //@crowd
    crowd.emplace_back();                       //@add
    crowd.emplace_back();                       //@grow
    crowd.clear();                              //@clear
}                                               //@main-end`,
(at) => {
  const mark = (name) => ({ mark: at(name), at: [0, at(name)] });
  return { main: ["main", "main-end", [
    mark("crowd"), { made: null, holds: 0, first: true, at: [0, at("crowd")] },
    ...["add", "grow", "clear"].flatMap((name) => [mark(name), { made: null, holds: 0, at: [0, at(name)] }]),
    mark("main-end"), { ended: null, holds: 0, how: "scope", at: [0, at("main-end")] }]] };
},
() => []);
GROWN.program.files[0].name = "lesson.cpp";
GROWN.program.library = [LIBRARY];
GROWN.program.holders = [{ name: "crowd", kind: "sequence", type: "Person", owner: "main", at: [0, GROWN.at("crowd")], size: 8 }];

// Temporaries: one a function returns, ended with its full-expression;
// two bound to references, which live as long as the references.
const BOUND = described(`
Person issue()                          //@issue
{
    return Person();                    //@issue-return
}
int main()                              //@main
{
    issue();                            //@issue-call
    const Person& ref = Person();       //@ref
    {
        const Person& alias = issue();  //@alias
    }                                   //@block-end
    return 0;                           //@return
}                                       //@main-end`,
(at) => ({
  "issue()": ["issue", "issue-return", [{ made: null, result: true, at: [0, at("issue-return")] }]],
  main: ["main", "main-end", [
    { made: 0, call: "issue()" }, { ended: 0, how: "expression", at: [0, at("issue-call")] }, { made: 1 },
    { made: 2, call: "issue()" }, { ended: 2, how: "scope", at: [0, at("block-end")] },
    { ended: 1, how: "leave", by: "return", at: [0, at("return")] }]]
}),
(at) => [{ type: "Person", name: null, storage: "temporary", owner: "main", at: [0, at("issue-call")],
           from: "issue()" },
         Object.assign(automatic("ref", "main", at("ref")), { bound: true }),
         Object.assign(automatic("alias", "main", at("alias")), { bound: true })]);
BOUND.program.files[0].name = "lesson.cpp";

module.exports = { LIBRARY, CTOR, DTOR, COPY, MOVE, SHIPPED, TWICE, LOOP, EVERY, PARTS, MARKED, THROWN, ARRAYS, SHARED, OWNED,
                   GROWN, BOUND };
