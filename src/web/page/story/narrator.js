// The page's words: every text the page shows, from the model's records
// (run/model.js), the program's description (doc/web.md, "The program's
// description") and one language's table (words.json). Each kind of stop
// has a whole sentence of its own in each language, written in that
// language's order with the names filled in; no sentence is joined from the
// parts of others. It knows nothing of the page's elements: the view shows
// what it says, each `backquoted` part as code (the program's names: its
// functions, objects, types and files).
(function (exports) {
  "use strict";

  // Whether the page tells a lesson's program, as run/model.js has it (the
  // words only such a program needs are in lesson-words.json). A page around
  // a program that needs none of them, person's own, is built without them:
  // make_page.py writes false for each LESSON.
  var LESSON = true;

  // Chinese typography, whatever a name brings into a sentence: one space
  // between a Chinese character and a Latin letter, a digit or code, none
  // between two Chinese characters (the tables' own words keep the same
  // rule).
  var HAN = "[\\u3400-\\u4dbf\\u4e00-\\u9fff]", LATIN = "[!-~]";
  var hanThenLatin = new RegExp("(" + HAN + ")(?=" + LATIN + ")", "g");
  var latinThenHan = new RegExp("(" + LATIN + ")(?=" + HAN + ")", "g");
  function spaced(text) {
    return text.replace(hanThenLatin, "$1 ").replace(latinThenHan, "$1 ");
  }

  function hex(bytes) {
    return Array.prototype.map.call(bytes, function (b) { return (b < 16 ? "0" : "") + b.toString(16); }).join(" ");
  }

  // The program's two lines, by their bytes: what the page says of each.
  var MEANINGS = {
    "50 65 72 73 6f 6e b5 c4 c4 ac c8 cf b9 b9 d4 ec ba af ca fd b5 f7 d3 c3": "constructorLine",
    "50 65 72 73 6f 6e b5 c4 ce f6 b9 b9 ba af ca fd b5 f7 d3 c3": "destructorLine"
  };
  var STATES = { "not yet made": "stateNotYetMade", "being constructed": "stateConstructing", alive: "stateAlive",
                 "being destroyed": "stateDestroying", destroyed: "stateDestroyed",
                 // the program ended by std::terminate while it was alive
                 "never destroyed": "stateNeverDestroyed",
                 // its constructor was left by an exception
                 "construction abandoned": "stateAbandoned" };
  var ENDS = { scope: "destroyScope", expression: "destroyExpression", "delete": "destroyDelete",
               exit: "destroyExit", parameter: "destroyParameter", leave: "destroyLeave",
               // until the object's own this says which object the library ends
               library: "destroyUnknown" };
  // A teacher's program's own steps: a read of standard input; an
  // exception thrown, leaving a function, caught.
  var OWN_STEPS = { read: "read", "throw": "throw", left: "left", "catch": "caught" };
  // An assignment gives an object that already exists a new value.
  var ASSIGNMENTS = { "copy assignment": "theCopyAssignment", "move assignment": "theMoveAssignment" };
  var CONSTRUCTORS = { copy: "theCopyConstructor", move: "theMoveConstructor",
                       implicit: "theImplicitConstructor", "implicit copy": "theImplicitCopyConstructor",
                       "implicit move": "theImplicitMoveConstructor" };

  // `table`: one language's words; `language`: its tag; `program`: the
  // program's description, or null where the page has no source.
  function createNarrator(table, language, program) {
    var chinese = /^zh\b/i.test(language);

    // A text of the table, its {names} filled from `values`. In English a
    // name that begins with a vowel takes "an" (an `Engine`).
    var own = {};
    function say(name, values) {
      if (LESSON && own[name]) return own[name];
      var text = table[name].replace(/\{(\w+)\}/g, function (_, key) { return String(values[key]); });
      return chinese ? spaced(text) : LESSON ? text.replace(/\b([Aa]) (`[AEIOaeio])/g, "$1n $2") : text;
    }

    // A name as C++ writes it in the program's own code: a function of an
    // unnamed namespace by its own name.
    function shown(name) { return LESSON ? name.replace(/\(anonymous namespace\)::/g, "") : name; }
    function code(name) { return "`" + shown(name) + "`"; }

    // A teacher's own program: the title and the introduction name its file
    // and the classes whose objects the page follows, in the order the
    // sources define them.
    if (LESSON && program && program.own) {
      var names = Object.keys(program.definitions).map(function (name) { return program.definitions[name]; })
        .filter(function (defined) { return defined.type; })
        .sort(function (a, b) { return a.file - b.file || a.line - b.line; })
        .map(function (defined) { return defined.type; })
        .filter(function (type, i, all) { return all.indexOf(type) === i; }).map(code);
      var file = program.files[0].name;
      own = {
        title: say("ownTitle", { file: file }),
        // A source saved as UTF-8 writes its lines in UTF-8.
        about: program.encoding === "UTF-8" ? say("aboutUtf8") : null,
        intro: names.length ? say("ownIntro", { file: code(file), classes: joined(names) }) :
          say("ownIntroPlain", { file: code(file) })
      };
    }
    // Names in a list: "a, b and c", "a、b 和 c".
    function joined(names) {
      return names.length === 1 ? names[0] : names.slice(0, -1).join(say("listSeparator")) + say("listAnd") +
        names[names.length - 1];
    }
    function place(at) {
      return say("place", { file: code(program.files[at[0]].name), line: at[1] });
    }
    function lineList(numbers) {
      var last = numbers[numbers.length - 1];
      return numbers.length === 1 ? say("line", { line: last }) :
        say("lines", { lines: numbers.slice(0, -1).join(say("listSeparator")), last: last });
    }

    // The expression C++ designates an object by, where there is one: a
    // variable, an array's element, a member (of a base too, as a member of
    // the whole), what a pointer from `new` points to. A base has none.
    function expression(object, objects, step) {
      var alias = LESSON && object.as && step && step.caller === object.as.owner ? object.as : null;
      var element = object.element === null ? "" : "[" + object.element + "]";
      if (LESSON && held(object, step)) {
        // One its pointer no longer owns, or one a container's reallocation
        // left in its old storage, has no expression of its own.
        if (ownedBefore(object, step) || leftBehind(object, step)) return null;
        var holder = program.holders[holderOf(object, step)];
        return holder.kind === "pointer" ? "*" + holder.name : holder.kind === "sequence" && element ?
          holder.name + element : null;
      }
      if (!LESSON || object.parent === null || object.parent === undefined) {
        var name = alias ? alias.name : object.name;
        if (name) return name + element;
        // What new made, through its pointer: new[]'s elements by index.
        return object.storage === "dynamic" && object.pointer ? (LESSON && element ? object.pointer : "*" +
          object.pointer) + element : null;
      }
      var part = partOf(object, objects);
      if (part.kind === "base") return null;
      var whole = object.parent;
      while (objects[whole].part !== null && objects[whole].part !== undefined &&
             partOf(objects[whole], objects).kind === "base") {
        whole = objects[whole].parent;
      }
      var of = expression(objects[whole], objects, step);
      return of === null ? null : of + "." + part.name + element;
    }

    // Whether `whole`'s class has no data members, only bases.
    function memberless(whole) {
      return program.classes[whole.type].members === false;
    }

    // Whether a smart pointer held `object` by the time of `step` (or now,
    // without one), and whether it had let it go: what new made for it is
    // new's until the pointer takes it, at the step heldFrom counts.
    var toldSteps = [];
    function held(object, step) {
      return object.holder !== undefined && !(object.heldFrom !== undefined && step &&
                                              object.heldFrom > toldSteps.indexOf(step));
    }
    function ownedBefore(object, step) {
      return object.before !== undefined && !(step && object.before > toldSteps.indexOf(step));
    }
    function leftBehind(object, step) {
      return object.leftAt !== undefined && !(step && object.leftAt > toldSteps.indexOf(step));
    }

    // The base or member of its class that `object` is.
    function partOf(object, objects) {
      return program.classes[objects[object.parent].type].parts[object.part];
    }

    // Which holder holds an object the library made: in a step, the one
    // the step was for; elsewhere, the one that holds it now.
    function holderOf(object, step) {
      return step && step.holder !== undefined ? step.holder :
        object.heldAs !== undefined ? object.heldAs : object.holder;
    }

    // Whether `object` is the temporary a reference is bound to, which
    // lives as long as the reference.
    function bound(object) {
      return LESSON && object.site !== null && object.site !== undefined && program.objects[object.site].bound;
    }

    // What an object is called in a sentence: the expression that
    // designates it, or what the page knows of it.
    function called(object, objects, step) {
      var known = { type: code(object.type), owner: object.owner && code(object.owner) };
      if (LESSON && bound(object) && object.element === null) return say("boundTo", { type: known.type, object: code(object.name) });
      var named = expression(object, objects, step);
      if (named) return code(named);
      if (LESSON && object.parent !== null && object.parent !== undefined) {
        var part = partOf(object, objects), parent = objects[object.parent];
        // A base of a base is an indirect base of the object they are in.
        while (part.kind === "base" && parent.parent !== null && parent.parent !== undefined &&
               partOf(parent, objects).kind === "base") {
          parent = objects[parent.parent];
        }
        var whole = called(parent, objects, step);
        return part.kind === "base" ? say("baseOf", { type: known.type, object: whole }) :
          say("memberOf", { member: code(part.name), object: whole });
      }
      if (object.storage === "temporary") {
        // One a function returned is told from the others by it.
        var about = LESSON && object.site !== null ? program.objects[object.site] : {};
        return about.from ? say("temporaryFrom", { type: known.type, "function": code(about.from) }) :
          about.spelled ? say("temporarySpelled", { expression: code(about.spelled) }) : say("theTemporary", known);
      }
      if (LESSON && held(object, step) && leftBehind(object, step)) {
        return say("leftBehind", { element: code(program.holders[object.holder].name + "[" + object.element + "]") });
      }
      if (LESSON && held(object, step)) {
        return say(ownedBefore(object, step) ? "ownedBefore" : "heldBy",
                   { type: known.type, holder: code(program.holders[holderOf(object, step)].name) });
      }
      // What new made for a smart pointer that has not yet taken it.
      var taker = LESSON && (object.owning !== undefined ? object.owning :
        object.heldFrom !== undefined && !held(object, step) ? object.holder : undefined);
      if (taker !== undefined) {
        return say("madeByNewFor", { type: known.type, holder: code(program.holders[taker].name),
                                     line: program.objects[object.site].at[1] });
      }
      if (object.storage === "dynamic") return say("madeByNew", known);
      return say(object.owner ? "madeIn" : object.phase === "before" ? "madeBefore" : "madeAfter", known);
    }
    // ... and in the list of objects: a variable as C++ declares it, a part
    // of another by its expression and its type.
    function label(object, objects) {
      var once = labelOnce(object, objects);
      return LESSON && object.time > 1 ? say("madeAgainLabel", { object: once, n: object.time }) : once;
    }
    function labelOnce(object, objects) {
      var known = { type: code(object.type), object: called(object, objects, null) };
      if (LESSON && object.heldAs !== undefined && object.heldAs !== object.holder) {
        return say("movedLabel", { object: called(object, objects, null),
                                   was: called(object, objects, { holder: object.holder }) });
      }
      if (LESSON && object.as) return say("elidedLabel", { object: code(object.type + " " + object.as.name),
                                                  local: code(object.name), owner: code(object.owner) });
      if (LESSON && bound(object)) return called(object, objects, null);
      if (object.name && object.element === null) {
        var declared = LESSON && object.site !== null && program.objects[object.site].const ? "const " : "";
        return code(declared + object.type + " " + object.name);
      }
      if (LESSON && (object.parent !== null && object.parent !== undefined || object.element !== null ||
                    object.holder !== undefined)) {
        return expression(object, objects, null) || leftBehind(object, null) ? say("partLabel", known) :
          known.object;
      }
      if (object.storage === "temporary") {
        var about = LESSON && object.site !== null ? program.objects[object.site] : {};
        return about.from || about.spelled ? known.object : say("aTemporary", known);
      }
      return object.storage === "dynamic" && object.pointer ? say("newObject", known) : known.object;
    }

    // The special member a step's function is, if it is one.
    function role(step) {
      var defined = program && program.definitions[step.function];
      return defined && defined.role;
    }

    // Which sentence tells a step's entry, or with `done` its exit.
    function kindOf(step, object, done, objects) {
      var caller = step.caller, before = step.phase === "before";
      if (LESSON && OWN_STEPS[step.kind]) {
        return step.uncaught ? "throwUncaught" : object && step.kind === "left" ? "leftConstructor" :
          OWN_STEPS[step.kind];
      }
      switch (step.kind) {
      case "start":
      case "pause":
        return step.kind;
      case "made":
        return "aggregateMade";
      case "return":
        return step.status === null ? "mainReturns" : "mainReturnsStatus";
      case "call":
        if (LESSON && done && step.elided) return "returnsToElided";
        if (LESSON && !done && caller && ASSIGNMENTS[role(step)]) return object && step.at ? "assigns" : "callsAssignment";
        return done ? (caller ? "returnsTo" : "returns") :
          caller ? "calls" : before ? "runsBeforeMain" : "runsAfterMain";
      case "construct":
        if (done) return "constructed";
        if (LESSON && step.holder !== undefined) {
          return object.moved ? "constructMovedHeld" : object.reallocating ? "constructNewInNewStorage" :
            "constructHeld";
        }
        if (LESSON && step.part) {
          return objects[object.parent].aggregate ? "constructAggregatePart" :
            partOf(object, objects).kind !== "base" ? "constructMember" :
            memberless(objects[object.parent]) ? "constructBaseOnly" : "constructBase";
        }
        if (LESSON && step.result) {
          return step.result !== true ? "constructResultMoved" :
            object.storage === "temporary" ? "constructResultTemporary" : "constructResult";
        }
        if (!step.site) {
          return caller ? "constructUnknown" : before ? "constructUnknownBeforeMain" : "constructUnknownAfterMain";
        }
        if (LESSON && object.element !== null) {
          return object.storage === "dynamic" ? "constructNewElement" : "constructElement";
        }
        if (LESSON && bound(object)) return "constructBound";
        return object.storage === "temporary" ? (LESSON && program.objects[object.site].spelled ?
          "constructSpelledTemporary" : "constructTemporary") : LESSON && object.storage === "parameter" ?
          "constructParameter" : object.storage === "dynamic" ? "constructNew" :
          before ? "constructBeforeMain" : LESSON && object.time > 1 ? "constructAgain" : "construct";
      default:
        if (done) return "destroyed";
        if (LESSON && object.holder !== undefined && step.end) {
          // A smart pointer owns its one object; a container holds many, in
          // an order of the library's.
          var kind = program.holders[holderOf(object, step)].kind, owned = kind === "pointer";
          if (leftBehind(object, step)) return "destroyLeftBehind";
          return step.end.how === "scope" ? (owned ? "destroyOwnedScope" : "destroyHeldScope") :
            step.end.how === "leave" ? (owned ? "destroyOwnedLeave" : "destroyHeldLeave") :
            kind === "sequence" ? "destroyHeldElement" : "destroyHeld";
        }
        if (LESSON && step.part) {
          return partOf(object, objects).kind !== "base" ? "destroyMember" :
            memberless(objects[object.parent]) ? "destroyBaseOnly" : "destroyBase";
        }
        if (LESSON && step.end && step.end.how === "unwind") {
          return object.parent !== null && object.parent !== undefined ? "destroyUnwindPart" : "destroyUnwind";
        }
        if (LESSON && step.end && object.element !== null && object.holder === undefined &&
            (step.end.how === "scope" || step.end.how === "leave")) {
          return step.end.how === "scope" ? "destroyElement" : "destroyLeaveElement";
        }
        if (LESSON && step.end && step.end.through) return "destroyDeleteVirtual";
        if (LESSON && step.end && step.end.how === "delete" && object.element !== null) return "destroyDeleteElement";
        if (LESSON && bound(object) && step.end && (step.end.how === "scope" || step.end.how === "leave")) {
          return step.end.how === "scope" ? "destroyBoundScope" : "destroyBoundLeave";
        }
        return step.end ? ENDS[step.end.how] : "destroyUnknown";
      }
    }

    // The entries that go on a series of one array's or container's
    // elements, in the same place, of one whole's members, or of the
    // temporaries one full-expression ends: after the first, each says only
    // which comes next.
    var SERIES = { constructElement: "nextConstruct", constructNewElement: "nextConstruct",
                   constructMember: "nextConstruct", constructAggregatePart: "nextConstruct",
                   destroyMember: "nextDestroy", destroyExpression: "nextDestroy", destroyElement: "nextDestroy", destroyLeaveElement: "nextDestroy",
                   destroyDeleteElement: "nextDestroy", destroyLeftBehind: "nextDestroy",
                   destroyHeldElement: "nextDestroy", destroyHeldScope: "nextDestroy", destroyHeldLeave: "nextDestroy" };
    function goesOn(name, step, before, objects) {
      if (!before || !SERIES[name] || before.kind !== step.kind) return false;
      var was = kindOf(before, objects[before.object], false, objects), object = objects[step.object],
        previous = objects[before.object];
      var where = function (s) { return JSON.stringify(s.kind === "construct" ? s.site : s.end && s.end.at); };
      // (A whole's members, each declared on a line of its own.)
      var part = object.parent !== null && object.parent !== undefined;
      // (The temporaries of one full-expression, whatever they are.)
      return was === name && (part || where(before) === where(step)) && (name === "destroyExpression" ||
        (object.holder !== undefined ? previous.holder === object.holder : part ? previous.parent === object.parent :
          previous.site === object.site && previous.element !== null));
    }

    // One stop in words: a step's entry, or with `done` its exit. An exit
    // that wrote lines has a sentence of its own that says which. `before`:
    // the entry told before it.
    function sentence(step, done, objects, before) {
      var object = step.object === null || step.object === undefined ? null : objects[step.object];
      var at = step.kind === "construct" ? step.site : step.kind === "destroy" && step.end ? step.end.at :
        LESSON && step.at || null;
      var defined = program && program.definitions[step.function];
      var values = { n: LESSON && object && object.time, "function": code(step.function), caller: step.caller && code(step.caller), status: step.status,
                     assignment: LESSON && ASSIGNMENTS[role(step)] && say(ASSIGNMENTS[role(step)]),
                     object: object && called(object, objects, step), type: object && code(object.type),
                     place: at && place(at),
                     constructor: say(LESSON && CONSTRUCTORS[defined && defined.role] || "theConstructor"),
                     destructor: say(LESSON && defined && defined.role === "implicit" ? "theImplicitDestructor" :
                                     "theDestructor") };
      if (LESSON && object) {
        var whole = object.parent !== null && object.parent !== undefined && objects[object.parent];
        values.whole = whole && called(whole, objects, step);
        values.wholeType = whole && code(whole.type);
        values.callee = object.owner && code(object.owner);
        values.array = object.name && code(object.name);
        values.holder = object.holder !== undefined && code(program.holders[holderOf(object, step)].name);
        values.statement = step.end && step.end.by && code(step.end.by);
        values.base = step.end && step.end.through && code(step.end.through);
        values.reference = bound(object) && code(object.name);
      }
      if (LESSON && step.result && step.result.from !== undefined) {
        values.local = code(program.objects[step.result.from].name);
      }
      if (LESSON && step.elided) {
        var local = objects[step.elided.local];
        values.local = code(local.name);
        values.object = code(local.as.name);
      }
      var name = kindOf(step, object, done, objects);
      if (LESSON && !done && goesOn(name, step, before, objects)) name = SERIES[name];
      if (done && step.lines.length) {
        values.lines = lineList(step.lines);
        name += "Wrote";
      }
      // A sentence begins with a capital, whatever name begins it.
      var text = say(name, values);
      return text.charAt(0).toUpperCase() + text.slice(1);
    }

    // The objects the page lists, each object's bases and members right
    // after it, in the order they were made.
    function listed(objects) {
      var list = [];
      function add(index) {
        var object = objects[index];
        if (LESSON && object.as) return;
        // An object made in its caller's variable from the start is listed
        // where that variable is.
        var elided = LESSON && object.site !== null && objects.find(function (o) {
          return o.as && o.as.site === object.site;
        });
        if (elided) {
          list.push(elided);
          return;
        }
        if (!object.listed) return;
        list.push(object);
        if (LESSON) objects.forEach(function (object, part) { if (object.parent === index) add(part); });
      }
      objects.forEach(function (object, index) {
        if (object.parent === null || object.parent === undefined) add(index);
      });
      return list;
    }

    // The story so far: every stop in words, the current one's heading,
    // words and places, and each object the page lists with its state.
    function tell(run) {
      var stops = run.stops(), steps = run.steps(), objects = run.objects();
      toldSteps = steps;
      var before = null;
      var texts = stops.map(function (stop) {
        var text = sentence(steps[stop.step], stop.done, objects, before);
        if (LESSON && !stop.done) before = steps[stop.step];
        return text;
      });
      var last = stops.length - 1;
      return {
        steps: texts,
        heading: last < 0 ? say("now") : say("stopNumber", { n: stops.length }),
        now: last < 0 ? "" : texts[last],
        places: last < 0 ? [] : steps[stops[last].step].places,
        objects: listed(objects).map(function (object) {
          return { state: object.state,
                   text: say("state", { object: label(object, objects), state: say(STATES[object.state]) }) };
        })
      };
    }

    // What the page notes beside a console line (run.lines()'s), or null:
    // who wrote it (a function of the program, or the pause), that
    // function's kind, and for the program's own two lines what they are.
    function note(line, bytes) {
      var writer = line.writer;
      if (!writer) return null;
      if (writer.pause) return { who: say("pauseWriter"), kind: "platform", meaning: null };
      if (LESSON && (writer.terminate || writer.typed)) {
        return { who: writer.typed ? say("typedWriter") : "std::terminate", kind: "platform", meaning: null };
      }
      var defined = program && program.definitions[writer.function];
      var meaning = MEANINGS[hex(bytes.subarray(line.start, line.end))];
      // A line that one function began and another finished (main's words,
      // then a constructor's) is both of theirs.
      var names = LESSON && line.writers.every(function (part) { return part.function; }) ?
        line.writers.map(function (part) { return shown(part.function); }) : [shown(writer.function)];
      var who = joined(names);
      return { who: chinese ? spaced(who) : who, kind: defined ? defined.kind : "function",
               meaning: meaning ? say(meaning) : null };
    }

    return { say: say, tell: tell, note: note };
  }

  exports.createNarrator = createNarrator;
  exports.hex = hex;
})(typeof module === "object" && module.exports ? module.exports : (this.personNarrator = {}));
