"""Writes the marked copies of the program's sources, which the page's build
compiles in their place so that the program tells the page where it is as
it runs: which statement it is at, which object each constructor and
destructor is for, where it throws and which try blocks run (describe.py,
Program.marks). No line is added to a source's own: each copy opens with
the declarations of what it calls, then a #line directive that gives every
line back its own number and its own file, so that the compiler's messages
name the source itself. Sources the compiler rejects are copied as they are,
for the compiler to say so.

With --check, the compiler COMPILER first checks each source as typed: its
warnings and errors then quote the source's own lines, where a marked
copy's would quote its marks (the copies are compiled with -w). A source it
rejects stops the build there, with the compiler's own messages.

    mark.py [--check COMPILER] COPIES COMPILE_COMMANDS OBJECTS SHOWN...

The SHOWN sources, those the page shows and follows, are parsed once, as
the object libraries OBJECTS (their names, separated by commas) compile
their copies (from the build's COMPILE_COMMANDS); each one's copy is written
under its own name in the folder COPIES, where the copies' quoted includes
find each other first.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import describe  # noqa: E402  (beside this file)


# What the marks call (run/marks.cpp, run/unwinding.cpp), as run/protocol.h
# declares it for them, declared once in each translation unit however many
# marked copies it includes.
PROTOCOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run", "protocol.h")


def prologue():
    with open(PROTOCOL, encoding="utf-8") as f:
        text = f.read()
    declared = text.split("// marked copies: from here\n")[1].split("// marked copies: to here\n")[0]
    return f"#ifndef PERSON_MARKED\n#define PERSON_MARKED\n{declared}#endif\n"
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
    header = (prologue() + f'#line 1 "{name}"\n').encode("utf-8")
    return bom + header + body[len(bom):]


def checked(compiler, commands):
    """Whether the compiler takes each source (`commands`: {path:
    arguments}) as typed; what it says of them goes to standard error."""
    results = [subprocess.run([compiler, "-fsyntax-only", *[a for a in arguments if a != "-w"], path]).returncode
               for path, arguments in commands.items()]
    return not any(results)


def main(arguments):
    compiler = None
    if arguments[:1] == ["--check"]:
        compiler, arguments = arguments[1], arguments[2:]
    if len(arguments) < 4:
        sys.exit(__doc__)
    copies, compile_commands, objects, *shown = arguments
    if compiler and not checked(compiler, describe.commands_for(compile_commands, objects, shown, own=False)):
        sys.exit(1)
    commands = describe.commands_for(compile_commands, objects, shown)
    try:
        program = describe.Program(shown, commands, marked=True)
    except describe.NotUnderstood:
        # Sources the compiler rejects are copied unmarked: compiling them
        # then gives the compiler's own messages, which name the source.
        program = None
    os.makedirs(copies, exist_ok=True)
    for source in shown:
        with open(source, "rb") as f:
            text = f.read()
        with open(os.path.join(copies, os.path.basename(source)), "wb") as f:
            f.write(marked(text, program.marks(source) if program else [], os.path.realpath(source)))


if __name__ == "__main__":
    main(sys.argv[1:])
