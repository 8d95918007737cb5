"""CI's verdict on a workflow's tests, read from the JUnit files CTest wrote,
never from its prose.

    results.py JUNIT... [--legs]

Every test must have passed, or have been skipped for a reason CI allows:
one tests/skips.json names (a driver that cannot be asked, the terminal case
Node.js cannot hold, an engine under a CPU emulator when PERSON_CI_EMULATED is
set), or a leg whose tools the set-up found the release lacks (it writes
them to build/setup-lacks.txt). With --legs, every leg must also have run
and passed the tests that show it works, unless the release lacks its
tools. The last line is the count: "N passed, N failed, N skipped".
"""
import json
import os
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGE_ROWS = ("lines_in_order", "run_again_twice", "code_page_list", "WithoutJavaScript",
             "steps_name_what_ran", "step_stops_the_program", "another_program_shows_its_own_steps")

# Each leg: the packages it needs (any of them lacking excuses it), the name
# its tests take when skipped as a whole, whether an emulator excuses it, and
# the tests that must have passed.
LEGS = {
    "windows": {"needs": {"wine", "wine32:i386", "wine64"}, "skipped": r"win(32|64) runs",
                "required": [rf"{leg}\.{test}" for leg in ("win32", "win64")
                             for test in ("executable", "Conditions/", "Kinds/PipedInput")]},
    "node": {"needs": {"emscripten", "nodejs"}, "skipped": r"web leg",
             "required": [rf"web\.node\.{test}" for test in (
                 "Conditions/", "Kinds/PipedInput", "WaysOut/TerminalWait", "Starts/TerminalJobControl")]},
    "chromium": {"needs": {"chromium", "chromium-driver", "python3-selenium"}, "emulated": True},
    "firefox": {"needs": {"firefox-esr", "python3-websocket"}, "emulated": True},
    "webkit": {"needs": {"webkitgtk-webdriver", "webkit2gtk-driver", "xvfb", "python3-selenium"}},
}
for engine in ("chromium", "firefox", "webkit"):
    LEGS[engine]["skipped"] = rf"web\.page\.{engine}"
    LEGS[engine]["required"] = [rf"web\.page\.{engine}\.{row}" for row in PAGE_ROWS]


def allowed_skips(lacking, emulated):
    """Regular expressions for the names of the tests that may be skipped."""
    skips = json.loads((ROOT / "tests" / "skips.json").read_text(encoding="utf-8"))
    allowed = []
    row = r"[A-Za-z_.]+"  # a page row's name: lessons_step_to_the_end, WithoutJavaScript.says_why_it_cannot_run
    for engine, reasons in skips["drivers"].items():
        allowed += [rf"web\.page\.{engine}\.{row} skipped \({re.escape(r)}\)" for r in reasons.values()]
    allowed += [rf"web\.node\.{re.escape(case)} skipped \({re.escape(reason)}\)"
                for case, reason in skips["node"].items()]
    if emulated:
        allowed += [rf"web\.page\.{engine}\.{row} skipped \({re.escape(reason)} under .+\)"
                    for engine, reason in skips["emulated"].items()]
    for leg in excused(lacking, False):
        allowed.append(rf"{LEGS[leg]['skipped']}( [^ ]+)? skipped \(.+\)")
    return allowed


def excused(lacking, emulated):
    return [leg for leg, about in LEGS.items()
            if about["needs"] & lacking or (emulated and about.get("emulated"))]


def main(arguments):
    legs = "--legs" in arguments
    files = [a for a in arguments if a != "--legs"]
    lacks_file = ROOT / "build" / "setup-lacks.txt"
    lacking = set(lacks_file.read_text().split()) if lacks_file.exists() else set()
    emulated = bool(os.environ.get("PERSON_CI_EMULATED"))
    allowed = allowed_skips(lacking, emulated)
    passed, failed, skipped, problems = [], [], [], []
    for file in files:
        for case in ElementTree.parse(file).getroot().iter("testcase"):
            name, status = case.get("name"), case.get("status")
            if status == "run" and case.find("failure") is None:
                passed.append(name)
            elif status == "notrun" and case.find("skipped") is not None:
                skipped.append(name)
                if not any(re.fullmatch(pattern, name) for pattern in allowed):
                    problems.append(f"skipped for no reason CI allows: {name}")
            else:
                failed.append(name)
                problems.append(f"{status}: {name}")
    if not passed:
        problems.append("no test ran")
    if legs:
        excused_here = excused(lacking, emulated)
        for leg in LEGS:
            if leg in excused_here:
                print(f"CI: the {leg} leg may be skipped here ({', '.join(sorted(LEGS[leg]['needs'] & lacking)) or 'under an emulator'})")
                continue
            for pattern in LEGS[leg]["required"]:
                if not any(re.match(pattern, name) for name in passed):
                    problems.append(f"the {leg} leg did not run and pass {pattern.replace(chr(92), '')}")
    for problem in problems:
        print(f"CI: {problem}")
    print(f"{len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
