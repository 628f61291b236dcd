#!/usr/bin/env python3
"""Checks that every text the players' guide marks as QJX's own is one QJX really shows.

The guide (docs/使用说明.md) marks QJX's texts as 「…」, with an example value where QJX fills one in
(「提示：正在学习球桌 45%」). This script reads the program's sources (src/**), works out every text they
can build and checks each marked text against them, so the guide cannot silently go stale:

- a string literal is a text; adjacent literals are one text;
- a text built with `+` is a pattern: std::to_wstring(...) and a printf or std::format number in a
  literal (%d, %.1f, {}, {:.1f}) stand for a number, a named constant for its value, any other operand
  (a path, a list of keys, a size) for a filled-in value made of digits, Latin letters and signs, never
  of Chinese words;
- a text of several lines (a message box, a tooltip) may be quoted one line at a time;
- the notice line is its prefix (kNoticePrefix, "提示：") followed by one or more reasons joined by "；",
  as the program joins them; a reason is any text of the sources (without the prefix if it has one).

Usage:
    scripts/check_guide.py [--guide FILE] [--sources DIR]
    scripts/check_guide.py --self-test
Exit status 0 when every marked text is found, 1 otherwise (each one not found is listed).
"""

import argparse
import re
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
GUIDE = ROOT / "docs" / "使用说明.md"
SOURCES = ROOT / "src"

# Texts the guide may describe before the program shows them (work in progress on another branch); empty
# whenever the guide and the program are in step.
PENDING = set()

MARK = re.compile(r"「([^「」]*)」")

# How the notice line is put together (src/core/notices.cpp): the prefix, then the reasons joined.
NOTICE_PREFIX_CONSTANT = "kNoticePrefix"
NOTICE_SEPARATOR = "；"

# A value the program fills into a text: numbers, key names, sizes, file paths. Never Chinese words.
VALUE = r"[-+0-9A-Za-z_.,:\\/ ×、]+?"
NUMBER = r"-?\d+"

# ---- reading the sources --------------------------------------------------------------------------------

TOKEN = re.compile(r"""
      (?P<ws>\s+)
    | (?P<comment>//[^\n]*|/\*.*?\*/)
    | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\((?P<rawbody>.*?)\)(?P=delim)")
    | (?P<str>(?:u8|u|U|L)?"(?P<body>(?:[^"\\\n]|\\.)*)")
    | (?P<chr>(?:u8|u|U|L)?'(?P<cbody>(?:[^'\\\n]|\\.)*)')
    | (?P<id>[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)
    | (?P<num>\.?\d(?:[\w.]|'(?=\w))*)
    | (?P<op>::|->|\+\+|\+=|--|-=|==|!=|<=|>=|&&|\|\||<<|>>|[-+*/%&|^!~<>=?:;,.(){}\[\]\#])
    | (?P<other>.)
""", re.S | re.X)

ESCAPE = re.compile(r"\\(?:x([0-9A-Fa-f]+)|u([0-9A-Fa-f]{4})|U([0-9A-Fa-f]{8})|([0-7]{1,3})|(.))", re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "0": "\0"}


def unescape(body):
    def one(m):
        hexa, u4, u8, octal, char = m.groups()
        if hexa or u4 or u8:
            return chr(int(hexa or u4 or u8, 16))
        if octal:
            return chr(int(octal, 8))
        return SIMPLE_ESCAPES.get(char, char)
    return ESCAPE.sub(one, body)


def tokenize(text):
    """The tokens of a C++ source, comments and white space left out: (kind, value)."""
    tokens = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup if m.lastgroup not in ("delim", "rawbody", "body", "cbody") else None
        if m.group("ws") is not None or m.group("comment") is not None:
            continue
        if m.group("raw") is not None:
            tokens.append(("str", m.group("rawbody")))
        elif m.group("str") is not None:
            tokens.append(("str", unescape(m.group("body"))))
        elif m.group("chr") is not None:
            tokens.append(("chr", unescape(m.group("cbody"))))
        elif m.group("id") is not None:
            tokens.append(("id", m.group("id")))
        elif m.group("num") is not None:
            tokens.append(("num", m.group("num")))
        else:
            tokens.append(("op", m.group(kind) if kind else m.group(0)))
    # Adjacent literals are one literal.
    merged = []
    for t in tokens:
        if t[0] == "str" and merged and merged[-1][0] == "str":
            merged[-1] = ("str", merged[-1][1] + t[1])
        else:
            merged.append(t)
    return merged


