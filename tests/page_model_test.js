// The page's model of a run, without a browser: each row feeds it what a
// program tells as it runs (entries, exits, bytes, the pause) and checks the
// steps and objects it gives. The programs are what the page's builder says
// of small sources, written out by hand.
//
//   node --test tests/page_model_test.js
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const { createRun } = require(path.join(__dirname, "..", "src", "web", "page-model.js"));

const CTOR = "Person::Person()", DTOR = "Person::~Person()";
const member = (kind, line, end) => ({ kind, type: "Person", file: 1, line, end, events: [],
                                        complete: true, pauses: [] });
const automatic = (name, owner, line) => ({ type: "Person", name, storage: "automatic", owner, at: [0, line] });

// int main() { console::prepare(); { Person person; } console::pause(); return 0; }
const SHIPPED = {
  definitions: {
    main: { kind: "function", type: null, file: 0, line: 4, end: 12, complete: true,
            events: [{ made: 0 }, { ended: 0, how: "scope", at: [0, 9] }], pauses: [[0, 10]] },
    [CTOR]: member("constructor", 44, 47), [DTOR]: member("destructor", 49, 52)
  },
  objects: [automatic("person", "main", 8)], statics: []
};

// Person everyone; (line 3)  void visit() { const Person inside{}; } (7-9)
// int main() { { Person a, b; } Person{}; visit(); Person* p = new Person;
//              delete p; console::pause(); return 0; }  (11-22)
const FORMS = {
  definitions: {
    main: { kind: "function", type: null, file: 0, line: 11, end: 22, complete: true, pauses: [[0, 20]],
            events: [{ made: 2 }, { made: 3 }, { ended: 3, how: "scope", at: [0, 15] },
                     { ended: 2, how: "scope", at: [0, 15] }, { made: 4 },
                     { ended: 4, how: "expression", at: [0, 16] }, { made: 5 },
                     { ended: 5, how: "delete", at: [0, 19] }] },
    "visit()": { kind: "function", type: null, file: 0, line: 7, end: 9, complete: true, pauses: [],
                 events: [{ made: 1 }, { ended: 1, how: "scope", at: [0, 9] }] },
    [CTOR]: member("constructor", 44, 47), [DTOR]: member("destructor", 49, 52)
  },
  objects: [
    { type: "Person", name: "everyone", storage: "static", owner: null, at: [0, 3] },
    automatic("inside", "visit()", 8), automatic("a", "main", 14), automatic("b", "main", 14),
    { type: "Person", name: null, storage: "temporary", owner: "main", at: [0, 16] },
    { type: "Person", name: null, storage: "dynamic", pointer: "p", owner: "main", at: [0, 18] }
  ],
  statics: [0]
};

// void visit() { static Person once; Person each; }  int main() { visit(); visit(); }
const TWICE = {
  definitions: {
    main: { kind: "function", type: null, file: 0, line: 5, end: 9, complete: true, pauses: [], events: [] },
    "visit()": { kind: "function", type: null, file: 0, line: 1, end: 4, complete: true, pauses: [],
                 events: [{ made: 0 }, { made: 1 }, { ended: 1, how: "scope", at: [0, 4] }] },
    [CTOR]: member("constructor", 44, 47), [DTOR]: member("destructor", 49, 52)
  },
  objects: [{ type: "Person", name: "once", storage: "static", owner: "visit()", at: [0, 2], once: true },
            automatic("each", "visit()", 3)],
  statics: []
};

// int main() { Person first; for (...) { Person looped; } }: the order is
// known up to the loop.
const LOOP = {
  definitions: {
    main: { kind: "function", type: null, file: 0, line: 1, end: 6, complete: false, pauses: [],
            events: [{ made: 0 }] },
    [CTOR]: member("constructor", 44, 47), [DTOR]: member("destructor", 49, 52)
  },
  objects: [automatic("first", "main", 2), automatic("looped", "main", 4)],
  statics: []
};

