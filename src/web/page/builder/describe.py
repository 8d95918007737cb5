"""The program's description: what the page knows of the program, asked of
the C++ front end itself (libclang), never read from the text with patterns.
Its fields are written down in doc/web.md, "The program's description".

For the sources the page shows, parsed with the flags they were compiled
with, it gives:
- each function they define: its kind (constructor, destructor or other), the
  lines it spans, and the name the linker gives it; and the constructors and
  destructors the compiler defines for a followed class that holds followed
  parts, described from the class;
- every object they make of a class whose constructor or destructor they
  define, or that holds such objects as bases or members (the classes whose
  lives the page follows): named objects with automatic storage, objects
  with static storage (namespace or function scope), temporaries, objects
  made by `new`, an array's elements, a parameter taken by value, the object
  a function returns, each with its place; and the variables whose followed
  objects the library makes (a smart pointer, a container);
- for each function, in order, where it makes and ends those objects as the
  language's rules have it when it runs straight through: the objects of one
  declaration left to right, an array's first to last; automatic objects in
  reverse order at the brace that closes their scope; a temporary, and a
  parameter, at the end of its full-expression; an object made by `new` at
  the `delete` of the pointer it was kept in; a constructor's bases and
  members before its body, a destructor's after, in reverse. Once a
  function's text no longer says what comes next (a branch or a loop that
  makes or ends such an object, a return before the end), the order stops
  there and the page says only what it knows, unless the program was built
  from marked copies (Program.marks, mark.py), which tell the page where
  they are as they run: then each statement's events follow its mark;
- where each function calls the platform's pause.
"""
import ast
import json
import os
import shlex
import subprocess

from clang import cindex

K = cindex.CursorKind

FUNCTION_KINDS = {K.FUNCTION_DECL: "function", K.CXX_METHOD: "function",
                  K.CONVERSION_FUNCTION: "function", K.CONSTRUCTOR: "constructor",
                  K.DESTRUCTOR: "destructor"}
TEMPLATES = {K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION, K.FUNCTION_TEMPLATE}
# Statements whose effect on the order of events depends on what happens as
# the program runs.
BRANCHES = {K.IF_STMT, K.FOR_STMT, K.CXX_FOR_RANGE_STMT, K.WHILE_STMT, K.DO_STMT,
            K.SWITCH_STMT, K.CASE_STMT, K.DEFAULT_STMT, K.LABEL_STMT, K.CXX_TRY_STMT,
            K.CXX_CATCH_STMT}
LEAVES = {K.RETURN_STMT, K.GOTO_STMT, K.INDIRECT_GOTO_STMT, K.BREAK_STMT, K.CONTINUE_STMT,
          K.CXX_THROW_EXPR}
# The platform's pause: its calls are places of the program's story.
PAUSE = "console::pause"
# The C library's reads of standard input, as a teacher's program calls them.
READS = {"getchar", "std::getchar", "_getch", "getch", "scanf", "std::scanf", "gets", "fgets", "std::fgets"}


class NotUnderstood(Exception):
    pass


def compile_arguments(entry, own=True):
    """The compiler's arguments for one source, as compile_commands.json
    records them, less the compiler, the output and the source itself, with
    the flags that Emscripten's compiler adds of its own (target, sysroot,
    its macros) put first, unless not `own` (for the compiler itself)."""
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    compiler, kept, skip = arguments[0], [], False
    for argument in arguments[1:]:
        if skip:
            skip = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif argument in ("-c", "-MD", "-MMD") or argument == entry["file"]:
            pass
        else:
            kept.append(argument)
    if own and os.path.basename(compiler).startswith("em"):
        kept = subprocess.run([compiler, "--cflags"], check=True, capture_output=True,
                              text=True).stdout.split() + kept
    return kept


def commands_for(compile_commands, objects, shown=(), own=True):
    """{source path: arguments} for the sources of the object libraries
    `objects` (their names, separated by commas), from a
    compile_commands.json. Libraries that compile marked copies (mark.py)
    have each under the name of the source of `shown` it is a copy of: the
    same file name, in the first library's folder of copies. With `own`,
    the arguments hold the compiler's own flags (compile_arguments)."""
    libraries = objects.split(",")
    originals = {os.path.basename(path): os.path.realpath(path) for path in shown}
    with open(compile_commands, encoding="utf-8") as f:
        entries = json.load(f)
    found = {}
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        if any(f"/{library}.dir/" in argument for argument in arguments for library in libraries):
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            if f"/{libraries[0]}.marked/" in path:
                path = originals.get(os.path.basename(path), path)
            found[path] = compile_arguments(entry, own)
    return found


def qualified(cursor):
    """`cursor`'s name with its namespaces and classes, as a demangler
    spells them."""
    parts, parent = [], cursor.semantic_parent
    while parent is not None and parent.kind != K.TRANSLATION_UNIT:
        if parent.kind == K.NAMESPACE and not parent.spelling:
            parts.append("(anonymous namespace)")
        else:
            parts.append(parent.spelling)
        parent = parent.semantic_parent
    return "::".join(list(reversed(parts)) + [cursor.spelling])


def in_template(cursor):
    parent = cursor.semantic_parent
    while parent is not None and parent.kind != K.TRANSLATION_UNIT:
        if parent.kind in TEMPLATES:
            return True
        parent = parent.semantic_parent
    return False


def unwrapped(cursor):
    """The expression under the implicit wrappers libclang does not name
    (conversions, cleanups, materialised temporaries), and under a
    functional cast, which with one argument is how `Cell(1)` is written:
    the construction it stands for."""
    while cursor is not None and cursor.kind in (K.UNEXPOSED_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR):
        children = [c for c in cursor.get_children()
                    if cursor.kind == K.UNEXPOSED_EXPR or c.kind.is_expression()]
        if len(children) != 1:
            break
        cursor = children[0]
    return cursor


