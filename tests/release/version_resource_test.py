#!/usr/bin/env python3
"""The built QJX.exe read back as Explorer reads it: its version resource (the numbers and both string
tables, Chinese and English) and its manifest carry the one version of the build.

Usage: version_resource_test.py QJX.exe VERSION     (ctest passes the build's program and version)
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import pe_version  # noqa: E402

EXE = VERSION = None


class VersionResource(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.read = pe_version.read(EXE)
        cls.info = cls.read["version"]
        cls.numbers = [int(part) for part in VERSION.split(".")] + [0]

    def test_there_is_one_version_resource_and_its_numbers_are_the_builds(self):
        self.assertEqual(self.read["version_resources"], 1)
        self.assertEqual(self.info["file_version"], self.numbers)
        self.assertEqual(self.info["product_version"], self.numbers)

    def test_the_chinese_and_the_english_table_say_the_same_version(self):
        self.assertEqual(sorted(self.info["strings"]), ["040904b0", "080404b0"])
        self.assertEqual(sorted(map(tuple, self.info["translations"])), [(0x409, 1200), (0x804, 1200)])
        for table, strings in self.info["strings"].items():
            with self.subTest(table=table):
                self.assertEqual(strings.get("ProductName"), "QJX")
                self.assertEqual(strings.get("ProductVersion"), VERSION)
                self.assertEqual(strings.get("FileVersion"), VERSION + ".0")
                self.assertEqual(strings.get("OriginalFilename"), "QJX.exe")
                self.assertIn("QJX contributors", strings.get("LegalCopyright", ""))
                self.assertTrue(strings.get("FileDescription"))

    def test_the_chinese_texts_arrive_whole(self):
        # Read with the wrong code page, the resource compiler would turn them into other characters.
        chinese = self.info["strings"]["080404b0"]
        self.assertIn("台球", chinese["FileDescription"])
        self.assertIn("版权所有", chinese["LegalCopyright"])
        self.assertIn("©", self.info["strings"]["040904b0"]["LegalCopyright"])

    def test_the_manifest_names_the_same_version(self):
        self.assertEqual(self.read["manifest_version"], VERSION + ".0")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    EXE, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
