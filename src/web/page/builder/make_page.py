"""Makes the program's one-file web page from the page's view.

    make_page.py VIEW GLUE WASM FONT MODEL SESSION HOST NARRATOR WORDS OUTPUT
                 [--lesson MODEL NARRATOR --more-strings WORDS]
                 [--symbols MAP --compile-commands JSON --objects LIBRARY[,LIBRARY...]
                  [--marked [--encoding GBK|UTF-8]] --show SOURCE...]

In the view (less its comment lines and indentation, its scripts made small
by terser), @GLUE@ becomes the JavaScript that loads the program, @MODEL@
the page's model of a run (MODEL), @SESSION@ the session that runs the
program (SESSION) and its host, the program as Emscripten builds it (HOST),
and @NARRATOR@ the page's narrator (NARRATOR), all made small too; @STRINGS@
the page's words in each of its languages (WORDS, JSON: a table a language,
each with the same names and the same {placeholders}, or the page is not
made). Where the program is a lesson's (is_lesson), the lesson's model and
narrator (--lesson) come before the model and the narrator, and the page's
words take those of --more-strings: only such a program reaches what they
follow and say.
@PROGRAM@ the WebAssembly
(gzip, by zopfli, then base64: the page unpacks it itself) and @FONT@ the
font (base64). @SOURCE@ becomes the program's description, which
description.py writes (JSON, as description.schema.json has it): the SOURCE
files as they were compiled and what the C++ front end says of them, parsed
with the flags the object library LIBRARY compiled them with (from JSON, the
build's compile commands), each of the program's own functions by its
WebAssembly table index (from the module's element section and the linker's
symbol map MAP). With --marked, LIBRARY compiled marked copies of the
sources (mark.py), and the description says where they tell the page where
the program is. Without --show the page has no source to show. The
same inputs always give the same bytes.
"""
import argparse
import base64
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import description  # noqa: E402  (beside this file)


def page_strings(path, more=None):
    """The page's words (JSON, one table a language), with those of `more`
    (the same) where given, as one line of JSON, once every table is known
    to name what the first names, with the same placeholders: a string
    missing in one language is a build failure, never a fallback to
    another."""
    with open(path, encoding="utf-8") as f:
        tables = json.load(f)
    if more:
        with open(more, encoding="utf-8") as f:
            for language, table in json.load(f).items():
                tables.setdefault(language, {}).update(table)
    first, *others = tables
    for language in others:
        for name in sorted(set(tables[first]) | set(tables[language])):
            for table in (first, language):
                if not tables[table].get(name):
                    sys.exit(f"{path}: {name!r} has no {table} text")
            holders = [sorted(re.findall(r"\{\w+\}", tables[table][name])) for table in (first, language)]
            if holders[0] != holders[1]:
                sys.exit(f"{path}: {name!r} has other placeholders in {language} than in {first}")
    return json.dumps(tables, ensure_ascii=False, separators=(",", ":"))


def minified(script):
    """`script` made small by terser (Debian's, whose modules are where
    Debian puts them, whichever Node.js runs it): names of its own shortened,
    blanks and comments gone. Its behaviour is the same."""
    environment = dict(os.environ)
    environment["NODE_PATH"] = os.pathsep.join(filter(None, ["/usr/share/nodejs", os.environ.get("NODE_PATH")]))
    return subprocess.run(["terser", "--compress", "--mangle", "--ecma", "2015"], input=script, check=True,
                          capture_output=True, text=True, env=environment).stdout.strip()


def compact(template):
    """The template without what only its reader needs: lines that hold
    nothing but a comment (// in its scripts, /* */ in its style), and each
    line's indentation. The template holds no <pre> and no string that spans
    lines, so nothing it shows changes."""
    kept = []
    for line in template.split("\n"):
        line = line.strip()
        if re.fullmatch(r"//.*|/\*.*\*/", line):
            continue
        kept.append(line)
    return "\n".join(kept)


def main(arguments):
    parser = argparse.ArgumentParser(usage=__doc__)
    for name in ("template", "glue", "wasm", "font", "model", "session", "host", "narrator", "strings", "output"):
        parser.add_argument(name)
    parser.add_argument("--more-strings")
    parser.add_argument("--lesson", nargs=2, default=[])
    parser.add_argument("--marked", action="store_true")
    parser.add_argument("--encoding", choices=("GBK", "UTF-8"))
    parser.add_argument("--symbols")
    parser.add_argument("--compile-commands")
    parser.add_argument("--objects")
    parser.add_argument("--show", nargs="+", default=[])
    options = parser.parse_args(arguments)
    data = None
    if options.show:
        if not (options.symbols and options.compile_commands and options.objects):
            sys.exit("--show needs --symbols, --compile-commands and --objects")
        data = description.description(options.wasm, options.symbols, options.compile_commands,
                              options.objects, options.show, options.marked, options.encoding)
    lesson = data is not None and description.is_lesson(data)
    with open(options.template, encoding="utf-8") as f:
        page = compact(f.read())
    # The template's own scripts, each made small; those it takes from
    # elsewhere are made small below.
    page = re.sub(r"<script>(.*?)</script>",
                  lambda m: m.group(0) if re.fullmatch(r"\s*@\w+@\s*", m.group(1)) else
                  f"<script>{minified(m.group(1))}</script>",
                  page, flags=re.S)
    # zopfli writes the smallest gzip stream there is for the module (some
    # 2 KB smaller than gzip -9), and the same bytes each time.
    program = subprocess.run(["zopfli", "--gzip", "-c", options.wasm], check=True,
                             capture_output=True).stdout
    with open(options.font, "rb") as f:
        font_data = f.read()
    scripts = {}
    parts = {"glue": [options.glue], "model": [options.model], "session": [options.session, options.host],
             "narrator": [options.narrator]}
    if lesson:
        parts["model"][:0] = options.lesson[:1]
        parts["narrator"][:0] = options.lesson[1:]
    for name, paths in parts.items():
        scripts[name] = []
        for path in paths:
            with open(path, encoding="utf-8") as f:
                scripts[name].append(minified(f.read()))
            # Inside <script>, only "</script" could end the script early.
            if "</script" in scripts[name][-1].lower():
                sys.exit(f"{path} holds '</script', which would end its <script> element")
        scripts[name] = "\n".join(scripts[name])
    # In the JSON, "<\/" is the same string as "</".
    source = json.dumps(data, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
    source = source.replace("</", "<\\/")
    for name, value in (("@GLUE@", scripts["glue"]),
                        ("@MODEL@", scripts["model"]),
                        ("@SESSION@", scripts["session"]),
                        ("@NARRATOR@", scripts["narrator"]),
                        ("@PROGRAM@", base64.b64encode(program).decode("ascii")),
                        ("@FONT@", base64.b64encode(font_data).decode("ascii")),
                        ("@SOURCE@", source),
                        ("@STRINGS@", page_strings(options.strings, lesson and options.more_strings)
                         .replace("</", "<\\/"))):
        if page.count(name) != 1:
            sys.exit(f"{options.template} must hold {name} once")
        page = page.replace(name, value)
    with open(options.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv[1:])
