"""The page builder's reading of the program: the module's table as wabt's
wasm-objdump lists it (older and newer releases spell an entry differently),
the linker's names, the page's words in each language, and what the C++
front end says of the sources: each function, each object with its place,
and the order the language makes and ends them in. Places are found by the
marks that end a line of a test program (//@name), never typed.

    page_builder_test.py MAKE_PAGE
"""
import contextlib
import importlib.util
import io
import json
import os
import pathlib
import re
import shlex
import sys
import tempfile
import textwrap
import unittest

BUILDER = None
MARK = None
ROOT = None


class TableEntries(unittest.TestCase):
    def test_either_spelling_of_an_entry(self):
        for entry in ("func[{}]", "func[{}] <name>", "ref.func:{}", "ref.func:{} <name>"):
            with self.subTest(entry):
                listing = ("Elem[1]:\n - segment[0] flags=0 table=0 count=2 - init i32=1\n"
                           f"  - elem[1] = {entry.format(7)}\n  - elem[2] = {entry.format(9)}\n")
                self.assertEqual(BUILDER.description.table_from_listing(listing), {1: 7, 2: 9})


class SymbolNames(unittest.TestCase):
    def test_main_is_the_programs_not_the_compilers_wrapper(self):
        for lines, expected in (
                ("1:__original_main\n2:main\n3:Person::Person\\28\\29\n",
                 {1: "main", 2: "", 3: "Person::Person()"}),
                ("2:main\n4:\\28anonymous\\20namespace\\29::visit\\28\\29\n",
                 {2: "main", 4: "(anonymous namespace)::visit()"})):
            with self.subTest(lines), tempfile.NamedTemporaryFile("w", suffix=".symbols") as symbols:
                symbols.write(lines)
                symbols.flush()
                self.assertEqual(BUILDER.description.symbol_names(symbols.name), expected)


class PageStrings(unittest.TestCase):
    def test_every_language_names_every_string_with_its_placeholders(self):
        # The page's own table passes; a table that lacks a string, holds an
        # empty one or another placeholder fails the build.
        with open(ROOT / "src" / "web" / "page" / "story" / "words.json", encoding="utf-8") as f:
            shipped = json.load(f)
        self.assertEqual(json.loads(BUILDER.page_strings(f.name)), shipped)
        for tables, fault in (
                ({"en": {"a": "A", "b": "B"}, "zh-CN": {"a": "甲"}}, "'b' has no zh-CN text"),
                ({"en": {"a": "A"}, "zh-CN": {"a": "甲", "b": "乙"}}, "'b' has no en text"),
                ({"en": {"a": "A"}, "zh-CN": {"a": ""}}, "'a' has no zh-CN text"),
                ({"en": {"a": "{n} A"}, "zh-CN": {"a": "{m} 甲"}}, "'a' has other placeholders")):
            with self.subTest(fault), tempfile.NamedTemporaryFile("w", suffix=".json") as table:
                json.dump(tables, table)
                table.flush()
                with self.assertRaisesRegex(SystemExit, fault):
                    BUILDER.page_strings(table.name)


class TeachersFile(unittest.TestCase):
    def test_what_a_file_is_saved_in(self):
        # Told from the bytes: a byte order mark, UTF-8 beyond ASCII, GBK
        # (plain ASCII too: the console's own code page shows it the same).
        sources = BUILDER.description.sources
        for data, expected in ((b"\xef\xbb\xbfint a;", "UTF-8"), ("// 学生".encode("utf-8"), "UTF-8"),
                               ("// 学生".encode("gbk"), "GBK"), (b"int a;", "GBK"), (b"\xff\xff\xff", None)):
            with self.subTest(data):
                self.assertEqual(sources.encoding_of(data), expected)
                if expected:
                    self.assertFalse(sources.text_of(data, expected).startswith("\ufeff"))

    def test_its_own_headers_and_their_sources_and_the_class_where_used(self):
        # The headers it includes with quotes from its folder (those they
        # include too), the source beside one, the class only where used,
        # exceptions only where its own code tries or throws; one UTF-8 file
        # among GBK ones makes the whole UTF-8.
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "student.h").write_bytes('#include "grade.h"\n// 学生\nstruct Student { Student(); };\n'
                                           .encode("gbk"))
        (folder / "grade.h").write_text("struct Grade {};\n")
        (folder / "student.cpp").write_text('#include "student.h"\nStudent::Student() {}\n')
        for main, expected in (
                ('#include "student.h"\nint main() {}\n',
                 ["header=student.h", "source=student.cpp", "header=grade.h", "encoding=GBK"]),
                ('#include "person.h"\n// 人\nint main() { try {} catch (...) {} }\n',
                 ["class=ON", "exceptions=ON", "encoding=UTF-8"])):
            with self.subTest(main):
                (folder / "main.cpp").write_text(main, encoding="utf-8")
                found = io.StringIO()
                with contextlib.redirect_stdout(found):
                    BUILDER.description.sources.main(["c++", str(folder / "main.cpp"), str(ROOT / "src")])
                self.assertEqual([re.sub(r"=.*/", "=", item) for item in found.getvalue().split(";")], expected)


