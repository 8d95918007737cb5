// What a reader of each of the page's languages expects of its typography,
// as checks a test runs on every text the narrator makes: faults(text,
// language) gives what is wrong with `text`, empty if nothing.
"use strict";

const HAN = "\\u3400-\\u4dbf\\u4e00-\\u9fff";
// Chinese punctuation: the ideographic block's (。、“”【】) and full-width
// forms (，：；（）).
const WIDE = "\\u3000-\\u303f\\u2018-\\u201d\\uff00-\\uffef";

const SPACES = [/ {2}|^ | $/, "a double, leading or trailing space"];
const CHINESE = [
  [new RegExp(`[${HAN}${WIDE}] +[${HAN}${WIDE}]`), "a space between Chinese characters"],
  [new RegExp(`[${HAN}][!-~]|[!-~][${HAN}]`), "no space between a Chinese character and Latin text"],
  [new RegExp(`[${WIDE}] | [${WIDE}]`), "a space beside Chinese punctuation"],
  [new RegExp(`[${HAN}] [,.;:!?)]`), "Latin punctuation after Chinese text"],
  [/["']/, "straight quotation marks in Chinese text"],
  SPACES
];

// `text` as a reader sees it: its `backquoted` code is shown as code.
function faults(text, language) {
  text = text.replace(/`/g, "");
  return (/^zh\b/.test(language) ? CHINESE : [SPACES]).filter(([pattern]) => pattern.test(text)).map(([, fault]) => fault);
}

// The end of a sentence in each language.
const FULL_STOP = { en: ".", "zh-CN": "。" };

module.exports = { faults, FULL_STOP };
