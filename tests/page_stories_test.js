// The page's whole story of one run, in each of its languages, against the
// reviewed record of it (tests/stories/<page>.<language>.json): every stop as
// the page tells it when it comes (its heading, words, marked places and the
// objects' states), the list of stops and the objects at the end, and the
// console's lines with the notes beside them.
//
// A lesson's page (lesson-<name>.html) writes to standard output what the
// lesson writes there when built natively (tests/lessons/<name>.expect, or
// where the order is the library's choice any <name>.<library>.expect
// beside it), byte for byte. A corpus lesson's page, lesson-corpus.<name>.html,
// is tests/lessons/corpus/<name>.cpp's, its records in stories/lesson-corpus/.
//
// The run is real: the page's own module (its WebAssembly and the JavaScript
// that loads it, taken from the page) runs under Node.js with the page's
// hooks, and the program's description is the page's own, as the builder
// wrote it. The model and the narrator are the sources'. The pause's key,
// or a read's line, comes at once.
//
//   node tests/page_stories_test.js PAGE...            checks each page's records
//   node tests/page_stories_test.js --update PAGE...   writes them again
//   node tests/page_stories_test.js --print PAGE...    prints each page's story, for a reader
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const zlib = require("node:zlib");
const { faults, FULL_STOP } = require("./typography.js");

const WEB = path.join(__dirname, "..", "src", "web", "page");
const { createRun, MARKS } = require(path.join(WEB, "run", "model.js"));
const { createNarrator } = require(path.join(WEB, "story", "narrator.js"));
const RECORDS = path.join(__dirname, "stories");
// What a native lesson reads: its key, a line of its own.
const KEY = fs.readFileSync(path.join(__dirname, "lessons", "key"));

// What the page holds: its module, the code that loads it, the program's
// description and the page's words (those it was built with: a program that
// makes no object inside another has none of the words for them).
function pageParts(file) {
  const html = fs.readFileSync(file, "utf8");
  const scripts = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
  const byId = (id) => scripts.find(([, attributes]) => attributes.includes(`id="${id}"`))[2];
  const glue = scripts.find(([, , text]) => /\bcreatePerson\b/.test(text) && !/personProgram/.test(text))[2];
  return { wasm: zlib.gunzipSync(Buffer.from(byId("wasm"), "base64")), glue,
           program: JSON.parse(byId("program-source")), words: JSON.parse(byId("strings")) };
}

// One run of the page's module, told to the model as the page tells it;
// `told` hears of each new stop. Settles with the model and main's status.
function run(parts, told) {
  const context = vm.createContext({ WebAssembly, console, setTimeout, clearTimeout, performance,
                                     TextDecoder, TextEncoder });
  vm.runInContext(parts.glue, context);
  const module = new WebAssembly.Module(parts.wasm);
  const model = createRun(parts.program);
  let stops = 0, beforeKey = null;
  const output = [];  // what the program wrote to standard output
  let terminated = 0;  // the status std::terminate ended it with, as the page has it
  const heard = () => {
    while (stops < model.stops().length) told(model, ++stops);
  };
  const hooks = {
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    writeBytes(fd, bytes) {
      model.write(bytes);
      if (fd === 1) output.push(...bytes);
      return bytes.length;
    },
    prepareForKey() {
      model.pause();
      heard();
    },
    waitForKey() {
      beforeKey = stops;
      return Promise.resolve();
    },
    // A read of standard input gets the key's line, typed as the page
    // shows it.
    readInput() {
      model.read();
      heard();
      beforeKey = stops;
      const line = Uint8Array.from(KEY);
      model.typed(true);
      model.write(line);
      model.typed(false);
      return Promise.resolve(line);
    },
    onTrace(entering, index) {
      if (model.trace(entering, index)) heard();
      return false;
    },
    onMark(what, value) {
      if (what === MARKS.thrown && value) terminated = value;
      if (model.mark(what, value)) heard();
    },
    onStop: () => Promise.resolve(),
    onAbort(what) { throw new Error(`the program stopped: ${what}`); }
  };
  // (As in the page, main's end settles one promise, even where it ends at
  // once, before any wait.)
  let instance = null;
  return context.createPerson(hooks).then((made) => {
    instance = made;
    return instance.ccall("main", "number", [], [], { async: true });
  }).then((status) => {
    if (terminated) return { model, status: terminated, beforeKey, output, ended: "terminated" };
    model.returned(status);
    heard();
    try {
      instance._exit(status);
    } catch (error) {
      if (!error || error.name !== "ExitStatus") throw error;
    }
    heard();
    return { model, status, beforeKey, output, ended: "exited" };
  }, (error) => {
    // An exception no handler caught: std::terminate's status, as the page has it.
    heard();
    if (terminated) return { model, status: terminated, beforeKey, output, ended: "terminated" };
    if (error instanceof WebAssembly.RuntimeError || (error && error.name === "ExitStatus") ||
        !instance._person_uncaught) throw error;
    return { model, status: instance._person_uncaught(), beforeKey, output, ended: "terminated" };
  });
}