const LINE = [0x50, 0x0a];
// What a program tells, as events: [what, argument].
const enter = (name) => ["enter", name], exit = (name) => ["exit", name];
const wrote = (bytes = LINE) => ["write", bytes];
const lifetime = (fn) => [enter(CTOR), wrote(), exit(CTOR), ...fn, enter(DTOR), wrote(), exit(DTOR)];
const made = (...inside) => [enter(CTOR), wrote(), exit(CTOR), ...inside];
const ended = () => [enter(DTOR), wrote(), exit(DTOR)];

function play(program, events) {
  const run = createRun(program);
  for (const [what, argument] of events) {
    if (what === "write") run.write(Uint8Array.from(argument));
    else if (what === "returned") run.returned(argument);
    else run[what](argument);
  }
  return run;
}

// A step in a line: its kind, function, object, where the object was made
// or ends, the lines written.
function summary(run) {
  const objects = run.objects();
  return run.steps().map((step) => {
    const object = step.object === null || step.object === undefined ? null : objects[step.object];
    const label = object && (object.name || object.storage || `unknown from ${object.owner}`);
    const where = step.kind === "construct" ? (step.site ? `@${step.site[1]}` : "") :
      step.kind === "destroy" ? (step.end ? `${step.end.how}${step.end.at ? "@" + step.end.at[1] : ""}` : "") :
      step.kind === "return" ? String(step.status) : `@${step.places[0][1]}`;
    const lines = ["construct", "destroy", "call"].includes(step.kind) ? step.lines.join(",") : "";
    return [step.kind, step.function, label, where, lines]
      .filter((part) => part !== null && part !== undefined && part !== "").join(" ");
  });
}

const states = (run) => run.objects().filter((o) => o.listed)
  .map((o) => `${o.name || o.storage || "?"}: ${o.state}`);

