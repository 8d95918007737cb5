"""The program's web page, in Chromium, Firefox or WebKit.

    page_test.py --page PATH --engine ENGINE [--list | --screenshot PNG [--step] [--window WxH]
                                                 [--language LANG] [--scheme light|dark] | ROW...]

Each row (a test of the Page class) starts its own browser with a private
profile inside the build tree and quits it at the end, so nothing outlives a
row. --list names the rows, one a line; a row the engine cannot be asked, or
that cannot run here, is followed by a tab and the reason. --screenshot takes
the page's picture after a key ended a run.

What the page says of a run (its steps, the objects, the notes beside the
console's lines) the rows compare with the reviewed record of that run,
tests/stories/<page>.<language>.json (page_stories_test.js); the rows keep
what only a browser shows: focus, keys, scrolling, marking, accessibility.
"""
import argparse
import codecs
import functools
import http.server
import json
import pathlib
import re
import sys
import threading
import time
import unittest

from browsers import CANNOT, ENGINES, SKIPS, SLOWNESS, emulation, pointer, private_browser, until

PAGE = None
OTHER_PAGE = None
ENGINE = None
# Pages around the lessons (tests/lessons), whose steps one engine checks:
# what the page follows of them is the same in every engine.
LESSONS = []

CONSTRUCTION = bytes.fromhex("50 65 72 73 6f 6e b5 c4 c4 ac c8 cf b9 b9 d4 ec ba af ca fd b5 f7 d3 c3")
DESTRUCTION = bytes.fromhex("50 65 72 73 6f 6e b5 c4 ce f6 b9 b9 ba af ca fd b5 f7 d3 c3")
PROMPT = b"Press any key to continue . . . "
BEFORE_KEY = CONSTRUCTION + b"\n" + DESTRUCTION + b"\n" + PROMPT
WHOLE_RUN = BEFORE_KEY + b"\n"
# The page's two languages; a row that reads the page's words runs in each.
LANGUAGES = ("en", "zh-CN")
STORIES = pathlib.Path(__file__).resolve().parent / "stories"
# axe-core, installed by the set-up (tests/package.json), and the rules it
# holds the page to: WCAG 2.2 A and AA, and its own best practice.
AXE = pathlib.Path(__file__).resolve().parent / "node_modules" / "axe-core" / "axe.min.js"
AXE_RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]
# Long enough for a cold browser on a loaded or emulated machine; rows wait
# for what they look for, never for a fixed time.
PATIENCE = 20 * SLOWNESS

# WebDriver's key codes.
ENTER, SHIFT, TAB, LEFT = "\ue007", "\ue008", "\ue004", "\ue012"

# Engines whose rows cannot pass under a CPU emulator, and why (WebKitGTK's
# pass there, slowly).
FAILS_EMULATED = SKIPS["emulated"]


def lines(data, code_page):
    """The console's lines for `data` as a console set to `code_page` shows them."""
    codec = {"936": "gbk", "65001": "utf-8", "437": "cp437", "1252": "cp1252"}[code_page]
    # A newline at the very end opens a line that holds nothing yet.
    return [codecs.decode(line, codec, "replace") for line in data.removesuffix(b"\n").split(b"\n")]


def record(page, language):
    """The reviewed record of a run of `page` in `language`, as the page
    shows it: its `backquoted` code is shown as code."""
    def shown(value):
        if isinstance(value, str):
            return value.replace("`", "")
        if isinstance(value, list):
            return [shown(item) for item in value]
        return {key: shown(item) for key, item in value.items()} if isinstance(value, dict) else value
    # (A corpus lesson's page, lesson-corpus.<name>, has its records in a
    # folder of their own, lesson-corpus/<name>.)
    *folders, name = pathlib.Path(page).stem.split(".")
    with open(STORIES.joinpath(*folders, f"{name}.{language}.json"), encoding="utf-8") as f:
        return shown(json.load(f))


def marks(places):
    """A record's places ("file:line" or "file:first-last") as the lines
    they mark, one "file:line" each."""
    found = []
    for place in places:
        name, _, lines = place.rpartition(":")
        first, _, last = lines.partition("-")
        found += [f"{name}:{n}" for n in range(int(first), int(last or first) + 1)]
    return found


def needs(*abilities):
    """Marks a row that asks the browser for what not every driver answers."""
    def mark(row):
        row.needs = abilities
        return row
    return mark


