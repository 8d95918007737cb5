// The page's model of a run, without a browser, in the cases the project's
// own programs never meet (their whole runs are checked against records by
// page_stories_test.js): each row feeds the model what a made-up program
// tells as it runs (entries, exits, bytes, the pause) and checks the steps
// and objects it gives (the programs: made_up_programs.js).
//
//   node --test tests/page_model_test.js
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const { createRun } = require(path.join(__dirname, "..", "src", "web", "page", "run", "model.js"));

const { LIBRARY, CTOR, DTOR, SHIPPED, TWICE, LOOP, PARTS, MARKED, THROWN, ARRAYS, SHARED, GROWN } =
  require("./made_up_programs.js");

// PARTS, its Pupil's constructor telling where it throws.
const PARTS_THROWING = Object.assign({}, PARTS, { program: JSON.parse(JSON.stringify(PARTS.program)) });
PARTS_THROWING.program.definitions["Pupil::Pupil()"].events.push({ mark: 0, at: [0, PARTS.at("pupil-ctor")] });

const LINE = [0x50, 0x0a];
// What a program tells, as events: [what, argument].
const enter = (name) => ["enter", name], exit = (name) => ["exit", name];
const wrote = (bytes = LINE) => ["write", bytes];
const made = () => [enter(CTOR), wrote(), exit(CTOR)];
const ended = () => [enter(DTOR), wrote(), exit(DTOR)];
// A marked copy's: where it is (by the line's mark), which object a
// constructor or destructor is for (an address); the library's code runs
// between library(1) and library(0).
const at = (mark) => ["mark", [0, MARKED.at(mark)]];
const self = (address) => ["mark", [1, address]];
const thrownAt = (mark) => ["mark", [0, THROWN.at(mark)]];
const library = (entering) => ["trace", [entering, LIBRARY]];
const madeAt = (address) => [enter(CTOR), self(address), wrote(), exit(CTOR)];
const endedAt = (address) => [enter(DTOR), self(address), wrote(), exit(DTOR)];

function play({ program }, events) {
  const run = createRun(program);
  for (const [what, argument] of events) {
    if (what === "write") run.write(Uint8Array.from(argument));
    else if (what === "returned") run.returned(argument);
    else run[what](...[].concat(argument));
  }
  return run;
}

// A step in a line: its kind, function, object, where the object was made
// or ends (by the mark there), the lines written.
function summary(run, { name }) {
  const objects = run.objects();
  return run.steps().map((step) => {
    const object = step.object === null || step.object === undefined ? null : objects[step.object];
    const label = object && (object.name || object.storage || `unknown from ${object.owner}`);
    const where = step.kind === "construct" ? (step.site ? `@${name(step.site[1])}` : "") :
      step.kind === "destroy" ? (step.end ? `${step.end.how}${step.end.at ? "@" + name(step.end.at[1]) : ""}` : "") :
      step.kind === "return" ? String(step.status) : `@${name(step.places[0][1])}`;
    const lines = ["construct", "destroy", "call"].includes(step.kind) ? step.lines.join(",") : "";
    return [step.kind, step.function, label, where, lines]
      .filter((part) => part !== null && part !== undefined && part !== "").join(" ");
  });
}

const states = (run) => run.objects().filter((o) => o.listed)
  .map((o) => `${o.name || o.storage || "?"}: ${o.state}`);

