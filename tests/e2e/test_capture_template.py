"""QJX.exe --capture-template as a player uses it: a copy of the program in a folder of its own, the game
open, the box that names the file; the saved picture is the game's own and the next start compares with
it, while a broken file beside the program is ignored."""

import os
import shutil
import struct
import tempfile
import time
import unittest
from pathlib import Path

import aim_model as model
from qjx_e2e import (BIN, MAIN_TITLE, E2ETestCase, click, close_window, cursor, find_window, key, move,
                     pixel, pixel_list, probe, reg_set, set_options, status_text, wait_cursor, wait_pixels, wait_until,
                     windows)

SOURCE = Path(os.environ.get("QJX_SOURCE", Path(__file__).resolve().parents[2]))
BOX = "QJX"  # the message box has the program's title; no main window exists in this mode


def read_bmp24(path):
    """(width, height, rows of 0xBBGGRR top to bottom) of a 24-bit uncompressed bitmap."""
    data = Path(path).read_bytes()
    assert data[:2] == b"BM", "not a bitmap"
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    assert (planes, bits, compression) == (1, 24, 0), (planes, bits, compression)
    stride = (width * 3 + 3) & ~3
    rows = []
    for r in range(abs(height)):
        y = abs(height) - 1 - r if height > 0 else r
        base = offset + y * stride
        rows.append([data[base + 3 * x] << 16 | data[base + 3 * x + 1] << 8 | data[base + 3 * x + 2]
                     for x in range(width)])
    return width, abs(height), rows


def box_text():
    """Everything the box shows, its lines included (a window record per line would cut them apart)."""
    return probe("children", BOX)[1]


