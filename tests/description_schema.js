// The program's description as its JSON Schema has it
// (src/web/page/builder/description.schema.json), checked by Ajv:
// faults(description) gives each way it breaks the schema, "" where none.
"use strict";
const path = require("node:path");
const Ajv2020 = require("ajv/dist/2020");

const SCHEMA = require(path.join(__dirname, "..", "src", "web", "page", "builder", "description.schema.json"));
const check = new Ajv2020({ allErrors: true, strict: true }).compile(SCHEMA);

function faults(description) {
  if (check(description)) return "";
  return check.errors.map((error) => `${error.instancePath || "/"} ${error.message}` +
                          (error.params && Object.keys(error.params).length ? ` ${JSON.stringify(error.params)}` : ""))
    .join("\n");
}

module.exports = { faults };
