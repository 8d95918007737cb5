// The program's description as the made-up programs give it
// (made_up_programs.js) holds to its schema, as the builder's does
// (page_stories_test.js checks each built page's); one that breaks the
// schema in any of the ways below is found out.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert");
const { faults } = require("./description_schema.js");
const programs = require("./made_up_programs.js");

for (const [name, made] of Object.entries(programs)) {
  if (!made || !made.program) continue;
  test(`${name}: the made-up description holds to the schema`, () => {
    assert.strictEqual(faults(made.program), "");
  });
}

// Each a change of a whole description (SHIPPED's, which holds) and what
// the schema says of it.
const BROKEN = [
  ["a field nothing reads", (p) => { p.definitions.main.complete = true; }, /must NOT have additional properties/],
  ["no files", (p) => { delete p.files; }, /must have required property 'files'/],
  ["a place of three numbers", (p) => { p.objects[0].at = [0, 4, 4]; }, /\/objects\/0\/at must NOT have more than 2 items/],
  ["a storage C++ has not", (p) => { p.objects[0].storage = "heap"; }, /\/objects\/0\/storage must be equal to one of/],
  ["an event of no kind", (p) => { p.definitions.main.events.push({ made: 0, ended: 0 }); },
   /\/definitions\/main\/events\/\d+ must match exactly one schema in oneOf/],
  ["an end with no way", (p) => { p.definitions.main.events[1].how = "later"; }, /\/definitions\/main\/events\/1/],
  ["a table index that is no number", (p) => { p.functions.main = "main"; }, /\/functions must match pattern/],
  ["a teacher's program with no encoding", (p) => { p.own = true; }, /must have property encoding when property own/]
];
for (const [what, change, said] of BROKEN) {
  test(`a description with ${what} breaks the schema`, () => {
    const broken = JSON.parse(JSON.stringify(programs.SHIPPED.program));
    assert.strictEqual(faults(broken), "");
    change(broken);
    assert.match(faults(broken), said);
  });
}