def role(cursor):
    """Which special member a constructor, a destructor or an assignment
    operator is."""
    if cursor.kind == K.DESTRUCTOR:
        return "destructor"
    if cursor.kind == K.CXX_METHOD and cursor.spelling == "operator=":
        # A copy or move assignment takes its own class, by value or by
        # reference (an rvalue reference for a move).
        parameters = [a.type.get_canonical() for a in cursor.get_arguments()]
        if len(parameters) != 1:
            return None
        reference = parameters[0].kind in (cindex.TypeKind.LVALUEREFERENCE, cindex.TypeKind.RVALUEREFERENCE)
        taken = (parameters[0].get_pointee() if reference else parameters[0]).get_declaration()
        if taken.get_usr() != cursor.semantic_parent.get_usr():
            return None
        return "move assignment" if parameters[0].kind == cindex.TypeKind.RVALUEREFERENCE else "copy assignment"
    if cursor.kind != K.CONSTRUCTOR:
        return None
    return "default" if cursor.is_default_constructor() else "copy" if cursor.is_copy_constructor() \
        else "move" if cursor.is_move_constructor() else "other"


def descendants(cursor):
    for child in cursor.get_children():
        yield child
        yield from descendants(child)


class Program:
    """What the shown sources say of the program (see the module's text)."""

    def __init__(self, shown, commands, marked=False):
        self.shown = [os.path.realpath(path) for path in shown]
        # Whether the program was compiled from marked copies of its sources
        # (see marks()): it then tells where it is as it runs.
        self.marked = marked
        self.definitions = {}   # by USR: {cursor, name, kind, ...}
        self.objects = []
        self.statics = {}       # file index: [object index, ...] in order
        self.pointers = {}      # a pointer variable's USR: the object `new` made for it
        self.classes = {}       # by USR: the class definitions the shown sources hold
        self.parts = {}         # by USR: a followed class's followed bases and members
        self.holders = []       # variables whose followed objects the library makes and ends
        self.held = {}          # a holder variable's USR: its index in holders
        index = cindex.Index.create()
        units = []
        for path in self.shown:
            if path not in commands:
                continue
            unit = index.parse(path, args=commands[path])
            errors = [d for d in unit.diagnostics if d.severity >= cindex.Diagnostic.Error]
            if errors:
                raise NotUnderstood(f"{path}: " + "; ".join(map(str, errors[:3])))
            units.append(unit)
        if not units:
            raise NotUnderstood("no compile command for any of the shown sources")
        self.units = units
        for unit in units:
            self.collect(unit.cursor)
        self.followed = {d["class"] for d in self.definitions.values() if d["class"]}
        self.follow_holders()
        for unit in units:
            self.collect_statics(unit.cursor)
        for definition in sorted(self.definitions.values(), key=lambda d: (d["file"], d["line"])):
            definition.update(Events(self, definition).result())

    def marks(self, path):
        """Where a marked copy of the source at `path` tells the page where
        the program is, as (offset, text) insertions, none of which adds a
        line: before each statement that makes or ends a followed object or
        leaves a scope that holds one, person_at(its offset); before the
        closing brace of each block that declares one, person_at(the brace's
        offset); at the start of the body of each constructor and destructor
        of a followed class, and of its copy and move assignment operators,
        person_this(this), which tells which object it is; at the start of
        each try block, a person_trying, which tells the program that a
        handler waits (run/protocol.h declares them). The page reads the
        same places from the program's description (the events {mark})."""
        path = os.path.realpath(path)
        found = []
        for definition in self.definitions.values():
            cursor = definition["cursor"]
            if cursor is None or definition["file"] is None or self.shown[definition["file"]] != path:
                continue
            body = next((c for c in cursor.get_children() if c.kind == K.COMPOUND_STMT), None)
            if body is None:
                continue
            if definition["kind"] != "function" or definition["role"] in ("copy assignment", "move assignment"):
                found.append((body.extent.start.offset + 1, "person_this(this);"))
            found.extend((offset, f"person_at({offset});") for offset in definition["marks"])
            # While a try block runs, a handler waits (run/unwinding.cpp).
            found.extend((offset, f"person_trying person_trying_{offset};") for offset in definition["tries"])
            # A throw tells where it is as its operand is evaluated, in
            # whatever statement it is: throw (person_at(offset), what).
            for offset, operand in definition["throws"]:
                found += [(operand.extent.start.offset, f"(person_at({offset}), "), (operand.extent.end.offset, ")")]
        return sorted(set(found))

    def file_of(self, cursor):
        location = cursor.location.file or cursor.extent.start.file
        if location is None:
            return None
        path = os.path.realpath(location.name)
        return self.shown.index(path) if path in self.shown else None

    def place(self, cursor, at_end=False):
        spot = cursor.extent.end if at_end else cursor.location
        return [self.file_of(cursor), spot.line]

    def collect(self, cursor):
        """Every function the shown sources define, templates aside."""
        for child in cursor.get_children():
            if child.kind in (K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.LINKAGE_SPEC):
                if child.kind != K.NAMESPACE and child.is_definition() and \
                        self.file_of(child) is not None and not in_template(child):
                    self.classes.setdefault(child.get_usr(), child)
                self.collect(child)
            elif (child.kind in FUNCTION_KINDS and child.is_definition()
                  and self.file_of(child) is not None and not in_template(child)
                  and child.get_usr() not in self.definitions):
                name = qualified(child)
                kind = FUNCTION_KINDS[child.kind]
                # A const member function is another function than one of
                # the same name and parameters that is not.
                const = " const" if child.kind == K.CXX_METHOD and child.is_const_method() else ""
                self.definitions[child.get_usr()] = {
                    "cursor": child, "mangled": child.mangled_name,
                    "name": name if name == "main" else
                    "::".join(name.split("::")[:-1] + [child.displayname]) + const,
                    "kind": kind,
                    "class": child.semantic_parent.get_usr() if kind != "function" else None,
                    "type": child.semantic_parent.spelling if kind != "function" else None,
                    "file": self.file_of(child), "line": child.extent.start.line,
                    "end": child.extent.end.line, "role": role(child)}

    def follow_holders(self):
        """Classes that hold a followed object as a base, a member or a
        member array's elements are followed too: their constructors and
        destructors make and end those parts. Those the class does not
        declare itself are the compiler's, which it defines where they are
        used; they are described here, since the source has no text of
        them."""
        changed = True
        while changed:
            changed = False
            for usr, cursor in self.classes.items():
                parts = self.parts_of(cursor)
                if parts and usr not in self.followed:
                    self.followed.add(usr)
                    changed = True
        for usr in self.followed:
            cursor = self.classes.get(usr)
            if cursor is None:
                continue
            self.parts[usr] = self.parts_of(cursor)
            declared = {role(c) for c in cursor.get_children()
                        if c.kind in (K.CONSTRUCTOR, K.DESTRUCTOR)}
            name = qualified(cursor)
            # Each by the linker's name for it (as c++filt spells it) and by
            # the name the page shows, spelled as libclang spells a written one.
            for kind, special, linked, shown in (
                    ("constructor", "default", "()", "()"),
                    ("constructor", "copy", f"({name} const&)", f"(const {name} &)"),
                    ("constructor", "move", f"({name}&&)", f"({name} &&)"),
                    ("destructor", "destructor", "()", "()")):
                if special in declared or (special == "default" and any(
                        c.kind == K.CONSTRUCTOR for c in cursor.get_children())):
                    continue
                member = f"{name}::{'~' if kind == 'destructor' else ''}{cursor.spelling}"
                self.definitions[f"implicit {member}{linked}"] = {
                    "cursor": None, "mangled": None, "linked": member + linked, "name": member + shown,
                    "kind": kind, "class": usr, "type": cursor.spelling, "file": self.file_of(cursor),
                    "line": cursor.extent.start.line, "end": cursor.extent.end.line,
                    "role": "implicit" if special in ("default", "destructor") else f"implicit {special}"}

    def parts_of(self, cursor):
        """A class's followed bases, then its followed members, in the order
        they are constructed: {kind ("base" or "member"), name, type, count
        (a member array's elements), at}."""
        parts = []
        for child in cursor.get_children():
            if child.kind == K.CXX_BASE_SPECIFIER:
                followed, type_name = self.followed_class(child.type)
                if followed:
                    parts.append({"kind": "base", "name": type_name, "type": type_name,
                                  "at": self.place(child)})
        for child in cursor.get_children():
            if child.kind == K.FIELD_DECL:
                type_, count = child.type.get_canonical(), None
                if type_.kind == cindex.TypeKind.CONSTANTARRAY:
                    type_, count = type_.element_type.get_canonical(), type_.element_count
                type_name = self.followed_object(type_)
                if type_name:
                    parts.append({"kind": "member", "name": child.spelling, "type": type_name,
                                  "count": count, "at": self.place(child)})
        return parts

    def followed_class(self, type_):
        declaration = type_.get_canonical().get_declaration()
        return declaration.get_usr() in self.followed, declaration.spelling

    def may_follow(self, type_):
        """Whether an object of `type_` (each element of an array of it) is
        or holds an object the page follows: a new or delete of any other
        type changes nothing the page tells."""
        type_ = type_.get_canonical()
        while type_.kind in (cindex.TypeKind.CONSTANTARRAY, cindex.TypeKind.INCOMPLETEARRAY):
            type_ = type_.element_type.get_canonical()
        if type_.kind != cindex.TypeKind.RECORD:
            return False
        usr = type_.get_declaration().get_usr()
        return usr in self.followed or usr in self.parts

    def followed_object(self, type_):
        """The followed class's name if `type_` is an object of it (not a
        pointer, a reference or an array), else None."""
        followed, type_name = self.followed_class(type_)
        return type_name if followed and type_.get_canonical().kind == cindex.TypeKind.RECORD else None

    def holds(self, type_):
        """For a class template's object that holds objects of a followed
        class, which the library's code makes and ends (a smart pointer, a
        container): how C++ names what it holds ("pointer": *name,
        "sequence": name[k], or "other"), their class and its size."""
        type_ = type_.get_canonical()
        if type_.kind != cindex.TypeKind.RECORD or self.followed_class(type_)[0]:
            return None
        for i in range(max(type_.get_num_template_arguments(), 0)):
            followed, type_name = self.followed_class(type_.get_template_argument_type(i))
            if followed:
                template = type_.get_declaration().spelling
                kind = "pointer" if template in ("unique_ptr", "shared_ptr") else \
                    "sequence" if template in ("vector", "deque", "array") else "other"
                return kind, type_name, type_.get_template_argument_type(i).get_size()
        return None

    def aggregate_class(self, type_name):
        """Whether the followed class `type_name` holds followed parts and
        declares no constructor: braced, it is initialised part by part."""
        for usr, cursor in self.classes.items():
            if cursor.spelling == type_name and self.parts.get(usr):
                return not any(c.kind == K.CONSTRUCTOR for c in cursor.get_children())
        return False

    def new_object(self, site, storage, type_name, name=None, owner=None, place=None):
        self.objects.append({"type": type_name, "name": name, "storage": storage,
                             "owner": owner, "at": place or self.place(site)})
        return len(self.objects) - 1

    def spelling(self, cursor):
        """The source's text of an expression, where it is short, on one
        line and ASCII (what a sentence can quote as code), or None."""
        start, end = cursor.extent.start, cursor.extent.end
        if start.file is None or start.line != end.line or end.offset - start.offset > 40:
            return None
        with open(start.file.name, "rb") as f:
            text = f.read()[start.offset:end.offset]
        return text.decode("ascii") if text.isascii() and b"\n" not in text else None

    def collect_statics(self, cursor):
        """Objects with static storage at namespace scope, in the order each
        file defines them (the order they are made in, within a file)."""
        for child in cursor.get_children():
            if child.kind == K.NAMESPACE:
                self.collect_statics(child)
            elif child.kind == K.VAR_DECL and self.file_of(child) is not None and child.is_definition():
                type_name = self.followed_object(child.type)
                if type_name:
                    # Named as code outside its namespace names it (an
                    # unnamed namespace's by its own name).
                    name = qualified(child).replace("(anonymous namespace)::", "")
                    index = self.new_object(child, "static", type_name, name)
                    self.statics.setdefault(self.file_of(child), []).append(index)

    def pause_calls(self, cursor):
        """The places that call the pause: the platform's, or the command
        processor's (system("pause"), as a teacher's program calls it)."""
        return [self.place(c) for c in descendants(cursor)
                if c.kind == K.CALL_EXPR and c.referenced is not None
                and c.referenced.kind == K.FUNCTION_DECL and (
                    qualified(c.referenced) == PAUSE or (
                        qualified(c.referenced) in ("::system", "std::system") and
                        command(c).strip().lower() == "pause"))]

    def read_calls(self, cursor):
        """The places that read standard input in a teacher's program:
        getchar() and its kind, and std::cin's reads (get, getline, ignore,
        >>, std::getline)."""
        found = []
        for call in descendants(cursor):
            if call.kind != K.CALL_EXPR or call.referenced is None:
                continue
            callee = call.referenced
            name = qualified(callee)
            if callee.kind == K.FUNCTION_DECL and name.lstrip(":") in READS:
                found.append(self.place(call))
            elif callee.spelling in ("get", "getline", "ignore", "operator>>") and (
                    callee.semantic_parent is not None and callee.semantic_parent.spelling == "basic_istream" or
                    name.startswith("std::") and any("basic_istream" in a.type.spelling
                                                     for a in callee.get_arguments())):
                found.append(self.place(call))
        return found

    def data(self, tables):
        """What the page knows of the program, for the functions the
        module's table holds (`tables`: the linker's name of each function
        to its table index)."""
        definitions, functions = {}, {}
        linked = demangled([d["mangled"] for d in self.definitions.values() if d["mangled"]])
        for definition in self.definitions.values():
            table = tables.get(definition.get("linked") or linked[definition["mangled"]])
            if table is None:
                continue
            functions[str(table)] = definition["name"]
            definitions[definition["name"]] = {
                key: definition[key] for key in
                ("kind", "type", "file", "line", "end", "events", "pauses", "role", "reads") if key in definition}
        # The order objects with static storage are made in is known within
        # one file; between files the language leaves it open.
        statics = list(self.statics.values())
        # (A class with no data members has only bases to make and end.)
        classes = {self.classes[usr].spelling: dict(
                       {"parts": parts},
                       **({} if any(c.kind == K.FIELD_DECL for c in self.classes[usr].get_children())
                          else {"members": False}))
                   for usr, parts in self.parts.items() if parts}
        objects = [{key: value for key, value in o.items() if key != "usr"} for o in self.objects]
        return {"functions": functions, "definitions": definitions, "objects": objects,
                "statics": statics[0] if len(statics) == 1 else [], "classes": classes,
                "holders": self.holders}