const ROWS = [
  {
    name: "a function called twice makes its automatic object twice, its static one once",
    program: TWICE,
    events: [enter("main"), enter("visit()"), ...made(), ...made(), ...ended(), exit("visit()"),
             enter("visit()"), ...made(), ...ended(), exit("visit()"), exit("main"), ...ended()],
    steps: ["start main @main", "call visit() @visit 1,2,3", `construct ${CTOR} once @once 1`,
            `construct ${CTOR} each @each 2`, `destroy ${DTOR} each scope@visit-end 3`, "call visit() @visit 4,5",
            `construct ${CTOR} each @each 4`, `destroy ${DTOR} each scope@visit-end 5`, "return main null",
            `destroy ${DTOR} once exit 6`],
    objects: ["once: destroyed", "each: destroyed", "each: destroyed"]
  },
  {
    name: "past a loop the page names no object: it says which function made it",
    program: LOOP,
    events: [enter("main"), ...made(), ...made(), ...ended(), ...made(), ...ended(), ...ended(), exit("main")],
    steps: ["start main @main", `construct ${CTOR} first @first 1`, `construct ${CTOR} unknown from main 2`,
            `destroy ${DTOR} unknown from main 3`, `construct ${CTOR} unknown from main 4`,
            `destroy ${DTOR} unknown from main 5`, `destroy ${DTOR} first 6`, "return main null"],
    objects: ["first: destroyed", "?: destroyed", "?: destroyed"]
  },
  {
    name: "a constructor the source did not expect (a library's) makes the rest unknown, not wrong",
    program: SHIPPED,
    events: [enter("main"), ...made(), ["enter", CTOR], ["exit", CTOR], ...ended(), ...ended(), exit("main")],
    steps: ["start main @main", `construct ${CTOR} person @person 1`, `construct ${CTOR} unknown from main`,
            `destroy ${DTOR} unknown from main 2`, `destroy ${DTOR} person 3`, "return main null"],
    objects: ["person: destroyed", "?: destroyed"]
  },
  {
    name: "functions the page does not know, and exits that do not match, change nothing",
    program: SHIPPED,
    events: [enter("main"), enter("std::endl()"), exit(CTOR), exit("std::endl()"), exit("main")],
    steps: ["start main @main", "return main null"],
    objects: ["person: not yet made"]
  },
  {
    name: "an object the page could not name, alive after main returned, ends with the statics, in reverse order",
    program: TWICE,
    events: [...made(), enter("main"), ...made(), exit("main"), ...ended(), ...ended()],
    steps: [`construct ${CTOR} unknown from null 1`, "start main @main", `construct ${CTOR} unknown from main 2`,
            "return main null", `destroy ${DTOR} unknown from main exit 3`, `destroy ${DTOR} unknown from null exit 4`],
    objects: ["once: not yet made", "each: not yet made", "?: destroyed", "?: destroyed"]
  },
  {
    name: "a marked copy: each round of a loop and an early return are followed by the marks",
    program: MARKED,
    events: [enter("main"), at("for"), at("guest"), ...made(), at("for-end"), ...ended(), at("guest"), ...made(),
             at("for-end"), ...ended(), at("admit-call"), enter("admit(bool)"), at("doorman"), ...made(), at("if"),
             at("return"), ...ended(), exit("admit(bool)"), exit("main")],
    steps: ["start main @main", `construct ${CTOR} guest @guest 1`, `destroy ${DTOR} guest scope@for-end 2`,
            `construct ${CTOR} guest @guest 3`, `destroy ${DTOR} guest scope@for-end 4`,
            "call admit(bool) @admit 5,6", `construct ${CTOR} doorman @doorman 5`,
            `destroy ${DTOR} doorman leave@return 6`, "return main null"],
    objects: ["doorman: destroyed", "guest: destroyed", "guest: destroyed"]
  },
  {
    name: "what the library makes and ends for a holder: named by it, each ended as the object itself says",
    program: MARKED,
    events: [enter("main"), at("box"), library(1), ...madeAt(16), library(0), at("reset"), library(1),
             ...endedAt(16), library(0), at("crowd"), library(1), ...madeAt(32), ...madeAt(48), library(0),
             at("main-end"), library(1), ...endedAt(32), ...endedAt(48), library(0), exit("main")],
    steps: ["start main @main", `construct ${CTOR} dynamic @box 1`, `destroy ${DTOR} dynamic library@reset 2`,
            `construct ${CTOR} dynamic @crowd 3`, `construct ${CTOR} dynamic @crowd 4`,
            `destroy ${DTOR} dynamic scope@main-end 5`, `destroy ${DTOR} dynamic scope@main-end 6`,
            "return main null"],
    objects: ["doorman: not yet made", "guest: not yet made", "dynamic: destroyed", "dynamic: destroyed",
              "dynamic: destroyed"],
    holders: [[0, null, 16], [2, 0, 32], [2, 1, 48]]
  },
  {
    name: "an exception: each object ended as it leaves its scope, each function it leaves, the handler, the end",
    program: THROWN,
    events: [enter("main"), thrownAt("held"), ...made(), thrownAt("load-call"), enter("load()"), thrownAt("call"),
             enter("open_file()"), thrownAt("file"), ...made(), thrownAt("throw"), ["mark", [2, 0]], ...ended(),
             ...ended(), thrownAt("catch"), ["read"], thrownAt("again"), ...made(), ["mark", [2, 1]]],
    steps: ["start main @main", `construct ${CTOR} held @held 1`, "call load() @load", "call open_file() @open",
            `construct ${CTOR} file @file 2`, "throw open_file() @throw", `destroy ${DTOR} file unwind@throw 3`,
            "left open_file() @throw", "left load() @throw", `destroy ${DTOR} held unwind@throw 4`,
            "catch main @catch", "read main @main", `construct ${CTOR} unknown from main 5`, "throw main @again"],
    // std::terminate ends the program: what is alive is never destroyed.
    objects: ["file: destroyed", "held: destroyed", "?: never destroyed"]
  },
  {
    name: "a constructor an exception leaves: its base and member end as the stack unwinds, its object is never made",
    program: PARTS_THROWING,
    events: [enter("main"), ...made(), ...made(), enter("Duo::Duo()"), ...made(), ...made(), exit("Duo::Duo()"),
             enter("Duo::~Duo()"), ...ended(), ...ended(), exit("Duo::~Duo()"), enter("Pupil::Pupil()"), ...made(),
             ...made(), ["mark", [0, 0]], ["mark", [2, 0]], ...ended(), ...ended(), ...ended()],
    steps: ["start main @main", `construct ${CTOR} seats @seats 1`, `construct ${CTOR} seats @seats 2`,
            "construct Duo::Duo() temporary @duo-temporary 3,4", `construct ${CTOR} temporary @left 3`,
            `construct ${CTOR} temporary @right 4`, "destroy Duo::~Duo() temporary expression@duo-temporary 5,6",
            `destroy ${DTOR} temporary part@duo-end 5`, `destroy ${DTOR} temporary part@duo-end 6`,
            "construct Pupil::Pupil() pupil @pupil-variable", `construct ${CTOR} automatic @pupil 7`,
            `construct ${CTOR} automatic @tag 8`, "throw Pupil::Pupil() @pupil-ctor",
            `destroy ${DTOR} automatic unwind@pupil-ctor 9`, `destroy ${DTOR} automatic unwind@pupil-ctor 10`,
            "left Pupil::Pupil() pupil @pupil-ctor", `destroy ${DTOR} seats unwind@pupil-ctor 11`],
    objects: ["fresh: not yet made", "spare: not yet made", "seats: alive", "seats: destroyed",
              "temporary: destroyed", "pupil: construction abandoned", "guest: not yet made", "third: not yet made",
              "fifth: not yet made", "kept: not yet made", "again: not yet made", "held: not yet made",
              "temporary: not yet made", "pair: not yet made", "temporary: destroyed", "temporary: destroyed",
              "automatic: destroyed", "automatic: destroyed"]
  },
  {
    name: "new[] makes as many elements as the run asks for, first to last; delete[] ends them last to first",
    program: ARRAYS,
    events: [enter("main"), ["mark", [0, 1]], ...made(), ...made(), ...made(), ["mark", [0, 2]], ...ended(),
             ...ended(), ...ended(), exit("main")],
    steps: ["start main @main", `construct ${CTOR} dynamic @row 1`, `construct ${CTOR} dynamic @row 2`,
            `construct ${CTOR} dynamic @row 3`, `destroy ${DTOR} dynamic delete@free 4`,
            `destroy ${DTOR} dynamic delete@free 5`, `destroy ${DTOR} dynamic delete@free 6`, "return main null"],
    objects: ["dynamic: destroyed", "dynamic: destroyed", "dynamic: destroyed"],
    elements: [0, 1, 2, 2, 1, 0]
  },
  {
    name: "a shared pointer's object ends where its last owner's scope ends, not at its first owner's",
    program: SHARED,
    events: [enter("main"), ["mark", [0, SHARED.at("first")]], library(1), ...madeAt(16), library(0),
             ["mark", [0, SHARED.at("second")]], library(1), library(0), ["mark", [0, SHARED.at("reset")]],
             library(1), library(0), ["mark", [0, SHARED.at("block-end")]], library(1), ...endedAt(16), library(0),
             ["mark", [0, SHARED.at("return")]], exit("main")],
    steps: ["start main @main", `construct ${CTOR} dynamic @first 1`, `destroy ${DTOR} dynamic scope@block-end 2`,
            "return main null"],
    objects: ["dynamic: destroyed"],
    holders: [[0, null, 16]],
    owner: "second"
  },
  {
    name: "a vector's elements by their addresses: the one made first in a run after the others, its neighbours by " +
          "how far apart they are, one made where an element of its index lives moves it to new storage",
    program: GROWN,
    events: [enter("main"), ["mark", [0, GROWN.at("add")]], library(1), ...madeAt(100), library(0),
             ["mark", [0, GROWN.at("grow")]], library(1), ...madeAt(208), ...madeAt(200), ...endedAt(100), library(0),
             ["mark", [0, GROWN.at("clear")]], library(1), ...endedAt(200), ...endedAt(208), library(0), exit("main")],
    steps: ["start main @main", `construct ${CTOR} dynamic @add 1`, `construct ${CTOR} dynamic @grow 2`,
            `construct ${CTOR} dynamic @grow 3`, `destroy ${DTOR} dynamic library@grow 4`,
            `destroy ${DTOR} dynamic library@clear 5`, `destroy ${DTOR} dynamic library@clear 6`, "return main null"],
    objects: ["dynamic: destroyed", "dynamic: destroyed", "dynamic: destroyed"],
    holders: [[0, 0, 100], [0, 0, 200], [0, 1, 208]],
    left: [true, false, false]
  },
  {
    name: "a destructor with nothing left to end ends an object the page could not name",
    program: SHIPPED,
    events: [enter("main"), enter(DTOR), exit(DTOR), exit("main")],
    steps: ["start main @main", `destroy ${DTOR} unknown from main`, "return main null"],
    objects: ["person: not yet made", "?: destroyed"]
  }
];

