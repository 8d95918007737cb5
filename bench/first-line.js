// For bench/web.sh only, in Emscripten's own page: marks the frame after
// the program's first line of output, as the program's page marks its own
// ("person-first-line"). Everything else is Emscripten's page as it comes.
(function () {
  var print = Module["print"], marked = false;
  Module["print"] = function (text) {
    if (print) print(text);
    if (!marked) {
      marked = true;
      requestAnimationFrame(function () { performance.mark("person-first-line"); });
    }
  };
})();