def constants(tokens):
    """Named constants defined as one literal: `kNoticePrefix[] = L"提示："` and the like."""
    found = {}
    for i, (kind, value) in enumerate(tokens):
        if kind != "id":
            continue
        j = i + 1
        if j + 1 < len(tokens) and tokens[j] == ("op", "[") and tokens[j + 1] == ("op", "]"):
            j += 2
        if (j + 1 < len(tokens) and tokens[j] == ("op", "=") and tokens[j + 1][0] == "str"
                and (j + 2 >= len(tokens) or tokens[j + 2] == ("op", ";"))):
            found[value.split("::")[-1]] = tokens[j + 1][1]
    return found


# A piece of a text: ("lit", text), ("num",), ("value",) or ("alt", [text, ...]).

def _partner(tokens, i, here, there, step):
    """The index of the bracket `there` that pairs with the bracket `here` at i, looking forward (step 1)
    or backward (step -1); None when there is none."""
    depth, j = 0, i
    while 0 <= j < len(tokens):
        if tokens[j] == ("op", here):
            depth += 1
        elif tokens[j] == ("op", there):
            depth -= 1
            if depth == 0:
                return j
        j += step
    return None


def _called(name, known):
    """The piece a named operand stands for."""
    short = name.split("::")[-1]
    if short == "to_wstring" or short == "to_string":
        return ("num",)
    return ("value",)


def _group(tokens, first, last):
    """A parenthesised operand: its literals are the choices, or it is a value."""
    literals = [v for k, v in tokens[first:last + 1] if k == "str"]
    return ("alt", literals) if literals else ("value",)


def operand_forward(tokens, i, known):
    """The operand starting at token i: (piece, index after it), or None when none starts there."""
    if i >= len(tokens):
        return None
    kind, value = tokens[i]
    if kind in ("str", "chr"):
        return ("lit", value), i + 1
    if (kind, value) == ("op", "("):
        end = _partner(tokens, i, "(", ")", 1)
        return (_group(tokens, i, end), end + 1) if end is not None else None
    if kind != "id":
        return None
    j = i + 1
    piece = ("lit", known[value]) if value in known else ("value",)
    while j < len(tokens):
        if tokens[j] == ("op", "("):
            end = _partner(tokens, j, "(", ")", 1)
            if end is None:
                return None
            piece = _called(value, known)
            j = end + 1
        elif tokens[j] == ("op", "["):
            end = _partner(tokens, j, "[", "]", 1)
            if end is None:
                return None
            piece, j = ("value",), end + 1
        elif tokens[j] in (("op", "."), ("op", "->")) and j + 1 < len(tokens) and tokens[j + 1][0] == "id":
            piece, j = ("value",), j + 2
        else:
            break
    return piece, j


def operand_backward(tokens, i, known):
    """The operand ending at token i: (piece, index of its first token), or None."""
    if i < 0:
        return None
    kind, value = tokens[i]
    if kind in ("str", "chr"):
        return ("lit", value), i
    if kind == "id":
        start, piece = i, (("lit", known[value]) if value in known else ("value",))
    elif (kind, value) == ("op", ")"):
        start = _partner(tokens, i, ")", "(", -1)
        if start is None:
            return None
        if start > 0 and tokens[start - 1][0] == "id":
            piece, start = _called(tokens[start - 1][1], known), start - 1
        else:
            piece = _group(tokens, start, i)
    elif (kind, value) == ("op", "]"):
        start = _partner(tokens, i, "]", "[", -1)
        if start is None or start == 0 or tokens[start - 1][0] != "id":
            return None
        piece, start = ("value",), start - 1
    else:
        return None
    # A member of something: a.b, a->b().
    while start >= 2 and tokens[start - 1] in (("op", "."), ("op", "->")) and tokens[start - 2][0] in ("id",):
        piece, start = ("value",), start - 2
    return piece, start