for (const row of ROWS) {
  test(row.name, () => {
    const run = play(row.program, row.events);
    assert.deepStrictEqual(summary(run, row.program), row.steps);
    assert.deepStrictEqual(states(run), row.objects);
    if (row.owner) {
      const ended = run.steps().find((step) => step.kind === "destroy");
      assert.strictEqual(row.program.program.holders[ended.holder].name, row.owner);
    }
    if (row.elements) {
      const told = run.steps().filter((step) => step.object !== null && step.object !== undefined);
      assert.deepStrictEqual(told.map((step) => run.objects()[step.object].element), row.elements);
    }
    if (row.holders) {
      // Each held object: its holder, its element, its address, in the order
      // the destructors ended them (the vector's first element first here,
      // as its `this` said, though it was made first).
      const destroyed = run.steps().filter((step) => step.kind === "destroy").map((step) => run.objects()[step.object])
        .filter((object) => object.holder !== undefined);
      assert.deepStrictEqual(destroyed.map((o) => [o.holder, o.element, o.address]), row.holders);
      if (row.left) assert.deepStrictEqual(destroyed.map((o) => o.leftAt !== undefined), row.left);
    }
  });
}

test("an object's lifetime: being constructed, alive once its constructor finishes, ended as its destructor starts", () => {
  const run = createRun(SHIPPED.program);
  const seen = [];
  for (const event of [enter("main"), ...made(), ...ended()]) {
    run[event[0]](event[0] === "write" ? Uint8Array.from(event[1]) : event[1]);
    if (event[0] !== "write") seen.push(run.objects()[0].state);
  }
  assert.deepStrictEqual(seen, ["not yet made", "being constructed", "alive", "being destroyed", "destroyed"]);
});

