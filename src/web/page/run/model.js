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
//
// What only a lesson's program needs (its library's objects, parts, results,
// exceptions, marks, reads) is the lesson's model (run/lesson-model.js),
// which the builder puts in a page only where the program's description
// asks for it: without it, an event of those kinds is not followed.
(function (exports, extend) {
  "use strict";

  // The kinds of mark a program tells the page (onMark's first argument),
  // as run/protocol.h numbers them.
  var MARKS = { at: 0, self: 1, thrown: 2 };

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
        if (event.each) each.push(event.made);
      });
    });
    var objects = [];
    program.objects.forEach(function (site, index) {
      var elements = site.count ? site.count : 1;
      for (var k = 0; k < elements; k++) {
        objects.push({ site: index, element: (site.count || each.indexOf(index) >= 0) ? k : null,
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
    // The lesson's model shares the run's records and the helpers below.
    var lesson = extend ? extend({
      program: program, objects: objects, steps: steps, calls: calls, writers: writers, made: made, MARKS: MARKS,
      top: top, line: line, whole: whole, header: header, make: make, first: first, key: key, stop: stop,
      expected: expected, lastAlive: lastAlive, aliveOf: aliveOf, linesSince: linesSince, waitsAt: waitsAt,
      phase: function () { return phase; },
      written: function () { return bytes.length; }
    }) : null;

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
        // A lesson's events that its model follows: passed over here, or
        // the library's doing.
        var passed = lesson && lesson.passes(call, event, kind);
        if (passed === true) {
          call.next++;
          continue;
        }
        return passed || kind in event ? event : null;
      }
      return null;
    }



    function key(site, element) { return site + "/" + (element === undefined ? null : element); }
    // The object of `site` (of its element `k`, an array's) as first listed.
    function first(site, k) {
      return objects.find(function (o) { return o.site === site && o.element === k; });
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
      } else if (!made[key(site, k)]) {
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
      if (lesson && event && event.holds !== undefined) {
        lesson.constructHeld(event, caller, step);
      } else if (event && event.call === undefined) {
        // (new[] makes as many elements as the run asks for: a lesson's.)
        var element = event.each ? lesson.each(caller) : event.element;
        if (!event.each) caller.next++;
        if (event.part !== undefined || event.result) {
          lesson.constructPart(event, caller, step);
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
      if (lesson && event && event.owned !== undefined) lesson.owning(step, event);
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
      if (lesson && event && event.holds !== undefined) {
        found = lesson.destroyHeld(event, caller, step);
      } else if (event) {
        // (delete[] ends every element, last to first: a lesson's.)
        if (!event.each) caller.next++;
        var element = event.element === undefined ? null : event.element;
        found = event.each || event.part !== undefined ? lesson.destroyPart(event, caller, step) :
          aliveOf(caller, function (object) {
            return (object.site === event.ended || object.as && object.as.site === event.ended) &&
              object.element === element;
          });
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
        if (step.pending) objects[found].listed = false;
      }
      if (!step.pending) objects[found].state = "being destroyed";
      step.object = found;
      step.places = (step.end && step.end.at ? [line(step.end.at)] : []).concat([whole(name)]);
    }



    function enter(name) {
      if (!definitions[name]) return current;
      var caller = top();
      if (!caller && name === "main" && phase === "before") phase = "main";
      var kind = definitions[name].kind;
      // (A constructor the library called that constructs its members
      // first has its own step told first.)
      if (lesson) lesson.entering(caller);
      var step = { kind: kind === "constructor" ? "construct" : kind === "destructor" ? "destroy" : "call",
                   function: name, caller: caller ? caller.name : null, object: null, lines: [],
                   done: false, phase: phase };
      if (step.kind === "construct") {
        construct(name, caller, step);
      } else if (lesson && step.kind === "destroy" && lesson.unwound(name, step)) {
        caller = top();
        step.caller = caller ? caller.name : null;
      } else if (step.kind === "destroy") {
        destroy(name, caller, step);
      } else {
        if (!caller && name === "main") step.kind = "start";
        step.places = [header(name)];
        if (lesson) lesson.assigning(name, caller, step);
      }
      steps.push(step);
      calls.push({ name: name, step: step, next: 0, lost: false, made: [],
                   pauses: 0, from: bytes.length, self: step.kind !== "call" ? step.object : null });
      if (lesson) lesson.entered(step);
      writers.push({ from: bytes.length, function: name, pause: false });
      return step.pending ? current : stop(steps.length - 1, false);
    }


    function exit(name) {
      var call = top();
      if (!call || call.name !== name) return current;
      calls.pop();
      var caller = top(), step = call.step;
      writers.push({ from: bytes.length, function: caller ? caller.name : null, pause: false });
      if (step.pending) lesson.settled(step);
      step.lines = linesSince(call.from);
      step.done = true;
      if (step.kind === "construct") objects[step.object].state = "alive";
      if (step.kind === "destroy") objects[step.object].state = "destroyed";
      if (lesson && step.kind === "call" && call.result === undefined) lesson.elided(call);
      if (!caller && name === "main" && phase === "main") {
        phase = "after";
        steps.push({ kind: "return", function: name, status: null, phase: "main",
                     places: [[definitions[name].file, definitions[name].end, definitions[name].end]] });
        return stop(steps.length - 1, false);
      }
      stop(steps.indexOf(step), true);
      if (lesson) lesson.settle(caller);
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
      if (lesson) lesson.settle(call);
      steps.push({ kind: "pause", function: call ? call.name : null, phase: phase, places: waitsAt(call, "pauses") });
      writers.push({ from: bytes.length, function: null, pause: true });
      return stop(steps.length - 1, false);
    }


    // What the trace hook tells: an entry to (`entering`) or exit from the
    // function at table index `index`. False for a function that is not
    // one of the program's own (a lesson's library's the lesson's model
    // counts).
    function trace(entering, index) {
      var name = program.functions && program.functions[index];
      if (!name) {
        if (lesson) lesson.counted(entering, index);
        return false;
      }
      if (entering) enter(name); else exit(name);
      return true;
    }


    // The bytes written, in a store that doubles as it fills: a long run's
    // writes cost no more than its bytes. `bytes` is what was written.
    var store = new Uint8Array(256);
    function write(chunk) {
      var length = bytes.length + chunk.length;
      if (length > store.length) {
        var larger = new Uint8Array(Math.max(length, store.length * 2));
        larger.set(bytes);
        store = larger;
      }
      store.set(chunk, bytes.length);
      bytes = store.subarray(0, length);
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
    // Up to byte `written` (all that was written unless given): the console
    // as it was then.
    function lines(written) {
      var found = [], start = 0, end = written === undefined ? bytes.length : written;
      for (var i = 0; i <= end; i++) {
        if (i === end ? i > start : bytes[i] === 0x0a) {
          found.push({ start: start, end: i, writer: writerAt(start), writers: writersOf(start, i, end) });
          start = i + 1;
        }
      }
      return found;
    }
    function writersOf(start, end, written) {
      var found = [];
      writers.forEach(function (part, i) {
        var until = Math.min(i + 1 < writers.length ? writers[i + 1].from : written, written);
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
      return part.function || part.pause || part.terminate || part.typed;
    }

    var run = {
      enter: enter, exit: exit, trace: trace, pause: pause, write: write, returned: returned,
      // What a marked copy of the program tells (`what`, one of MARKS, and
      // its `value`): true if that made a step a stop.
      mark: function (what, value) { return !!lesson && lesson.mark(what, value); },
      // Whether the library is running (and has called the program): the
      // program cannot stop there, since the library cannot wait.
      inLibrary: function () { return !!lesson && lesson.inLibrary(); },
      writerAt: writerAt, lines: lines,
      steps: function () { return steps; },
      stops: function () { return stops; },
      objects: function () { return objects; },
      bytes: function () { return bytes; },
      current: function () { return current; },
      // "before" main starts, while "main" runs, "after" it returned.
      phase: function () { return phase; },
      // A teacher's program's reads of standard input.
      read: lesson && lesson.read, typed: lesson && lesson.typed
    };
    return run;
  }

  exports.createRun = createRun;
  exports.MARKS = MARKS;
})(typeof module === "object" && module.exports ? module.exports : (this.personModel = {}),
   typeof module === "object" && module.exports ? require("./lesson-model.js").extend :
     this.personLessonModel && this.personLessonModel.extend);
