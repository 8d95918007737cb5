"""What a page around a teacher's file is built from, as the C++ front end
finds it when it reads the file: the headers it includes with quotes from
its own folder (those of its own classes), whether it uses the program's
class (person.h), and the sources beside those headers that define what
they declare (student.cpp beside student.h). Also what they are saved in: a
teacher on a Chinese Windows saves them in GBK, elsewhere in UTF-8; the
page's console shows the program's lines in the code page that matches.

    sources.py COMPILER MAIN INCLUDE_DIR [ENCODING]

COMPILER is the build's C++ compiler (em++ adds its own sysroot flags),
MAIN the file, INCLUDE_DIR the folder of the program's own headers, and
ENCODING what the file was saved in ("GBK" or "UTF-8"), if its reader says
so. Writes a CMake list of `key=value` items: header=PATH for each header of
the file's own, source=PATH for each source beside one, class=ON if it uses
the program's class, exceptions=ON if its own code throws or tries, and
encoding=GBK or encoding=UTF-8.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import describe  # noqa: E402  (beside this file)

from clang import cindex  # noqa: E402


def encoding_of(data):
    """UTF-8 for text that is UTF-8 beyond ASCII (or has its byte order
    mark), GBK for text that is GBK, plain ASCII included (the console's
    own code page shows it the same); None for anything else, which is not
    text the page can show."""
    if data.startswith(b"\xef\xbb\xbf"):
        return "UTF-8"
    try:
        data.decode("utf-8")
        return "UTF-8" if not data.isascii() else "GBK"
    except UnicodeDecodeError:
        pass
    try:
        data.decode("gbk")
        return "GBK"
    except UnicodeDecodeError:
        return None


def encoding_of_files(paths):
    """What the teacher's files are saved in: UTF-8 if one of them is UTF-8
    beyond ASCII, else GBK if all of them are GBK; None if one is neither."""
    found = []
    for path in paths:
        with open(path, "rb") as f:
            found.append(encoding_of(f.read()))
    return None if None in found else "UTF-8" if "UTF-8" in found else "GBK"


def text_of(data, encoding):
    """The source's text, as it shows on the page."""
    text = data.decode("gbk" if encoding == "GBK" else "utf-8", errors="replace")
    return text[1:] if text.startswith("\ufeff") else text


def parsed(compiler, path, folder, include_dir):
    """The front end's reading of the source at `path`, as the page's
    build compiles it."""
    arguments = describe.compile_arguments({
        "arguments": [compiler, "-std=c++17", "-I", include_dir, "-iquote", folder,
                      "-fexceptions", "-Wno-invalid-source-encoding", path], "file": path})
    return cindex.Index.create().parse(path, args=arguments)


def includes(unit):
    """The files the front end reads for a source, as its quoted and angled
    includes lead."""
    return [os.path.realpath(inclusion.include.name) for inclusion in unit.get_includes()]


def handles_exceptions(unit, folder):
    """Whether the teacher's own code in `unit` (what it defines in files
    of `folder`) throws or has a try block: only then does its page need
    exceptions, which make it larger. (Without a try block, an exception the
    library throws could only end the program anyway.)"""
    for cursor in unit.cursor.get_children():
        location = cursor.location.file
        if location is None or os.path.dirname(os.path.realpath(location.name)) != folder:
            continue
        if any(c.kind in (cindex.CursorKind.CXX_TRY_STMT, cindex.CursorKind.CXX_THROW_EXPR)
               for c in describe.descendants(cursor)):
            return True
    return False


def main(arguments):
    if len(arguments) not in (3, 4):
        sys.exit(__doc__)
    compiler, source, include_dir = arguments[:3]
    source, include_dir = os.path.realpath(source), os.path.realpath(include_dir)
    folder = os.path.dirname(source)
    items, own = [], []
    unit = parsed(compiler, source, folder, include_dir)
    exceptions = handles_exceptions(unit, folder)
    for path in includes(unit):
        if path == os.path.join(include_dir, "person.h") and "class=ON" not in items:
            items.append("class=ON")
        elif os.path.dirname(path) == folder and path not in own and path != source:
            own.append(path)
    for header in own:
        items.append(f"header={header}")
        stem = os.path.splitext(header)[0]
        for suffix in (".cpp", ".cc", ".cxx"):
            if os.path.isfile(stem + suffix) and stem + suffix != source:
                items.append(f"source={stem + suffix}")
                exceptions = exceptions or handles_exceptions(
                    parsed(compiler, stem + suffix, folder, include_dir), folder)
                break
    if exceptions:
        items.append("exceptions=ON")
    encoding = arguments[3] if len(arguments) == 4 and arguments[3] else encoding_of_files(
        [source] + [item.partition("=")[2] for item in items if item.startswith(("header=", "source="))])
    if encoding not in ("GBK", "UTF-8"):
        sys.exit(f"{source} is neither UTF-8 nor GBK text: say which it is with PERSON_PAGE_ENCODING")
    print(";".join(items + [f"encoding={encoding}"]), end="")


if __name__ == "__main__":
    main(sys.argv[1:])
