// The page's program as Emscripten builds it, as the host of a session
// (run/session.js): `createModule` is the module's factory (createPerson),
// `compiled` its WebAssembly module or a promise of it. run(hooks) answers
// the module's hooks (doc/web.md, "The Module hooks") with the session's,
// calls main (ccall's async mode: the program waits by suspending), then
// runs the exit processing every platform runs after main, and settles with
// the line the run ended with.
(function (exports, MARKS) {
  "use strict";

  function createEmscriptenHost(createModule, compiled) {
    function run(session) {
      return new Promise(function (settle) {
        var instance = null, terminated = 0, ended = false;
        function end(name, values) {
          if (!ended) settle({ name: name, values: values });
          ended = true;
        }
        var hooks = {
          noInitialRun: true,
          instantiateWasm: function (imports, receive) {
            Promise.resolve(compiled).then(function (module) {
              return WebAssembly.instantiate(module, imports).then(function (made) {
                receive(made, module);
              });
            }).catch(function (error) {
              end("cannotStart", { error: error });
            });
            return {};
          },
          writeBytes: function (fd, bytes) {
            session.write(fd, bytes);
            return bytes.length;
          },
          prepareForKey: session.pause,
          waitForKey: session.key,
          readInput: session.line,
          onTrace: session.trace,
          // An exception no handler waits for tells the status
          // std::terminate ends the program with, as it is thrown.
          onMark: function (kind, value) {
            if (kind === MARKS.thrown && value) terminated = value;
            return session.mark(kind, value);
          },
          onStop: session.stop,
          onAbort: function (what) {
            end("stopped", { what: what });
          }
        };
        // main returns once the pause has its key; then the exit processing
        // (the destructors of objects with static storage among it) ends
        // the run with main's value as its status. It runs from outside the
        // module, where nothing can wait: the program stops no more.
        createModule(hooks).then(function (made) {
          instance = made;
          session.started();
          return instance.ccall("main", "number", [], [], { async: true });
        }).then(function (status) {
          if (terminated) return end("terminated", { status: terminated });
          session.returned(status);
          try {
            instance._exit(status);
          } catch (error) {
            if (!error || error.name !== "ExitStatus") throw error;
          }
          end("exited", { status: status });
        }).catch(function (error) {
          // An exception no handler caught ends the program as
          // std::terminate does, with its message (the program writes it)
          // and its status, however this Emscripten then ends the run; one
          // that left main though a try block ran, the program says so when
          // asked.
          if (terminated) {
            end("terminated", { status: terminated });
          } else if (instance && instance._person_uncaught && !(error instanceof WebAssembly.RuntimeError) &&
                     !(error && error.name === "ExitStatus")) {
            end("terminated", { status: instance._person_uncaught() });
          } else {
            end("stopped", { what: error });
          }
        });
      });
    }
    return { run: run };
  }

  exports.createEmscriptenHost = createEmscriptenHost;
})(typeof module === "object" && module.exports ? module.exports : (this.personHost = {}),
   (typeof module === "object" && module.exports ? require("./model.js") : this.personModel).MARKS);