class Events:
    """The order in which one function makes and ends the objects the page
    follows, as far as its text tells."""

    def __init__(self, program, definition):
        self.program, self.definition = program, definition
        self.events, self.complete = [], True
        cursor = definition["cursor"]
        self.body = None if cursor is None else next(
            (c for c in cursor.get_children() if c.kind == K.COMPOUND_STMT), None)
        # The places the program tells as it runs (marked copies only), and
        # the declarations of the blocks the walk is in, innermost last, with
        # None where a loop's body begins.
        self.places, self.scopes, self.hidden = [], [], 0
        # Its try blocks (the offset inside each one's brace) and its throws
        # ((offset, operand)), which a marked copy marks too.
        self.tries, self.throws = [], []
        # What an expression's object is, where it is not a temporary: by
        # the expression's hash, (storage, name, owner) for a parameter,
        # ("variable", index) for the variable it initialises, ("result",)
        # for the object a function returns.
        self.roles = {}

    def result(self):
        definition, kind = self.definition, self.definition["kind"]
        parts = self.program.parts.get(definition["class"], []) if kind != "function" else []
        # A constructor makes its bases, then its members, before its body
        # runs; a destructor ends them after its body, in the reverse order.
        if kind == "constructor":
            for part, element in each_element(parts):
                self.events.append(dict({"made": None, "part": part}, **element))
        if self.body is not None:
            self.block(self.body, outermost=True)
            # The try blocks and the throws a marked copy marks (see
            # Program.marks); after a throw, what follows does not run.
            for node in descendants(self.body) if self.program.marked else ():
                if node.kind == K.CXX_TRY_STMT:
                    block = next(c for c in node.get_children() if c.kind == K.COMPOUND_STMT)
                    self.tries.append(block.extent.start.offset + 1)
                operand = thrown(node)
                if operand is not None:
                    self.throws.append((node.extent.start.offset, operand))
                    self.events.append({"mark": node.extent.start.offset, "at": self.program.place(node),
                                        "throw": True})
        if kind == "destructor":
            at = [definition["file"], definition["end"]]
            for part, element in reversed(list(each_element(parts))):
                self.ended(None, "part", at, dict({"part": part}, **element))
        found = {"events": self.events, "complete": self.complete, "marks": self.places,
                 "tries": self.tries, "throws": self.throws,
                 "pauses": self.program.pause_calls(self.body) if self.body is not None else []}
        reads = self.program.read_calls(self.body) if self.body is not None and self.program.marked else []
        if reads:
            found["reads"] = reads
        return found

    def mark(self, offset, at, **more):
        """The program tells it is at `offset` (a marked copy only), the
        place `at`: from there on the order is known again, unless the mark
        is within a statement the page cannot follow. A handler's mark
        (`handler`) is where a caught exception goes on."""
        if self.program.marked:
            self.places.append(offset)
            if self.hidden == 0:
                self.complete = True
            if self.complete or more:
                self.events.append(dict({"mark": offset, "at": at}, **more))

    def lose(self):
        self.complete = False

    def made(self, index, **more):
        if self.complete:
            self.events.append(dict({"made": index}, **more))

    def ended(self, index, how, place, more=None):
        if self.complete:
            self.events.append(dict({"ended": index, "how": how, "at": place}, **(more or {})))

    def block(self, compound, outermost=False, loop=False):
        declared = []
        if loop:
            self.scopes.append(None)
        self.scopes.append(declared)
        children = list(compound.get_children())
        for at, child in enumerate(children):
            self.statement(child, declared, outermost and at == len(children) - 1, marked=True)
        close = self.program.place(compound, at_end=True)
        # A block that ends in a return never reaches its closing brace: the
        # return ended its objects.
        if children and children[-1].kind == K.RETURN_STMT:
            declared = []
        if declared:
            self.mark(compound.extent.end.offset - 1, close)
        for index, more in reversed(declared):
            self.ended(index, "scope", close, more)
        self.scopes.pop()
        if loop:
            self.scopes.pop()

    def statement(self, node, declared, last=False, marked=False):
        """One statement's events; with `marked`, a statement of a block,
        which a marked copy marks where it makes or ends an object."""
        kind = node.kind
        if kind in (K.CASE_STMT, K.DEFAULT_STMT, K.LABEL_STMT):
            # The mark goes after the label, where the statement begins.
            for child in node.get_children():
                if child.kind.is_statement():
                    self.statement(child, declared, last, marked)
                else:
                    self.full_expression(child)
            return
        if marked and kind not in (K.COMPOUND_STMT, K.CXX_THROW_EXPR) and (
                self.eventful(node) or kind in LEAVES or self.program.marked and self.assigns(node)):
            self.mark(node.extent.start.offset, self.program.place(node))
        if kind == K.COMPOUND_STMT:
            self.block(node)
        elif kind == K.CXX_TRY_STMT and self.program.marked:
            # The try block runs; a handler runs only where an exception is
            # caught, which its mark tells.
            for child in node.get_children():
                if child.kind == K.COMPOUND_STMT:
                    self.block(child)
                elif child.kind == K.CXX_CATCH_STMT:
                    body = next(c for c in child.get_children() if c.kind == K.COMPOUND_STMT)
                    self.mark(body.extent.start.offset + 1, self.program.place(child), handler=True)
                    self.block(body)
        elif kind == K.CXX_THROW_EXPR and self.program.marked:
            # What follows does not run; the program's next mark says where
            # it goes on.
            pass
        elif kind == K.DECL_STMT:
            for variable in node.get_children():
                if variable.kind == K.VAR_DECL:
                    self.variable(variable, declared)
        elif kind == K.RETURN_STMT:
            for child in node.get_children():
                self.returned(child, declared)
            # The return ends the objects of the blocks it leaves. A marked
            # copy tells which return ran; without marks, only the last
            # statement of the function's body is sure to be the one.
            self.leave(node, "return", loop=False, sure=last)
        elif kind in (K.BREAK_STMT, K.CONTINUE_STMT) and self.program.marked:
            self.leave(node, "break" if kind == K.BREAK_STMT else "continue", loop=True)
        elif kind in BRANCHES or kind in LEAVES:
            loops = kind in (K.FOR_STMT, K.CXX_FOR_RANGE_STMT, K.WHILE_STMT, K.DO_STMT)
            unfollowable = kind in LEAVES or (self.eventful(node) and not self.followable(node))
            if unfollowable:
                self.lose()
                self.hidden += 1
            for child in node.get_children():
                if child.kind == K.COMPOUND_STMT and self.program.marked:
                    self.block(child, loop=loops)
                elif child.kind.is_statement() or child.kind == K.COMPOUND_STMT:
                    self.statement(child, [])
                else:
                    self.full_expression(child)
            if unfollowable:
                self.hidden -= 1
        elif kind.is_expression() or kind == K.CALL_EXPR:
            # Where it uses a variable that holds objects, the library may
            # make or end them there (reset(), push_back(), an assignment).
            self.full_expression(node, holds=self.holders_used(node))
        else:
            for child in node.get_children():
                self.statement(child, declared)

    def holders_used(self, node):
        found = []
        for child in descendants(node):
            if child.kind == K.DECL_REF_EXPR and child.referenced is not None:
                holder = self.program.held.get(child.referenced.get_usr())
                if holder is not None and holder not in found:
                    found.append(holder)
        return found

    def followable(self, node):
        """Whether the page can follow a branch or loop as the program runs:
        a marked copy tells which of its blocks runs, so long as every part
        of it that makes or ends an object is a block of its own and it
        catches nothing."""
        if not self.program.marked or node.kind in (K.CXX_TRY_STMT, K.CXX_CATCH_STMT):
            return False
        children = list(node.get_children())
        for child in children:
            if child.kind == K.COMPOUND_STMT:
                continue
            if child.kind.is_statement() and child.kind not in (K.DECL_STMT, K.NULL_STMT):
                if self.eventful(child):
                    return False
            elif child.kind == K.DECL_STMT or not child.kind.is_statement():
                # A loop's or a branch's own declaration or condition runs
                # more than once or not at all.
                if self.eventful(child):
                    return False
        return True

    def leave(self, node, how, loop, sure=False):
        """A return, a break or a continue ends the objects of the blocks it
        leaves, innermost first (a break or continue, those of the loop's
        body); an unmarked copy cannot tell which way the program went,
        unless it is `sure` (the function's last statement)."""
        if not self.program.marked and not sure:
            self.lose()
            return
        at = self.program.place(node)
        for declared in reversed(self.scopes):
            if declared is None:
                if loop:
                    return
                continue
            for index, more in reversed(declared):
                self.ended(index, "leave", at, dict({"by": how}, **(more or {})))

    def returned(self, expression, declared):
        """A return statement's expression. A function returning a followed
        object by value makes it where its caller wants it (C++17: a
        prvalue is no temporary); a local variable returned by name may be
        made there from the start (an elision the compiler may make, not one
        the language guarantees), or be moved or copied there as the
        function returns and then end with its scope."""
        node = unwrapped(expression)
        if node is not None and self.construction(node):
            arguments = [unwrapped(c) for c in node.get_children() if c.kind.is_expression()]
            local = arguments[0] if len(arguments) == 1 else None
            if local is not None and local.kind == K.DECL_REF_EXPR and local.referenced is not None:
                site = next((index for index, more in declared
                             if self.program.objects[index].get("usr") == local.referenced.get_usr()),
                            None)
                if site is not None:
                    self.program.objects[site]["returned"] = True
                    self.made(None, result=True, maybe=site, at=self.program.place(node))
                    return
            self.roles[node.hash] = ("result",)
        self.full_expression(expression)

    def eventful(self, node):
        """Whether `node` makes or ends an object the page follows, or leaves
        its enclosing statement early."""
        if self.program.marked and (self.holders_used(node) or (
                node.kind == K.DECL_STMT and any(self.program.holds(c.type) for c in node.get_children()
                                                 if c.kind == K.VAR_DECL))):
            return True
        # A braced object of a followed class with no constructor of its own.
        if node.kind == K.DECL_STMT and any(
                self.program.followed_class(c.type)[0] and any(
                    g.kind == K.INIT_LIST_EXPR for g in c.get_children())
                for c in node.get_children() if c.kind == K.VAR_DECL):
            return True
        for child in [node, *descendants(node)]:
            if child.kind in LEAVES or self.construction(child) or self.call_result(child) or \
                    child.kind in (K.CXX_NEW_EXPR, K.CXX_DELETE_EXPR) and self.program.may_follow(allocated(child)):
                return True
        return False

    def assigns(self, node):
        """Whether `node` assigns to an object of a followed class with its
        class's own assignment operator (which tells the page which)."""
        return any(c.kind == K.CALL_EXPR and c.referenced is not None and c.referenced.kind == K.CXX_METHOD and
                   c.spelling == "operator=" and c.referenced.semantic_parent.get_usr() in self.program.followed
                   for c in [node, *descendants(node)])

    def construction(self, node):
        """The followed class's name if `node` constructs one of its objects."""
        if node.kind == K.CALL_EXPR and node.referenced is not None and \
                node.referenced.kind == K.CONSTRUCTOR:
            owner = node.referenced.semantic_parent
            if owner.get_usr() in self.program.followed:
                return owner.spelling
        return None

    def call_result(self, node):
        """The followed class's name if `node` calls a function that returns
        one of its objects by value: that function makes it."""
        if node.kind == K.CALL_EXPR and node.referenced is not None and \
                node.referenced.kind in (K.FUNCTION_DECL, K.CXX_METHOD):
            return self.program.followed_object(node.referenced.result_type)
        return None

    def callee(self, node):
        definition = self.program.definitions.get(node.referenced.get_usr())
        return definition["name"] if definition else qualified(node.referenced)

    def parameters(self, call):
        """Each argument that initialises a parameter of a followed class
        taken by value: that parameter is the object its expression makes."""
        if call.referenced is None or call.referenced.kind not in (K.FUNCTION_DECL, K.CXX_METHOD):
            return
        for argument, parameter in zip(call.get_arguments(), call.referenced.get_arguments()):
            if self.program.followed_object(parameter.type):
                self.roles[unwrapped(argument).hash] = ("parameter", parameter.spelling,
                                                        self.callee(call))

    def elementwise(self, initializer):
        """Whether a braced list initialises an array's elements one by one,
        each directly from its item (a construction, no temporary since
        C++17, or a copy of a variable), the rest by their default
        constructor, making no other object the page follows."""
        if initializer.kind != K.INIT_LIST_EXPR:
            return False
        for item in (unwrapped(c) for c in initializer.get_children() if c.kind.is_expression()):
            if item.kind == K.DECL_REF_EXPR:
                continue
            if not self.construction(item) or any(self.eventful(c) for c in item.get_children()):
                return False
        return True

    def variable(self, variable, declared):
        program = self.program
        type_ = variable.type.get_canonical()
        children = [c for c in variable.get_children() if c.kind.is_expression()]
        initializer = unwrapped(children[-1]) if children else None
        static = variable.storage_class == cindex.StorageClass.STATIC or \
            variable.tls_kind != cindex.TLSKind.NONE
        if type_.kind == cindex.TypeKind.CONSTANTARRAY:
            type_name = program.followed_object(type_.element_type)
            if type_name and not static and (initializer is None or initializer.kind == K.CALL_EXPR or
                                             self.elementwise(initializer)):
                # Its elements are made first to last.
                index = program.new_object(variable, "automatic", type_name, variable.spelling,
                                           self.definition["name"])
                program.objects[index]["count"] = type_.element_count
                for k in range(type_.element_count):
                    self.made(index, element=k)
                    declared.append((index, {"element": k}))
                return
        holds = program.holds(type_) if program.marked and not static else None
        if holds:
            # The library makes what it holds as its initialiser runs, and
            # ends what it still holds as its scope ends.
            program.held[variable.get_usr()] = len(program.holders)
            program.holders.append({"name": variable.spelling, "kind": holds[0], "type": holds[1],
                                    "owner": self.definition["name"], "at": program.place(variable)})
            if holds[0] == "sequence":
                # (How far apart its elements are, as the program is compiled.)
                program.holders[-1]["size"] = holds[2]
            holder = program.held[variable.get_usr()]
            if children:
                self.full_expression(children[-1], holds=[holder], first=True)
            else:
                self.made(None, holds=holder, at=program.place(variable))
            declared.append((None, {"holds": program.held[variable.get_usr()]}))
            return
        if type_.kind in (cindex.TypeKind.CONSTANTARRAY, cindex.TypeKind.INCOMPLETEARRAY):
            if initializer is not None and self.eventful(variable):
                self.lose()   # how many elements are made is the array's
        # A reference bound to a temporary makes it live as long as itself.
        reference = type_.kind in (cindex.TypeKind.LVALUEREFERENCE, cindex.TypeKind.RVALUEREFERENCE)
        followed, type_name = program.followed_class(type_.get_pointee() if reference else type_)
        if followed and type_.kind == cindex.TypeKind.RECORD and initializer is not None and \
                initializer.kind == K.INIT_LIST_EXPR:
            self.aggregate(variable, initializer, type_, type_name, static, declared)
            return
        own = initializer is not None and self.construction(initializer) and (
            type_.kind == cindex.TypeKind.RECORD or reference)
        returned = initializer is not None and (type_.kind == cindex.TypeKind.RECORD or reference) and \
            self.call_result(initializer)
        if followed and (own or returned):
            index = program.new_object(initializer, "static" if static else "automatic",
                                       type_name, variable.spelling, self.definition["name"],
                                       program.place(variable))
            program.objects[index]["usr"] = variable.get_usr()
            if type_.is_const_qualified():
                program.objects[index]["const"] = True
            if reference:
                # (The object is the temporary the reference is bound to.)
                program.objects[index]["bound"] = True
            if own:
                for argument in initializer.get_children():
                    self.full_expression(argument)
                self.made(index)
            else:
                self.roles[initializer.hash] = ("variable", index)
                self.full_expression(children[-1])
            if static:
                program.objects[index]["once"] = True
            else:
                declared.append((index, None))
            return
        if initializer is not None:
            made = self.full_expression(children[-1])
            if type_.kind == cindex.TypeKind.POINTER and initializer.kind == K.CXX_NEW_EXPR \
                    and made:
                program.objects[made[0]]["pointer"] = variable.spelling
                program.pointers[variable.get_usr()] = made[0]

    def aggregate(self, variable, initializer, type_, type_name, static, declared):
        """A variable of a class with no constructor of its own initialised
        from a braced list: the function itself makes its parts, bases then
        members, in order, each from its initialiser or else by its default
        constructor, and the object's lifetime begins once they all are.
        A part that is such a class itself, or an initialiser that makes
        anything else, is beyond what the page follows."""
        program = self.program
        parts = program.parts.get(type_.get_declaration().get_usr(), [])
        given = [unwrapped(c) for c in initializer.get_children() if c.kind.is_expression()]
        if any(program.aggregate_class(part["type"]) for part in parts) or any(
                not self.construction(child) and self.eventful(child) for child in given):
            self.lose()
        index = program.new_object(variable, "static" if static else "automatic", type_name,
                                   variable.spelling, self.definition["name"], program.place(variable))
        self.made(index, aggregate="begin")
        for part, element in each_element(parts):
            self.made(None, part=part, of=index, **element)
        self.made(index, aggregate="end")
        if static:
            program.objects[index]["once"] = True
        else:
            declared.append((index, None))

    def full_expression(self, node, holds=(), first=False):
        """The objects a full-expression makes and ends, in order; its
        temporaries (and the parameters its calls took by value, which the
        caller ends with them) end where it ends, in the reverse of their
        making. The library's code for each of `holds` runs once the
        expression's own objects are made (its arguments), before they end;
        `first`: the holder's own declaration, which makes its first objects.
        Returns the objects it made."""
        program, made, temporaries = self.program, [], []

        def object_for(cursor, type_name, in_new):
            role = self.roles.get(cursor.hash)
            if role and role[0] == "variable":
                return role[1], False
            if role and role[0] == "parameter":
                index = program.new_object(cursor, "parameter", type_name, role[1], owner=role[2])
                temporaries.append((index, "parameter"))
                return index, False
            if in_new:
                return program.new_object(cursor, "dynamic", type_name,
                                          owner=self.definition["name"]), False
            index = program.new_object(cursor, "temporary", type_name, owner=self.definition["name"])
            spelled = program.spelling(cursor)
            if spelled and spelled.startswith(type_name):
                # As the source writes it, Money(50): the page tells it
                # from the other temporaries by it.
                program.objects[index]["spelled"] = spelled
            temporaries.append((index, "expression"))
            return index, True

        def visit(cursor, in_new=False):
            if cursor.kind == K.LAMBDA_EXPR:
                return
            if cursor.kind in (K.CONDITIONAL_OPERATOR, K.BINARY_OPERATOR) and \
                    self.eventful(cursor) and self.short_circuits(cursor):
                self.lose()
            if cursor.kind == K.CXX_NEW_EXPR:
                for child in cursor.get_children():
                    visit(child, in_new="array" if bracketed(cursor) else True)
                return
            if cursor.kind == K.CALL_EXPR:
                self.parameters(cursor)
            type_name = self.construction(cursor)
            if type_name and self.roles.get(cursor.hash) == ("result",):
                for child in cursor.get_children():
                    visit(child)
                self.made(None, result=True, at=program.place(cursor))
                return
            if type_name:
                for child in cursor.get_children():
                    visit(child)
                index, _ = object_for(cursor, type_name, in_new)
                made.append(index)
                if in_new == "array":
                    # new[] makes its elements first to last, as many as
                    # the run asks for: a marked copy says when it is done.
                    self.made(index, each=True)
                    if not program.marked:
                        self.lose()
                elif in_new and len(holds) == 1 and program.holders[holds[0]]["kind"] == "pointer":
                    # new's object handed to a smart pointer (its
                    # constructor, reset()) is the pointer's from then on.
                    self.made(index, owned=holds[0])
                else:
                    self.made(index)
                return
            type_name = self.call_result(cursor)
            for child in cursor.get_children():
                visit(child)
            if type_name:
                # The function called makes the object it returns.
                index, _ = object_for(cursor, type_name, False)
                made.append(index)
                self.made(index, call=self.callee(cursor))
                if program.objects[index]["storage"] == "temporary":
                    program.objects[index]["from"] = self.callee(cursor)
            if cursor.kind == K.CXX_DELETE_EXPR:
                operand = unwrapped(next(cursor.get_children(), None))
                target = None
                if operand is not None and operand.kind == K.DECL_REF_EXPR and operand.referenced:
                    target = program.pointers.get(operand.referenced.get_usr())
                if target is None:
                    if program.may_follow(allocated(cursor)):
                        self.lose()
                else:
                    # Through a pointer to a base whose destructor is
                    # virtual, the object's own class's destructor runs.
                    base = allocated(cursor).get_declaration()
                    through = base.spelling != program.objects[target]["type"] and any(
                        c.kind == K.DESTRUCTOR and c.is_virtual_method() for c in base.get_children())
                    more = {"through": base.spelling} if through else {}
                    if bracketed(cursor):
                        # delete[] ends the elements, last to first.
                        more["each"] = True
                    self.ended(target, "delete", program.place(cursor), more)

        visit(node)
        for holder in holds:
            self.made(None, holds=holder, at=program.place(node), **({"first": True} if first else {}))
        end = program.place(node, at_end=True)
        for index, how in reversed(temporaries):
            self.ended(index, how, end)
        return made

    @staticmethod
    def short_circuits(cursor):
        if cursor.kind == K.CONDITIONAL_OPERATOR:
            return True
        tokens = [t.spelling for t in cursor.get_tokens()]
        return "&&" in tokens or "||" in tokens