def texts_of(tokens, known):
    """Every text the tokens build: a list of pieces for each chain of literals and operands joined by +."""
    result, used = [], set()
    for i, (kind, _) in enumerate(tokens):
        if kind != "str" or i in used:
            continue
        pieces, first, last = [("lit", tokens[i][1])], i, i
        while first >= 2 and tokens[first - 1] == ("op", "+"):
            got = operand_backward(tokens, first - 2, known)
            if not got:
                break
            pieces.insert(0, got[0])
            first = got[1]
        while last + 1 < len(tokens) and tokens[last + 1] == ("op", "+"):
            got = operand_forward(tokens, last + 2, known)
            if not got:
                break
            pieces.append(got[0])
            last = got[1] - 1
        used.update(j for j in range(first, last + 1) if tokens[j][0] == "str")
        result.append(pieces)
    return result


# ---- texts to patterns ----------------------------------------------------------------------------------

PRINTF = re.compile(r"%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(\d+|\*))?(?:hh|h|ll|l|L|z|j|t|I64|I32|I)?([diouxXeEfFgGaAcsSp]))")
FORMAT = re.compile(r"\{\d*(?::[^{}]*?(?:\.(\d+))?([dfegxs])?)?\}")


def literal_regex(text):
    """A literal as a pattern: printf and std::format fields in it stand for what they print."""
    out, pos = [], 0
    fields = sorted([m for m in PRINTF.finditer(text)] + [m for m in FORMAT.finditer(text)], key=lambda m: m.start())
    for m in fields:
        if m.start() < pos:
            continue
        out.append(re.escape(text[pos:m.start()]))
        whole = m.group(0)
        if whole == "%%":
            out.append("%")
        else:
            digits, conv = m.group(1), m.group(2)
            if conv in ("s", "S", "c", "p"):
                out.append(VALUE)
            elif conv in ("f", "F", "e", "E", "g", "G", "a", "A") or digits:
                out.append(r"-?\d+\.\d{%s}" % digits if digits and digits != "*" else r"-?\d+(?:\.\d+)?")
            elif conv in ("x", "X"):
                out.append(r"[0-9A-Fa-f]+")
            elif conv is None and whole.startswith("{"):
                out.append(r"(?:" + NUMBER + r"(?:\.\d+)?|" + VALUE + r")")
            else:
                out.append(NUMBER)
        pos = m.end()
    out.append(re.escape(text[pos:]))
    return "".join(out)


def piece_regex(piece):
    if piece[0] == "lit":
        return literal_regex(piece[1])
    if piece[0] == "num":
        return NUMBER
    if piece[0] == "alt":
        return "(?:" + "|".join(literal_regex(t) for t in piece[1]) + "|" + VALUE + ")"
    return VALUE


def lines_of(pieces):
    """The text's lines, each a list of pieces: literals are cut at their line breaks."""
    lines, current = [], []
    for p in pieces:
        if p[0] != "lit":
            current.append(p)
            continue
        parts = re.split(r"\r?\n", p[1])
        for k, part in enumerate(parts):
            if k:
                lines.append(current)
                current = []
            if part:
                current.append(("lit", part))
    lines.append(current)
    return lines


def has_words(pieces):
    return any(p[0] == "lit" and p[1].strip() for p in pieces)


