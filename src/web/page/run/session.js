// One run of a page's program. The session starts it on its host, answers
// what the program asks of the console (its bytes, the pause's key, a typed
// line) and what it tells of itself (each entry and exit, its marks, main's
// status), drives the model (run/model.js), and keeps a record of every
// stop. It knows nothing of the page: a view draws a record, and a
// learner's Back and Next only choose which. Going back never touches the
// program.
//
// A record, which never changes once made: {stop (the stops it holds, from
// 1; 0 before the first), written (the console's bytes up to this offset),
// and in the present's record only: present (true), typed (the line being
// typed for a read of standard input, or null), ended (the line the run
// ended with: {name, values} as the page's words have it, or null)}. What
// the narrator needs of a record is modelAt(record), the model as it was at
// that stop. A record holds offsets and counts, not copies: each step and
// object is kept once for each stop at which it changed, so a run of many
// stops costs in proportion to what changed, not to the square of its
// length.
//
// The host runs the program: {run(hooks)}, which starts it and settles,
// once it ends, with the line it ended with ({name, values}: "exited" or
// "terminated" with its status, "stopped" with what stopped it, or
// "cannotStart" with the error). It calls the session's hooks, each with
// numbers and bytes only, so that a host may stand for a program in a
// worker:
//   write(fd, bytes)          the program wrote `bytes` to descriptor fd
//   pause()                   the pause is about to write its prompt
//   key()                     a promise that settles with the pause's key
//   line()                    a promise of the bytes of a typed line, its end included
//   trace(entering, index)    an entry to (1) or exit from (0) the function at
//                             table index `index`: true if the program stops there
//   mark(kind, value)         what a marked copy tells (run/protocol.h's kinds):
//                             true if the program stops there
//   stop()                    a promise that settles when a stopped program goes on
//   started()                 main is about to run: from now it may stop
//   returned(status)          main returned `status`: it stops no more
(function (exports, createRun) {
  "use strict";

  // Each item of `list` as it is at record `stop`, if it changed since the
  // copy last kept (a shallow copy: the model replaces what it changes, and
  // may delete a field).
  function keep(list, kept, stop) {
    list.forEach(function (item, i) {
      var copies = kept[i] || (kept[i] = []), last = copies[copies.length - 1], names = Object.keys(item);
      if (!last || names.length !== Object.keys(last.item).length ||
          names.some(function (name) { return last.item[name] !== item[name]; })) {
        copies.push({ from: stop, item: Object.freeze(Object.assign({}, item)) });
      }
    });
  }
  // The items as they were at record `stop`: those made by then, each in
  // its last copy from then or before.
  function asAt(kept, stop) {
    var items = [];
    for (var i = 0; i < kept.length && kept[i][0].from <= stop; i++) {
      var copies = kept[i], low = 0, high = copies.length - 1;
      while (low < high) {
        var middle = (low + high + 1) >> 1;
        if (copies[middle].from <= stop) low = middle; else high = middle - 1;
      }
      items.push(copies[low].item);
    }
    return items;
  }

  // `program`: the program's description (doc/web.md), or null where the
  // page follows none. options: {stepping (the program stops at each stop
  // until next()), changed(what) (the present changed: `what` is "stopped",
  // "key", "line" or "ended" where the program began to wait or ended)}.
  function createSession(program, host, options) {
    var model = createRun(program || { definitions: {}, objects: [], statics: [], holders: [] });
    var records = [], steps = [], objects = [];
    var stepping = !!options.stepping, stoppable = false, abandoned = false;
    var go = null, key = null, input = null, typed = "", ended = null;

    function changed(what) {
      if (!abandoned && options.changed) options.changed(what);
    }
    // Each new stop a record, told with what the model knows now (one
    // call of the program may make two stops: a constructor's exit, then
    // its braced whole's lifetime).
    function heard() {
      var count = model.stops().length;
      if (count === records.length) return;
      keep(model.steps(), steps, records.length + 1);
      keep(model.objects(), objects, records.length + 1);
      while (records.length < count) {
        records.push(Object.freeze({ stop: records.length + 1, written: model.bytes().length }));
      }
    }
    function mayStop() {
      return stepping && stoppable && !abandoned && !model.inLibrary();
    }

    var hooks = {
      write: function (fd, bytes) {
        model.write(bytes);
        changed();
      },
      pause: function () {
        if (!program) return;
        model.pause();
        heard();
        changed();
      },
      key: function () {
        return new Promise(function (resolve) {
          key = resolve;
          changed("key");
        });
      },
      line: function () {
        model.read();
        heard();
        typed = "";
        return new Promise(function (resolve) {
          input = resolve;
          changed("line");
        });
      },
      trace: function (entering, index) {
        if (!model.trace(entering, index)) return false;
        heard();
        changed();
        return mayStop();
      },
      // A marked copy: the program also stops where an exception is
      // thrown or caught, which no entry or exit tells.
      mark: function (kind, value) {
        if (!model.mark(kind, value)) return false;
        heard();
        changed();
        return mayStop();
      },
      stop: function () {
        return new Promise(function (resolve) {
          go = resolve;
          changed("stopped");
        });
      },
      started: function () {
        stoppable = true;
      },
      returned: function (status) {
        stoppable = false;
        model.returned(status);
        heard();
        changed();
      }
    };

    var session = {
      // The records of every stop so far.
      records: function () { return records; },
      // The record of now: the last stop, with what was written and typed
      // since, and how the run ended.
      present: function () {
        return { stop: records.length, written: model.bytes().length, present: true,
                 typed: input ? typed : null, ended: ended };
      },
      // The model as it was at `record`, for the narrator and the console.
      modelAt: function (record) {
        if (record.present) return model;
        var written = record.written;
        return {
          stops: function () { return model.stops().slice(0, record.stop); },
          steps: function () { return asAt(steps, record.stop); },
          objects: function () { return asAt(objects, record.stop); },
          bytes: function () { return model.bytes().subarray(0, written); },
          lines: function () { return model.lines(written); }
        };
      },
      // What the program waits for: "next" (stopped), "key" (the pause),
      // "line" (a read of standard input), or null.
      waiting: function () {
        return go ? "next" : key ? "key" : input ? "line" : null;
      },
      // A stopped program goes on.
      next: function () {
        var going = go;
        go = null;
        if (going) going();
      },
      // A key of the console: the pause's key, or the end of the line a
      // read waits for.
      press: function () {
        if (input) return session.type("Enter");
        var pressed = key;
        key = null;
        if (pressed) pressed();
      },
      // A key of the line a read of standard input waits for: Backspace
      // takes the last character back, Enter gives the program the line
      // and its end, which stay in the console as typed.
      type: function (name) {
        if (!input) return;
        if (name === "Backspace") {
          typed = typed.slice(0, -1);
        } else if (name !== "Enter") {
          typed += name;
        } else {
          var given = input, line = new TextEncoder().encode(typed + "\n");
          input = null;
          typed = "";
          model.typed(true);
          model.write(line);
          model.typed(false);
          given(line);
        }
        changed();
      },
      // The page has left this run (a new one began): it waits for nothing
      // the page will give, and tells no more.
      abandon: function () {
        abandoned = true;
      },
      // Settles once the run has ended, with the line it ended with.
      finished: null
    };
    session.finished = Promise.resolve().then(function () {
      return host.run(hooks);
    }).then(function (line) {
      ended = line;
      heard();
      changed("ended");
      return line;
    });
    return session;
  }

  exports.createSession = createSession;
})(typeof module === "object" && module.exports ? module.exports : (this.personSession = {}),
   (typeof module === "object" && module.exports ? require("./model.js") : this.personModel).createRun);
