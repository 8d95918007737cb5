// What the page follows in a lesson's program beyond what run/model.js
// follows in every program: the objects the library makes and ends for a
// smart pointer or a container, the parts of an object (bases, members, a
// braced aggregate's), the elements of new[], the objects functions return,
// and in a teacher's program what its marks tell (where it is, which object
// a constructor, destructor or assignment is for, an exception thrown,
// leaving functions, caught) and its reads of standard input. The builder
// puts it in a page only where the program's description has any of these.
//
// extend(m) takes the run's records and helpers (model.js's createRun) and
// gives the model what it calls where such an event comes.
(function (exports) {
  "use strict";

  // The roles of a class's assignment operators.
  var ASSIGNMENTS = ["copy assignment", "move assignment"];

  function extend(m) {
    var program = m.program, definitions = program.definitions, objects = m.objects, steps = m.steps;
    var calls = m.calls, writers = m.writers, made = m.made, MARKS = m.MARKS;
    var top = m.top, line = m.line, whole = m.whole, header = m.header, make = m.make, first = m.first;
    var key = m.key, stop = m.stop, expected = m.expected, lastAlive = m.lastAlive, aliveOf = m.aliveOf;
    var linesSince = m.linesSince;
    // How deep in the library's code the program runs, and how many times
    // that code began to run.
    var library = 0, runs = 0;

    // A class with no constructor of its own, initialised from a braced
    // list: the function makes its parts itself ("begin"); its lifetime
    // begins once they all are ("end"). No function of its own runs.
    function aggregate(call, event) {
      var index;
      if (event.aggregate === "begin") {
        index = make(event.made, program.objects[event.made].type, call.name);
        objects[index].state = "being constructed";
        objects[index].aggregate = true;
        call.wholes = call.wholes || {};
        call.wholes[event.made] = index;
        call.made.push(index);
      } else if (call.wholes && call.wholes[event.made] !== undefined) {
        // Its lifetime begins with no function of its own: a step, told in
        // the list, where the program does not stop.
        index = call.wholes[event.made];
        objects[index].state = "alive";
        steps.push({ kind: "made", function: call.name, caller: call.name, object: index, lines: [], done: true,
                     phase: m.phase(), places: [line(objects[index].at)] });
        stop(steps.length - 1, false);
      }
    }

    // What a call's events tell without a function of its own running, up
    // to its next event that one must: an aggregate made whole.
    function settle(call) {
      if (!call || call.lost) return;
      var events = definitions[call.name].events;
      while (call.next < events.length && events[call.next].aggregate === "end") {
        aggregate(call, events[call.next]);
        call.next++;
      }
    }

    // A base or member (`part`, an index into its class's parts) of the
    // object `parent`, or its element `element` if the member is an array.
    function makePart(parent, part, element) {
      var whole = objects[parent], about = program.classes[whole.type].parts[part];
      var object = { site: null, element: element === undefined ? null : element, type: about.type,
                     name: null, storage: whole.storage, pointer: null, owner: whole.owner, at: about.at,
                     parent: parent, part: part, state: "not yet made", listed: true };
      objects.push(object);
      return objects.length - 1;
    }

    // An object the library makes for the holder `holder` (a variable of
    // the program: a smart pointer or a container), the next of those it
    // holds; and the last made of those still alive, which the library
    // ends first unless the object itself says otherwise (mark).
    function makeHeld(holder, owner, first) {
      var about = program.holders[holder];
      objects.push({ site: null, element: null, type: about.type, name: null, storage: "dynamic", pointer: null,
        owner: owner, at: about.at, parent: null, part: null, holder: holder, state: "not yet made",
        listed: true, first: first, run: runs });
      return objects.length - 1;
    }

    // Which element of its container an object the library made is, once
    // its this is known (or, without one, only as the container's own
    // declaration makes them, first to last): as far from the last the
    // library made in the same run of its code as their addresses are
    // apart; the first of a run comes after those the container holds
    // (push_back). One made where an element of the same index is alive is
    // that element in the new storage the library reallocated: the old one
    // is left behind from the step `at` on, and the library ends it.
    function placeHeld(object, at) {
      var about = program.holders[object.holder];
      if (about.kind !== "sequence") return;
      var mates = objects.filter(function (o) {
        return o !== object && o.holder === object.holder && o.run === object.run && o.element !== null &&
          o.address !== undefined;
      });
      var last = mates[mates.length - 1], apart = last && (object.address - last.address) / about.size;
      if (object.address !== undefined && last && about.size) {
        object.element = apart === Math.round(apart) ? last.element + apart : null;
      } else if (object.address !== undefined || object.first) {
        var holds = objects.filter(function (o) {
          return o !== object && o.holder === object.holder && o.state === "alive" && o.leftAt === undefined;
        });
        object.element = holds.length;
        // Not where the element after those it holds would be: the library
        // reallocates, and makes this one in the new storage first.
        var neighbour = holds.filter(function (o) { return o.address !== undefined && o.element !== null; }).pop();
        object.reallocating = Boolean(neighbour && about.size && object.address !== undefined &&
          object.address - neighbour.address !== (object.element - neighbour.element) * about.size);
      }
      objects.forEach(function (old) {
        if (object.element !== null && old !== object && old.holder === object.holder && old.state === "alive" &&
            old.leftAt === undefined && old.element === object.element) {
          old.leftAt = at;
          object.moved = true;
        }
      });
    }

    function heldAlive(holder) {
      var before = lastAlive(function (object) { return object.before !== undefined && heldBy(object) === holder; });
      return before >= 0 ? before : lastAlive(function (object) { return heldBy(object) === holder; });
    }

    // A smart pointer takes what new made for it (its constructor, or its
    // reset() before it ends the object it owned, which it owned before):
    // at the next place the program tells, or as the library ends an object
    // of the pointer's (`holder`).
    var owning = 0;  // how many objects new made wait for their pointer

    function handed(holder) {
      if (!owning) return;
      objects.forEach(function (object) {
        if (object.owning === undefined || object.state !== "alive" ||
            holder !== undefined && object.owning !== holder) return;
        // (From the step about to be told on.)
        objects.forEach(function (old) {
          if (old !== object && heldBy(old) === object.owning && old.state === "alive") old.before = steps.length;
        });
        object.holder = object.owning;
        object.heldFrom = steps.length;
        delete object.owning;
        owning--;
      });
    }

    // The holders' endings from the call's next event on, one after another:
    // their indices in its events. A mark ends them: the program has not yet
    // reached the place it tells (a shared pointer's last owner ends its
    // object at its own scope's end, not at another owner's later one).
    function endings(call) {
      var events = definitions[call.name].events, found = [];
      for (var at = call.next; at < events.length; at++) {
        if (events[at].holds === undefined || events[at].ended === undefined) break;
        found.push(at);
      }
      return found;
    }

    // The step ends an object of the holder whose event is at `at`: the
    // events before it are done.
    function attribute(step, at) {
      var event = definitions[step.from.name].events[at];
      step.from.next = at;
      step.holder = event.holds;
      step.end = { how: event.ended === undefined ? "library" : event.how, at: event.at, by: event.by };
    }

    function heldBy(object) { return object.heldAs !== undefined ? object.heldAs : object.holder; }

    // The object a function's result initialises, as its caller's event
    // {made, call} says: a variable, a parameter or a temporary.
    function resultFor(call) {
      var caller = calls[calls.indexOf(call) - 1], event = expected(caller, "made");
      if (!event || event.call !== call.name) return -1;
      caller.next++;
      return make(event.made, program.objects[event.made].type, caller.name);
    }

    // A function that returned its local `site` by name with no copy or
    // move made it in its caller's object from the start: that object is
    // the local, under the caller's name for it.
    function elided(call) {
      var caller = top(), event = expected(caller, "made");
      if (!event || event.call !== call.name) return;
      caller.next++;
      var pending = definitions[call.name].events[call.next];
      var local = pending && pending.maybe !== undefined ? pending.maybe : call.elided;
      var found = local === undefined ? -1 : aliveOf(call, function (object) { return object.site === local; });
      var site = first(event.made, null);
      if (found < 0) return;
      objects[found].as = { site: event.made, name: site.name, storage: site.storage, owner: caller.name };
      site.listed = false;
      made[key(event.made, null)] = (made[key(event.made, null)] || 0) + 1;
      call.step.elided = { local: found };
    }

    // An exception in flight: {at (where it was thrown), function}. The
    // functions it leaves tell the page no exit: their frames go as the
    // program is next seen in a function below them (a destructor of an
    // object of that function's, a mark, a handler).
    var thrown = null;

    // `ending`: the status the program ends with where no handler waits,
    // else 0.
    function throwing(ending) {
      var call = top();
      thrown = { at: call && call.at, function: call ? call.name : null };
      steps.push({ kind: "throw", function: thrown.function, caller: null, phase: m.phase(), lines: [], done: true,
                   uncaught: ending !== 0, at: thrown.at, places: thrown.at ? [line(thrown.at)] : [] });
      // What std::terminate writes is its own, and it ends the program:
      // what is still alive is never destroyed.
      if (ending) {
        writers.push({ from: m.written(), function: null, pause: false, terminate: true });
        objects.forEach(function (object) {
          if (object.state === "alive") object.state = "never destroyed";
        });
      }
      stop(steps.length - 1, false);
      return true;
    }

    // The frames above calls[below] are gone: each a step of its own.
    function leaveTo(below) {
      while (calls.length - 1 > below) {
        var gone = calls.pop();
        // A constructor the exception leaves never finishes: its object's
        // construction is abandoned, and its lifetime never begins.
        var abandoned = gone.step.kind === "construct" && objects[gone.step.object].state === "being constructed" ?
          gone.step.object : null;
        if (abandoned !== null) objects[abandoned].state = "construction abandoned";
        steps.push({ kind: "left", function: gone.name, caller: null, phase: m.phase(), lines: linesSince(gone.from),
                     done: true, at: thrown.at, places: [line(thrown.at || header(gone.name))], object: abandoned });
        stop(steps.length - 1, false);
        writers.push({ from: m.written(), function: top() ? top().name : null, pause: false });
      }
    }

    // A destructor that runs as the exception passes: it ends the object
    // last made of those still alive that a function on the stack made,
    // the innermost function's first (its this says otherwise if not).
    function unwound(name, step) {
      for (var i = calls.length - 1; i >= 0; i--) {
        var mine = calls[i].made.filter(function (o) {
          return objects[o].state === "alive" && objects[o].type === definitions[name].type &&
            (["automatic", "parameter", "temporary"].indexOf(objects[o].storage) >= 0 ||
             objects[o].parent !== null && objects[o].parent !== undefined);
        });
        if (mine.length) {
          leaveTo(i);
          step.object = mine[mine.length - 1];
          objects[step.object].state = "being destroyed";
          step.end = { how: "unwind", at: thrown.at };
          step.places = (thrown.at ? [line(thrown.at)] : []).concat([whole(name)]);
          return true;
        }
      }
      return false;
    }

    // A mark while an exception is in flight is in the function that runs:
    // the innermost of those on the stack whose events hold it. A handler's
    // mark ends the exception's flight there. True if that told a step.
    function landed(value) {
      var before = steps.length;
      for (var i = calls.length - 1; i >= 0; i--) {
        var event = definitions[calls[i].name].events.find(function (e) { return e.mark === value; });
        if (!event) continue;
        leaveTo(i);
        if (event.handler) {
          library = calls[i].library;
          steps.push({ kind: "catch", function: calls[i].name, caller: null, phase: m.phase(), lines: [], done: true,
                       at: event.at, places: [line(event.at)] });
          stop(steps.length - 1, false);
          thrown = null;
        }
        break;
      }
      return steps.length > before;
    }

    // A constructor or destructor the library called, or an assignment,
    // once its object is known (its this, or, without one, as it finishes
    // or calls another): the object is being constructed or destroyed, and
    // the step is told.
    function settled(step) {
      var object = objects[step.object];
      step.pending = false;
      if (step.kind === "call") {
        // (An assignment: its object is as it was.)
      } else if (step.kind === "construct") {
        object.listed = true;
        placeHeld(object, steps.indexOf(step));
      } else {
        object.listed = true;
        object.state = "being destroyed";
        letGo(step);
      }
      stop(steps.indexOf(step), false);
    }

    // What a smart pointer's library code ends apart from the pointer's own
    // end (its reset(), an assignment), the pointer let go of first: from
    // that step on, it owned it before.
    function letGo(step) {
      var object = objects[step.object];
      if (step.end && step.end.how === "library" && program.holders[step.holder].kind === "pointer" &&
          object.before === undefined) {
        object.before = steps.indexOf(step);
      }
    }

    // A teacher's program reading standard input waits for a line typed in
    // the console: a step that marks the call, where the source says where
    // it is; and what is typed, the console's echo, is the keyboard's.
    function read() {
      var call = top();
      settle(call);
      steps.push({ kind: "read", function: call ? call.name : null, phase: m.phase(), places: m.waitsAt(call, "reads") });
      return stop(steps.length - 1, false);
    }

    // The bytes written from here on are typed (`on`), or the running
    // function's again.
    function typed(on) {
      var call = top();
      writers.push({ from: m.written(), function: on || !call ? null : call.name, pause: false, typed: on });
    }

    // What a marked copy of the program tells (`what` 0): the running
    // function is at the statement or closing brace at `value`, its offset
    // in the source, from where its events go on; or (`what` 1) the
    // constructor or destructor running is for the object at address
    // `value`. A destructor the events could not tell the object of is
    // for the object made at that address that is still alive. True if
    // that made a step a stop (one the library's code called).
    function mark(what, value) {
      if (what === MARKS.thrown) return throwing(value);
      var told = what === MARKS.at && thrown !== null && landed(value);
      var call = top();
      if (!call) return false;
      if (what === MARKS.at) {
        handed();
        var at = definitions[call.name].events.findIndex(function (event) { return event.mark === value; });
        if (at >= 0) {
          call.next = at + 1;
          call.lost = false;
          call.at = definitions[call.name].events[at].at;
        }
        return told;
      }
      var pending = call.step.pending;
      var step = call.step, object = objects[step.object];
      if (step.kind === "call") {
        var assigned = lastAlive(function (o) { return o.address === value; });
        if (assigned >= 0) step.object = assigned;
        if (step.pending) settled(step);
      } else if (step.kind === "construct") {
        object.address = value;
        if (step.pending) settled(step);
      } else if (step.kind === "destroy" && (object.address !== value || step.pending)) {
        var found = lastAlive(function (o) { return o.address === value && o.type === object.type; });
        if (found < 0 || found === step.object) {
          if (step.pending) settled(step);
          return pending;
        }
        // The object the events gave it goes back as it was; one the page
        // made up for this call only goes.
        if (object.site === null && object.parent === null && object.address === undefined) {
          object.listed = false;
        } else if (!step.pending) {
          object.state = "alive";
        }
        step.object = call.self = found;
        if (step.choices) {
          var holder = heldBy(objects[found]), events = definitions[step.from.name].events;
          var mine = step.choices.find(function (at) { return events[at].holds === holder; });
          attribute(step, mine === undefined ? step.choices[0] : mine);
        }
        if (step.pending) settled(step); else objects[found].state = "being destroyed";
        // Another holder took it over (a smart pointer moved): it now holds it.
        if (step.holder !== undefined && objects[found].holder !== undefined && heldBy(objects[found]) !== step.holder) {
          objects[found].heldAs = step.holder;
        }
      }
      return pending === true;
    }

    // An event of a lesson's that expected() passes over (true), or that
    // is the library's doing while the library runs (true-ish: the event).
    function passes(call, event, kind) {
      // A mark the program did not tell (one after a return, say).
      if (event.mark !== undefined) return true;
      // What a holder's library code makes or ends is the library's doing
      // while the library runs, and no event of the program's otherwise.
      if (event.holds !== undefined) return library > 0 ? event : true;
      if (event.aggregate !== undefined) {
        aggregate(call, event);
        return true;
      }
      if (event.maybe !== undefined && kind !== "made") {
        call.elided = event.maybe;
        return true;
      }
      return "ended" in event && event.ended !== null && event.ended === call.elided;
    }

    // A constructor the library called for a holder.
    function constructHeld(event, caller, step) {
      step.object = makeHeld(event.holds, caller.name, event.first);
      step.holder = event.holds;
      step.site = event.at;
      // Until its this says which element of a container it is, the step
      // is no stop (as a destructor the library calls).
      step.pending = program.holders[event.holds].kind === "sequence" && library > 0;
      if (!step.pending) placeHeld(objects[step.object], steps.length);
    }
    // new[] makes as many elements as the run asks for: its event stays
    // the next one until a mark says the program went on. The element the
    // caller's next construction makes.
    function each(caller) {
      caller.each = caller.each || {};
      return (caller.each[caller.next] = caller.each[caller.next] === undefined ? 0 : caller.each[caller.next] + 1);
    }
    // A base or member of the object the caller constructs (or of a braced
    // whole it makes), or the object a call's result initialises.
    function constructPart(event, caller, step) {
      if (event.part !== undefined) {
        var parent = event.of === undefined ? caller.self : caller.wholes[event.of];
        step.object = makePart(parent, event.part, event.element);
        step.part = true;
        // A part a braced object's own declaration makes is told there.
        step.site = (event.of === undefined ? objects[step.object] : objects[parent]).at;
      } else {
        step.object = resultFor(caller);
        step.result = event.maybe === undefined ? true : { from: event.maybe };
        step.site = event.at;
        caller.result = step.object;
      }
    }
    // What new makes for a smart pointer becomes the pointer's once the
    // pointer takes it (handed()).
    function owningFor(step, event) {
      objects[step.object].owning = event.owned;
      owning++;
    }

    // A destructor the library called for a holder: the object it ends.
    // Holders that end one after another (their scope's end): the one that
    // holds something ends it, or, if the object's own this says it is
    // none of theirs (one a shared pointer copied), the first. Until this
    // says which, the step is no stop and changes no object (the program
    // cannot stop in the library's code anyway).
    function destroyHeld(event, caller, step) {
      // (The caller's frame, which the step's object's this may yet
      // choose another holder's ending in: the model's, not the record's.)
      Object.defineProperty(step, "from", { value: caller });
      handed(event.holds);
      step.choices = event.ended === undefined ? [caller.next] : endings(caller);
      var choice = step.choices.find(function (at) {
        return heldAlive(definitions[caller.name].events[at].holds) >= 0;
      });
      attribute(step, choice === undefined ? step.choices[0] : choice);
      step.pending = library > 0;
      return heldAlive(step.holder);
    }
    // delete[]'s next element (last to first), or a base or member its
    // whole's destructor ends: the object it ends.
    function destroyPart(event, caller, step) {
      if (event.each) return aliveOf(caller, function (object) { return object.site === event.ended; });
      var element = event.element === undefined ? null : event.element;
      var found = lastAlive(function (object) {
        return object.parent === caller.self && object.part === event.part && object.element === element;
      });
      step.part = found >= 0;
      return found;
    }

    // Entering one of the program's functions: a constructor the library
    // called that constructs its members first has its own step told first.
    function entering(caller) {
      if (caller && caller.step.pending && caller.step.kind !== "destroy") settled(caller.step);
    }
    // A marked copy's assignment operator says which object it assigns (its
    // this) before it is told; its statement is where the caller's mark
    // says it is.
    function assigning(name, caller, step) {
      step.pending = program.own && ASSIGNMENTS.indexOf(definitions[name].role) >= 0;
      if (step.pending && caller) step.at = caller.at;
    }
    // The call of `step` has begun: how deep in the library's code it
    // began (a handler in it runs at that depth again); what the library
    // ends for a smart pointer, it let go of.
    function entered(step) {
      top().library = library;
      if (step.holder !== undefined && step.kind === "destroy" && !step.pending) letGo(step);
    }
    // A function that is not one of the program's own: the library's (its
    // table index in the description's library) is counted only to know
    // when the library runs, and may call the program's.
    function counted(entering, index) {
      if (program.library && program.library.indexOf(index) >= 0) {
        if (entering && !library) runs++;
        library = Math.max(0, library + (entering ? 1 : -1));
      }
    }

    return {
      passes: passes, constructHeld: constructHeld, each: each, constructPart: constructPart, owning: owningFor,
      destroyHeld: destroyHeld, destroyPart: destroyPart, entering: entering, assigning: assigning,
      entered: entered, counted: counted, settled: settled, settle: settle, elided: elided, mark: mark,
      // A destructor that runs as an exception passes.
      unwound: function (name, step) { return thrown !== null && unwound(name, step); },
      inLibrary: function () { return library > 0; },
      read: read, typed: typed
    };
  }

  exports.extend = extend;
})(typeof module === "object" && module.exports ? module.exports : (this.personLessonModel = {}));
