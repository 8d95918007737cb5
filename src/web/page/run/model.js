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
//   steps: {kind: "start" | "call" | "construct" | "destroy" | "pause" | "return",
//           function, caller, phase ("before" main started, while "main" ran,
//           "after" it returned), object (an index into objects), site (where
//           the object was made: [file, line]), end ({how: "scope" |
//           "expression" | "delete" | "exit", at: [file, line]}), lines (the
//           console lines written, from 1), done (the function returned),
//           status (main's, once known), places (where the object is made or
//           ends first, where known, then the function's own lines)}
//   objects: {type, name, storage ("automatic" | "static" | "temporary" |
//             "dynamic", or null where the page cannot know which object a
//             call is), pointer, owner (the function that made it), phase
//             (when an object the page cannot name was made, as a step's),
//             at, state ("not yet made" | "being constructed" | "alive" |
//             "being destroyed" | "destroyed": its lifetime begins once its
//             constructor finishes and ends as its destructor starts),
//             listed (false: not to be shown before it is made)}
//   stops: each entry and each exit in the order they came, the pause and
//          main's return among them: {step (an index into steps), done
//          (true: the function of that step returned)}. main's exit is its
//          return step's own.
//   lines: the console's lines, {start, end, writer}: see lines() below.
(function (exports) {
  "use strict";

  function createRun(program) {
    var definitions = program.definitions;
    // Each object the sources make is listed before it is made; each
    // further making of the same object (a function called twice) adds one.
    // An object the page could never name when made (one in a loop, say)
    // is not listed before.
    var named = program.statics.slice();
    Object.keys(definitions).forEach(function (name) {
      definitions[name].events.forEach(function (event) {
        if ("made" in event) named.push(event.made);
      });
    });
    var objects = program.objects.map(function (site, index) {
      return { site: index, type: site.type, name: site.name, storage: site.storage,
               pointer: site.pointer || null, owner: site.owner, at: site.at, state: "not yet made",
               listed: named.indexOf(index) >= 0 };
    });
    var made = {};       // the object sites made at least once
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
    function expected(call, kind) {
      if (!call || call.lost) return null;
      var events = definitions[call.name].events;
      while (call.next < events.length) {
        var event = events[call.next];
        if ("made" in event && program.objects[event.made].once && made[event.made]) {
          call.next++;
          continue;
        }
        return kind in event ? event : null;
      }
      return null;
    }

    function make(site, type, owner) {
      var object;
      if (site === null) {
        object = { site: null, type: type, name: null, storage: null, pointer: null, owner: owner,
                   phase: phase, at: null, state: "not yet made", listed: true };
        objects.push(object);
      } else if (!made[site]) {
        object = objects[site];
      } else {
        object = Object.assign({}, objects[site], { state: "not yet made", listed: true });
        objects.push(object);
      }
      if (site !== null) made[site] = true;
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
      if (event) {
        caller.next++;
        site = event.made;
      } else if (caller) {
        caller.lost = true;
      } else if (phase === "before" && staticsMade < program.statics.length) {
        site = program.statics[staticsMade++];
      }
      step.object = make(site, type, caller ? caller.name : null);
      objects[step.object].state = "being constructed";
      step.site = site === null ? null : program.objects[site].at;
      step.places = (step.site ? [line(step.site)] : []).concat([whole(name)]);
      if (caller) caller.made.push(step.object);
    }

    function destroy(name, caller, step) {
      var event = expected(caller, "ended"), found = -1;
      step.end = null;
      if (event) {
        caller.next++;
        // The object of that site made last: this call's own, if it made one.
        var own = caller.made.filter(function (i) {
          return objects[i].site === event.ended && objects[i].state === "alive";
        });
        found = own.length ? own[own.length - 1] :
          lastAlive(function (object) { return object.site === event.ended; });
        if (found >= 0) step.end = { how: event.how, at: event.at };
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
      if (found < 0) found = make(null, definitions[name].type, caller ? caller.name : null);
      objects[found].state = "being destroyed";
      step.object = found;
      step.places = (step.end && step.end.at ? [line(step.end.at)] : []).concat([whole(name)]);
    }

    function enter(name) {
      if (!definitions[name]) return current;
      var caller = top();
      if (!caller && name === "main" && phase === "before") phase = "main";
      var kind = definitions[name].kind;
      var step = { kind: kind === "constructor" ? "construct" : kind === "destructor" ? "destroy" : "call",
                   function: name, caller: caller ? caller.name : null, object: null, lines: [],
                   done: false, phase: phase };
      if (step.kind === "construct") {
        construct(name, caller, step);
      } else if (step.kind === "destroy") {
        destroy(name, caller, step);
      } else {
        if (!caller && name === "main") step.kind = "start";
        step.places = [header(name)];
      }
      steps.push(step);
      calls.push({ name: name, step: step, next: 0, lost: false, made: [],
                   pauses: 0, from: bytes.length });
      writers.push({ from: bytes.length, function: name, pause: false });
      return stop(steps.length - 1, false);
    }

    function exit(name) {
      var call = top();
      if (!call || call.name !== name) return current;
      calls.pop();
      var caller = top(), step = call.step;
      writers.push({ from: bytes.length, function: caller ? caller.name : null, pause: false });
      step.lines = linesSince(call.from);
      step.done = true;
      if (step.kind === "construct") objects[step.object].state = "alive";
      if (step.kind === "destroy") objects[step.object].state = "destroyed";
      if (!caller && name === "main" && phase === "main") {
        phase = "after";
        steps.push({ kind: "return", function: name, status: null, phase: "main",
                     places: [[definitions[name].file, definitions[name].end, definitions[name].end]] });
        return stop(steps.length - 1, false);
      }
      return stop(steps.indexOf(step), true);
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

    // The pause belongs to the platform: its step marks the call that
    // handed over to it, where the source says where that is.
    function pause() {
      var call = top(), places = [];
      if (call) {
        var sites = definitions[call.name].pauses;
        places = [call.pauses < sites.length ? line(sites[call.pauses++]) : header(call.name)];
      }
      steps.push({ kind: "pause", function: call ? call.name : null, phase: phase, places: places });
      writers.push({ from: bytes.length, function: null, pause: true });
      return stop(steps.length - 1, false);
    }

    // What the trace hook tells: an entry to (`entering`) or exit from the
    // function at table index `index`. False for a function that is not
    // one of the program's own.
    function trace(entering, index) {
      var name = program.functions && program.functions[index];
      if (!name) return false;
      if (entering) enter(name); else exit(name);
      return true;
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
      return writer && (writer.function || writer.pause) ? writer : null;
    }

    // The console's lines: {start, end (the newline's offset, or the end of
    // what was written), writer (of the line's first byte, as writerAt)}. A
    // newline at the very end opens no line yet.
    function lines() {
      var found = [], start = 0;
      for (var i = 0; i <= bytes.length; i++) {
        if (i === bytes.length ? i > start : bytes[i] === 0x0a) {
          found.push({ start: start, end: i, writer: writerAt(start) });
          start = i + 1;
        }
      }
      return found;
    }

    return {
      enter: enter, exit: exit, trace: trace, pause: pause, write: write, returned: returned,
      writerAt: writerAt, lines: lines,
      steps: function () { return steps; },
      stops: function () { return stops; },
      objects: function () { return objects; },
      bytes: function () { return bytes; },
      current: function () { return current; },
      // "before" main starts, while "main" runs, "after" it returned.
      phase: function () { return phase; }
    };
  }

  exports.createRun = createRun;
})(typeof module === "object" && module.exports ? module.exports : (this.personModel = {}));