const ROWS = [
  {
    name: "the program as it ships: its object's life between main's braces, the pause at its call",
    program: SHIPPED,
    events: [enter("main"), ...lifetime([]), ["pause"], wrote([0x50]), wrote([0x0a]), exit("main"), ["returned", 0]],
    steps: ["start main @4", `construct ${CTOR} person @8 1`, `destroy ${DTOR} person scope@9 2`,
            "pause main @10", "return main 0"],
    // Each stop on its own: an entry, then its exit (done).
    stops: "0 1 1done 2 2done 3 4",
    objects: ["person: destroyed"]
  },
  {
    name: "every form: a static before main and after it, a declaration left to right, a temporary, new and delete",
    program: FORMS,
    events: [...made(), enter("main"), ...made(), ...made(), ...ended(), ...ended(),
             ...made(), ...ended(), enter("visit()"), ...made(), ...ended(), exit("visit()"),
             ...made(), ...ended(), ["pause"], exit("main"), ["returned", 0], ...ended()],
    steps: [`construct ${CTOR} everyone @3 1`, "start main @11", `construct ${CTOR} a @14 2`,
            `construct ${CTOR} b @14 3`, `destroy ${DTOR} b scope@15 4`, `destroy ${DTOR} a scope@15 5`,
            `construct ${CTOR} temporary @16 6`, `destroy ${DTOR} temporary expression@16 7`,
            "call visit() @7 8,9", `construct ${CTOR} inside @8 8`, `destroy ${DTOR} inside scope@9 9`,
            `construct ${CTOR} dynamic @18 10`, `destroy ${DTOR} dynamic delete@19 11`,
            "pause main @20", "return main 0", `destroy ${DTOR} everyone exit 12`],
    // visit() returns after the object it made has ended.
    stops: "0 0done 1 2 2done 3 3done 4 4done 5 5done 6 6done 7 7done 8 9 9done 10 10done 8done " +
           "11 11done 12 12done 13 14 15 15done",
    objects: ["everyone: destroyed", "inside: destroyed", "a: destroyed", "b: destroyed",
              "temporary: destroyed", "dynamic: destroyed"]
  },
  {
    name: "a function called twice makes its automatic object twice, its static one once",
    program: TWICE,
    events: [enter("main"), enter("visit()"), ...made(), ...made(), ...ended(), exit("visit()"),
             enter("visit()"), ...made(), ...ended(), exit("visit()"), exit("main"), ...ended()],
    steps: ["start main @5", "call visit() @1 1,2,3", `construct ${CTOR} once @2 1`,
            `construct ${CTOR} each @3 2`, `destroy ${DTOR} each scope@4 3`, "call visit() @1 4,5",
            `construct ${CTOR} each @3 4`, `destroy ${DTOR} each scope@4 5`, "return main null",
            `destroy ${DTOR} once exit 6`],
    objects: ["once: destroyed", "each: destroyed", "each: destroyed"]
  },
  {
    name: "past a loop the page names no object: it says which function made it",
    program: LOOP,
    events: [enter("main"), ...made(), ...made(), ...ended(), ...made(), ...ended(), ...ended(), exit("main")],
    steps: ["start main @1", `construct ${CTOR} first @2 1`, `construct ${CTOR} unknown from main 2`,
            `destroy ${DTOR} unknown from main 3`, `construct ${CTOR} unknown from main 4`,
            `destroy ${DTOR} unknown from main 5`, `destroy ${DTOR} first 6`, "return main null"],
    objects: ["first: destroyed", "?: destroyed", "?: destroyed"]
  },
  {
    name: "a constructor the source did not expect (a library's) makes the rest unknown, not wrong",
    program: SHIPPED,
    events: [enter("main"), ...made(), ["enter", CTOR], ["exit", CTOR], ...ended(), ...ended(), exit("main")],
    steps: ["start main @4", `construct ${CTOR} person @8 1`, `construct ${CTOR} unknown from main`,
            `destroy ${DTOR} unknown from main 2`, `destroy ${DTOR} person 3`, "return main null"],
    objects: ["person: destroyed", "?: destroyed"]
  },
  {
    name: "functions the page does not know, and exits that do not match, change nothing",
    program: SHIPPED,
    events: [enter("main"), enter("std::endl()"), exit(CTOR), exit("std::endl()"), exit("main")],
    steps: ["start main @4", "return main null"],
    objects: ["person: not yet made"]
  }
];

for (const row of ROWS) {
  test(row.name, () => {
    const run = play(row.program, row.events);
    assert.deepStrictEqual(summary(run), row.steps);
    if (row.stops) {
      assert.strictEqual(run.stops().map((s) => s.step + (s.done ? "done" : "")).join(" "), row.stops);
    }
    assert.deepStrictEqual(states(run), row.objects);
  });
}

test("each byte's writer: the innermost running function, the pause, or none", () => {
  const run = play(SHIPPED, [wrote([0x41]), enter("main"), ...made(), ["pause"], wrote([0x50]), exit("main"),
                             wrote([0x0a])]);
  const writer = (offset) => {
    const found = run.writerAt(offset);
    return found && (found.pause ? "the pause" : found.function);
  };
  assert.deepStrictEqual([0, 1, 2, 3].map(writer), [null, CTOR, CTOR, "the pause"]);
  assert.strictEqual(writer(4), null);
});

test("the running phase: before main, while it runs, after it returned", () => {
  const run = createRun(SHIPPED);
  const phases = [run.phase()];
  run.enter(CTOR);
  phases.push(run.phase());
  run.exit(CTOR);
  run.enter("main");
  phases.push(run.phase());
  run.exit("main");
  phases.push(run.phase());
  assert.deepStrictEqual(phases, ["before", "before", "main", "after"]);
  // The step a stop shows: the entry's own, then, at main's exit, its return.
  assert.deepStrictEqual(run.steps().map((s) => s.kind), ["construct", "start", "return"]);
  assert.strictEqual(run.current(), 2);
});