def keys(*typed, held=()):
    """Key actions: each of `typed` pressed and released in turn."""
    actions = [{"type": "keyDown", "value": key} for key in held]
    for key in typed:
        actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
    actions += [{"type": "keyUp", "value": key} for key in held]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class Page(unittest.TestCase):
    javascript = True

    def setUp(self):
        reason = reason_not_run(self.id().split(".", 1)[1])
        if reason:
            self.skipTest(reason)
        self.folder = pathlib.Path(PAGE).resolve().parent
        self.url = pathlib.Path(PAGE).resolve().as_uri()
        self.use_browser()

    def use_browser(self, scheme="light", languages=("en-US",)):
        """A browser of its own for the row from here on (the last one stays
        until the row ends): a reader of English in light, unless asked."""
        self.browser = self.enterContext(private_browser(
            ENGINE, self.folder, self.javascript, scheme=scheme, languages=list(languages)))

    def words(self):
        """The page's words in the language it shows: say(name, **values)."""
        language, table = self.browser.script(
            "var lang = document.documentElement.lang;"
            "return [lang, JSON.parse(document.getElementById('strings').textContent)[lang]];")

        def say(key, /, **values):
            return re.sub(r"\{(\w+)\}", lambda m: str(values[m.group(1)]), table[key])
        say.language = language
        return say

    # -- what the page shows -------------------------------------------------

    def console_lines(self):
        """The text of each console line, as the program wrote it (the page's
        notes beside a line are not part of it)."""
        return self.browser.script(
            "var c = document.getElementById('console');"
            "return c ? Array.from(c.children, function (d) { return d.firstChild.textContent; }) : null;")

    def shown_bytes(self):
        return self.browser.script("return document.getElementById('bytes').textContent;")

    def active_id(self):
        return self.browser.script("return document.activeElement && document.activeElement.id;")

    def wait_for(self, what, condition):
        found = until(condition, PATIENCE)
        if not found:
            self.fail(f"{what}; the console shows {self.console_lines()!r}")
        return found

    def wait_for_lines(self, expected):
        self.wait_for(f"never showed {expected!r}", lambda: self.console_lines() == expected)

    def open_at_prompt(self, url=None):
        """The page at the pause, its layout settled: the source, the Now
        box and the help line above the console show a frame after the
        first line, and move the console down (a click placed before that
        lands elsewhere)."""
        self.browser.open(url or self.url)
        self.wait_for_lines(lines(BEFORE_KEY, "936"))
        self.wait_for("the source never showed",
                      lambda: self.browser.script("return !document.getElementById('source').hidden;"))

    def press(self, *typed):
        self.browser.perform(keys(*typed))

    def centre(self, selector):
        """The centre of what `selector` finds, scrolled into the window."""
        return self.browser.script(
            "var e = document.querySelector(arguments[0]);"
            "e.scrollIntoView({ block: 'center', inline: 'center' });"
            "var r = e.getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2];", selector)

    def hover(self, selector):
        """Moves the mouse to the centre of what `selector` finds."""
        self.browser.perform([pointer("mouse", *self.centre(selector), press=False)])

    def click(self, selector):
        self.browser.perform([pointer("mouse", *self.centre(selector))])

    def ended(self):
        exited = record(PAGE, self.words().language)["console"][-1]["text"]
        self.wait_for_lines(lines(WHOLE_RUN, "936") + [exited])

    # -- rows ----------------------------------------------------------------

    def test_lines_in_order_with_focus_on_the_console(self):
        self.open_at_prompt()
        self.assertEqual(self.active_id(), "console")
        self.assertTrue(self.browser.script(
            "return document.fonts.check('1em \"Person CJK\"', arguments[0]);",
            lines(CONSTRUCTION, "936")[0]))

    @needs("console")
    def test_no_errors_in_the_browsers_console(self):
        self.open_at_prompt()
        self.press(ENTER)
        self.ended()
        self.assertEqual(self.browser.console_errors(), [])

    def test_still_waiting_a_second_later(self):
        self.open_at_prompt()
        # The one fixed wait: nothing is expected, so there is nothing to wait for.
        time.sleep(1)
        self.assertEqual(self.console_lines(), lines(BEFORE_KEY, "936"))

    def test_shift_alone_is_no_key(self):
        self.open_at_prompt()
        self.browser.perform(keys(held=[SHIFT]))
        time.sleep(0.3)
        self.assertEqual(self.console_lines(), lines(BEFORE_KEY, "936"))
        self.press("x")
        self.ended()

    def test_a_key_ends_the_run_with_status_zero(self):
        self.open_at_prompt()
        self.press(ENTER)
        self.ended()

    @needs("touch")
    def test_a_tap_on_the_console_is_a_key(self):
        self.open_at_prompt()
        self.browser.touch_tap(*self.centre("#console"))
        self.ended()

    def test_bytes_in_hexadecimal(self):
        self.open_at_prompt()
        self.click("details summary")
        self.wait_for("the bytes never showed", lambda: self.browser.script(
            "return document.getElementById('bytes').getClientRects().length > 0;"))
        self.assertEqual(self.shown_bytes(), BEFORE_KEY.hex(" "))
        self.click("#console")
        self.press("k")
        self.ended()
        self.assertEqual(self.shown_bytes(), WHOLE_RUN.hex(" "))

    def test_code_page_list_decodes_the_same_bytes_again(self):
        self.open_at_prompt()
        # Chosen with the keyboard, as its user would: down the list, then
        # back to its top.
        self.browser.script("document.getElementById('code-page').focus();")
        for key, code_page in (("\ue015", "65001"), ("\ue015", "437"), ("\ue015", "1252"),
                               ("\ue011", "936")):
            with self.subTest(code_page=code_page):
                self.press(key)
                self.wait_for_lines(lines(BEFORE_KEY, code_page))
                self.assertEqual(self.shown_bytes(), BEFORE_KEY.hex(" "))

    def test_run_again_twice(self):
        self.open_at_prompt()
        self.press("a")
        self.ended()
        for _ in range(2):
            self.click("#run-again")
            self.wait_for_lines(lines(BEFORE_KEY, "936"))
            self.assertEqual(self.shown_bytes(), BEFORE_KEY.hex(" "))
        self.assertEqual(self.active_id(), "console")
        self.press(" ")
        self.ended()

    @needs("loads")
    def test_loads_only_file_and_data(self):
        self.open_at_prompt()
        self.press("z")
        self.ended()
        loads = self.browser.loads(self.url)
        # The page's own font is a load from data:, so the list is never empty.
        self.assertIn("data:font/woff2", " ".join(loads))
        self.assertEqual([url for url in loads if not url.startswith((self.url, "data:"))], [])

    @needs("loads")
    def test_from_a_local_web_server(self):
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietHandler, directory=str(self.folder)))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        url = f"http://127.0.0.1:{server.server_address[1]}/{pathlib.Path(PAGE).name}"
        self.open_at_prompt(url)
        self.press("q")
        self.ended()
        self.assertEqual([load for load in self.browser.loads(url) if not load.startswith("data:")],
                         [url])

    # -- what ran, as the page follows it ---------------------------------------

    def steps(self):
        return self.browser.script(
            "return Array.from(document.querySelectorAll('#steps li'), function (li) {"
            "  return [li.textContent, li.hasAttribute('aria-current')]; });")

    def marked(self, kind):
        """The source lines marked `kind` ("running" or "pointed"), as
        "file:line"; a running line is marked for a screen reader too."""
        return self.browser.script(
            "var kind = arguments[0];"
            "return Array.from(document.querySelectorAll('#source .code .' + kind), function (line) {"
            "  var current = line.getAttribute('aria-current') === 'true';"
            "  return line.parentNode.dataset.file + ':' + line.dataset.line +"
            "    (current === (kind === 'running') ? '' : ' (aria-current: ' + current + ')'); });",
            kind)

    def notes(self):
        """Each console line's writer and what the page says of it."""
        return self.browser.script(
            "return Array.from(document.querySelectorAll('#console .line'), function (line) {"
            "  var who = line.querySelector('.who'), meaning = line.querySelector('.meaning');"
            "  return [who && who.textContent, meaning && meaning.textContent]; });")

    def objects(self):
        return self.browser.script(
            "return Array.from(document.querySelectorAll('#objects li'), function (li) {"
            "  return li.textContent; });")

    def stopped(self):
        """Waits until the program stops (Next is offered, with the focus),
        and returns the stops so far."""
        self.wait_for("the program never stopped", lambda: self.browser.script(
            "var next = document.getElementById('next');"
            "return next.getAttribute('aria-disabled') === 'false' && document.activeElement === next;"))
        return [text for text, _ in self.steps()]

    def told(self):
        """What the page tells of the current stop, beside the console (a
        polite live region): its number and words."""
        return self.browser.script(
            "var told = document.getElementById('now-step');"
            "return [document.getElementById('now-heading').textContent, told.textContent,"
            "        told.getAttribute('aria-live')];")

    def in_window(self, selector):
        """Whether every element `selector` finds is inside the window."""
        return self.browser.script(
            "return Array.from(document.querySelectorAll(arguments[0]), function (e) {"
            "  var box = e.getBoundingClientRect();"
            "  return box.top >= 0 && box.bottom <= window.innerHeight; }).every(Boolean);", selector)

    def spans(self, function):
        """The lines `function` spans, "file:line" each, as the page's
        builder found them."""
        return self.browser.script(
            "var d = JSON.parse(document.getElementById('program-source').textContent);"
            "var at = d.definitions[arguments[0]], found = [];"
            "for (var n = at.line; n <= at.end; n++) found.push(d.files[at.file].name + ':' + n);"
            "return found;", function)

    def whole_run(self, page, language, before_key):
        """A run of `page` in `language`, its key pressed at the pause, shown
        as its record has it: every step (the last one current), the objects,
        the notes, the last stop's places and the Now box."""
        told = record(page, language)
        self.browser.open(f"{pathlib.Path(page).resolve().as_uri()}?lang={language}")
        self.wait_for_lines(lines(before_key, "936"))
        self.assertEqual(self.words().language, language)
        # Waiting for its key, the pause marks the call that handed over to
        # it (once the source shows, a frame after the first line).
        paused = told["stops"][told["stopsBeforeKey"] - 1]
        self.wait_for("the pause's call was never marked",
                      lambda: self.marked("running") == marks(paused["places"]))
        self.assertEqual(self.told(), [paused["heading"], paused["text"], "polite"])
        self.press(ENTER)
        self.wait_for_lines([line["text"] for line in told["console"]])
        last = len(told["steps"]) - 1
        self.assertEqual(self.steps(), [[text, i == last] for i, text in enumerate(told["steps"])])
        self.assertEqual(self.objects(), told["objects"])
        self.assertEqual(self.notes(), [[line.get("who"), line.get("meaning")] for line in told["console"]])
        self.assertEqual(self.marked("running"), marks(told["stops"][-1]["places"]))
        self.assertEqual(self.told(), [told["stops"][-1]["heading"], told["steps"][-1], "polite"])

    def test_steps_name_what_ran_and_where(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                self.whole_run(PAGE, language, BEFORE_KEY)

    def test_each_line_names_the_member_that_wrote_it(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                self.open_at_prompt(f"{self.url}?lang={language}")
                # For a reader of English what the lines say, for a reader
                # of Chinese which member wrote them.
                self.assertEqual(self.notes(), [[line.get("who"), line.get("meaning")]
                                                for line in record(PAGE, language)["console"][:3]])
                self.assertEqual(self.browser.script(
                    "return Array.from(document.querySelectorAll('#console .text'), function (t) { return t.lang; });"),
                    ["zh-CN", "zh-CN", "en"])
                # The mouse over a line marks the member that wrote it; a line
                # can take the keyboard's focus, which marks it too. The line
                # is found again until it is marked: the page's font, loading
                # late on a busy or emulated machine, may move it from under
                # the pointer.
                for line, member in ((1, self.spans("Person::Person()")), (2, self.spans("Person::~Person()"))):
                    self.wait_for(f"line {line} never marked its member",
                                  lambda: self.hover(f"#console .line:nth-child({line}) .text") or
                                  self.marked("pointed") == member)
                self.assertEqual(self.browser.script(
                    "return Array.from(document.querySelectorAll('#console .line'), function (l) { return l.tabIndex; });"),
                    [0, 0, 0])

    def test_step_stops_the_program_at_each_step(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                self.step_through(language)

    def step_through(self, language):
        self.open_at_prompt(f"{self.url}?lang={language}")
        stops = record(PAGE, language)["stops"]
        self.browser.script("document.getElementById('step').click();")
        self.assertEqual(self.stopped(), [stops[0]["text"]])
        self.assertEqual(self.console_lines(), [])
        # After Next, the lines written so far: stopped at the closing brace,
        # before the destructor writes, line 1 alone.
        written = [[], lines(CONSTRUCTION, "936"), lines(CONSTRUCTION, "936"),
                   lines(CONSTRUCTION + b"\n" + DESTRUCTION, "936")]
        for number, shown in enumerate(written, 2):
            stop = stops[number - 1]
            with self.subTest(stop=number):
                # Next has the focus at each stop; it is clicked, as Firefox's
                # driver types no key that activates a button.
                self.click("#next")
                self.assertEqual(self.stopped()[-1], stop["text"])
                time.sleep(0.3)  # stopped, and stays so
                self.assertEqual(self.console_lines(), shown)
                # Each stop marks where the object is made or ends first,
                # then the member's own lines.
                self.assertEqual(self.marked("running"), marks(stop["places"]))
                self.assertEqual(self.objects(), stop["objects"])
                # Each stop numbered on its own and told beside the console;
                # the place where the object is made or ends is in view in
                # the source panel.
                self.assertEqual(self.told(), [stop["heading"], stop["text"], "polite"])
                self.assertEqual(self.steps()[-1][1], True)
                self.assertTrue(self.browser.script(
                    "var line = document.querySelector('#source .running'), panel = document.getElementById('source');"
                    "var box = line.getBoundingClientRect(), view = panel.getBoundingClientRect();"
                    "return box.top >= view.top && box.bottom <= view.bottom;"), "the marked line is out of view")
        # Then the pause. Enter held down on Next goes on as its repeats,
        # which land in the console once it takes the focus: they are no key.
        self.click("#next")
        self.wait_for_lines(lines(BEFORE_KEY, "936"))
        self.wait_for("the console never took the focus", lambda: self.active_id() == "console")
        self.browser.script("document.getElementById('console').dispatchEvent(new KeyboardEvent('keydown',"
                            "  { key: 'Enter', repeat: true, bubbles: true, cancelable: true }));")
        time.sleep(0.3)
        self.assertEqual(self.console_lines(), lines(BEFORE_KEY, "936"), "a held key's repeat ended the pause")
        self.press("x")
        self.assertEqual(self.stopped()[-1], stops[-1]["text"])
        # The last Next: the focus goes to the console, never to the page.
        self.click("#next")
        self.ended()
        self.wait_for("the focus left the console", lambda: self.active_id() == "console")

    def test_another_program_shows_its_own_steps(self):
        # tests/every_form.cpp: objects made and ended in every way the
        # page follows, one of them with static storage.
        made_line, gone_line = CONSTRUCTION + b"\n", DESTRUCTION + b"\n"
        before_key = made_line * 4 + gone_line * 2 + (made_line + gone_line) * 3 + PROMPT
        for language in LANGUAGES:
            with self.subTest(language=language):
                self.whole_run(OTHER_PAGE, language, before_key)

    def test_lessons_step_to_the_end(self):
        # Each lesson stepped through with Next, in each language, to its
        # end: every stop as its record tells it, in order, though Step
        # passes over those the library's code reaches, where the program
        # cannot wait; then the console as the native program writes it.
        for page in LESSONS:
            for language in LANGUAGES:
                with self.subTest(lesson=pathlib.Path(page).stem, language=language):
                    self.step_lesson(page, language)

    def step_lesson(self, page, language):
        told = record(page, language)
        texts = [stop["text"] for stop in told["stops"]]
        self.browser.open(f"{pathlib.Path(page).resolve().as_uri()}?lang={language}")
        self.wait_for("the lesson never reached its pause", lambda: len(self.console_lines() or []) >= 2)
        self.browser.script("document.getElementById('step').click();")
        seen, pressed, passed = 0, False, 0
        while True:
            state = self.wait_for("the lesson neither stopped nor ended", lambda: self.browser.script(
                "var next = document.getElementById('next'), c = document.getElementById('console');"
                "if (next.getAttribute('aria-disabled') === 'false' && document.activeElement === next)"
                "  return 'stop';"
                "var last = c.lastElementChild && c.lastElementChild.firstChild.textContent;"
                "if (last === arguments[0]) return 'end';"
                "if ('reading' in c.dataset && document.activeElement === c) return 'line';"
                "return last === arguments[1] && document.activeElement === c ? 'key' : null;",
                told["console"][-1]["text"], PROMPT.decode()))
            if state == "end":
                break
            if state == "line":
                # A read of standard input: the lesson's key, Enter, ends its line.
                self.assertFalse(pressed, "the lesson read a second line")
                pressed = True
                self.press(ENTER)
                continue
            if state == "key":
                self.assertFalse(pressed, "the pause asked for a second key")
                pressed = True
                self.press("x")
                continue
            now = self.told()[1]
            self.assertIn(now, texts[seen:], f"stop {passed + 1} is not the record's next")
            seen = texts.index(now, seen) + 1
            passed += 1
            self.click("#next")
        # (A lesson that std::terminate ends never reaches its pause.)
        self.assertEqual(pressed, told["stopsBeforeKey"] is not None)
        # (A growing vector's stops are mostly in the library's code: a
        # quarter of all is what the page must reach at least.)
        self.assertGreater(passed, len(texts) // 4, "Step passed over most of the stops")
        self.assertEqual(self.console_lines(), [line["text"] for line in told["console"]])

    def shown_stop(self):
        """The stop the page draws as its record holds one: its heading and
        words, its marked places and the objects; and how many steps the
        list holds, whether the console says it is an earlier stop's."""
        return {"heading": self.told()[0], "text": self.told()[1], "places": self.marked("running"),
                "objects": self.objects(), "steps": len(self.steps()),
                "earlier": not self.browser.script("return document.getElementById('earlier').hidden;")}

    def expected_stop(self, told, n, reached):
        stop = told["stops"][n - 1]
        return {"heading": stop["heading"], "text": stop["text"], "places": marks(stop["places"]),
                "objects": stop["objects"], "steps": n, "earlier": n < reached}

    def test_back_and_next_show_each_stop_as_its_record(self):
        # Another program, run to its pause: Back to its first stop, then
        # Next to the last, each stop drawn as its record has it, the
        # console no further than it was then; the slider goes to any stop.
        # Then the key: the run ends as its record has it.
        made_line, gone_line = CONSTRUCTION + b"\n", DESTRUCTION + b"\n"
        before_key = lines(made_line * 4 + gone_line * 2 + (made_line + gone_line) * 3 + PROMPT, "936")
        for language in LANGUAGES:
            with self.subTest(language=language):
                told = record(OTHER_PAGE, language)
                reached = told["stopsBeforeKey"]
                self.browser.open(f"{pathlib.Path(OTHER_PAGE).resolve().as_uri()}?lang={language}")
                self.wait_for_lines(before_key)
                self.wait_for("the pause's stop was never shown",
                              lambda: self.shown_stop() == self.expected_stop(told, reached, reached))
                for n in [*range(reached - 1, 0, -1), *range(2, reached + 1)]:
                    self.click("#back" if n < len(self.steps()) else "#next")
                    self.assertEqual(self.shown_stop(), self.expected_stop(told, n, reached), f"stop {n}")
                    shown = self.console_lines()
                    self.assertEqual(shown, before_key[:len(shown)], f"stop {n}")
                self.assertEqual(self.browser.script("return document.getElementById('back').getAttribute('aria-disabled');"),
                                 "false")
                self.browser.script("var go = document.getElementById('go-to');"
                                    "go.value = 1; go.dispatchEvent(new Event('input'));")
                self.assertEqual(self.shown_stop(), self.expected_stop(told, 1, reached))
                self.assertEqual(self.browser.script("return document.getElementById('back').getAttribute('aria-disabled');"),
                                 "true")
                self.browser.script("var go = document.getElementById('go-to');"
                                    "go.value = go.max; go.dispatchEvent(new Event('input'));")
                self.click("#console")
                self.press("x")
                self.wait_for_lines([line["text"] for line in told["console"]])
                self.assertEqual(self.objects(), told["objects"])

    def test_back_at_the_pause_then_next_then_the_key(self):
        # Back at the pause changes nothing of the run: a key there does not
        # end the pause, which waits until Next has come back to it; then
        # the key ends the run as without Back.
        self.open_at_prompt()
        reached = len(self.steps())
        self.click("#back")
        self.assertEqual(len(self.steps()), reached - 1)
        self.click("#console")
        self.press("x")
        time.sleep(0.3)  # a key there ends nothing, and goes on ending nothing
        self.assertEqual(self.console_lines(), lines(BEFORE_KEY, "936")[:len(self.console_lines())])
        self.assertEqual(len(self.steps()), reached - 1)
        self.click("#next")
        self.assertEqual(len(self.steps()), reached)
        self.assertEqual(self.console_lines(), lines(BEFORE_KEY, "936"))
        self.click("#console")
        self.press("x")
        self.ended()

    @needs("viewport")
    def test_phone_width_and_double_zoom(self):
        # A phone 360 pixels wide, then the same at 200%: 180 CSS pixels,
        # each in one language. At a stop, the step, its lines and Next are
        # in the window without the learner scrolling.
        for width, scale, language in ((360, 1, "zh-CN"), (180, 2, "en")):
            with self.subTest(width=width):
                self.browser.set_viewport(width, 700, scale)
                self.open_at_prompt(f"{self.url}?lang={language}")
                overflow = self.browser.script(
                    "var page = document.documentElement;"
                    "return page.scrollWidth - page.clientWidth;")
                self.assertLessEqual(overflow, 0)
                self.browser.script("document.getElementById('step').click();")
                for _ in range(2):
                    self.stopped()
                    self.click("#next")
                self.stopped()
                self.assertEqual(self.browser.script(
                    "return document.querySelectorAll('#now-code div[data-line]').length;"),
                    len(self.marked("running")))
                for shown in ("#now-step", "#now-code div", "#next", "#back"):
                    self.assertTrue(self.in_window(shown), f"{shown} is out of the window")
                # The keyboard alone goes back: Back comes before Next, the
                # slider after it, its arrow keys a stop at a time.
                self.browser.perform(keys(TAB, held=(SHIFT,)))
                self.assertEqual(self.active_id(), "back")
                self.press(TAB, TAB)
                self.assertEqual(self.active_id(), "go-to")
                self.assertTrue(self.in_window("#go-to"), "the slider is out of the window")
                stop = len(self.steps())
                self.press(LEFT)
                self.wait_for("the slider's arrow key never went back", lambda: len(self.steps()) == stop - 1)

    def test_language_from_the_address_and_the_switch(self):
        # The address names the language; the switch changes it in place,
        # the run going on.
        self.open_at_prompt(f"{self.url}?lang=zh-CN")
        say = self.words()
        self.assertEqual([say.language, self.browser.script("return document.title;")], ["zh-CN", say("title")])
        self.browser.script("var pick = document.getElementById('language');"
                            "pick.value = 'en'; pick.dispatchEvent(new Event('change'));")
        say = self.words()
        self.assertEqual([say.language, self.browser.script(
            "return document.querySelector('[data-text=intro]').textContent;")],
            ["en", say("intro").replace("`", "")])
        self.assertEqual(self.console_lines(), lines(BEFORE_KEY, "936"))
        self.click("#console")
        self.press("k")
        self.ended()

    @needs("languages")
    def test_language_from_the_readers_browser(self):
        # The first of the reader's languages the page has: any Chinese is
        # its Chinese.
        for languages, expected in ((["fr-FR", "zh-TW", "en"], "zh-CN"), (["de", "en-GB", "zh-CN"], "en")):
            with self.subTest(languages=languages):
                self.use_browser(languages=languages)
                self.open_at_prompt()
                self.assertEqual(self.words().language, expected)

    @needs("axe")
    def test_no_accessibility_fault(self):
        # axe-core in each language and colour scheme: after load, mid-Step
        # (the constructor has written its line), a stop back from there
        # (Back in use) and after the run.
        rules = {"runOnly": {"type": "tag", "values": AXE_RULES}}
        axe = AXE.read_text(encoding="utf-8")
        for scheme in ("light", "dark"):
            if scheme == "dark":
                self.use_browser(scheme="dark")
            for language in LANGUAGES:
                self.open_at_prompt(f"{self.url}?lang={language}")
                self.browser.script(axe)
                for state in ("loaded", "mid-Step", "back", "exited"):
                    if state == "mid-Step":
                        self.browser.script("document.getElementById('step').click();")
                        for _ in range(2):
                            self.stopped()
                            self.click("#next")
                        self.stopped()
                    elif state == "back":
                        self.click("#back")
                    elif state == "exited":
                        self.browser.script("document.getElementById('step').click();")
                        self.wait_for_lines(lines(BEFORE_KEY, "936"))
                        self.press("x")
                        self.ended()
                    with self.subTest(scheme=scheme, language=language, state=state):
                        faults = self.browser.script(
                            "return axe.run(document, JSON.parse(arguments[0])).then(function (found) {"
                            "  return found.violations.map(function (v) { return v.id + ': ' +"
                            "    v.nodes.map(function (n) { return n.target.join(' ') + ' (' + n.failureSummary + ')'; })"
                            "    .join(', '); }); });",
                            json.dumps(rules))
                        self.assertEqual(faults, [])


class PageWithoutWebAssembly(Page):
    def test_says_why_it_cannot_run(self):
        # As a browser without it, or with it switched off, shows the page:
        # the same page with WebAssembly taken away before its first script.
        page = pathlib.Path(PAGE).read_text(encoding="utf-8")
        bare = self.folder / f"without-webassembly-{ENGINE}.html"
        bare.write_text(page.replace("<head>", "<head><script>delete window.WebAssembly;</script>", 1),
                        encoding="utf-8")
        self.addCleanup(bare.unlink)
        self.browser.open(bare.as_uri())
        problem = self.wait_for("no message", lambda: self.browser.script(
            "var p = document.querySelector('.problem[role=alert]'); return p && p.textContent;"))
        self.assertIn("WebAssembly", problem)


class PageWithoutJavaScript(Page):
    javascript = False

    def test_says_why_it_cannot_run(self):
        self.browser.open(self.url)
        # The driver's own scripts still run; the page's do not. The page
        # cannot choose a language: it says why in both, and nothing of a
        # console that is not there.
        message, shown = self.browser.script(
            "return [document.querySelector('noscript').textContent,"
            "        document.getElementById('program').getClientRects().length > 0];")
        self.assertIn("JavaScript, which is switched off", " ".join(message.split()))
        self.assertIn("JavaScript 已被关闭", message)
        self.assertFalse(shown)


def rows():
    loader = unittest.TestLoader()
    for case in (Page, PageWithoutWebAssembly, PageWithoutJavaScript):
        for name in loader.getTestCaseNames(case):
            if (case is Page or name in vars(case)) and (LESSONS or name != "test_lessons_step_to_the_end"):
                yield f"{case.__name__}.{name}"


def reason_not_run(row):
    """Why `row` (Case.test_name) cannot run in this engine here, or None."""
    emulated = emulation()
    if emulated and ENGINE in FAILS_EMULATED:
        return f"{FAILS_EMULATED[ENGINE]} under {emulated}"
    case, name = row.split(".")
    for ability in getattr(getattr(globals()[case], name), "needs", ()):
        if ability in CANNOT.get(ENGINE, {}):
            return CANNOT[ENGINE][ability]
        if ability == "axe" and not AXE.exists():
            return f"axe-core is needed in {AXE.parent}: cmake/setup.sh installs it (tests/package.json)"
    return None


def screenshot(path, window=(900, 640), step=False, language="en", scheme="light"):
    """The page's picture in `language` and `scheme` once a key ended a run,
    or, with `step`, in Step mode once the constructor has written its line.
    A teacher's page too: its run waits at its pause, or for a line (Enter
    ends it), or ends without waiting."""
    waiting = ("var c = document.getElementById('console'), last = c.lastElementChild;"
               "return 'reading' in c.dataset ? 'line' : !last ? null :"
               "  last.classList.contains('host') ? 'ended' :"
               "  last.firstChild.textContent === arguments[0] ? 'key' : null;")
    with private_browser(ENGINE, pathlib.Path(PAGE).resolve().parent, window=window, scheme=scheme) as browser:
        browser.open(f"{pathlib.Path(PAGE).resolve().as_uri()}?lang={language}")
        state = until(lambda: browser.script(waiting, PROMPT.decode()), PATIENCE)
        if not state:
            raise SystemExit("the page never showed its lines")
        stopped = "return document.getElementById('next').getAttribute('aria-disabled') === 'false';"
        if step:
            browser.script("document.getElementById('step').click();")
            for _ in range(3):  # main starts; the constructor runs; it has written
                if not until(lambda: browser.script(stopped), PATIENCE):
                    raise SystemExit("the program never stopped")
                if browser.script("return document.querySelector('#objects li').dataset.state;") == "alive":
                    break
                browser.script("document.getElementById('next').click();")
                until(lambda: not browser.script(stopped), PATIENCE)
            browser.script("document.getElementById('next').blur();")
        elif state != "ended":
            browser.perform(keys(ENTER if state == "line" else "x"))
            if not until(lambda: browser.script(waiting, PROMPT.decode()) == "ended", PATIENCE):
                raise SystemExit("a key never ended the run")
            browser.script("document.querySelector('details').open = true;")
        # Some engines (WebKitGTK) take the picture of the last frame drawn.
        browser.script("return new Promise(function (drawn) {"
                       "  requestAnimationFrame(function () { requestAnimationFrame(drawn); }); });")
        browser.screenshot(path)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--other-page", help="the same page around another program")
    parser.add_argument("--lessons", nargs="+", default=[], help="pages around the lessons")
    parser.add_argument("--engine", choices=ENGINES, default="chromium")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--screenshot")
    parser.add_argument("--step", action="store_true", help="the picture mid-Step")
    parser.add_argument("--window", default="900x640", help="the picture's window, WIDTHxHEIGHT")
    parser.add_argument("--language", choices=LANGUAGES, default="en", help="the picture's language")
    parser.add_argument("--scheme", choices=("light", "dark"), default="light", help="the picture's colours")
    options, remaining = parser.parse_known_args()
    PAGE, OTHER_PAGE, ENGINE, LESSONS = options.page, options.other_page, options.engine, options.lessons
    if options.list:
        for row in rows():
            reason = reason_not_run(row)
            print(row if reason is None else f"{row}\t{reason}")
    elif options.screenshot:
        screenshot(options.screenshot, tuple(map(int, options.window.split("x"))), options.step,
                   options.language, options.scheme)
    else:
        unittest.main(argv=[sys.argv[0], *remaining], verbosity=2)
