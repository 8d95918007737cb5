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

// The builder's description of a made-up program: its functions (main
// and the class's members, and `functions` from a name to [first mark,
// last mark, events]) and its objects.
function described(text, functions, objects, statics = []) {
  const { at, name } = marked(text);
  const definition = (kind, first, last, events = [], extra = {}) => Object.assign(
    { kind, type: kind === "function" ? null : "Person", file: 0, line: at(first), end: at(last), events,
      complete: true, pauses: [] }, extra);
  const definitions = { [CTOR]: definition("constructor", "ctor", "ctor-end"),
                        [DTOR]: definition("destructor", "dtor", "dtor-end") };
  for (const [fn, [first, last, events, extra]] of Object.entries(functions(at))) {
    definitions[fn] = definition("function", first, last, events, extra);
  }
  return { program: { definitions, objects: objects(at), statics }, name };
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
(at) => ({ main: ["main", "main-end", [{ made: 0 }], { complete: false }] }),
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
         { complete: false, pauses: [[0, at("pause")]] }],
  "visit()": ["visit", "visit-end", [{ made: 1 }, { ended: 1, how: "scope", at: [0, at("visit-end")] }]],
  "helper()": ["helper", "helper-end"]
}),
(at) => [{ type: "Person", name: "everyone", storage: "static", owner: null, at: [0, at("everyone")] },
         automatic("inside", "visit()", at("inside")), automatic("host", "main", at("host")),
         { type: "Person", name: null, storage: "temporary", owner: "main", at: [0, at("temporary")] },
         { type: "Person", name: null, storage: "dynamic", pointer: "guest", owner: "main", at: [0, at("new")] },
         { type: "Person", name: null, storage: "dynamic", owner: "main", at: [0, at("leaked")] }],
[0]);
EVERY.program.files = [{ name: "lesson.cpp" }];

module.exports = { CTOR, DTOR, SHIPPED, TWICE, LOOP, EVERY };
