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
// The run is real, and it is the page's: its module runs under Node.js,
// driven by the page's own scripts as it ships them (its session and host,
// its model, its narrator), with the program's description and the words
// the builder wrote into it. The pause's key, or a read's line, comes at once.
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
const { faults: breaks } = require("./description_schema.js");

const RECORDS = path.join(__dirname, "stories");
// What a native lesson reads: its key, a line of its own.
const KEY = fs.readFileSync(path.join(__dirname, "lessons", "key"), "latin1");

// What the page holds: its module; its scripts, as it ships them (the code
// that loads the module, the model, the session and its host, the narrator:
// a lesson's with what follows a lesson, another's without), run as the page
// runs them; the program's description and the page's words (those it was
// built with: a program that makes no object inside another has none of the
// words for them).
function pageParts(file) {
  const html = fs.readFileSync(file, "utf8");
  const scripts = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
  const byId = (id) => scripts.find(([, attributes]) => attributes.includes(`id="${id}"`))[2];
  const context = vm.createContext({ WebAssembly, console, setTimeout, clearTimeout, performance,
                                     TextDecoder, TextEncoder });
  for (const id of ["glue", "model", "session", "narrator"]) vm.runInContext(byId(id), context);
  return { wasm: zlib.gunzipSync(Buffer.from(byId("wasm"), "base64")), page: context,
           program: JSON.parse(byId("program-source")), words: JSON.parse(byId("strings")) };
}

// One run of the page's program by the page's own session and host, the
// learner's part played at once: the pause's key, or a read's line typed
// key by key. Settles with the session, what the program wrote to standard
// output, and how many stops came before the key.
function run(parts) {
  const { createPerson, personHost, personSession } = parts.page;
  const host = personHost.createEmscriptenHost(createPerson, new WebAssembly.Module(parts.wasm));
  const output = [];  // what the program wrote to standard output
  const heard = { run: (hooks) => host.run({ ...hooks, write(fd, bytes) {
    if (fd === 1) output.push(...bytes);
    return hooks.write(fd, bytes);
  } }) };
  let beforeKey = null;
  const session = personSession.createSession(parts.program, heard, { stepping: false, changed(what) {
    if (what === "key" || what === "line") {
      beforeKey = session.records().length;
      if (what === "line") [...KEY.replace(/\n$/, "")].forEach((key) => session.type(key));
      session.press();
    }
  } });
  return session.finished.then(() => ({ session, output, beforeKey }));
}

// Places as a reader writes them: file:line, or file:first-last.
const placesOf = (places, program) => places.map(([file, first, last]) =>
  `${program.files[file].name}:${first}${last > first ? `-${last}` : ""}`);

// The whole story of a run in one language, as the record holds it: each
// stop as its record tells it, then the present once the run ended.
async function story(parts, language) {
  const narrator = parts.page.personNarrator.createNarrator(parts.words[language], language, parts.program);
  const { session, output, beforeKey } = await run(parts);
  const stops = session.records().map((record) => {
    const told = narrator.tell(session.modelAt(record));
    return { heading: told.heading, text: told.now, places: placesOf(told.places, parts.program),
             objects: told.objects.map((object) => object.text) };
  });
  // The console shows the lines in the code page of the program's source.
  const present = session.present(), model = session.modelAt(present);
  const told = narrator.tell(model), bytes = model.bytes();
  const decoder = new TextDecoder(parts.program.encoding === "UTF-8" ? "utf-8" : "gbk");
  const lines = model.lines().map((line) => {
    const note = narrator.note(line, bytes);
    return Object.assign({ text: decoder.decode(bytes.subarray(line.start, line.end)) },
                         note && { who: note.who, meaning: note.meaning });
  });
  lines.push({ text: narrator.say(present.ended.name, present.ended.values) });
  // (As plain data of this test's own: the page's scripts made it in theirs.)
  return JSON.parse(JSON.stringify({ language, stopsBeforeKey: beforeKey, stops, steps: told.steps,
                                     objects: told.objects.map((object) => object.text), console: lines, output }));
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
  test(`${name}: the program's description the builder wrote holds to its schema`, () => {
    assert.strictEqual(breaks(parts.program), "");
  });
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
      const narrator = parts.page.personNarrator.createNarrator(parts.words[language], language, parts.program);
      assert.deepStrictEqual(record.stops.map((stop) => stop.heading),
                             record.stops.map((_, n) => narrator.say("stopNumber", { n: n + 1 })));
      for (const text of [...record.stops.map((stop) => stop.text), ...record.steps]) {
        assert.ok(text.endsWith(FULL_STOP[language]), `"${text}" does not end with ${FULL_STOP[language]}`);
      }
      for (const text of texts(record)) assert.deepStrictEqual(faults(text, language), [], text);
    });
  }
}
