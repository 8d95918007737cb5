"""The README in each language says what the other says: the same sections, each with the same
tables (rows and columns), code, pictures and links, and every figure of one in the other.

    python3 tests/readme_test.py
"""
import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
READMES = {"en": ROOT / "README.md", "zh-CN": ROOT / "README.zh-CN.md"}
LONGEST = 150  # lines, for a page a newcomer reads whole


def sections(text):
    """Each section (from one "## " heading to the next, the title's first) as what it holds
    that no translation changes."""
    found = []
    for part in re.split(r"^## .*$", text, flags=re.M):
        code = re.findall(r"^```.*?^```", part, flags=re.M | re.S) + re.findall(r"^    \S.*$", part, flags=re.M)
        prose = re.sub(r"^```.*?^```", "", part, flags=re.M | re.S)
        found.append({
            "tables": [(len(rows), rows[0].count("|")) for rows in
                       (block.strip().split("\n") for block in re.findall(r"(?:^\|.*\n?)+", part, flags=re.M))],
            "code": code,
            # Each language's own pictures differ by name only.
            "pictures": [re.sub(r"-zh(?=\.png)", "", picture)
                         for picture in re.findall(r"!\[[^\]]*\]\(([^)]+)\)", part)],
            "links": sorted(set(re.findall(r"\]\(((?!README|#)[^)]+?(?<!\.png))\)", part))),
            "figures": set(re.findall(r"\d+(?:\.\d+)*", re.sub(r"`[^`]*`|\([^)]*\.(?:md|png)[^)]*\)", "", prose))),
        })
    return found


class Readmes(unittest.TestCase):
    def setUp(self):
        self.texts = {language: path.read_text(encoding="utf-8") for language, path in READMES.items()}

    def test_short_enough_to_read_whole(self):
        for language, text in self.texts.items():
            with self.subTest(language):
                self.assertLessEqual(text.count("\n"), LONGEST)

    def test_each_says_what_the_other_says(self):
        english, chinese = (sections(text) for text in self.texts.values())
        self.assertEqual(len(english), len(chinese), "the same sections")
        for number, (en, zh) in enumerate(zip(english, chinese)):
            for what in ("tables", "code", "pictures", "links"):
                with self.subTest(section=number, what=what):
                    self.assertEqual(en[what], zh[what])
            with self.subTest(section=number, what="figures"):
                self.assertEqual(en["figures"] - zh["figures"], set(), "figures only the English has")
                self.assertEqual(zh["figures"] - en["figures"], set(), "figures only the Chinese has")


if __name__ == "__main__":
    unittest.main()
