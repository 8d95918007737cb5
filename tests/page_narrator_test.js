// The page's narrator in every language, without a browser: made-up runs
// that meet every kind of step (made_up_programs.js's EVERY and PARTS) must be told
// with every sentence of the tables, each a whole sentence, typeset as its
// language has it; the tables' other words too. The project's own programs'
// whole stories are checked against their records by page_stories_test.js.
//
//   node --test tests/page_narrator_test.js
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { faults, FULL_STOP } = require("./typography.js");
const { LIBRARY, CTOR, DTOR, ARRAYS, OWNED, COPY, MOVE, EVERY, PARTS, MARKED, THROWN, GROWN, BOUND } =
  require("./made_up_programs.js");

const WEB = path.join(__dirname, "..", "src", "web", "page");
const { createRun } = require(path.join(WEB, "run", "model.js"));
const { createNarrator } = require(path.join(WEB, "story", "narrator.js"));
// Every page's words, and those a page has whose program makes objects
// inside others or hands them from one function to another.
const WORDS = JSON.parse(fs.readFileSync(path.join(WEB, "story", "words.json"), "utf8"));
for (const [language, more] of Object.entries(
  JSON.parse(fs.readFileSync(path.join(WEB, "story", "lesson-words.json"), "utf8")))) {
  Object.assign(WORDS[language], more);
}

// The words the view says itself, never the narrator's stories.
const VIEW_WORDS = ["languageName", "title", "intro", "language", "codePage", "cp936", "cp65001", "cp437", "cp1252",
                    "runAgain", "step", "next", "back", "goTo", "stopOf", "earlier", "stepHelp", "console", "objects", "steps", "source", "bytes",
                    "about", "fontNotice", "exited", "stopped", "cannotStart", "noWebAssembly", "terminated"];

const MADE = [...Buffer.from("50 65 72 73 6f 6e b5 c4 c4 ac c8 cf b9 b9 d4 ec ba af ca fd b5 f7 d3 c3 0a"
                             .replace(/ /g, ""), "hex")];
const GONE = [...Buffer.from("50 65 72 73 6f 6e b5 c4 ce f6 b9 b9 ba af ca fd b5 f7 d3 c3 0a".replace(/ /g, ""),
                             "hex")];
const enter = (name) => ["enter", name], exit = (name) => ["exit", name];
const made = () => [enter(CTOR), ["write", MADE], exit(CTOR)];
const ended = () => [enter(DTOR), ["write", GONE], exit(DTOR)];
const bare = (name) => [enter(name), exit(name)];
// EVERY's run, each event with the kinds of step it brings.
const EVENTS = [
  ...bare("helper()"),                      // a function before main, which writes nothing
  ...made(),                                // everyone, with static storage
  ...bare(CTOR),                            // an object made before main that no source names
  enter("main"),
  ...made(),                                // host, named
  ...made(), ...ended(),                    // a temporary, to the end of its full-expression
  ...made(), ...ended(),                    // *guest, to its delete
  ...made(),                                // an object new makes, kept by no pointer
  enter("visit()"), ["write", [0x41, 0x0a]], ...made(), ...ended(), exit("visit()"),
  ...bare("helper()"),                      // a call that writes nothing
  ["pause"], ["write", [0x50, 0x0a]],
  ...bare(CTOR), ...bare(DTOR),             // past the loop: made and ended unnamed
  exit("main"), ["returned", 0],
  enter("helper()"), ["write", [0x42, 0x0a]], exit("helper()"),
  ...ended(),                               // everyone, as the program terminates
  ...bare(CTOR), ...bare(DTOR)              // after main, unnamed
];