test("each byte's writer and the console's lines: the innermost running function, the pause, or none", () => {
  const run = play(SHIPPED, [wrote([0x41]), enter("main"), ...made(), ["pause"], wrote([0x50]), exit("main"),
                             wrote([0x0a, 0x42])]);
  const writer = (found) => found && (found.pause ? "the pause" : found.typed ? "typed" :
    found.terminate ? "std::terminate" : found.function);
  assert.deepStrictEqual([0, 1, 2, 3, 4].map((offset) => writer(run.writerAt(offset))),
                         [null, CTOR, CTOR, "the pause", null]);
  // In a teacher's program: a line typed for a read, then the function's
  // own bytes again; what std::terminate writes is its own.
  const typed = play(THROWN, [enter("main"), wrote([0x41]), ["typed", true], wrote([0x42, 0x0a]), ["typed", false],
                              wrote([0x43]), ["mark", [2, 1]], wrote([0x44])]);
  assert.deepStrictEqual([0, 1, 2, 3, 4].map((offset) => writer(typed.writerAt(offset))),
                         ["main", "typed", "typed", "main", "std::terminate"]);
  // A line is its writer's who wrote its first byte, and each one's who
  // wrote a byte of it (main's words, then a constructor's line); the last
  // line may be unfinished.
  assert.deepStrictEqual(run.lines().map((line) => [line.start, line.end, writer(line.writer),
                                                    line.writers.map(writer)]),
                         [[0, 2, null, [CTOR]], [3, 4, "the pause", ["the pause"]], [5, 6, null, []]]);
  const shared = play(SHIPPED, [enter("main"), wrote([0x41]), ...made(), wrote([0x42]), ...made()]);
  assert.deepStrictEqual(shared.lines().map((line) => line.writers.map(writer)), [["main", CTOR], ["main", CTOR]]);
});

test("the running phase: before main, while it runs, after it returned", () => {
  const run = createRun(SHIPPED.program);
  const phases = [run.phase()];
  run.enter(CTOR);
  phases.push(run.phase());
  run.exit(CTOR);
  run.enter("main");
  phases.push(run.phase());
  run.exit("main");
  phases.push(run.phase());
  assert.deepStrictEqual(phases, ["before", "before", "main", "after"]);
  // The step a stop shows: the entry's own, then, at main's exit, its return;
  // each step knows when it came.
  assert.deepStrictEqual(run.steps().map((s) => `${s.kind} ${s.phase}`),
                         ["construct before", "start main", "return main"]);
  assert.strictEqual(run.current(), 2);
});
