#!/usr/bin/env python3
"""Packs a release of QJX into one zip a player downloads: QJX.exe, the players' guide as one HTML page
that opens with a double click (its pictures inside it), and the SHA-256 of both. The same inputs always
give the same bytes: fixed dates, attributes and order, and nothing of the machine or the paths it ran at.

Usage:
    scripts/package.py --exe QJX.exe --version 1.1.0 --date SECONDS --out dist/QJX-1.1.0-win64.zip
                       [--guide docs/使用说明.md]

--date is the time every file in the zip carries (seconds since 1970, UTC): scripts/release gives the
commit's. Run it with Debian's python3, which has python3-markdown.
"""

import argparse
import base64
import hashlib
import html
import mimetypes
import os
import sys
import tempfile
import time
import zipfile
from pathlib import Path

import markdown
from markdown.extensions import Extension
from markdown.extensions.toc import slugify_unicode
from markdown.treeprocessors import Treeprocessor

ROOT = Path(__file__).resolve().parents[1]
GUIDE = ROOT / "docs" / "使用说明.md"

# The names inside the zip: ASCII only, since older Explorer shows UTF-8 names garbled.
EXE_NAME = "QJX.exe"
GUIDE_NAME = "guide.html"
SUMS_NAME = "SHA256SUMS.txt"

STYLE = """
body { font-family: "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif;
       max-width: 52em; margin: 2em auto; padding: 0 1.2em; line-height: 1.65; color: #1b222b; }
h1, h2 { border-bottom: 1px solid #d5dbe1; padding-bottom: .2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #c9d1d9; padding: .35em .7em; vertical-align: top; }
th { background: #eef2f5; }
code { background: #eef2f5; padding: .1em .3em; border-radius: 3px; }
img { max-width: 100%; }
footer { margin-top: 3em; color: #6a7785; font-size: .9em; }
"""


class Unpackable(ValueError):
    pass


class _EmbedPictures(Treeprocessor):
    """Puts each picture the guide shows into the page itself, as a data: URI."""

    def __init__(self, md, folder):
        super().__init__(md)
        self.folder = folder

    def run(self, root):
        for img in root.iter("img"):
            src = img.get("src", "")
            if src.startswith("data:"):
                continue
            if "://" in src or src.startswith("/"):
                raise Unpackable(f"the guide shows a picture from outside its folder: {src}")
            path = self.folder / src
            if not path.is_file():
                raise Unpackable(f"the guide shows a picture that is not there: {src}")
            kind = mimetypes.guess_type(path.name)[0]
            if not kind or not kind.startswith("image/"):
                raise Unpackable(f"not a picture: {src}")
            img.set("src", f"data:{kind};base64,{base64.b64encode(path.read_bytes()).decode('ascii')}")


class _Pictures(Extension):
    def __init__(self, folder):
        super().__init__()
        self.folder = folder

    def extendMarkdown(self, md):
        md.treeprocessors.register(_EmbedPictures(md, self.folder), "qjx_embed_pictures", 0)


def guide_html(guide, version):
    """The guide as one UTF-8 HTML page with its pictures inside."""
    text = Path(guide).read_text(encoding="utf-8")
    body = markdown.markdown(text, extensions=["tables", "toc", _Pictures(Path(guide).parent)],
                             extension_configs={"toc": {"slugify": slugify_unicode}}, output_format="html")
    title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")), "QJX")
    return (
        "<!DOCTYPE html>\n"
        '<html lang="zh-CN">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
        f"{body}\n<footer>QJX {html.escape(version)}</footer>\n</body>\n</html>\n"
    ).encode("utf-8")


def zip_time(seconds):
    """A zip's date and time (UTC, two-second steps, 1980 at the earliest)."""
    t = time.gmtime(max(int(seconds), 315532800))
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def files(exe, guide, version):
    """Every file of the release by its name in the zip."""
    contents = {EXE_NAME: Path(exe).read_bytes(), GUIDE_NAME: guide_html(guide, version)}
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in sorted(contents.items()))
    contents[SUMS_NAME] = sums.encode("ascii")
    return contents


def write_zip(out, contents, seconds):
    """Writes `contents` ({name: bytes}) to the zip `out`, always as the same bytes."""
    stamp = zip_time(seconds)
    out = Path(out)
    out.parent.mkdir(parents=True, exist_ok=True)
    fd, temporary = tempfile.mkstemp(prefix=out.name + ".", dir=out.parent)
    os.close(fd)
    try:
        with zipfile.ZipFile(temporary, "w") as z:
            for name in sorted(contents):
                if not name.isascii():
                    raise Unpackable(f"a name that is not ASCII: {name}")
                info = zipfile.ZipInfo(name, date_time=stamp)
                info.create_system = 3  # Unix, for the attributes below
                info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, contents[name], compresslevel=9)
        os.chmod(temporary, 0o644)
        os.replace(temporary, out)
    except BaseException:
        Path(temporary).unlink(missing_ok=True)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True, type=int)
    parser.add_argument("--out", required=True)
    parser.add_argument("--guide", default=str(GUIDE))
    args = parser.parse_args(argv)
    try:
        write_zip(args.out, files(args.exe, args.guide, args.version), args.date)
    except (OSError, Unpackable) as e:
        print(f"package: {e}", file=sys.stderr)
        return 1
    print(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