// PARTS's run: the objects inside others and those handed over.
const PART_EVENTS = [
  enter("main"),
  ...made(), ...made(),                                         // seats[0], seats[1]
  enter("Duo::Duo()"), ...made(), ...made(), exit("Duo::Duo()"), // a temporary's members
  enter("Duo::~Duo()"), ...ended(), ...ended(), exit("Duo::~Duo()"),
  enter("Pupil::Pupil()"), ...made(), ...made(), exit("Pupil::Pupil()"), // its base, then tag
  enter(COPY), ["write", MADE], exit(COPY), ...bare("check(Person)"), ...ended(), // guest
  enter("issue()"), ...made(), exit("issue()"),                  // third, made in place
  enter("renew()"), ...bare(CTOR), exit("renew()"),              // fresh, elided into fifth
  enter("keep()"), ...made(), enter(MOVE), ["write", MADE], exit(MOVE), ...ended(), exit("keep()"),
  enter("renew()"), ...made(), exit("renew()"),                 // again, elided, its line written
  ...made(), ...made(),                                         // held's parts, with no constructor of its own
  ...made(),                                                    // pair[0]
  enter("issue()"), ...made(), exit("issue()"), ...ended(),      // a temporary its caller uses
  ...ended(),                                                   // pair[0], left by the return
  enter("Duo::~Duo()"), ...ended(), ...ended(), exit("Duo::~Duo()"),
  ...ended(), ...ended(), ...ended(), ...ended(),               // again, kept, fifth, third
  enter("Pupil::~Pupil()"), ...ended(), ...ended(), exit("Pupil::~Pupil()"),
  ...ended(), ...ended(),                                       // seats[1], seats[0]
  // copies and moves of a Duo the page does not expect: told as unknown
  ...bare("Duo::Duo(const Duo &)"), ...bare("Duo::Duo(Duo &&)"),
  ...bare("Person::operator=(const Person &)"), ...bare("Person::operator=(Person &&)"), // assignments

  exit("main"), ["returned", 0]
];
// PARTS's run again, its Pupil's constructor left by an exception once its
// base and member are made: they end as the stack unwinds, and pupil's
// construction is abandoned as the exception leaves for main.
const PARTS_THROWING = { program: JSON.parse(JSON.stringify(PARTS.program)) };
PARTS_THROWING.program.definitions["Pupil::Pupil()"].events.push({ mark: 0, at: [0, PARTS.at("pupil-ctor")] });
const PART_THROWN_EVENTS = [
  enter("main"), ...made(), ...made(),
  enter("Duo::Duo()"), ...made(), ...made(), exit("Duo::Duo()"),
  enter("Duo::~Duo()"), ...ended(), ...ended(), exit("Duo::~Duo()"),
  enter("Pupil::Pupil()"), ...made(), ...made(), ["mark", [0, 0]], ["mark", [2, 0]], ...ended(), ...ended(),
  ...ended()                                                    // seats[1], as the exception leaves main too
];
// EVERY's run, its *guest deleted through a pointer to a base whose
// destructor is virtual.
const EVERY_VIRTUAL = { program: JSON.parse(JSON.stringify(EVERY.program)) };
EVERY_VIRTUAL.program.definitions.main.events.forEach((event) => {
  if (event.how === "delete") event.through = "Base";
});
// ARRAYS's run: three elements made by new[], ended by delete[].
const ARRAY_EVENTS = [enter("main"), ["mark", [0, 1]], ...made(), ...made(), ...made(), ["mark", [0, 2]],
                      ...ended(), ...ended(), ...ended(), exit("main")];
// OWNED's run: A made by new for p, B by new for p.reset(), which ends A;
// then p.reset() ends B.
const ownedAt = (name) => ["mark", [0, OWNED.at(name)]];
const inLibrary = (entering) => ["trace", [entering, LIBRARY]];
const OWNED_EVENTS = [enter("main"), ownedAt("p"), ...made(), inLibrary(1), inLibrary(0), ownedAt("reset"), ...made(),
                      inLibrary(1), ...ended(), inLibrary(0), ownedAt("clear"), inLibrary(1), ...ended(), inLibrary(0),
                      ownedAt("main-end"), exit("main")];
