// The session (run/session.js) over a host of the test's own: a made-up
// program (made_up_programs.js) whose calls are a script, run as a second
// host would run a lesson. The host's interface is all the session knows
// of a program.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const { createSession } = require(path.join(__dirname, "..", "src", "web", "page", "run", "session.js"));
const { LIBRARY, CTOR, DTOR, SHIPPED, OWNED } = require("./made_up_programs.js");

const LINE = [0x61, 0x0a];
const PROMPT = [...Buffer.from("Press any key to continue . . . ")];

// A host whose program makes the script's calls in order: an entry to or
// exit from one of its functions (by name), the library's code, a mark, a
// write, the pause (its prompt, its key, its newline) or a read.
function scripted(program, script) {
  const index = Object.fromEntries(Object.entries(program.functions).map(([at, name]) => [name, Number(at)]));
  return { run: async (hooks) => {
    const told = [];  // what each read got
    hooks.started();
    for (const [what, argument] of script) {
      if (what === "enter" || what === "exit") {
        if (hooks.trace(what === "enter" ? 1 : 0, index[argument])) await hooks.stop();
      } else if (what === "library") {
        hooks.trace(argument, LIBRARY);
      } else if (what === "mark") {
        if (hooks.mark(...argument)) await hooks.stop();
      } else if (what === "write") {
        hooks.write(1, Uint8Array.from(argument));
      } else if (what === "pause") {
        hooks.pause();
        hooks.write(1, Uint8Array.from(PROMPT));
        await hooks.key();
        hooks.write(1, Uint8Array.of(0x0a));
      } else if (what === "read") {
        told.push([...await hooks.line()]);
      }
    }
    hooks.returned(0);
    return { name: "exited", values: { status: 0, told } };
  } };
}

const MADE = [...Buffer.from("made\n")], GONE = [...Buffer.from("gone\n")];
const made = [["enter", CTOR], ["write", MADE], ["exit", CTOR]];
const ended = [["enter", DTOR], ["write", GONE], ["exit", DTOR]];
const RUNS = {
  // person's own: made, ended, the pause.
  shipped: [SHIPPED, [["enter", "main"], ...made, ...ended, ["pause"], ["exit", "main"]]],
  // What new made for a smart pointer, the pointer's once it takes it and
  // no longer as reset() lets it go: fields the model sets and deletes.
  owned: [OWNED, [["enter", "main"], ["mark", [0, OWNED.at("p")]], ...made, ["library", 1], ["library", 0],
                  ["mark", [0, OWNED.at("reset")]], ...made, ["library", 1], ...ended, ["library", 0],
                  ["mark", [0, OWNED.at("clear")]], ["library", 1], ...ended, ["library", 0],
                  ["mark", [0, OWNED.at("main-end")]], ["exit", "main"]]]
};

// The model as the narrator and the console read it, with its first
// `count` stops (all where not given).
const seen = (model, count) => JSON.stringify({ stops: model.stops().slice(0, count), steps: model.steps(),
                                                objects: model.objects(), bytes: [...model.bytes()],
                                                lines: model.lines() });

for (const stepping of [false, true]) {
  for (const [name, [made_up, script]] of Object.entries(RUNS)) {
    test(`${name}, ${stepping ? "stopping at each stop" : "straight through"}: each record, read after the run, ` +
         "is the model as it was at its stop", async () => {
      const then = [];
      const session = createSession(made_up.program, scripted(made_up.program, script), { stepping, changed(what) {
        const records = session.records();
        // (One call of the program may make two stops.)
        while (then.length < records.length) then.push(seen(session.modelAt(session.present()), then.length + 1));
        if (what === "stopped") session.next();
        if (what === "key") session.press();
      } });
      const end = await session.finished;
      assert.deepStrictEqual(end, { name: "exited", values: { status: 0, told: [] } });
      const records = session.records();
      assert.ok(records.length > 4);
      assert.deepStrictEqual(records.map((record) => record.stop), records.map((_, i) => i + 1));
      assert.ok(records.every(Object.isFrozen));
      assert.deepStrictEqual(records.map((record) => seen(session.modelAt(record))), then);
      assert.strictEqual(seen(session.modelAt(session.present())), seen(session.modelAt(session.present())));
      assert.strictEqual(session.present().ended, end);
    });
  }
}

test("what the program waits for, and what reaches it: Next at a stop, the pause's key, a typed line " +
     "with Backspace taking a character back", async () => {
  const waits = [];
  const script = [["enter", "main"], ["read"], ...made, ["pause"], ["exit", "main"]];
  const session = createSession(SHIPPED.program, scripted(SHIPPED.program, script), { stepping: true, changed(what) {
    if (!what) return;
    waits.push([what, session.waiting()]);
    if (what === "stopped") {
      session.press();  // no key reaches a stopped program
      session.next();
    } else if (what === "line") {
      for (const key of ["b", "Backspace", "a"]) session.type(key);
      assert.strictEqual(session.present().typed, "a");
      session.type("Enter");
      assert.strictEqual(session.present().typed, null);
    } else if (what === "key") {
      session.type("x");  // no line is read
      session.press();
    }
  } });
  const end = await session.finished;
  assert.deepStrictEqual(end.values.told, [LINE]);
  assert.deepStrictEqual(waits, [["stopped", "next"], ["line", "line"], ["stopped", "next"], ["stopped", "next"],
                                 ["key", "key"], ["stopped", "next"], ["ended", null]]);
  // The typed line is in the console as typed, the keyboard's.
  const model = session.modelAt(session.present());
  assert.deepStrictEqual([...model.bytes().subarray(0, 2)], LINE);
  assert.ok(model.lines()[0].writer.typed);
});

test("a session the page has left tells nothing more, and its program stops no more", async () => {
  let told = 0;
  const session = createSession(SHIPPED.program, scripted(SHIPPED.program, RUNS.shipped[1]), { stepping: true,
    changed(what) {
      told++;
      if (what === "stopped") session.abandon();
    } });
  await new Promise((resolve) => setImmediate(resolve));
  const before = told;
  assert.strictEqual(session.waiting(), "next");
  session.next();
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(told, before);
  assert.strictEqual(session.waiting(), "key");
  session.press();
  await session.finished;
  assert.strictEqual(told, before);
});