CLASS = """\
struct Person {
    Person();
    ~Person();
    Person(const Person&) = delete;
};
void pause();
namespace console { void pause(); }
"""
MEMBERS = '#include "person.h"\nPerson::Person() {}\nPerson::~Person() {}\n'


def line_of(text, offset):
    """The line of the byte at `offset` in `text`."""
    return text[:offset].count(b"\n") + 1


def marks(path):
    """The marks that end lines of the source at `path`: {name: line}."""
    found = {}
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").split("\n"), 1):
        for name in re.findall(r"//@([\w-]+)", line):
            found[name] = number
    return found


class Program(unittest.TestCase):
    """Each row: a main, and the objects and events the front end finds in
    it, each event as "made NAME" or "ended NAME how line"."""

    def program(self, main=None, marked=False, prelude="", functions=()):
        """What the builder says of `main`, a C++ text with a small stand-in
        class, or, without one, of tests/every_form.cpp with the program's
        own class; and the marks of the main it read."""
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        if main is None:
            sources = [ROOT / "tests" / "every_form.cpp", ROOT / "src" / "person.h", ROOT / "src" / "person.cpp"]
            include = ROOT / "src"
        else:
            sources = [folder / name for name in ("main.cpp", "person.h", "person.cpp")]
            sources[0].write_text('#include "person.h"\n' + prelude + textwrap.dedent(main))
            sources[1].write_text(CLASS)
            sources[2].write_text(MEMBERS)
            include = folder
        # The build's compile commands, as CMake writes them (quoted: the
        # clone's folder may have a space in its name).
        commands = folder / "compile_commands.json"
        commands.write_text(json.dumps([
            {"directory": str(folder), "file": str(source), "command": shlex.join(
                ["c++", f"-I{include}", "-std=c++17", "-o", f"CMakeFiles/lesson_traced.dir/{source.name}.o",
                 "-c", str(source)])}
            for source in (sources[0], sources[2])] + [
            {"directory": str(folder), "file": str(sources[0]), "command": shlex.join(
                ["c++", "-DNOT_THIS_ONE", "-o", "CMakeFiles/other.dir/main.cpp.o", "-c", str(sources[0])])}]))
        program = BUILDER.description.describe.Program(
            [str(source) for source in sources],
            BUILDER.description.describe.commands_for(str(commands), "lesson_traced"), marked=marked)
        self.text = sources[0].read_bytes()
        tables = {"main": 1, "Person::Person()": 2, "Person::~Person()": 3, "(anonymous namespace)::visit()": 4}
        tables.update({name: 5 + n for n, name in enumerate(functions)})
        return program.data(tables), marks(sources[0])

    def story(self, data, function="main"):
        names = [o["name"] or o["storage"] for o in data["objects"]]
        said = []
        for event in data["definitions"][function]["events"]:
            if "mark" in event:
                kind = "handler" if event.get("handler") else "throw" if event.get("throw") else "at"
                said.append(f"{kind} {line_of(self.text, event['mark'])}")
            elif "holds" in event:
                holder = data["holders"][event["holds"]]["name"]
                said.append(f"{'held by' if 'made' in event else 'ended by'} {holder}")
            elif "part" in event:
                said.append(f"part {event['part']} {'made' if 'made' in event else 'ended'}")
            elif "made" in event:
                said.append(f"made {names[event['made']]}" + (f" {event['aggregate']}" if "aggregate" in event else "")
                            + (" each" if event.get("each") else "")
                            + (f" for {data['holders'][event['owned']]['name']}" if "owned" in event else ""))
            else:
                said.append(f"ended {names[event['ended']]} {event['how']} {event['at'][1]}"
                            + (" each" if event.get("each") else ""))
        return said

    def test_every_form(self):
        data, at = self.program()
        visit = "(anonymous namespace)::visit()"
        self.assertEqual(self.story(data), [
            "made host", "made a", "made b", f"ended b scope {at['block-end']}",
            f"ended a scope {at['block-end']}", "made temporary", f"ended temporary expression {at['temporary']}",
            "made dynamic", f"ended dynamic delete {at['delete']}", f"ended host leave {at['return']}"])
        self.assertEqual(self.story(data, visit), ["made inside", f"ended inside scope {at['visit-end']}"])
        self.assertEqual(data["statics"], [0])
        self.assertEqual([(o["name"], o["storage"], o["owner"], o["at"]) for o in data["objects"]], [
            ("everyone", "static", None, [0, at["everyone"]]), ("inside", "automatic", visit, [0, at["inside"]]),
            ("host", "automatic", "main", [0, at["host"]]), ("a", "automatic", "main", [0, at["a-b"]]),
            ("b", "automatic", "main", [0, at["a-b"]]), (None, "temporary", "main", [0, at["temporary"]]),
            (None, "dynamic", "main", [0, at["new"]])])
        self.assertEqual(data["objects"][-1]["pointer"], "guest")
        # inside is declared const, and the page says so.
        self.assertEqual([o.get("const", False) for o in data["objects"]], [False, True] + [False] * 5)
        self.assertEqual(data["definitions"]["main"]["pauses"], [[0, at["pause"]]])
        self.assertEqual(data["functions"], {"1": "main", "2": "Person::Person()",
                                             "3": "Person::~Person()", "4": visit})
        definitions = data["definitions"]
        self.assertEqual({name: (d["kind"], d["file"]) for name, d in definitions.items()}, {
            "main": ("function", 0), visit: ("function", 0),
            "Person::Person()": ("constructor", 2), "Person::~Person()": ("destructor", 2)})
        self.assertEqual([(definitions[name]["line"], definitions[name]["end"]) for name in ("main", visit)],
                         [(at["main"], at["main-end"]), (at["visit"], at["visit-end"])])
        # The class's members, which carry no marks: each spans its own
        # definition, from its name to its closing brace.
        members = (ROOT / "src" / "person.cpp").read_text(encoding="utf-8").split("\n")
        for name in ("Person::Person()", "Person::~Person()"):
            with self.subTest(name):
                at_member = definitions[name]
                self.assertIn(name, members[at_member["line"] - 1])
                self.assertEqual(members[at_member["end"] - 1], "}")

    def test_the_pause_is_the_platforms_alone(self):
        data, at = self.program("int main()\n{\n    pause();\n    console::pause(); //@pause\n}\n")
        self.assertEqual(data["definitions"]["main"]["pauses"], [[0, at["pause"]]])

    def test_the_order_as_far_as_the_text_tells_it(self):
        # {end} is main's closing brace; {name} the line marked //@name.
        for main, known in (
                ("Person first;\nfor (int i = 0; i < 2; ++i) {\n    Person looped;\n}\nPerson last;",
                 ["made first"]),
                ("Person first;\nif (argc > 1)\n    return 1;\nPerson last;", ["made first"]),
                ("Person first;\nargc > 1 ? (void)Person{} : (void)0;\nPerson last;", ["made first"]),
                ("Person* kept = argc > 1 ? new Person : nullptr;\ndelete kept;", []),
                ("Person* kept = new Person;\nPerson* other = kept;\ndelete other;",
                 ["made dynamic"]),
                ("for (int i = 0; i < 2; ++i) {\n}\nstatic Person once;\nPerson each;",
                 ["made once", "made each", "ended each scope {end}"]),
                # A new or delete of what holds no followed object changes nothing.
                ("double* numbers = new double[3];\nPerson kept;\ndelete[] numbers;\nPerson last;",
                 ["made kept", "made last", "ended last scope {end}", "ended kept scope {end}"]),
                # A reference bound to a temporary keeps it to the end of its scope.
                ("Person&& kept = Person();\nconst Person& also = Person{};\nPerson{}; //@temporary",
                 ["made kept", "made also", "made temporary", "ended temporary expression {temporary}",
                  "ended also scope {end}", "ended kept scope {end}"])):
            with self.subTest(main):
                body = textwrap.indent(main, "    ")
                data, at = self.program(f"int main(int argc, char**)\n{{\n{body}\n}} //@end\n")
                self.assertEqual(self.story(data), [event.format(**at) for event in known])

    def test_a_marked_copy_tells_what_the_text_cannot(self):
        # Each statement that makes or ends an object is marked ("at" its
        # line), and each closing brace of a block that declares one; a
        # return ends what it leaves, the last one too, whose closing brace
        # is never reached.
        for prelude, main, known in (
                ("", "for (int i = 0; i < 2; ++i) { //@for\n    Person looped; //@looped\n} //@loop-end",
                 ["at {for}", "at {looped}", "made looped", "at {loop-end}", "ended looped scope {loop-end}"]),
                ("", "Person first; //@first\nif (argc > 1) { //@if\n    return 1; //@return\n}\nreturn 0; //@last",
                 ["at {first}", "made first", "at {if}", "at {return}", "ended first leave {return}",
                  "at {last}", "ended first leave {last}"]),
                # new[] makes as many elements as the run asks for, delete[]
                # ends them all (not delete row[0], an element).
                ("", "Person* row = new Person[argc]; //@row\ndelete[] row; //@free",
                 ["at {row}", "made dynamic each", "at {free}", "ended dynamic delete {free} each"]),
                # What new makes for a smart pointer is the pointer's.
                ("#include <memory>\n", "std::unique_ptr<Person> box(new Person); //@box\n"
                                        "box.reset(new Person); //@reset",
                 ["at {box}", "made dynamic for box", "held by box", "at {reset}", "made dynamic for box",
                  "held by box", "at {end}", "ended by box"]),
                ("#include <memory>\n", "auto box = std::make_unique<Person>(); //@box\nbox.reset(); //@reset",
                 ["at {box}", "held by box", "at {reset}", "held by box", "at {end}", "ended by box"]),
                ("struct Pair { Person left; Person right; };\n", "Pair pair{}; //@pair",
                 ["at {pair}", "made pair begin", "part 0 made", "part 1 made", "made pair end", "at {end}",
                  "ended pair scope {end}"]),
                # A try block runs straight on; its handler, where its mark
                # says it runs. After a throw, the next mark says where.
                ("", "try { //@try\n    Person held; //@held\n    throw 1; //@throw\n} //@try-end\n"
                     "catch (int) { //@catch\n    Person caught; //@caught\n} //@catch-end",
                 ["at {try}", "at {held}", "made held", "at {try-end}", "ended held scope {try-end}",
                  "handler {catch}", "at {caught}", "made caught", "at {catch-end}",
                  "ended caught scope {catch-end}", "throw {throw}"])):
            with self.subTest(main):
                body = textwrap.indent(main, "    ")
                data, at = self.program(f"int main(int argc, char**)\n{{\n{body}\n}} //@end\n", marked=True,
                                        prelude=prelude)
                self.assertEqual(self.story(data), [event.format(**at) for event in known])

    def test_the_page_knows_the_marks_by_the_numbers_the_program_tells(self):
        # run/protocol.h's kinds of mark, person_mark_<name> = n, are the
        # model's MARKS, <name>: n, every one of them.
        run = pathlib.Path(MARK.__file__).resolve().parent.parent / "run"
        told = dict(re.findall(r"person_mark_(\w+) = (\d+)", (run / "protocol.h").read_text()))
        model = (run / "model.js").read_text()
        known = dict(re.findall(r"(\w+): (\d+)", re.search(r"var MARKS = \{([^}]*)\}", model)[1]))
        self.assertEqual(known, told)
        self.assertEqual(len(told), 3)

    def test_a_marked_copy_moves_no_line(self):
        # Every line keeps its number and its file, whatever the file's name;
        # a UTF-8 byte order mark stays the first thing in the file.
        for path, bom in (("/lessons/a.cpp", b""), ('/my "lessons"\\a.cpp', b""), ("/b.cpp", b"\xef\xbb\xbf")):
            with self.subTest(path, bom=bom):
                copy = MARK.marked(bom + b"int a;\n  int b;\n", [(len(bom), "A;"), (len(bom) + 9, "B;")], path)
                self.assertTrue(copy.startswith(bom) and not copy[len(bom):].startswith(b"\xef"))
                header, directive = copy[len(bom):].decode().split("\n#line ")
                self.assertIn("person_at", header)
                self.assertIn("person_trying", header)
                directive, *lines = directive.split("\n")
                self.assertEqual(directive, '1 "' + path.replace("\\", "\\\\").replace('"', '\\"') + '"')
                self.assertEqual(lines, ["A;int a;", "  B;int b;", ""])

    def test_an_assignment_operator_is_told_by_what_it_takes(self):
        # (The linker's name, the page's name, the parameter as typed, its role.)
        assignments = [("Tag::operator=(Tag const&)", "Tag::operator=(const Tag &)", "const Tag&", "copy assignment"),
                       ("Tag::operator=(Tag&&)", "Tag::operator=(Tag &&)", "Tag&&", "move assignment"),
                       ("Tag::operator=(int)", "Tag::operator=(int)", "int", None),
                       # Taken by value (copy and swap), it is a copy assignment too.
                       ("Tag::operator=(Tag)", "Tag::operator=(Tag)", "Tag", "copy assignment")]
        data, _ = self.program("int main() {}\n", functions=[linked for linked, *_ in assignments],
                               prelude="struct Tag {\n" + "".join(
                                   f"    Tag& operator=({typed}) {{ return *this; }}\n" for *_, typed, _ in assignments)
                               + "};\n")
        self.assertEqual([data["definitions"][name]["role"] for _, name, _, _ in assignments],
                         [role for *_, role in assignments])

    def test_a_delete_through_a_base_with_a_virtual_destructor_says_so(self):
        for virtual, through in (("virtual ", {"through": "Shape"}), ("", {})):
            with self.subTest(virtual=virtual):
                data, _ = self.program("int main() { Shape* p = new Circle; delete p; }\n", prelude=(
                    f"struct Shape {{ Shape() {{}} {virtual}~Shape() {{}} }};\n"
                    "struct Circle : Shape { Circle() {} ~Circle() {} };\n"))
                ended = [e for e in data["definitions"]["main"]["events"] if "ended" in e]
                self.assertEqual([{k: v for k, v in e.items() if k == "through"} for e in ended], [through])

    def test_a_class_with_no_data_members_says_so(self):
        data, _ = self.program("int main() { Heir heir; Pair pair{}; }\n",
                               prelude="struct Heir : Person {};\nstruct Pair { Person left; };\n")
        self.assertEqual({name: about.get("members") for name, about in data["classes"].items()},
                         {"Heir": False, "Pair": None})

    def test_an_object_of_a_namespace_is_named_as_code_outside_it_names_it(self):
        data, _ = self.program("int main() {}\n", prelude="namespace school { Person office; }\nPerson hall;\n")
        self.assertEqual([(o["name"], o["storage"]) for o in data["objects"]],
                         [("school::office", "static"), ("hall", "static")])

    def test_the_compiler_quotes_the_source_as_typed(self):
        # Before the marked copies are compiled (quietly), the compiler
        # checks each source as typed: a warning or an error names the
        # source and quotes its own line; an error stops the build.
        for main, fine, said in (("int main() { int unused; }\n", True, "warning"),
                                 ("int main() { return missing; }\n", False, "error")):
            with self.subTest(said):
                folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
                source = folder / "lesson.cpp"
                source.write_text(main)
                commands = folder / "compile_commands.json"
                commands.write_text(json.dumps([{"directory": str(folder), "file": str(source), "command": shlex.join(
                    ["c++", "-Wall", "-w", "-o", "CMakeFiles/lesson_traced.dir/lesson.o", "-c", str(source)])}]))
                with tempfile.TemporaryFile() as errors:
                    saved = os.dup(2)
                    os.dup2(errors.fileno(), 2)
                    try:
                        result = MARK.checked("c++", BUILDER.description.describe.commands_for(
                            str(commands), "lesson_traced", own=False))
                    finally:
                        os.dup2(saved, 2)
                        os.close(saved)
                    errors.seek(0)
                    messages = errors.read().decode()
                self.assertEqual(result, fine)
                self.assertIn(f"{source}:1:", messages)
                self.assertIn(f"{said}:", messages)
                self.assertIn(main.rstrip(), messages)

    def test_a_source_the_compiler_cannot_read_is_said_so(self):
        with self.assertRaisesRegex(BUILDER.description.describe.NotUnderstood, "main.cpp"):
            self.program("int main() { Person p(1); }\n")


if __name__ == "__main__":
    ROOT = pathlib.Path(__file__).resolve().parent.parent
    found = importlib.util.spec_from_file_location("make_page", sys.argv.pop(1))
    BUILDER = importlib.util.module_from_spec(found)
    found.loader.exec_module(BUILDER)
    found = importlib.util.spec_from_file_location("mark", pathlib.Path(found.origin).parent / "mark.py")
    MARK = importlib.util.module_from_spec(found)
    found.loader.exec_module(MARK)
    unittest.main()