// Places as a reader writes them: file:line, or file:first-last.
const placesOf = (places, program) => places.map(([file, first, last]) =>
  `${program.files[file].name}:${first}${last > first ? `-${last}` : ""}`);

// The whole story of a run in one language, as the record holds it.
async function story(parts, language) {
  const narrator = createNarrator(parts.words[language], language, parts.program);
  const stops = [];
  // A hook that makes two stops at once (a constructor's exit, then its
  // braced whole's lifetime) shows the page both: each is recorded as told
  // once it came.
  const { model, status, beforeKey, output, ended } = await run(parts, (model, count) => {
    const told = narrator.tell({ ...model, stops: () => model.stops().slice(0, count) });
    stops.push({ heading: told.heading, text: told.now, places: placesOf(told.places, parts.program),
                 objects: told.objects.map((object) => object.text) });
  });
  // The console shows the lines in the code page of the program's source.
  const told = narrator.tell(model), bytes = model.bytes();
  const decoder = new TextDecoder(parts.program.encoding === "UTF-8" ? "utf-8" : "gbk");
  const lines = model.lines().map((line) => {
    const note = narrator.note(line, bytes);
    return Object.assign({ text: decoder.decode(bytes.subarray(line.start, line.end)) },
                         note && { who: note.who, meaning: note.meaning });
  });
  lines.push({ text: narrator.say(ended, { status }) });
  return { language, stopsBeforeKey: beforeKey, stops, steps: told.steps,
           objects: told.objects.map((object) => object.text), console: lines, output };
}

// JSON a reader can diff: each stop, step, object and line on a line of its own.
function recordText(record) {
  const fields = Object.entries(record).map(([key, value]) => Array.isArray(value) ?
    `  ${JSON.stringify(key)}: [\n${value.map((item) => `    ${JSON.stringify(item)}`).join(",\n")}\n  ]` :
    `  ${JSON.stringify(key)}: ${JSON.stringify(value)}`);
  return `{\n${fields.join(",\n")}\n}\n`;
}

// Every text of a story that a reader reads as a sentence or a label.
function texts(record) {
  return [...record.stops.flatMap((stop) => [stop.heading, stop.text, ...stop.objects]),
          ...record.steps, ...record.objects,
          ...record.console.flatMap((line) => [line.who, line.meaning]).filter(Boolean),
          record.console[record.console.length - 1].text];
}

const update = process.argv.includes("--update"), print = process.argv.includes("--print");
const pages = process.argv.slice(2).filter((argument) => !["--update", "--print"].includes(argument));
if (!pages.length) {
  console.error("usage: page_stories_test.js [--update | --print] PAGE...");
  process.exit(2);
}
for (const page of print ? pages : []) {
  const parts = pageParts(page);
  (async () => {
    for (const language of Object.keys(parts.words)) {
      const { steps, objects, console: lines } = await story(parts, language);
      console.log([`# ${path.basename(page)} (${language})`, "", ...steps, "", ...objects, "",
                   ...lines.map((line) => line.text), ""].join("\n"));
    }
  })();
}
for (const page of print ? [] : pages) {
  const parts = pageParts(page), name = path.basename(page, ".html");
  for (const language of Object.keys(parts.words)) {
    const folders = name.split("."), file = path.join(RECORDS, ...folders.slice(0, -1),
                                                      `${folders.pop()}.${language}.json`);
    test(`${name} in ${language}: the whole story as its record has it`, async () => {
      const { output, ...told } = await story(parts, language);
      if (name.startsWith("lesson-")) {
        const lesson = path.join(__dirname, "lessons", ...name.replace(/^lesson-/, "").split("."));
        const written = Buffer.from(output).toString("latin1"), folder = path.dirname(lesson);
        const expected = fs.readdirSync(folder)
          .filter((file) => file.startsWith(`${path.basename(lesson)}.`) && file.endsWith(".expect"))
          .map((file) => fs.readFileSync(path.join(folder, file), "latin1"));
        assert.ok(expected.includes(written),
                  `standard output is not what the lesson writes natively (${lesson}.expect):\n${written}`);
      }
      if (update) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, recordText(told));
      }
      assert.ok(fs.existsSync(file), `no record ${file}: node ${path.relative(process.cwd(), __filename)} --update`);
      assert.deepStrictEqual(told, JSON.parse(fs.readFileSync(file, "utf8")));
      assert.strictEqual(recordText(told), fs.readFileSync(file, "utf8"), "the record is not laid out as written");
    });
    test(`${name} in ${language}: every stop a whole sentence under its own number, typeset as the language has it`,
         async () => {
      const record = JSON.parse(fs.readFileSync(file, "utf8"));
      const narrator = createNarrator(parts.words[language], language, parts.program);
      assert.deepStrictEqual(record.stops.map((stop) => stop.heading),
                             record.stops.map((_, n) => narrator.say("stopNumber", { n: n + 1 })));
      for (const text of [...record.stops.map((stop) => stop.text), ...record.steps]) {
        assert.ok(text.endsWith(FULL_STOP[language]), `"${text}" does not end with ${FULL_STOP[language]}`);
      }
      for (const text of texts(record)) assert.deepStrictEqual(faults(text, language), [], text);
    });
  }
}
