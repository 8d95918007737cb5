"""The program's description (description.schema.json, beside this file),
written here whole: the shown sources as they were compiled (sources.py),
what the C++ front end says of them (describe.py), each function by its
WebAssembly table index (the module's element section and the linker's
symbol map), and what only a lesson's or a teacher's program has."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import describe  # noqa: E402  (beside this file)
import sources  # noqa: E402


def table_entries(wasm):
    """The module's table, as {table index: function index}, as wabt's
    wasm-objdump reads it from the module's element section. Its older
    releases write an entry as "elem[1] = func[7]", newer ones as
    "elem[1] = ref.func:7"; the table index comes with the segment's offset
    added."""
    listing = subprocess.run(["wasm-objdump", "--details", "--section=Elem", wasm], check=True,
                             capture_output=True, text=True).stdout
    return table_from_listing(listing)


def table_from_listing(listing):
    entries = {}
    for line in listing.splitlines():
        found = re.fullmatch(r"\s*- elem\[(\d+)\] = (?:func\[|ref\.func:)(\d+)\]?.*", line)
        if found:
            entries[int(found.group(1))] = int(found.group(2))
    return entries


def symbol_names(path):
    """The symbol map's {function index: name}, its escapes (\\20, \\28...)
    undone. A main that takes no arguments is linked as __original_main,
    called by a main(argc, argv) of the compiler's own making; newer
    compilers trace that one too. Only the program's is main here."""
    names = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            index, _, name = line.rstrip("\n").partition(":")
            name = re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)
            names[int(index)] = name
    if "__original_main" in names.values():
        names = {index: {"__original_main": "main", "main": ""}.get(name, name)
                 for index, name in names.items()}
    return names


def description(wasm, symbols, compile_commands, objects, shown, marked=False, encoding=None):
    """The program's description: the shown files and what the compiler
    says of them (describe.py); with `marked`, of a teacher's program
    compiled from marked copies of them (mark.py), whose first file is saved
    in `encoding` (GBK or UTF-8; the others say what they are in by their
    bytes)."""
    files = []
    for path in shown:
        with open(path, "rb") as f:
            data = f.read()
        saved = encoding if encoding and not files else sources.encoding_of(data)
        files.append({"name": os.path.basename(path), "text": sources.text_of(data, saved)})
    names = symbol_names(symbols)
    tables = {names[function]: table for table, function in table_entries(wasm).items()
              if names.get(function)}
    try:
        program = describe.Program(shown, describe.commands_for(compile_commands, objects, shown),
                                   marked=marked)
    except describe.NotUnderstood as error:
        sys.exit(f"the page cannot follow the program: {error}")
    data = program.data(tables)
    if not data["functions"]:
        sys.exit("none of the program's functions is defined in the shown sources")
    # The library's traced functions, for a lesson's page to know when the
    # library runs (not the compiler's own wrapper of main, say).
    if is_lesson(data):
        data["library"] = sorted(table for name, table in tables.items() if name.startswith("std::"))
    data["files"] = files
    if marked:
        # A teacher's own program: the page's words name its file and
        # classes, and its console shows its lines in its source's code page.
        data["own"] = True
        data["encoding"] = encoding or "UTF-8"
    return data


def is_lesson(data):
    """Whether the program (its description, `data`) is a lesson's, as the
    page's model has it: it makes objects that are parts of others (an
    array's elements, members, bases), hands them from one function to
    another (a parameter, a returned object) or has the library make them,
    has copy, move or implicitly defined constructors or assignments followed, ends an
    object with a return or tells where it is (a marked copy). Only then
    does the page follow and tell what only those need: --lesson and
    --more-strings."""
    return bool(data["classes"]) or bool(data["holders"]) or any(
        o.get("count") or o["storage"] == "parameter" for o in data["objects"]) or any(
        d.get("role") in ("copy", "move", "implicit", "implicit copy", "implicit move", "copy assignment",
                          "move assignment") or
        any(e.get("result") or "mark" in e or e.get("how") == "leave" for e in d["events"])
        for d in data["definitions"].values())