// PARTS's run with a Pupil that has no data members: its base alone.
const PARTS_MEMBERLESS = { program: JSON.parse(JSON.stringify(PARTS.program)) };
(({ classes, definitions }) => {
  classes.Pupil = { parts: classes.Pupil.parts.filter((part) => part.kind === "base"), members: false };
  definitions["Pupil::Pupil()"].events = definitions["Pupil::Pupil()"].events.slice(0, 1);
  definitions["Pupil::~Pupil()"].events = definitions["Pupil::~Pupil()"].events.slice(-1);
})(PARTS_MEMBERLESS.program);
const MEMBERLESS_EVENTS = [
  enter("main"), ...made(), ...made(), enter("Duo::Duo()"), ...made(), ...made(), exit("Duo::Duo()"),
  enter("Duo::~Duo()"), ...ended(), ...ended(), exit("Duo::~Duo()"),
  enter("Pupil::Pupil()"), ...made(), exit("Pupil::Pupil()"), enter("Pupil::~Pupil()"), ...ended(), exit("Pupil::~Pupil()")
];
// MARKED's run: a marked copy's marks, the library's code, an early return.
const at = (name) => ["mark", [0, MARKED.at(name)]];
const library = (entering) => ["trace", [entering, LIBRARY]];
const MARKED_EVENTS = [
  enter("main"),
  at("box"), library(1), ...made(), library(0), at("reset"), library(1), ...ended(), library(0),
  at("emplace"), library(1), ...made(), library(0), at("crowd"), library(1), ...made(), ...made(), library(0),
  at("box-again"), library(1), enter(CTOR), ["mark", [1, 64]], ["write", MADE], exit(CTOR), library(0),
  at("taken"), at("taken-reset"), library(1), enter(DTOR), ["mark", [1, 64]], ["write", GONE], exit(DTOR),
  library(0),                                                   // *taken, made as *box
  at("last"), library(1), ...made(), library(0), at("spare"), library(1), ...made(), library(0),
  at("admit-call"), enter("admit(bool)"), at("doorman"), ...made(), at("return"), ...ended(), exit("admit(bool)"),
  at("admit-again"), enter("admit(bool)"), at("doorman"), ...made(), at("return-true"), ...ended(),
  exit("admit(bool)"),                                          // doorman again: number 2
  at("main-end"), library(1), ...ended(), ...ended(), ...ended(), ...ended(), ...ended(), library(0),
  exit("main"), ["returned", 0]
];
// GROWN's run: a vector's element moved to new storage, then cleared.
const grownAt = (name) => ["mark", [0, GROWN.at(name)]];
const madeAt = (address) => [enter(CTOR), ["mark", [1, address]], ["write", MADE], exit(CTOR)];
const endedAt = (address) => [enter(DTOR), ["mark", [1, address]], ["write", GONE], exit(DTOR)];
const GROWN_EVENTS = [
  enter("main"), grownAt("add"), library(1), ...madeAt(100), library(0), grownAt("grow"), library(1),
  ...madeAt(208), ...madeAt(200), ...endedAt(100), library(0), grownAt("clear"), library(1), ...endedAt(200),
  ...endedAt(208), library(0), exit("main"), ["returned", 0]
];
// BOUND's run: a function's temporary, two bound to references.
const BOUND_EVENTS = [
  enter("main"), enter("issue()"), ...made(), exit("issue()"), ...ended(), ...made(), enter("issue()"), ...made(),
  exit("issue()"), ...ended(), ...ended(), exit("main"), ["returned", 0]
];
// PARTS as a marked copy: an assignment operator tells which object it
// assigns.
const PARTS_MARKED = { program: Object.assign(JSON.parse(JSON.stringify(PARTS.program)), { own: true }) };
PARTS_MARKED.program.definitions.main.events.unshift({ mark: 1, at: [0, PARTS.at("seats")] });
const ASSIGNED_EVENTS = [
  enter("main"), ["mark", [0, 1]], ...madeAt(16), ...madeAt(24), enter("Person::operator=(const Person &)"),
  ["mark", [1, 16]],
  exit("Person::operator=(const Person &)")
];
// THROWN's run: an exception thrown, unwinding two calls, caught; another
// that no handler waits for.
const thrownAt = (name) => ["mark", [0, THROWN.at(name)]];
const THROWN_EVENTS = [
  enter("main"), thrownAt("held"), ...made(), thrownAt("load-call"), enter("load()"), thrownAt("call"),
  enter("open_file()"), thrownAt("file"), ...made(), thrownAt("throw"), ["mark", [2, 0]], ...ended(), ...ended(),
  thrownAt("catch"), ["read"], ["typed", true], ["write", [0x34, 0x32, 0x0a]], ["typed", false], // a line typed
  thrownAt("again"), ["write", [0x41]], ...made(),                        // a line main began, a constructor ended
  ["mark", [2, 1]], ["write", [0x74, 0x0a]]                                // std::terminate's
];
// A teacher's program with no class of its own.
const CLASSLESS = { program: Object.assign({}, THROWN.program, { definitions: { main: THROWN.program.definitions.main } }) };
const RUNS = [[EVERY, EVENTS], [EVERY_VIRTUAL, EVENTS], [PARTS, PART_EVENTS], [PARTS_THROWING, PART_THROWN_EVENTS],
              [PARTS_MEMBERLESS, MEMBERLESS_EVENTS], [ARRAYS, ARRAY_EVENTS], [OWNED, OWNED_EVENTS],
              [MARKED, MARKED_EVENTS], [GROWN, GROWN_EVENTS], [BOUND, BOUND_EVENTS],
              [PARTS_MARKED, ASSIGNED_EVENTS],
              [THROWN, THROWN_EVENTS],
              [CLASSLESS, [enter("main")]]];