def bracketed(node):
    """Whether a new or delete expression is new[] or delete[]: a delete's
    next token is a bracket; a new's first bracket, paren or brace, after
    its type, is."""
    tokens = [token.spelling for token in node.get_tokens()][1:]
    if node.kind == K.CXX_DELETE_EXPR:
        return tokens[:1] == ["["]
    return next((token for token in tokens if token in ("[", "(", "{")), None) == "["


def allocated(node):
    """The type a new expression makes, or a delete expression ends."""
    pointer = node.type if node.kind == K.CXX_NEW_EXPR else next(node.get_children()).type
    return pointer.get_canonical().get_pointee()


def thrown(node):
    """A throw expression's operand (none for a rethrow, `throw;`), or None
    where `node` is not a throw."""
    if node.kind != K.CXX_THROW_EXPR:
        return None
    return next(node.get_children(), None)


def command(call):
    """The text of a call's string literal argument (the command handed
    to system()), or "" where it is not one."""
    for argument in call.get_arguments():
        literal = next((c for c in [argument] + list(descendants(argument))
                        if c.kind == K.STRING_LITERAL), None)
        if literal is not None:
            try:
                return ast.literal_eval(literal.spelling)
            except (ValueError, SyntaxError):
                return ""
    return ""


def each_element(parts):
    """(part index, {"element": k} or {}) for each object a class's parts
    hold, in the order they are made."""
    for index, part in enumerate(parts):
        if part.get("count") is None:
            yield index, {}
        else:
            for k in range(part["count"]):
                yield index, {"element": k}


def demangled(names):
    """Each mangled name as the linker's symbol map spells it, by c++filt."""
    if not names:
        return {}
    result = subprocess.run(["c++filt"], input="\n".join(names) + "\n", check=True,
                            capture_output=True, text=True).stdout.split("\n")
    return dict(zip(names, result))