class Sources:
    """What the program's sources can show: whole texts, their single lines, and notice-line reasons."""

    def __init__(self, folder):
        self.folder = Path(folder)
        files = sorted(p for p in self.folder.rglob("*") if p.suffix in (".h", ".hpp", ".cpp", ".rc") and p.is_file())
        if not files:
            raise SystemExit(f"no sources under {self.folder}")
        tokens = {f: tokenize(f.read_text(encoding="utf-8", errors="replace")) for f in files}
        self.known = {}
        for t in tokens.values():
            self.known.update(constants(t))
        self.texts = [pieces for t in tokens.values() for pieces in texts_of(t, self.known)]
        if NOTICE_PREFIX_CONSTANT not in self.known:
            raise SystemExit(f"the sources no longer define {NOTICE_PREFIX_CONSTANT}: the notice line is built "
                             "differently now, update this checker")
        self.prefix = self.known[NOTICE_PREFIX_CONSTANT]
        if not any(len(p) == 1 and p[0] == ("lit", NOTICE_SEPARATOR) for p in self.texts):
            raise SystemExit(f"the sources no longer join notices with {NOTICE_SEPARATOR!r}: update this checker")

        whole, reasons = [], []
        for pieces in self.texts:
            if not has_words(pieces):
                continue
            whole.append(pieces)
            for line in lines_of(pieces):
                if has_words(line):
                    whole.append(line)
            first = pieces[0]
            if first[0] == "lit" and first[1].startswith(self.prefix) and len(first[1]) > len(self.prefix):
                reasons.append([("lit", first[1][len(self.prefix):])] + pieces[1:])
        self.shown = [re.compile("".join(piece_regex(p) for p in pieces), re.S) for pieces in whole]
        self.reasons = self.shown + [re.compile("".join(piece_regex(p) for p in r), re.S) for r in reasons]

    def _matches(self, text, patterns):
        return any(p.fullmatch(text) for p in patterns)

    def shows(self, text):
        """True when the program shows `text`, as a whole text, one of its lines, or a notice line."""
        if self._matches(text, self.shown):
            return True
        if text.startswith(self.prefix) and len(text) > len(self.prefix):
            parts = text[len(self.prefix):].split(NOTICE_SEPARATOR)
            return all(part and self._matches(part, self.reasons) for part in parts)
        return False


def marked_texts(guide_text):
    """(line number, text) of every 「…」 in the guide."""
    found = []
    for number, line in enumerate(guide_text.splitlines(), 1):
        for m in MARK.finditer(line):
            found.append((number, m.group(1)))
    return found


def check(guide, sources, pending=PENDING):
    """The marked texts of `guide` that the sources do not show: [(line, text)]. Fails on a guide that
    marks nothing, which would check nothing."""
    marks = marked_texts(Path(guide).read_text(encoding="utf-8"))
    if not marks:
        return [(0, "(the guide marks no text of QJX's)")]
    src = sources if isinstance(sources, Sources) else Sources(sources)
    return [(n, t) for n, t in marks if t not in pending and not src.shows(t)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--guide", default=str(GUIDE))
    parser.add_argument("--sources", default=str(SOURCES))
    parser.add_argument("--self-test", action="store_true", help="run this checker's own tests")
    args = parser.parse_args(argv)
    if args.self_test:
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False, module=__name__,
                               defaultTest=["CheckerTest"]).result
        return 0 if result.wasSuccessful() else 1
    missing = check(args.guide, args.sources)
    marks = marked_texts(Path(args.guide).read_text(encoding="utf-8"))
    for line, text in missing:
        print(f"{args.guide}:{line}: 「{text}」 is not a text QJX shows", file=sys.stderr)
    if missing:
        return 1
    print(f"{len(marks)} marked texts of {Path(args.guide).name} found in the sources")
    return 0


# ---- the checker's own tests ------------------------------------------------------------------------------

SAMPLE = r'''
#include "x.h"
// L"注释里的文字" is no text of the program
inline constexpr wchar_t kNoticePrefix[] = L"提示：";
const wchar_t kHookText[] = L"鼠标钩子未能安装";
std::wstring Text() { return out.empty() ? kNoticePrefix : L"；"; }
std::wstring Keys(int vk) {
    out += L"F" + std::to_wstring(vk - 0x70 + 1);
    return out + L" 被其他程序占用";
}
std::wstring Learning(int percent) { return L"提示：正在学习球桌 " + std::to_wstring(percent) + L"%"; }
std::wstring Deleted(int n) {
    return n < 0 ? L"无法删除。" : L"已删除学到的球桌图片：" + std::to_wstring(n) +
                                       L" 个。\n瞄准器将在游戏中重新学习球桌。";
}
const wchar_t kAdvice[] =
    L"请照常打球，"
    L"学好之前可能找不到球。";
std::wstring Saved(const std::wstring& path) { return L"已保存球桌模板：\n" + path + L"\n重新启动后生效。"; }
std::wstring Label(int a, double m) { return Format(L"%d° ±%.1f°", a, m); }
std::wstring Quote() { return L"请右键点击，选择“以管理员身份运行”。"; }
'''


class CheckerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        src = Path(cls.dir.name) / "src"
        src.mkdir()
        (src / "sample.cpp").write_text(SAMPLE, encoding="utf-8")
        cls.sources = Sources(src)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def guide(self, *texts):
        path = Path(self.dir.name) / "guide.md"
        path.write_text("\n".join(f"- 「{t}」 的意思" for t in texts), encoding="utf-8")
        return path

    def test_texts_the_program_shows_are_found(self):
        shown = [
            "鼠标钩子未能安装",                    # a constant
            "提示：鼠标钩子未能安装",              # as a reason of the notice line
            "提示：正在学习球桌 45%",              # a number filled in
            "提示：正在学习球桌 100%",
            "提示：鼠标钩子未能安装；正在学习球桌 45%",  # two reasons joined as the program joins them
            "F2、F5 被其他程序占用",                # a value filled in
            "提示：F2、F5、F9 被其他程序占用",
            "已删除学到的球桌图片：3 个。",         # one line of a message box
            "瞄准器将在游戏中重新学习球桌。",
            "无法删除。",                          # the other branch of a choice
            "请照常打球，学好之前可能找不到球。",    # adjacent literals are one text
            "已保存球桌模板：",
            "重新启动后生效。",
            "28° ±1.4°",                           # printf fields
            "请右键点击，选择“以管理员身份运行”。",
        ]
        for text in shown:
            with self.subTest(text=text):
                self.assertTrue(self.sources.shows(text))
        self.assertEqual(check(self.guide(*shown), self.sources, pending=set()), [])

    def test_texts_the_program_does_not_show_are_reported(self):
        stale = [
            "提示：正在学习球桌",                  # the filled-in value left out
            "提示：正在学习球桌 45",               # part of the text left out
            "正在学习球桌 45%",                    # the prefix belongs to this text: not a reason alone
            "提示：正在学习球桌 很多%",             # a word where QJX fills in a number
            "提示：正在学习球桌 45%；",            # an empty reason
            "鼠标钩子没有安装",                    # a changed word
            "随便 被其他程序占用",                  # a Chinese word where QJX fills in key names
            "已删除学到的球桌图片：3 个。瞄准器将在游戏中重新学习球桌。",  # two lines run together
            "注释里的文字",                         # a comment is not shown
            "28° ±1.45°",                          # one decimal is printed
            "看全台选袋",
        ]
        for text in stale:
            with self.subTest(text=text):
                self.assertFalse(self.sources.shows(text))
        guide = self.guide("鼠标钩子未能安装", *stale)
        self.assertEqual([t for _, t in check(guide, self.sources, pending=set())], stale)
        self.assertEqual([n for n, _ in check(guide, self.sources, pending=set())], list(range(2, len(stale) + 2)))

    def test_pending_texts_pass_only_while_listed(self):
        guide = self.guide("看全台选袋", "鼠标钩子未能安装")
        self.assertEqual(check(guide, self.sources, pending={"看全台选袋"}), [])
        self.assertEqual(check(guide, self.sources, pending=set()), [(1, "看全台选袋")])

    def test_a_guide_that_marks_nothing_fails(self):
        path = Path(self.dir.name) / "empty.md"
        path.write_text("没有标出的文字。\n", encoding="utf-8")
        self.assertTrue(check(path, self.sources, pending=set()))

    def test_sources_that_build_the_notice_line_differently_are_refused(self):
        with tempfile.TemporaryDirectory() as other:
            (Path(other) / "a.cpp").write_text('const wchar_t kNoticePrefix[] = L"提示：";\n', encoding="utf-8")
            with self.assertRaises(SystemExit):
                Sources(other)

    def test_the_real_sources_refuse_stale_texts_of_the_guide(self):
        real = Sources(SOURCES)
        self.assertTrue(real.shows("状态：游戏未启动"))
        self.assertTrue(real.shows("提示：游戏窗口缩放 150%，正在学习球桌 45%"))
        for stale in ("状态：游戏没有启动", "提示：游戏窗口缩放 150%，正在学习球桌", "提示：正在学习 45%"):
            with self.subTest(text=stale):
                self.assertFalse(real.shows(stale))


if __name__ == "__main__":
    sys.exit(main())
