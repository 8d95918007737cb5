// What the narrator says of a lesson's program beyond what story/narrator.js
// says of every program: the objects the library makes for a smart pointer
// or a container, an object's parts, new[]'s elements, what a function
// returns, a temporary bound to a reference, copies, moves and assignments,
// and a teacher's program's own steps (a read, an exception). Its words are
// in lesson-words.json. The builder puts it in a page with the lesson's model
// (run/lesson-model.js), where the program's description asks for them.
//
// extend(n) takes the narrator's helpers and gives the narrator what it
// asks where a lesson's object or step comes: each gives undefined where
// the narrator's own words serve.
(function (exports) {
  "use strict";

  // A teacher's program's own steps: a read of standard input; an
  // exception thrown, leaving a function, caught.
  var OWN_STEPS = { read: "read", "throw": "throw", left: "left", "catch": "caught" };
  // An assignment gives an object that already exists a new value.
  var ASSIGNMENTS = { "copy assignment": "theCopyAssignment", "move assignment": "theMoveAssignment" };
  var CONSTRUCTORS = { copy: "theCopyConstructor", move: "theMoveConstructor",
                       implicit: "theImplicitConstructor", "implicit copy": "theImplicitCopyConstructor",
                       "implicit move": "theImplicitMoveConstructor" };
  // The entries that go on a series of one array's or container's
  // elements, in the same place, of one whole's members, or of the
  // temporaries one full-expression ends: after the first, each says only
  // which comes next.
  var SERIES = { constructElement: "nextConstruct", constructNewElement: "nextConstruct",
                 constructMember: "nextConstruct", constructAggregatePart: "nextConstruct",
                 destroyMember: "nextDestroy", destroyExpression: "nextDestroy", destroyElement: "nextDestroy",
                 destroyLeaveElement: "nextDestroy", destroyDeleteElement: "nextDestroy",
                 destroyLeftBehind: "nextDestroy", destroyHeldElement: "nextDestroy",
                 destroyHeldScope: "nextDestroy", destroyHeldLeave: "nextDestroy" };

  function extend(n) {
    var program = n.program, say = n.say, code = n.code;
    // The special member a step's function is, if it is one.
    function role(step) {
      var defined = program.definitions[step.function];
      return defined && defined.role;
    }
    function has(value) { return value !== null && value !== undefined; }

    // Whether a smart pointer held `object` by the time of `step` (or now,
    // without one), and whether it had let it go: what new made for it is
    // new's until the pointer takes it, at the step heldFrom counts.
    function held(object, step) {
      return object.holder !== undefined && !(object.heldFrom !== undefined && step &&
                                              object.heldFrom > n.stepIndex(step));
    }
    function ownedBefore(object, step) {
      return object.before !== undefined && !(step && object.before > n.stepIndex(step));
    }
    function leftBehind(object, step) {
      return object.leftAt !== undefined && !(step && object.leftAt > n.stepIndex(step));
    }
    // The base or member of its class that `object` is.
    function partOf(object, objects) {
      return program.classes[objects[object.parent].type].parts[object.part];
    }
    // Whether `whole`'s class has no data members, only bases.
    function memberless(whole) {
      return program.classes[whole.type].members === false;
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
      return has(object.site) && program.objects[object.site].bound;
    }
    // What the source says of a temporary: the function it came from, or
    // how it is written.
    function about(object) {
      return has(object.site) ? program.objects[object.site] : {};
    }

    // The expression C++ designates an object by, where there is one: a
    // variable, an array's element, a member (of a base too, as a member of
    // the whole), what a pointer from `new` points to. A base has none.
    function expression(object, objects, step) {
      var alias = object.as && step && step.caller === object.as.owner ? object.as : null;
      var element = object.element === null ? "" : "[" + object.element + "]";
      if (held(object, step)) {
        // One its pointer no longer owns, or one a container's reallocation
        // left in its old storage, has no expression of its own.
        if (ownedBefore(object, step) || leftBehind(object, step)) return null;
        var holder = program.holders[holderOf(object, step)];
        return holder.kind === "pointer" ? "*" + holder.name : holder.kind === "sequence" && element ?
          holder.name + element : null;
      }
      if (!has(object.parent)) {
        var name = alias ? alias.name : object.name;
        if (name) return name + element;
        // What new made, through its pointer: new[]'s elements by index.
        return object.storage === "dynamic" && object.pointer ? (element ? object.pointer : "*" + object.pointer) +
          element : null;
      }
      var part = partOf(object, objects);
      if (part.kind === "base") return null;
      var whole = object.parent;
      while (has(objects[whole].part) && partOf(objects[whole], objects).kind === "base") {
        whole = objects[whole].parent;
      }
      var of = expression(objects[whole], objects, step);
      return of === null ? null : of + "." + part.name + element;
    }

    // A reference's temporary, called by the reference.
    function boundTo(object, known) {
      if (bound(object) && object.element === null) return say("boundTo", { type: known.type, object: code(object.name) });
    }
    // What an object with no expression of its own is called in a
    // sentence: a part of another, a temporary a function returned or the
    // source spells, one a holder holds or held.
    function called(object, objects, step, known) {
      if (has(object.parent)) {
        var part = partOf(object, objects), parent = objects[object.parent];
        // A base of a base is an indirect base of the object they are in.
        while (part.kind === "base" && has(parent.parent) && partOf(parent, objects).kind === "base") {
          parent = objects[parent.parent];
        }
        var whole = n.called(parent, objects, step);
        return part.kind === "base" ? say("baseOf", { type: known.type, object: whole }) :
          say("memberOf", { member: code(part.name), object: whole });
      }
      if (object.storage === "temporary") {
        // One a function returned is told from the others by it.
        var source = about(object);
        return source.from ? say("temporaryFrom", { type: known.type, "function": code(source.from) }) :
          source.spelled ? say("temporarySpelled", { expression: code(source.spelled) }) : undefined;
      }
      if (held(object, step) && leftBehind(object, step)) {
        return say("leftBehind", { element: code(program.holders[object.holder].name + "[" + object.element + "]") });
      }
      if (held(object, step)) {
        return say(ownedBefore(object, step) ? "ownedBefore" : "heldBy",
                   { type: known.type, holder: code(program.holders[holderOf(object, step)].name) });
      }
      // What new made for a smart pointer that has not yet taken it.
      var taker = object.owning !== undefined ? object.owning :
        object.heldFrom !== undefined && !held(object, step) ? object.holder : undefined;
      if (taker !== undefined) {
        return say("madeByNewFor", { type: known.type, holder: code(program.holders[taker].name),
                                     line: program.objects[object.site].at[1] });
      }
    }

    // An object in the list of objects: one a holder took over, one made
    // in its caller's variable, a reference's temporary, a const variable,
    // a part of another by its expression and its type.
    function label(object, objects, known) {
      if (object.heldAs !== undefined && object.heldAs !== object.holder) {
        return say("movedLabel", { object: known.object,
                                   was: n.called(object, objects, { holder: object.holder }) });
      }
      if (object.as) return say("elidedLabel", { object: code(object.type + " " + object.as.name),
                                                 local: code(object.name), owner: code(object.owner) });
      if (bound(object)) return known.object;
      if (object.name && object.element === null && about(object).const) {
        return code("const " + object.type + " " + object.name);
      }
      if (!(object.name && object.element === null) &&
          (has(object.parent) || object.element !== null || object.holder !== undefined)) {
        return expression(object, objects, null) || leftBehind(object, null) ? say("partLabel", known) :
          known.object;
      }
      if (object.storage === "temporary" && (about(object).from || about(object).spelled)) return known.object;
    }

    // Which sentence tells a lesson's step's entry, or with `done` its exit.
    function kind(step, object, done, objects) {
      if (OWN_STEPS[step.kind]) {
        return step.uncaught ? "throwUncaught" : object && step.kind === "left" ? "leftConstructor" :
          OWN_STEPS[step.kind];
      }
      if (step.kind === "call") {
        if (done && step.elided) return "returnsToElided";
        if (!done && step.caller && ASSIGNMENTS[role(step)]) return object && step.at ? "assigns" : "callsAssignment";
      } else if (step.kind === "construct" && !done) {
        if (step.holder !== undefined) {
          return object.moved ? "constructMovedHeld" : object.reallocating ? "constructNewInNewStorage" :
            "constructHeld";
        }
        if (step.part) {
          return objects[object.parent].aggregate ? "constructAggregatePart" :
            partOf(object, objects).kind !== "base" ? "constructMember" :
            memberless(objects[object.parent]) ? "constructBaseOnly" : "constructBase";
        }
        if (step.result) {
          return step.result !== true ? "constructResultMoved" :
            object.storage === "temporary" ? "constructResultTemporary" : "constructResult";
        }
        if (!step.site) return;
        if (object.element !== null) return object.storage === "dynamic" ? "constructNewElement" : "constructElement";
        if (bound(object)) return "constructBound";
        if (object.storage === "temporary") return about(object).spelled ? "constructSpelledTemporary" : undefined;
        if (object.storage === "parameter") return "constructParameter";
        if (object.storage !== "dynamic" && step.phase !== "before" && object.time > 1) return "constructAgain";
      } else if (step.kind === "destroy" && !done) {
        var end = step.end || {}, how = end.how, leaving = how === "scope" || how === "leave";
        if (object.holder !== undefined && step.end) {
          // A smart pointer owns its one object; a container holds many, in
          // an order of the library's.
          var held = program.holders[holderOf(object, step)].kind, owned = held === "pointer";
          if (leftBehind(object, step)) return "destroyLeftBehind";
          return how === "scope" ? (owned ? "destroyOwnedScope" : "destroyHeldScope") :
            how === "leave" ? (owned ? "destroyOwnedLeave" : "destroyHeldLeave") :
            held === "sequence" ? "destroyHeldElement" : "destroyHeld";
        }
        if (step.part) {
          return partOf(object, objects).kind !== "base" ? "destroyMember" :
            memberless(objects[object.parent]) ? "destroyBaseOnly" : "destroyBase";
        }
        if (how === "unwind") return has(object.parent) ? "destroyUnwindPart" : "destroyUnwind";
        if (step.end && object.element !== null && object.holder === undefined && leaving) {
          return how === "scope" ? "destroyElement" : "destroyLeaveElement";
        }
        if (end.through) return "destroyDeleteVirtual";
        if (how === "delete" && object.element !== null) return "destroyDeleteElement";
        if (bound(object) && leaving) return how === "scope" ? "destroyBoundScope" : "destroyBoundLeave";
      }
    }

    // After the first entry of a series, the next says only which comes
    // next: `name`, the entry's own sentence, or the series'.
    function series(name, step, before, objects) {
      if (!before || !SERIES[name] || before.kind !== step.kind) return name;
      var was = n.kindOf(before, objects[before.object], false, objects), object = objects[step.object],
        previous = objects[before.object];
      var where = function (s) { return JSON.stringify(s.kind === "construct" ? s.site : s.end && s.end.at); };
      // (A whole's members, each declared on a line of its own.)
      var part = has(object.parent);
      // (The temporaries of one full-expression, whatever they are.)
      return was === name && (part || where(before) === where(step)) && (name === "destroyExpression" ||
        (object.holder !== undefined ? previous.holder === object.holder : part ? previous.parent === object.parent :
          previous.site === object.site && previous.element !== null)) ? SERIES[name] : name;
    }

    // The names a lesson's sentence fills in, beside the narrator's.
    function values(told, step, object, objects) {
      var defined = program.definitions[step.function];
      told.assignment = ASSIGNMENTS[role(step)] && say(ASSIGNMENTS[role(step)]);
      told.constructor = say(CONSTRUCTORS[defined && defined.role] || "theConstructor");
      if (defined && defined.role === "implicit") told.destructor = say("theImplicitDestructor");
      if (object) {
        var whole = has(object.parent) && objects[object.parent];
        told.whole = whole && n.called(whole, objects, step);
        told.wholeType = whole && code(whole.type);
        told.callee = object.owner && code(object.owner);
        told.array = object.name && code(object.name);
        told.holder = object.holder !== undefined && code(program.holders[holderOf(object, step)].name);
        told.statement = step.end && step.end.by && code(step.end.by);
        told.base = step.end && step.end.through && code(step.end.through);
        told.reference = bound(object) && code(object.name);
      }
      if (step.result && step.result.from !== undefined) told.local = code(program.objects[step.result.from].name);
      if (step.elided) {
        var local = objects[step.elided.local];
        told.local = code(local.name);
        told.object = code(local.as.name);
      }
    }

    // The objects the page lists, each object's bases and members right
    // after it, in the order they were made; one made in its caller's
    // variable from the start is listed where that variable is.
    function listed(objects) {
      var list = [];
      function add(index) {
        var object = objects[index];
        if (object.as) return;
        var elided = has(object.site) && objects.find(function (o) { return o.as && o.as.site === object.site; });
        if (elided) return list.push(elided);
        if (!object.listed) return;
        list.push(object);
        objects.forEach(function (object, part) { if (object.parent === index) add(part); });
      }
      objects.forEach(function (object, index) {
        if (!has(object.parent)) add(index);
      });
      return list;
    }

    // A teacher's own program: the title and the introduction name its
    // file and the classes whose objects the page follows, in the order
    // the sources define them.
    function own() {
      if (!program || !program.own) return {};
      var names = Object.keys(program.definitions).map(function (name) { return program.definitions[name]; })
        .filter(function (defined) { return defined.type; })
        .sort(function (a, b) { return a.file - b.file || a.line - b.line; })
        .map(function (defined) { return defined.type; })
        .filter(function (type, i, all) { return all.indexOf(type) === i; }).map(code);
      var file = program.files[0].name;
      return {
        title: say("ownTitle", { file: file }),
        // A source saved as UTF-8 writes its lines in UTF-8.
        about: program.encoding === "UTF-8" ? say("aboutUtf8") : null,
        intro: names.length ? say("ownIntro", { file: code(file), classes: n.joined(names) }) :
          say("ownIntroPlain", { file: code(file) })
      };
    }

    // Who wrote a line that is the keyboard's (typed for a read) or
    // std::terminate's.
    function writer(wrote) {
      if (wrote.typed || wrote.terminate) {
        return { who: wrote.typed ? say("typedWriter") : "std::terminate", kind: "platform", meaning: null };
      }
    }

    return { expression: expression, called: called, label: label, kind: kind, series: series, values: values,
             listed: listed, own: own, writer: writer, boundTo: boundTo };
  }

  exports.extend = extend;
})(typeof module === "object" && module.exports ? module.exports : (this.personLessonNarrator = {}));
