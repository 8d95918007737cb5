"""Writes the marked copy of one of the program's sources, which the page's
build compiles in its place so that the program tells the page where it is
as it runs: which statement it is at, and which object each constructor and
destructor is for (describe.py, Program.marks). No line is added to the
source's own: the copy opens with the declarations of the two functions it
calls, then a #line directive that gives every line back its own number and
its own file, so that the compiler's messages name the source itself. A
source the compiler rejects is copied as it is, for the compiler to say so.

    mark.py SOURCE COPY COMPILE_COMMANDS OBJECTS SHOWN...

SOURCE is parsed as the object library OBJECTS compiles its copy (from the
build's COMPILE_COMMANDS), with the other sources SHOWN beside it, those the
page shows and follows.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import describe  # noqa: E402  (beside this file)


# What the marks call (run/trace.cpp, run/unwinding.cpp), declared once in
# each translation unit however many marked copies it includes.
PROLOGUE = """#ifndef PERSON_MARKED
#define PERSON_MARKED
extern "C" void person_at(int), person_this(const void*);
struct person_trying {
    person_trying();
    ~person_trying();
};
#endif
"""
BOM = b"\xef\xbb\xbf"


def marked(text, insertions, path):
    """`text` (bytes) with each (offset, code) of `insertions` put in. A
    UTF-8 byte order mark stays first, where the compiler looks for it."""
    parts, last = [], 0
    for offset, code in insertions:
        parts += [text[last:offset], code.encode("utf-8")]
        last = offset
    parts.append(text[last:])
    body = b"".join(parts)
    bom = BOM if body.startswith(BOM) else b""
    name = path.replace("\\", "\\\\").replace('"', '\\"')
    header = (PROLOGUE + f'#line 1 "{name}"\n').encode("utf-8")
    return bom + header + body[len(bom):]


def main(arguments):
    if len(arguments) < 5:
        sys.exit(__doc__)
    source, copy, compile_commands, objects, *shown = arguments
    with open(source, "rb") as f:
        text = f.read()
    try:
        program = describe.Program(shown, describe.commands_for(compile_commands, objects, shown),
                                   marked=True)
        insertions = program.marks(source)
    except describe.NotUnderstood:
        # A source the compiler rejects is copied unmarked: compiling it
        # then gives the compiler's own messages, which name the source.
        insertions = []
    os.makedirs(os.path.dirname(os.path.abspath(copy)), exist_ok=True)
    with open(copy, "wb") as f:
        f.write(marked(text, insertions, os.path.realpath(source)))


if __name__ == "__main__":
    main(sys.argv[1:])