// Everything the narrator says of each made-up run in `table`: the story
// at each event, and the notes beside the console's lines.
function told(table, language) {
  const all = RUNS.map(([made, events]) => toldOf(made.program, events, table, language));
  return { said: all.flatMap((one) => one.said), notes: all.flatMap((one) => one.notes) };
}

function toldOf(program, events, table, language) {
  const narrator = createNarrator(table, language, program);
  const run = createRun(program), said = [];
  const tell = () => {
    const story = narrator.tell(run);
    said.push({ sentences: story.steps, heading: story.heading, now: story.now,
                labels: story.objects.map((object) => object.text) });
  };
  tell();
  for (const [what, argument] of events) {
    if (what === "write") run.write(Uint8Array.from(argument));
    else if (what === "returned") run.returned(argument);
    else run[what](...[].concat(argument));
    tell();
  }
  // The page's title and introduction are the program's own.
  const notes = run.lines().map((line) => narrator.note(line, run.bytes())).filter(Boolean)
    .flatMap((note) => [note.who, note.meaning]).filter(Boolean).concat(
      program.own ? [narrator.say("title"), narrator.say("intro"), narrator.say("about")] : []);
  return { said, notes };
}

test("a run that meets every kind of step is told with every sentence of the tables", () => {
  // A table whose every text is its own name, with its placeholders: what
  // the narrator says shows which texts it used.
  const probe = {};
  for (const [name, text] of Object.entries(WORDS.en)) {
    probe[name] = `<${name}>` + (text.match(/\{\w+\}/g) || []).join("");
  }
  const { said, notes } = told(probe, "en");
  const used = new Set();
  for (const text of [...said.flatMap((s) => [...s.sentences, s.heading, ...s.labels]), ...notes]) {
    for (const [, name] of text.matchAll(/<(\w+)>/g)) used.add(name);
  }
  const unused = Object.keys(WORDS.en).filter((name) => !used.has(name) && !VIEW_WORDS.includes(name));
  assert.deepStrictEqual(unused, [], "texts the narrator never used");
});

for (const language of Object.keys(WORDS)) {
  test(`${language}: every sentence whole, typeset as the language has it, every name filled in`, () => {
    const { said, notes } = told(WORDS[language], language);
    for (const story of said) {
      for (const sentence of story.sentences) {
        assert.ok(sentence.endsWith(FULL_STOP[language]), `"${sentence}" does not end with ${FULL_STOP[language]}`);
      }
      for (const text of [...story.sentences, story.heading, ...story.labels]) {
        assert.doesNotMatch(text, /undefined|null|NaN|[{}]/, text);
        assert.deepStrictEqual(faults(text, language), [], text);
      }
    }
    for (const text of notes) assert.deepStrictEqual(faults(text, language), [], text);
  });

  test(`${language}: the view's own words typeset as the language has it`, () => {
    const narrator = createNarrator(WORDS[language], language, EVERY.program);
    const values = { status: 0, what: "RuntimeError: unreachable", error: "TypeError: failed" };
    for (const name of VIEW_WORDS) assert.deepStrictEqual(faults(narrator.say(name, values), language), [], name);
  });
}

