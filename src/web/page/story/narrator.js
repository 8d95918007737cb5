// The page's words: every text the page shows, from the model's records
// (run/model.js), the program's description (doc/web.md, "The program's
// description") and one language's table (words.json). Each kind of stop
// has a whole sentence of its own in each language, written in that
// language's order with the names filled in; no sentence is joined from the
// parts of others. It knows nothing of the page's elements: the view shows
// what it says, each `backquoted` part as code (the program's names: its
// functions, objects, types and files). What only a lesson's program needs
// is the lesson's narrator (story/lesson-narrator.js), in a page only where
// the program's description asks for it.
(function (exports, extend) {
  "use strict";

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
  // `table`: one language's words; `language`: its tag; `program`: the
  // program's description, or null where the page has no source.
  function createNarrator(table, language, program) {
    var chinese = /^zh\b/i.test(language);

    // A text of the table, its {names} filled from `values`. In English a
    // name that begins with a vowel takes "an" (an `Engine`).
    var own = {};
    function say(name, values) {
      if (own[name]) return own[name];
      var text = table[name].replace(/\{(\w+)\}/g, function (_, key) { return String(values[key]); });
      return chinese ? spaced(text) : text.replace(/\b([Aa]) (`[AEIOaeio])/g, "$1n $2");
    }

    // A name as C++ writes it in the program's own code: a function of an
    // unnamed namespace by its own name.
    function shown(name) { return name.replace(/\(anonymous namespace\)::/g, ""); }
    function code(name) { return "`" + shown(name) + "`"; }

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
    // variable, an array's element, what a pointer from `new` points to
    // (a lesson's, as its narrator has it).
    function expression(object, objects, step) {
      if (lesson) return lesson.expression(object, objects, step);
      var element = object.element === null ? "" : "[" + object.element + "]";
      if (object.name) return object.name + element;
      return object.storage === "dynamic" && object.pointer ? "*" + object.pointer + element : null;
    }

    // What an object is called in a sentence: the expression that
    // designates it, or what the page knows of it.
    function called(object, objects, step) {
      var known = { type: code(object.type), owner: object.owner && code(object.owner) };
      var told = lesson && lesson.boundTo(object, known);
      if (told) return told;
      var named = expression(object, objects, step);
      if (named) return code(named);
      told = lesson && lesson.called(object, objects, step, known);
      if (told) return told;
      if (object.storage === "temporary") return say("theTemporary", known);
      if (object.storage === "dynamic") return say("madeByNew", known);
      return say(object.owner ? "madeIn" : object.phase === "before" ? "madeBefore" : "madeAfter", known);
    }
    // ... and in the list of objects: a variable as C++ declares it, a
    // temporary or what new made by what it is.
    function label(object, objects) {
      var known = { type: code(object.type), object: called(object, objects, null) };
      var once = lesson && lesson.label(object, objects, known) ||
        (object.name && object.element === null ? code(object.type + " " + object.name) :
         object.storage === "temporary" ? say("aTemporary", known) :
         object.storage === "dynamic" && object.pointer ? say("newObject", known) : known.object);
      return lesson && object.time > 1 ? say("madeAgainLabel", { object: once, n: object.time }) : once;
    }

    // Which sentence tells a step's entry, or with `done` its exit.
    function kindOf(step, object, done, objects) {
      var caller = step.caller, before = step.phase === "before";
      var lessons = lesson && lesson.kind(step, object, done, objects);
      if (lessons) return lessons;
      switch (step.kind) {
      case "start":
      case "pause":
        return step.kind;
      case "made":
        return "aggregateMade";
      case "return":
        return step.status === null ? "mainReturns" : "mainReturnsStatus";
      case "call":
        return done ? (caller ? "returnsTo" : "returns") :
          caller ? "calls" : before ? "runsBeforeMain" : "runsAfterMain";
      case "construct":
        if (done) return "constructed";
        if (!step.site) {
          return caller ? "constructUnknown" : before ? "constructUnknownBeforeMain" : "constructUnknownAfterMain";
        }
        return object.storage === "temporary" ? "constructTemporary" : object.storage === "dynamic" ?
          "constructNew" : before ? "constructBeforeMain" : "construct";
      default:
        if (done) return "destroyed";
        return step.end ? ENDS[step.end.how] : "destroyUnknown";
      }
    }

    // One stop in words: a step's entry, or with `done` its exit. An exit
    // that wrote lines has a sentence of its own that says which. `before`:
    // the entry told before it.
    function sentence(step, done, objects, before) {
      var object = step.object === null || step.object === undefined ? null : objects[step.object];
      var at = step.kind === "construct" ? step.site : step.kind === "destroy" && step.end ? step.end.at :
        step.at || null;
      var values = { n: object && object.time, "function": code(step.function), caller: step.caller && code(step.caller),
                     status: step.status, object: object && called(object, objects, step),
                     type: object && code(object.type), place: at && place(at),
                     constructor: say("theConstructor"), destructor: say("theDestructor") };
      if (lesson) lesson.values(values, step, object, objects);
      var name = kindOf(step, object, done, objects);
      if (lesson && !done) name = lesson.series(name, step, before, objects);
      if (done && step.lines.length) {
        values.lines = lineList(step.lines);
        name += "Wrote";
      }
      // A sentence begins with a capital, whatever name begins it.
      var text = say(name, values);
      return text.charAt(0).toUpperCase() + text.slice(1);
    }

    // The objects the page lists, in the order they were made (a lesson's
    // each with its bases and members right after it).
    function listed(objects) {
      return lesson ? lesson.listed(objects) : objects.filter(function (object) { return object.listed; });
    }

    // The steps last told, which a lesson's objects count their changes by.
    var toldSteps = [];
    // The story so far: every stop in words, the current one's heading,
    // words and places, and each object the page lists with its state.
    function tell(run) {
      var stops = run.stops(), steps = run.steps(), objects = run.objects();
      toldSteps = steps;
      var before = null;
      var texts = stops.map(function (stop) {
        var text = sentence(steps[stop.step], stop.done, objects, before);
        if (!stop.done) before = steps[stop.step];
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
      var lessons = lesson && lesson.writer(writer);
      if (lessons) return lessons;
      var defined = program && program.definitions[writer.function];
      var meaning = MEANINGS[hex(bytes.subarray(line.start, line.end))];
      // A line that one function began and another finished (main's words,
      // then a constructor's) is both of theirs.
      var names = line.writers.every(function (part) { return part.function; }) ?
        line.writers.map(function (part) { return shown(part.function); }) : [shown(writer.function)];
      var who = joined(names);
      return { who: chinese ? spaced(who) : who, kind: defined ? defined.kind : "function",
               meaning: meaning ? say(meaning) : null };
    }

    // The lesson's narrator, where the page has one, shares these.
    var lesson = extend ? extend({
      program: program, say: say, code: code, called: called, kindOf: kindOf, joined: joined,
      stepIndex: function (step) { return toldSteps.indexOf(step); }
    }) : null;
    if (lesson) own = lesson.own();
    return { say: say, tell: tell, note: note };
  }

  exports.createNarrator = createNarrator;
  exports.hex = hex;
})(typeof module === "object" && module.exports ? module.exports : (this.personNarrator = {}),
   typeof module === "object" && module.exports ? require("./lesson-narrator.js").extend :
     this.personLessonNarrator && this.personLessonNarrator.extend);
