#!/usr/bin/env python3
"""What a player downloads: the zip scripts/release writes, made here from a prepared program file and
the real guide (no build), and the release's refusal to build uncommitted work."""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
import package  # noqa: E402

GUIDE = ROOT / "docs" / "使用说明.md"
PROGRAM = b"MZ" + bytes(range(256)) * 64  # stands in for QJX.exe: the zip carries it byte for byte
DATE = 1714567890  # 2024-05-01 12:51:30 UTC


def prepared_tree(where):
    """A copy of the guide and its pictures, and a program file, under `where`."""
    docs = Path(where) / "docs"
    shutil.copytree(GUIDE.parent, docs)
    exe = Path(where) / "bin" / "QJX.exe"
    exe.parent.mkdir()
    exe.write_bytes(PROGRAM)
    return exe, docs / GUIDE.name


class TheZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = Path(tempfile.mkdtemp(prefix="qjx-package-"))
        exe, guide = prepared_tree(cls.temp / "one")
        cls.zip = cls.temp / "one" / "QJX-9.8.7-win64.zip"
        package.write_zip(cls.zip, package.files(exe, guide, "9.8.7"), DATE)
        with zipfile.ZipFile(cls.zip) as z:
            cls.infos = z.infolist()
            cls.contents = {i.filename: z.read(i) for i in cls.infos}
        cls.html = cls.contents[package.GUIDE_NAME].decode("utf-8")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def test_it_holds_the_program_the_guide_and_their_sums_under_ascii_names(self):
        self.assertEqual([i.filename for i in self.infos], ["QJX.exe", "SHA256SUMS.txt", "guide.html"])
        for info in self.infos:
            self.assertTrue(info.filename.isascii(), info.filename)
            self.assertEqual(info.flag_bits & 0x800, 0, "no UTF-8 name flag")
        self.assertEqual(self.contents["QJX.exe"], PROGRAM)
        with zipfile.ZipFile(self.zip) as z:
            self.assertIsNone(z.testzip())

    def test_the_sums_list_each_other_file_with_its_sha256(self):
        lines = self.contents["SHA256SUMS.txt"].decode("ascii").splitlines()
        listed = {}
        for line in lines:
            m = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
            self.assertTrue(m, f"not a sha256sum line: {line!r}")
            listed[m.group(2)] = m.group(1)
        self.assertEqual(sorted(listed), ["QJX.exe", "guide.html"])
        for name, digest in listed.items():
            self.assertEqual(hashlib.sha256(self.contents[name]).hexdigest(), digest, name)

    def test_every_file_has_the_same_fixed_date_and_attributes(self):
        for info in self.infos:
            with self.subTest(name=info.filename):
                self.assertEqual(info.date_time, (2024, 5, 1, 12, 51, 30))
                self.assertEqual(info.external_attr >> 16 & 0o777, 0o755 if info.filename.endswith(".exe") else 0o644)
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                self.assertEqual(info.extra, b"")

    def test_the_guide_is_one_utf8_page_with_the_whole_text(self):
        self.assertTrue(self.html.startswith("<!DOCTYPE html>"))
        self.assertIn('<meta charset="utf-8">', self.html)
        text = GUIDE.read_text(encoding="utf-8")
        headings = [line.lstrip("#").strip() for line in text.splitlines() if line.startswith("#")]
        self.assertGreater(len(headings), 5)
        for heading in headings:
            self.assertRegex(self.html, rf"<h[1-3][^>]*>{re.escape(heading)}</h[1-3]>")
        self.assertGreater(self.html.count("<table>"), 3, "the guide's tables are rendered as tables")
        self.assertIn("QJX 9.8.7", self.html)
        # Nothing the page fetches from anywhere: no link to another file, no script.
        self.assertNotRegex(self.html, r'(?:src|href)="(?!data:|#)')
        self.assertNotIn("<script", self.html)

    def test_the_guides_pictures_are_inside_the_page(self):
        pictures = re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", GUIDE.read_text(encoding="utf-8"))
        self.assertTrue(pictures, "the guide shows at least one picture")
        embedded = re.findall(r'<img [^>]*src="data:image/png;base64,([A-Za-z0-9+/=]+)"', self.html)
        self.assertEqual(len(embedded), len(pictures))
        for name, data in zip(pictures, embedded):
            self.assertEqual(base64.b64decode(data), (GUIDE.parent / name).read_bytes(), name)

    def test_the_same_inputs_at_another_path_give_the_same_bytes(self):
        exe, guide = prepared_tree(self.temp / "somewhere" / "else")
        other = self.temp / "other.zip"
        package.write_zip(other, package.files(exe, guide, "9.8.7"), DATE)
        self.assertEqual(other.read_bytes(), self.zip.read_bytes())


class WhatIsRefused(unittest.TestCase):
    def setUp(self):
        self.temp = Path(tempfile.mkdtemp(prefix="qjx-package-"))
        self.addCleanup(shutil.rmtree, self.temp, True)

    def test_a_guide_showing_a_missing_or_remote_picture_leaves_no_zip(self):
        exe, guide = prepared_tree(self.temp)
        for picture in ("missing.png", "https://example.com/a.png"):
            with self.subTest(picture=picture):
                guide.write_text(f"# QJX\n\n![a picture]({picture})\n", encoding="utf-8")
                out = self.temp / "dist" / "out.zip"
                code = package.main(["--exe", str(exe), "--guide", str(guide), "--version", "1.0.0",
                                     "--date", str(DATE), "--out", str(out)])
                self.assertEqual(code, 1)
                self.assertFalse(out.parent.exists() and any(out.parent.iterdir()), "nothing half-written")

    @unittest.skipUnless(shutil.which("git"), "git is needed")
    def test_the_release_refuses_uncommitted_work_before_building_anything(self):
        repo = self.temp / "repo"
        (repo / "scripts").mkdir(parents=True)
        for name in ("release", "lib.sh"):
            shutil.copy2(ROOT / "scripts" / name, repo / "scripts" / name)
        (repo / "README.md").write_text("QJX\n")
        env = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t", GIT_COMMITTER_NAME="t",
                   GIT_COMMITTER_EMAIL="t@t")
        git = lambda *args: subprocess.run(["git", "-C", str(repo), *args], env=env, check=True,
                                           capture_output=True)
        git("init", "-q")
        git("add", "-A")
        git("commit", "-q", "-m", "start")
        for what, change in (("a changed file", lambda: (repo / "README.md").write_text("changed\n")),
                             ("a new file", lambda: (repo / "notes.txt").write_text("new\n"))):
            with self.subTest(what):
                git("checkout", "-q", "--", ".")
                git("clean", "-qfd")
                change()
                r = subprocess.run([str(repo / "scripts" / "release")], capture_output=True, text=True, env=env,
                                   timeout=60)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("uncommitted changes", r.stderr)
                self.assertFalse((repo / "dist").exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
