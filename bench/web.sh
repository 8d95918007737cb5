#!/usr/bin/env bash
# Holds the web page to its budget: its size, whole and gzipped (gzip -9), and
# how soon its first line is on screen, against two other pages:
# - the floor page, a C program that writes the same bytes with write()
#   (floor.c), built into the same page by the same build rule: the floor
#   every such page pays (both opened from disk);
# - Emscripten's own page around the program as it was first written
#   (main.cpp, person.cpp and the pause handed to the command processor,
#   console_windows.cpp) at -O2: the page a user would otherwise make (both
#   served over loopback http, as that page must be).
#
#   bench/web.sh [--sizes-only] [bytes] [gzipped bytes] [ratio] [against Emscripten's]
#                                      (defaults 200000, 69500, 1.25 and 0.8)
#
# The first line: in one browser, for each comparison, a warm-up load of
# both pages, then LOADS loads of each (default 11), interleaved (page,
# floor, page, floor, ...; then the same over http against Emscripten's), so
# that both meet the same load of the machine; each
# load timed from navigation start to the first frame that shows the line (in
# its font, in the program's page). Both ratios of the medians are held in
# Chromium, the engine that measures paint; Firefox's and WebKitGTK's figures
# are printed beside them where they run. --sizes-only leaves the browsers
# out (CI holds the sizes; the times depend on the machine).
set -euo pipefail

sizes_only=no
if [ "${1:-}" = --sizes-only ]; then
    sizes_only=yes
    shift
fi
size_budget=${1:-200000}
gzip_budget=${2:-69500}
ratio_budget=${3:-1.25}
default_budget=${4:-0.8}
loads=${LOADS:-11}
cd "$(dirname "$0")/.."

cmake --preset web >/dev/null
cmake --build --preset web --target person_html person_floor_html person_default_page >/dev/null
page=build/web/person.html
floor=build/web/src/web/floor.html
default=build/web/src/web/person_default_page.html

gzipped() { gzip -9 -n -c "$1" | wc -c; }
size=$(stat -c %s "$page")
packed=$(gzipped "$page")

printf '%-28s %10s %10s\n' "" bytes gzipped
printf '%-28s %10s %10s\n' "$page" "$size" "$packed"
printf '%-28s %10s %10s\n' "floor: C with write()" "$(stat -c %s "$floor")" "$(gzipped "$floor")"
default_bytes=0 default_packed=0
for file in "$default" "${default%.html}.js" "${default%.html}.wasm"; do
    default_bytes=$((default_bytes + $(stat -c %s "$file")))
    default_packed=$((default_packed + $(gzipped "$file")))
done
printf '%-28s %10s %10s\n' "Emscripten's page, 3 files" "$default_bytes" "$default_packed"
printf '%-28s %10s %10s\n' budget "$size_budget" "$gzip_budget"

status=0
[ "$size" -le "$size_budget" ] || { echo "over the size budget by $((size - size_budget)) bytes" >&2; status=1; }
[ "$packed" -le "$gzip_budget" ] ||
    { echo "over the gzipped budget by $((packed - gzip_budget)) bytes" >&2; status=1; }

if [ "$sizes_only" = no ]; then
    echo
    echo "first line on screen, ms: medians of $loads loads each, interleaved, after a warm-up"
    /usr/bin/python3 - "$page" "$floor" "$default" "$loads" "$ratio_budget" "$default_budget" <<'EOF' || status=1
import functools, http.server, pathlib, statistics, sys, threading
sys.path.insert(0, "tests")
from browsers import ENGINES, missing, private_browser, until

page, floor, default = sys.argv[1:4]
loads, budget, default_budget = int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


# One loopback server for the build's pages; the .wasm goes out as
# application/wasm, as Emscripten's page needs.
Quiet.extensions_map[".wasm"] = "application/wasm"
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory="build/web"))
threading.Thread(target=server.serve_forever, daemon=True).start()
served = f"http://127.0.0.1:{server.server_address[1]}/"
DEFAULT = "Emscripten's"
urls = {"page": pathlib.Path(page).resolve().as_uri(), "floor": pathlib.Path(floor).resolve().as_uri(),
        "page over http": served + str(pathlib.Path(page).relative_to("build/web")),
        DEFAULT: served + str(pathlib.Path(default).relative_to("build/web"))}

print(f"{'engine':10} {'page':>8} {'floor':>8} {'ratio':>6} {'budget':>7}"
      f" {'over http':>10} {'Emscripten':>10} {'ratio':>6} {'budget':>7}")
held = True
for engine in ENGINES:
    if missing(engine):
        print(f"{engine:10} not installed here: {', '.join(missing(engine))}")
        continue
    with private_browser(engine, "build/web") as browser:
        def first_line(url):
            browser.open("about:blank")
            browser.open(url)
            shown = until(lambda: browser.script(
                "var m = performance.getEntriesByName('person-first-line');"
                "return m.length ? m[0].startTime : null;"), 20)
            if shown is None:
                raise SystemExit(f"{engine}: {url} never showed its first line")
            return shown
        # Each comparison on its own: a warm-up of both pages, then their
        # loads in turn.
        times = {name: [] for name in urls}
        for pair in (("page", "floor"), ("page over http", DEFAULT)):
            for name in pair:
                first_line(urls[name])
            for _ in range(loads):
                for name in pair:
                    times[name].append(first_line(urls[name]))
    median = {name: statistics.median(found) for name, found in times.items()}
    ratio = median["page"] / median["floor"]
    against = median["page over http"] / median[DEFAULT]
    verdicts = ["(printed)", "(printed)"]
    if engine == "chromium":
        verdicts = [f"{budget:.2f}" + ("" if ratio <= budget else " over"),
                    f"{default_budget:.2f}" + ("" if against <= default_budget else " over")]
        held = ratio <= budget and against <= default_budget
    print(f"{engine:10} {median['page']:8.1f} {median['floor']:8.1f} {ratio:6.2f} {verdicts[0]:>7}"
          f" {median['page over http']:10.1f} {median[DEFAULT]:10.1f}"
          f" {against:6.2f} {verdicts[1]:>7}")
server.shutdown()
if not held:
    print(f"in Chromium the first line takes more than {budget} times the floor's, or more than "
          f"{default_budget} times Emscripten's own page's", file=sys.stderr)
sys.exit(0 if held else 1)
EOF
fi
[ "$status" -eq 0 ] && echo "within budget"
exit "$status"