test("a console line two functions wrote is told as both of theirs", () => {
  const whose = (language) => toldOf(THROWN.program, THROWN_EVENTS, WORDS[language], language).notes;
  assert.ok(whose("en").includes(`main and ${CTOR}`), whose("en"));
  assert.ok(whose("zh-CN").includes(`main 和 ${CTOR}`), whose("zh-CN"));
});

test("English takes \"an\" before a name that begins with a vowel, and begins a sentence with a capital", () => {
  const narrator = createNarrator({ made: "a {type} made by {constructor}." }, "en", EVERY.program);
  assert.deepStrictEqual(["`Engine`", "`Person`", "`item`"].map((type) => narrator.say("made", { type, constructor: "x" })),
                         ["an `Engine` made by x.", "a `Person` made by x.", "an `item` made by x."]);
  const { said } = told(WORDS.en, "en");
  for (const sentence of said.flatMap((story) => story.sentences)) assert.match(sentence, /^[`A-Z[]/, sentence);
});

test("a base of a base is named as an indirect base of the object they are in", () => {
  const program = { files: [{ name: "lesson.cpp" }], definitions: {}, holders: [], objects: [{ const: false }],
                    classes: { FireTruck: { parts: [{ kind: "base", name: "Truck", type: "Truck" }] },
                               Truck: { parts: [{ kind: "base", name: "Vehicle", type: "Vehicle" }] } } };
  const object = (type, parent, more) => Object.assign({ type, name: null, element: null, parent, part: 0,
                                                          site: null, state: "alive", listed: true }, more);
  const objects = [object("FireTruck", null, { name: "f", site: 0, part: null }), object("Truck", 0),
                   object("Vehicle", 1)];
  const run = { stops: () => [], steps: () => [], objects: () => objects };
  assert.deepStrictEqual(createNarrator(WORDS.en, "en", program).tell(run).objects.map((o) => o.text), [
    "`FireTruck f`: alive", "the `Truck` base-class subobject of `f`: alive",
    "the `Vehicle` base-class subobject of `f`: alive"]);
});

test("what new makes for a smart pointer is the pointer's once it takes it, and no longer once it lets go " +
     "(reset() lets go before it ends it)", () => {
  const narrator = createNarrator(WORDS.en, "en", OWNED.program), run = createRun(OWNED.program);
  const story = [];
  for (const [what, argument] of OWNED_EVENTS) {
    if (what === "write") run.write(Uint8Array.from(argument)); else run[what](...[].concat(argument));
    story.push(narrator.tell(run).now);
  }
  const told = narrator.tell(run);
  assert.deepStrictEqual(told.objects.map((object) => object.text),
                         ["the `Person` that `p` owned before: destroyed",
                          "the `Person` that `p` owned before: destroyed"]);
  // B, while p still owns A, is what new made for p; A, as reset() ends it, is no longer *p.
  assert.ok(told.steps.includes("With console line 2 written during the call, the constructor `Person::Person()` " +
                                "finishes: the lifetime of the `Person` that `new` made for `p` on line 5 begins."),
            told.steps.join("\n"));
  assert.ok(told.steps.some((step) => step.includes("the standard library destroys the `Person` that `p` owned before")),
            told.steps.join("\n"));
});

test("English names an unnamed object without a broken join", () => {
  // "a Person made in main" can take no possessive, and starts no sentence
  // (it would need its capital).
  for (const [name, text] of Object.entries(WORDS.en)) {
    assert.doesNotMatch(text, /\{object\}['\u2019]s/, name);
    if (text.endsWith(".")) assert.doesNotMatch(text, /^\{(object|type|place|lines)\}/, name);
  }
});
