"""Writes the marked copy of one of the program's sources, which the page's
build compiles in its place so that the program tells the page where it is
as it runs: which statement it is at, and which object each constructor and
destructor is for (describe.py, Program.marks). No line is added to the
source's own: the copy opens with the declarations of the two functions it
calls, then a #line directive that gives every line back its own number and
its own file, so that the compiler's messages name the source itself.

    mark.py SOURCE COPY COMPILE_COMMANDS OBJECTS SHOWN...

SOURCE is parsed as the object library OBJECTS compiles its copy (from the
build's COMPILE_COMMANDS), with the other sources SHOWN beside it, those the
page shows and follows.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import describe  # noqa: E402  (beside this file)


def marked(text, insertions, path):
    """`text` (bytes) with each (offset, code) of `insertions` put in."""
    parts, last = [], 0
    for offset, code in insertions:
        parts += [text[last:offset], code.encode("utf-8")]
        last = offset
    parts.append(text[last:])
    name = path.replace("\\", "\\\\").replace('"', '\\"')
    header = ('extern "C" void person_at(int), person_this(const void*);\n'
              f'#line 1 "{name}"\n').encode("utf-8")
    return header + b"".join(parts)


def main(arguments):
    if len(arguments) < 5:
        sys.exit(__doc__)
    source, copy, compile_commands, objects, *shown = arguments
    try:
        program = describe.Program(shown, describe.commands_for(compile_commands, objects, shown),
                                   marked=True)
    except describe.NotUnderstood as error:
        sys.exit(f"the page cannot follow the program: {error}")
    with open(source, "rb") as f:
        text = f.read()
    os.makedirs(os.path.dirname(os.path.abspath(copy)), exist_ok=True)
    with open(copy, "wb") as f:
        f.write(marked(text, program.marks(source), os.path.realpath(source)))


if __name__ == "__main__":
    main(sys.argv[1:])
