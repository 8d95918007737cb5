// The story of one run of the program, as records: the steps (which of the
// program's functions ran, which object each made or ended, where in the
// source, which lines it wrote), the objects and their states, and who wrote
// each byte. It is told what the program tells (each entry to and exit from
// one of its own functions, the bytes it writes, the pause) and what the
// builder said of the program's source (the program's description: doc/web.md,
// "The program's description"). It knows nothing of the page and makes no
// sentence: the narrator puts these records into words.
//
// Records (places are [file, first line, last line]):
//   steps: {kind: "start" | "call" | "construct" | "destroy" | "pause" | "return"
//           | "made" (a braced aggregate's lifetime begins, no function of its
//           own running), function, caller, phase ("before" main started,
//           while "main" ran, "after" it returned), object (an index into
//           objects), site (where the object was made: [file, line]), end
//           ({how: "scope" | "expression" | "delete" | "exit" | "parameter" |
//           "leave" (by: "return" ...) | "part" | "library", at: [file,
//           line], through: the base a delete's pointer points to, where
//           its virtual destructor ends the whole object}), lines (the
//           console lines written, from 1), done (the
//           function returned), status (main's, once known), places (where
//           the object is made or ends first, where known, then the
//           function's own lines); and for a lesson's program: part (a base
//           or member made or ended by its whole's constructor or
//           destructor), result (the object a function returns; {from: a
//           local} where moved there), elided ({local}: made in the caller's
//           object from the start), holder (the holder the library's code
//           made or ended it for), pending (a destructor the library called,
//           not yet a stop until its this says which object it ends); and
//           for a teacher's program, kinds "read" (a read of standard input
//           waits for a line), "throw" (an exception thrown at
//           `at`, `uncaught` where no handler waits: the program ends),
//           "left" (the exception leaves the function without a return;
//           `object`, a constructor's whose construction it abandons) and
//           "catch" (a handler at `at` catches it); a destructor that runs as
//           the exception leaves its object's scope ends it {how: "unwind",
//           at: where it was thrown}}
//   objects: {type, name, storage ("automatic" | "static" | "temporary" |
//             "dynamic" | "parameter", or null where the page cannot know
//             which object a call is), pointer, owner (the function that
//             made it), phase (when an object the page cannot name was made,
//             as a step's), at, state ("not yet made" | "being constructed" |
//             "alive" | "being destroyed" | "destroyed" | "never destroyed"
//             (alive as std::terminate ended the program) | "construction
//             abandoned" (its constructor left by an exception): its lifetime
//             begins once its constructor finishes and ends as its
//             destructor starts), listed (false: not to be shown before it is made),
//             time (made the time-th time, from 2); and for a lesson's
//             program: element (an array's or a container's index), parent
//             and part (a base or member of another object), holder and
//             heldAs (the holder the library made it for, and the one that
//             holds it now), leftAt (the step from which a container's
//             reallocation has left it in the old storage), moved (made in
//             a container's new storage in its place), reallocating (the
//             new element a container's reallocation makes first), as (the caller's variable a local returned by
//             name was made in), address (its this), aggregate (braced, with
//             no constructor of its class)}
//   stops: each entry and each exit in the order they came, the pause and
//          main's return among them: {step (an index into steps), done
//          (true: the function of that step returned)}. main's exit is its
//          return step's own.
//   lines: the console's lines, {start, end, writer}: see lines() below.
(function (exports) {
  "use strict";

  // Whether the page follows a lesson's program: one that makes objects
  // inside others (an array's elements, members, bases), hands them from
  // one function to another (a parameter, a returned object), has the
  // library make them, or tells where it is as it runs (a marked copy). A
  // page around a program that does none of these, person's own, is built
  // without what follows them: make_page.py writes false for each LESSON.
  var LESSON = true;
  // The kinds of mark a program tells the page (onMark's first argument),
  // as run/protocol.h numbers them.
  var MARKS = { at: 0, self: 1, thrown: 2 };
  // The roles of a class's assignment operators.
  var ASSIGNMENTS = ["copy assignment", "move assignment"];

  function createRun(program) {
    var definitions = program.definitions;
    // Each object the sources make is listed before it is made; each
    // further making of the same object (a function called twice) adds one.
    // An object the page could never name when made (one in a loop, say)
    // is not listed before.
    // The sites of new[] make their elements as the run asks for.
    var named = program.statics.slice(), each = [];
    Object.keys(definitions).forEach(function (name) {
      definitions[name].events.forEach(function (event) {
        if ("made" in event) named.push(event.made);
        if (LESSON && event.each) each.push(event.made);
      });
    });
    var objects = [];
    program.objects.forEach(function (site, index) {
      var elements = LESSON && site.count ? site.count : 1;
      for (var k = 0; k < elements; k++) {
        objects.push({ site: index, element: LESSON && (site.count || each.indexOf(index) >= 0) ? k : null,
                       type: site.type, name: site.name, storage: site.storage, pointer: site.pointer || null,
                       owner: site.owner, at: site.at, parent: null, part: null, state: "not yet made",
                       listed: named.indexOf(index) >= 0 });
      }
    });
    var made = {};       // the object sites (an array's: each element) made at least once
    // Objects that may have static storage (known to, or not known not to),
    // in the order they were made.
    var order = [];
    var staticsMade = 0;
    var steps = [], stops = [], calls = [], writers = [];
    var bytes = new Uint8Array(0);
    var phase = "before"; // then "main", then "after" once main has returned
    var current = -1;

    function top() { return calls[calls.length - 1]; }

    function whole(name) {
      var at = definitions[name];
      return [at.file, at.line, at.end];
    }
    function header(name) {
      var at = definitions[name];
      return [at.file, at.line, at.line];
    }
    function line(place) { return [place[0], place[1], place[1]]; }

    // The next of the caller's events, if it is of `kind` ("made" or
    // "ended") and the caller's order is still known. An object with static
    // storage in a function is made only the first time through.
    // A local returned by name (the event {result, maybe}) is either made
    // in its caller's object from the start, which the compiler may choose,
    // or moved or copied there as the function returns: the next
    // constructor tells which. Elided, it does not end with its scope.
    function expected(call, kind) {
      if (!call || call.lost) return null;
      var events = definitions[call.name].events;
      while (call.next < events.length) {
        var event = events[call.next];
        if ("made" in event && event.made !== null && program.objects[event.made].once &&
            made[key(event.made, null)]) {
          call.next++;
          continue;
        }
        // A mark the program did not tell (one after a return, say) is
        // passed over.
        if (LESSON && event.mark !== undefined) {
          call.next++;
          continue;
        }
        // What a holder's library code makes or ends is the library's doing
        // while the library runs, and no event of the program's otherwise.
        if (LESSON && event.holds !== undefined) {
          if (library > 0) return event;
          call.next++;
          continue;
        }
        if (LESSON && event.aggregate !== undefined) {
          aggregate(call, event);
          call.next++;
          continue;
        }
        if (LESSON && event.maybe !== undefined && kind !== "made") {
          call.elided = event.maybe;
          call.next++;
          continue;
        }
        if (LESSON && "ended" in event && event.ended !== null && event.ended === call.elided) {
          call.next++;
          continue;
        }
        return kind in event ? event : null;
      }
      return null;
    }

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
                     phase: phase, places: [line(objects[index].at)] });
        stop(steps.length - 1, false);
      }
    }

    // What a call's events tell without a function of its own running, up
    // to its next event that one must: an aggregate made whole.
    function settle(call) {
      if (!LESSON || !call || call.lost) return;
      var events = definitions[call.name].events;
      while (call.next < events.length && events[call.next].aggregate === "end") {
        aggregate(call, events[call.next]);
        call.next++;
      }
    }

    function key(site, element) { return LESSON ? site + "/" + (element === undefined ? null : element) : site; }
    // The object of `site` (of its element `k`, an array's) as first listed.
    function first(site, k) {
      return LESSON ? objects.find(function (o) { return o.site === site && o.element === k; }) : objects[site];
    }

    function make(site, type, owner, element) {
      var object, k = element === undefined ? null : element;
      if (site === null) {
        object = { site: null, element: null, type: type, name: null, storage: null, pointer: null,
                   owner: owner, phase: phase, at: null, parent: null, part: null, state: "not yet made",
                   listed: true };
        objects.push(object);
      } else if (!made[key(site, k)] && first(site, k)) {
        object = first(site, k);
      } else if (LESSON && !made[key(site, k)]) {
        // An element of new[] past the first: as many as the run made.
        object = Object.assign({}, first(site, 0), { element: k, state: "not yet made", listed: true });
        delete object.address;
        objects.push(object);
      } else {
        object = Object.assign({}, first(site, k), { state: "not yet made", listed: true, as: null,
                                                     time: made[key(site, k)] + 1 });
        objects.push(object);
      }
      // How many times each site was made: an object made again is its
      // site's `time`th.
      if (site !== null) made[key(site, k)] = (made[key(site, k)] || 0) + 1;
      if (object.storage === "static" || object.storage === null) order.push(object);
      return objects.indexOf(object);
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

    // The last made of the objects still alive that `test` accepts.
    function lastAlive(test) {
      for (var i = objects.length - 1; i >= 0; i--) {
        if (objects[i].state === "alive" && test(objects[i])) return i;
      }
      return -1;
    }

    function construct(name, caller, step) {
      var type = definitions[name].type, site = null, event = expected(caller, "made");
      step.object = -1;
      step.site = null;
      if (LESSON && event && event.holds !== undefined) {
        step.object = makeHeld(event.holds, caller.name, event.first);
        step.holder = event.holds;
        step.site = event.at;
        // Until its this says which element of a container it is, the step
        // is no stop (as a destructor the library calls).
        step.pending = program.holders[event.holds].kind === "sequence" && library > 0;
        if (!step.pending) placeHeld(objects[step.object], steps.length);
      } else if (event && event.call === undefined) {
        // new[] makes as many elements as the run asks for: its event
        // stays the next one until a mark says the program went on.
        var element = event.element;
        if (LESSON && event.each) {
          caller.each = caller.each || {};
          element = caller.each[caller.next] = caller.each[caller.next] === undefined ? 0 :
            caller.each[caller.next] + 1;
        } else {
          caller.next++;
        }
        if (LESSON && event.part !== undefined) {
          var parent = event.of === undefined ? caller.self : caller.wholes[event.of];
          step.object = makePart(parent, event.part, event.element);
          step.part = true;
          // A part a braced object's own declaration makes is told there.
          step.site = (event.of === undefined ? objects[step.object] : objects[parent]).at;
        } else if (LESSON && event.result) {
          step.object = resultFor(caller);
          step.result = event.maybe === undefined ? true : { from: event.maybe };
          step.site = event.at;
          caller.result = step.object;
        } else {
          site = event.made;
        }
      } else if (caller) {
        caller.lost = true;
      } else if (phase === "before" && staticsMade < program.statics.length) {
        site = program.statics[staticsMade++];
      }
      if (site !== null) step.site = program.objects[site].at;
      if (step.object < 0) step.object = make(site, type, caller ? caller.name : null, event ? element : null);
      // What new makes for a smart pointer becomes the pointer's once the
      // pointer takes it (handed()).
      if (LESSON && event && event.owned !== undefined) {
        objects[step.object].owning = event.owned;
        owning++;
      }
      objects[step.object].state = "being constructed";
      step.places = (step.site ? [line(step.site)] : []).concat([whole(name)]);
      if (caller) caller.made.push(step.object);
    }

    // Which object of `site` (an element of it, where it is an array) is
    // meant: the one made last that is still alive, this call's own first.
    function aliveOf(caller, test) {
      var own = caller.made.filter(function (i) { return test(objects[i]) && objects[i].state === "alive"; });
      return own.length ? own[own.length - 1] : lastAlive(test);
    }

    function destroy(name, caller, step) {
      var event = expected(caller, "ended"), found = -1;
      step.end = null;
      if (LESSON && event && event.holds !== undefined) {
        // Holders that end one after another (their scope's end): the one
        // that holds something ends it, or, if the object's own this says
        // it is none of theirs (one a shared pointer copied), the first.
        // Until this says which, the step is no stop and changes no object
        // (the program cannot stop in the library's code anyway).
        step.from = caller;
        handed(event.holds);
        step.choices = event.ended === undefined ? [caller.next] : endings(caller);
        var choice = step.choices.find(function (at) {
          return heldAlive(definitions[caller.name].events[at].holds) >= 0;
        });
        attribute(step, choice === undefined ? step.choices[0] : choice);
        found = heldAlive(step.holder);
        step.pending = library > 0;
      } else if (event) {
        // delete[] ends every element, last to first: its event stays the
        // next one until a mark says the program went on.
        if (!(LESSON && event.each)) caller.next++;
        var element = event.element === undefined ? null : event.element;
        if (LESSON && event.each) {
          found = aliveOf(caller, function (object) { return object.site === event.ended; });
        } else if (LESSON && event.part !== undefined) {
          found = lastAlive(function (object) {
            return object.parent === caller.self && object.part === event.part && object.element === element;
          });
          step.part = found >= 0;
        } else {
          found = aliveOf(caller, function (object) {
            return (object.site === event.ended || (LESSON && object.as && object.as.site === event.ended)) &&
              object.element === element;
          });
        }
        if (found >= 0) step.end = { how: event.how, at: event.at, by: event.by, through: event.through };
      } else if (caller) {
        // Not known from the source: objects end in the reverse of the order
        // they were made in, this call's own first.
        caller.lost = true;
        var mine = caller.made.filter(function (i) { return objects[i].state === "alive"; });
        found = mine.length ? mine[mine.length - 1] : -1;
      } else if (phase === "after") {
        // Exit processing ends objects with static storage in the reverse of
        // the order they were made in. One the page could not name that is
        // still alive after main returned is one of them (a static in a
        // branch, say): automatic ones ended with their scope.
        for (var i = order.length - 1; i >= 0 && found < 0; i--) {
          if (order[i].state === "alive") found = objects.indexOf(order[i]);
        }
        step.end = { how: "exit", at: null };
      }
      if (found < 0) {
        found = make(null, definitions[name].type, caller ? caller.name : null);
        if (LESSON && step.pending) objects[found].listed = false;
      }
      if (!(LESSON && step.pending)) objects[found].state = "being destroyed";
      step.object = found;
      step.places = (step.end && step.end.at ? [line(step.end.at)] : []).concat([whole(name)]);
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
      steps.push({ kind: "throw", function: thrown.function, caller: null, phase: phase, lines: [], done: true,
                   uncaught: ending !== 0, at: thrown.at, places: thrown.at ? [line(thrown.at)] : [] });
      // What std::terminate writes is its own, and it ends the program:
      // what is still alive is never destroyed.
      if (ending) {
        writers.push({ from: bytes.length, function: null, pause: false, terminate: true });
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
        steps.push({ kind: "left", function: gone.name, caller: null, phase: phase, lines: linesSince(gone.from),
                     done: true, at: thrown.at, places: [line(thrown.at || header(gone.name))], object: abandoned });
        stop(steps.length - 1, false);
        writers.push({ from: bytes.length, function: top() ? top().name : null, pause: false });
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
          steps.push({ kind: "catch", function: calls[i].name, caller: null, phase: phase, lines: [], done: true,
                       at: event.at, places: [line(event.at)] });
          stop(steps.length - 1, false);
          thrown = null;
        }
        break;
      }
      return steps.length > before;
    }

    function enter(name) {
      if (!definitions[name]) return current;
      var caller = top();
      if (!caller && name === "main" && phase === "before") phase = "main";
      var kind = definitions[name].kind;
      // (A constructor the library called that constructs its members
      // first has its own step told first.)
      if (LESSON && caller && caller.step.pending && caller.step.kind !== "destroy") settled(caller.step);
      var step = { kind: kind === "constructor" ? "construct" : kind === "destructor" ? "destroy" : "call",
                   function: name, caller: caller ? caller.name : null, object: null, lines: [],
                   done: false, phase: phase };
      if (step.kind === "construct") {
        construct(name, caller, step);
      } else if (LESSON && step.kind === "destroy" && thrown && unwound(name, step)) {
        caller = top();
        step.caller = caller ? caller.name : null;
      } else if (step.kind === "destroy") {
        destroy(name, caller, step);
      } else {
        if (!caller && name === "main") step.kind = "start";
        step.places = [header(name)];
        // A marked copy's assignment operator says which object it assigns
        // (its this) before it is told.
        step.pending = LESSON && program.own && ASSIGNMENTS.indexOf(definitions[name].role) >= 0;
        // (Its statement, where the caller's mark says it is.)
        if (step.pending && caller) step.at = caller.at;
      }
      steps.push(step);
      if (LESSON && step.holder !== undefined && step.kind === "destroy" && !step.pending) letGo(step);
      calls.push({ name: name, step: step, next: 0, lost: false, made: [],
                   pauses: 0, from: bytes.length, self: LESSON && step.kind !== "call" ? step.object : null });
      // How deep in the library's code the call began: a handler in it
      // runs at that depth again.
      if (LESSON) top().library = library;
      writers.push({ from: bytes.length, function: name, pause: false });
      return LESSON && step.pending ? current : stop(steps.length - 1, false);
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

    function exit(name) {
      var call = top();
      if (!call || call.name !== name) return current;
      calls.pop();
      var caller = top(), step = call.step;
      writers.push({ from: bytes.length, function: caller ? caller.name : null, pause: false });
      if (LESSON && step.pending) settled(step);
      step.lines = linesSince(call.from);
      step.done = true;
      if (step.kind === "construct") objects[step.object].state = "alive";
      if (step.kind === "destroy") objects[step.object].state = "destroyed";
      if (LESSON && step.kind === "call" && call.result === undefined) elided(call);
      if (!caller && name === "main" && phase === "main") {
        phase = "after";
        steps.push({ kind: "return", function: name, status: null, phase: "main",
                     places: [[definitions[name].file, definitions[name].end, definitions[name].end]] });
        return stop(steps.length - 1, false);
      }
      stop(steps.indexOf(step), true);
      // A braced aggregate whose last part this made is whole only now.
      settle(caller);
      return current;
    }

    function stop(step, done) {
      stops.push({ step: step, done: done });
      current = step;
      return current;
    }

    // The lines completed since byte `from` that also began there, numbered
    // from 1.
    function linesSince(from) {
      var numbers = [], count = 0, start = 0;
      for (var i = 0; i < bytes.length; i++) {
        if (bytes[i] === 0x0a) {
          count++;
          if (start >= from) numbers.push(count);
          start = i + 1;
        }
      }
      return numbers;
    }

    // Where the running call waits (`kind`: its "pauses" or, a teacher's
    // program's, its "reads"): the next of those calls its source makes, as
    // the description lists them, or its header past them; none outside
    // the program's functions.
    function waitsAt(call, kind) {
      if (!call) return [];
      var sites = definitions[call.name][kind] || [];
      call[kind] = call[kind] || 0;
      return [call[kind] < sites.length ? line(sites[call[kind]++]) : header(call.name)];
    }

    // The pause belongs to the platform: its step marks the call that
    // handed over to it, where the source says where that is.
    function pause() {
      var call = top();
      settle(call);
      steps.push({ kind: "pause", function: call ? call.name : null, phase: phase, places: waitsAt(call, "pauses") });
      writers.push({ from: bytes.length, function: null, pause: true });
      return stop(steps.length - 1, false);
    }

    // A teacher's program reading standard input waits for a line typed in
    // the console: a step that marks the call, where the source says where
    // it is; and what is typed, the console's echo, is the keyboard's.
    function read() {
      var call = top();
      settle(call);
      steps.push({ kind: "read", function: call ? call.name : null, phase: phase, places: waitsAt(call, "reads") });
      return stop(steps.length - 1, false);
    }
    // The bytes written from here on are typed (`on`), or the running
    // function's again.
    function typed(on) {
      var call = top();
      writers.push({ from: bytes.length, function: on || !call ? null : call.name, pause: false, typed: on });
    }

    // What the trace hook tells: an entry to (`entering`) or exit from the
    // function at table index `index`. False for a function that is not
    // one of the program's own. The library's (its table index in the
    // description's library) the page counts only to know when the library
    // runs, and may call the program's.
    var library = 0, runs = 0;  // (how many times the library's code began to run)
    function trace(entering, index) {
      var name = program.functions && program.functions[index];
      if (!name) {
        if (LESSON && program.library && program.library.indexOf(index) >= 0) {
          if (entering && !library) runs++;
          library = Math.max(0, library + (entering ? 1 : -1));
        }
        return false;
      }
      if (entering) enter(name); else exit(name);
      return true;
    }

    // What a marked copy of the program tells (`what` 0): the running
    // function is at the statement or closing brace at `value`, its offset
    // in the source, from where its events go on; or (`what` 1) the
    // constructor or destructor running is for the object at address
    // `value`. A destructor the events could not tell the object of is
    // for the object made at that address that is still alive. True if
    // that made a step a stop (one the library's code called).
    function mark(what, value) {
      if (LESSON && what === MARKS.thrown) return throwing(value);
      var told = LESSON && what === MARKS.at && thrown !== null && landed(value);
      var call = top();
      if (!LESSON || !call) return false;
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

    function write(chunk) {
      var joined = new Uint8Array(bytes.length + chunk.length);
      joined.set(bytes);
      joined.set(chunk, bytes.length);
      bytes = joined;
    }

    function returned(status) {
      steps.forEach(function (step) {
        if (step.kind === "return") step.status = status;
      });
    }

    // Who wrote the byte at `offset`: {function, pause}, or null for bytes
    // written while none of the program's functions ran.
    function writerAt(offset) {
      var writer = null;
      writers.forEach(function (part) {
        if (part.from <= offset) writer = part;
      });
      return writer && told(writer) ? writer : null;
    }

    // The console's lines: {start, end (the newline's offset, or the end of
    // what was written), writer (of the line's first byte, as writerAt),
    // writers (each one who wrote a byte of it, the newline's included, in
    // the order they wrote)}. A newline at the very end opens no line yet.
    function lines() {
      var found = [], start = 0;
      for (var i = 0; i <= bytes.length; i++) {
        if (i === bytes.length ? i > start : bytes[i] === 0x0a) {
          found.push({ start: start, end: i, writer: writerAt(start), writers: LESSON ? writersOf(start, i) : null });
          start = i + 1;
        }
      }
      return found;
    }
    function writersOf(start, end) {
      var found = [];
      writers.forEach(function (part, i) {
        var until = i + 1 < writers.length ? writers[i + 1].from : bytes.length;
        if (part.from > end || until <= Math.max(start, part.from) || !told(part)) return;
        var last = found[found.length - 1];
        if (!last || last.function !== part.function || last.pause !== part.pause || !last.typed !== !part.typed ||
            !last.terminate !== !part.terminate) {
          found.push(part);
        }
      });
      return found;
    }
    // Whether a writer is one the page tells of.
    function told(part) {
      return part.function || part.pause || LESSON && (part.terminate || part.typed);
    }

    var run = {
      enter: enter, exit: exit, trace: trace, mark: mark, pause: pause, write: write, returned: returned,
      // Whether the library is running (and has called the program): the
      // program cannot stop there, since the library cannot wait.
      inLibrary: function () { return LESSON && library > 0; },
      writerAt: writerAt, lines: lines,
      steps: function () { return steps; },
      stops: function () { return stops; },
      objects: function () { return objects; },
      bytes: function () { return bytes; },
      current: function () { return current; },
      // "before" main starts, while "main" runs, "after" it returned.
      phase: function () { return phase; }
    };
    // A teacher's program's reads of standard input.
    if (LESSON) {
      run.read = read;
      run.typed = typed;
    }
    return run;
  }

  exports.createRun = createRun;
  exports.MARKS = MARKS;
})(typeof module === "object" && module.exports ? module.exports : (this.personModel = {}));