class CaptureTemplate(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.folder = Path(tempfile.mkdtemp(prefix="qjx-capture-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.exe = self.folder / "QJX.exe"
        shutil.copy(BIN / "QJX.exe", self.exe)
        self.template = self.folder / "templates" / "table3.bmp"
        saved = os.environ.get("QJX_CAPTURE_WAIT_SECONDS")
        self.addCleanup(lambda: os.environ.__setitem__("QJX_CAPTURE_WAIT_SECONDS", saved) if saved is not None
                        else os.environ.pop("QJX_CAPTURE_WAIT_SECONDS", None))

    def wait_shown(self, balls):
        """Waits for the game at (40, 30) with the 8/9-ball table on the screen, each ball drawn over it."""
        wait_until(lambda: find_window("QQGame-桌Q(2D桌球)角色版", visible_only=True), what="the game")
        _, _, bare = read_bmp24(SOURCE / "resources" / "templates" / "table3.bmp")
        points = [(0, 0), (400, 30)] + list(balls)
        want = lambda seen: all((c == bare[y][x]) == (i < 2) for i, ((x, y), c) in enumerate(zip(points, seen)))
        wait_until(lambda: want(pixel_list([(40 + x, 30 + y) for x, y in points])), what="the game on the screen")

    def capture(self, timeout=20, while_open=None):
        """Runs the capture, returns (exit code, texts of its box) once the box is closed; `while_open` runs
        while the box is up."""
        p = self.programs.start(self.exe, "--capture-template")
        wait_until(lambda: any(w.text == BOX and w.cls == "#32770" and w.visible for w in windows()),
                   timeout=timeout, what="the message box")
        texts = box_text()
        if while_open:
            while_open()
        probe("close-box", BOX)
        return p.wait(timeout=15), texts

    def test_saves_the_game_window_top_and_names_the_file(self):
        balls = [(300, 200), (520, 260)]
        self.programs.game("--kind", 3, "--at", "40,30", *sum((["--ball", f"{x},{y}"] for x, y in balls), []))
        self.wait_shown(balls)
        code, texts = self.capture()
        self.assertEqual(code, 0)
        self.assertIn("已保存球桌模板", texts)
        self.assertIn(f"\\{self.folder.name}\\templates\\table3.bmp", texts)
        self.assertFalse((self.folder / "templates" / "table3.bmp.part").exists())

        width, height, rows = read_bmp24(self.template)
        self.assertEqual((width, height), (800, 464))
        # Away from the balls it is the bare table, value for value; on them it is what the screen shows.
        _, _, bare = read_bmp24(SOURCE / "resources" / "templates" / "table3.bmp")
        near = lambda x, y: any((x - bx) ** 2 + (y - by) ** 2 <= 15 ** 2 for bx, by in balls)
        stray = [(x, y) for y in range(height) for x in range(width) if rows[y][x] != bare[y][x] and not near(x, y)]
        self.assertEqual(stray[:5], [])
        for x, y in balls + [(0, 0), (799, 463), (400, 30)]:
            self.assertEqual(rows[y][x], pixel(40 + x, 30 + y), (x, y))
        for x, y in balls:
            self.assertNotEqual(rows[y][x], bare[y][x], "the ball is in the picture")

    def test_the_drawings_of_a_qjx_running_beside_it_are_not_in_the_picture(self):
        ball = (300, 200)
        table = model.TABLES[3]
        set_options(trigger_mode=2)
        self.programs.qjx()  # the build's own QJX.exe, aiming beside the capture
        self.programs.game("--kind", 3, "--at", "40,30", "--ball", f"{ball[0]},{ball[1]}")
        wait_until(lambda: status_text() == "状态：8,9球原始窗口", what="the table recognised")
        aim = model.solve(table, ball)
        move(40 + ball[0] + 2, 30 + ball[1] + 1)
        key("F2")
        wait_cursor((40 + aim.chosen[0], 30 + aim.chosen[1]), what="the cursor on the contact point")
        wait_pixels((40, 30), model.aim_pixels(table, aim), what="the aim drawn over the game")

        # While the box says which file it wrote, the aim is back on the screen.
        code, _ = self.capture(while_open=lambda: wait_pixels((40, 30), model.aim_pixels(table, aim),
                                                              what="the aim drawn again"))
        self.assertEqual(code, 0)
        width, height, rows = read_bmp24(self.template)
        _, _, bare = read_bmp24(SOURCE / "resources" / "templates" / "table3.bmp")
        # Away from the ball the picture is the bare table: none of the aim's circles and lines.
        near = lambda x, y: (x - ball[0]) ** 2 + (y - ball[1]) ** 2 <= 15 ** 2
        stray = [(x, y) for y in range(height) for x in range(width) if rows[y][x] != bare[y][x] and not near(x, y)]
        self.assertEqual(stray[:5], [])

    def test_without_a_game_the_box_says_so_after_the_wait(self):
        os.environ["QJX_CAPTURE_WAIT_SECONDS"] = "4"
        started = time.monotonic()
        code, texts = self.capture()
        self.assertGreaterEqual(time.monotonic() - started, 3.5, "it waited for the game")
        self.assertEqual(code, 1)
        self.assertIn("未找到游戏窗口", texts)
        self.assertFalse((self.folder / "templates").exists())

    def test_the_next_start_compares_with_the_saved_picture_and_ignores_a_broken_one(self):
        # A template taken with a ball on the table makes that spot an object on the bare table: a
        # right-button release there aims only when the saved file is the one in use.
        spot = (300, 200)
        self.programs.game("--kind", 3, "--at", "40,30", "--ball", f"{spot[0]},{spot[1]}")
        self.wait_shown([spot])
        self.assertEqual(self.capture()[0], 0)
        self.programs.game("--send", "--kind", 3).wait(timeout=30)  # the same table, bare
        _, _, bare = read_bmp24(SOURCE / "resources" / "templates" / "table3.bmp")
        wait_until(lambda: pixel(40 + spot[0], 30 + spot[1]) == bare[spot[1]][spot[0]], what="the ball gone")
        reg_set("mzfs", "1")  # right-button mode
        screen_spot = (40 + spot[0] + 3, 30 + spot[1] - 2)

        def aims_on_spot():
            self.programs.qjx(exe=self.exe)
            wait_until(lambda: status_text() == "状态：8,9球原始窗口", what="the table recognised")
            self.assertEqual(pixel(40 + spot[0], 30 + spot[1]), bare[spot[1]][spot[0]], "the table is bare")
            click(*screen_spot, button=3)
            try:
                wait_until(lambda: cursor() != screen_spot, timeout=4, what="the cursor on a contact point")
                return True
            except AssertionError:
                return False

        self.assertTrue(aims_on_spot(), "the saved template is compared with")
        close_window(MAIN_TITLE)
        wait_until(lambda: not find_window(MAIN_TITLE), what="QJX closed")
        move(5, 5)

        data = self.template.read_bytes()
        self.template.write_bytes(data[: len(data) // 2])
        self.assertFalse(aims_on_spot(), "a truncated template is ignored: the built-in bare table is used")


if __name__ == "__main__":
    unittest.main()
