"""QJX learning the table while the player plays, with the real QJX.exe: the stand-in plays a scripted game
on a felt no built-in picture has. At first no ball is found; within thirty tracking ticks QJX has learned
the felt and aims exactly at a ball where none stood while it learned and at one that moved; the learned
picture is used at once at the next start, a damaged one is ignored and learned again, and
--forget-tables removes it. QJX's own window lying over a corner of the table does not keep it from learning
the rest; a table learned while the shot preview shows over it holds none of the overlay's pixels; and on a
table whose built-in picture is right the notice line says nothing of learning."""

import math
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import aim_model as model
from qjx_e2e import (BIN, GAME_TITLE, MAIN_TITLE, E2ETestCase, click, close_window, cursor, find_window,
                     learned_tables_folder, move, notice_text, pixel, pixels, probe, reg_set, status_text, wait_cursor,
                     wait_until, windows_path, xdo)

KIND = 3
AT = (40, 30)
SEED = 4
TEMPLATE = (800, 464)
TICK = 2.0


def tracking_ticks():
    """How many tracking ticks the running QJX has run since it started, or None while it does not answer
    (the probe gives up on a program that has not looked at its messages for a while, as a busy one may)."""
    rc, out = probe("live-objects")
    if rc != 0:
        return None
    return int(dict(line.split() for line in out.splitlines() if line.strip())["ticks"])


def ticks_now():
    """The tracking ticks QJX has run, once it answers."""
    return wait_until(tracking_ticks, timeout=30, what="QJX to tell its tracking ticks")


def more_ticks_than(ticks):
    n = tracking_ticks()
    return n is not None and n > ticks


def parse_scene(line):
    """(step, [(x, y), ...]) of a play-log line: "step N --kind K --cloth felt --ball X,Y,0xC ..."."""
    words = line.split()
    balls = [tuple(int(v) for v in words[i + 1].split(",")[:2]) for i, w in enumerate(words) if w == "--ball"]
    return int(words[1]), balls


def drag_qjx(placed, x, y):
    """Drags QJX's main window by its skin towards (x, y) until `placed(window)` holds; returns the window."""
    m = find_window(MAIN_TITLE, visible_only=True)
    for _ in range(5):  # the cursor stops at the screen's edge: a window dragged far may need a second go
        w = find_window(MAIN_TITLE, visible_only=True)
        if placed(w):
            return w
        gx, gy = w.left + 200, w.top + 150
        # The move starts at the first motion with the button held, so the window may follow only 4/5 of it.
        dx, dy = (x - w.left) * 5 // 4 + (10 if x > w.left else -10), (y - w.top) * 5 // 4
        move(gx, gy)
        xdo("mousedown", 1)
        for i in range(1, 6):
            move(gx + dx * i // 5, gy + dy * i // 5)
            time.sleep(0.05)
        time.sleep(0.3)
        xdo("mouseup", 1)
        time.sleep(0.5)
    return wait_until(lambda: (w := find_window(MAIN_TITLE, visible_only=True)) and placed(w) and w,
                      what=f"QJX's window dragged (it was at {m.left},{m.top} {m.width}x{m.height})")


class LearnTable(E2ETestCase):
    def setUp(self):
        super().setUp()
        work = Path(tempfile.mkdtemp(prefix="qjx-learn-"))
        self.addCleanup(shutil.rmtree, work, True)
        self.log = work / "play.log"
        self.file = learned_tables_folder() / f"table{KIND}-{TEMPLATE[0]}x{TEMPLATE[1]}.bmp"
        self.table = model.TABLES[KIND]
        reg_set("mzfs", "1")  # right-button mode: an aim only where the player asks for one

    def screen(self, p):
        return p[0] + AT[0], p[1] + AT[1]

    def play(self):
        self.programs.game("--kind", KIND, "--at", f"{AT[0]},{AT[1]}", "--play", SEED, "--play-log",
                           windows_path(self.log))
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")

    def steps(self):
        """Every scene the game has shown so far, in order."""
        try:
            lines = self.log.read_text().splitlines()
        except OSError:
            return []
        return [parse_scene(l) for l in lines if l.startswith("step ")]

    def start_qjx_beside_the_game(self):
        """Starts QJX and drags its window off the table, as a player would."""
        self.programs.qjx()
        wait_until(lambda: status_text() == model.STATUS[KIND], timeout=10, what="the table recognised")
        table = (AT[0], AT[1], AT[0] + TEMPLATE[0], AT[1] + TEMPLATE[1])
        moved = drag_qjx(lambda w: w.left > table[2], x=870, y=40)
        self.assertGreaterEqual(moved.left, table[2], "QJX's window is off the table")
        move(1270, 1010)  # the cursor rests off both windows; the game's cue line points at it

    def stop_qjx(self):
        close_window(MAIN_TITLE)
        wait_until(lambda: not find_window(MAIN_TITLE), what="QJX closed")

    def aims_exactly(self, ball, timeout=4.0):
        """A right release on the ball: the cursor must land on the model's contact point. A left release
        off the table clears the aim again."""
        target = self.screen(model.solve(self.table, ball).chosen)
        click(*self.screen((ball[0] + 3, ball[1] - 2)), button=3)
        try:
            wait_cursor(target, timeout=timeout, what=f"the cursor on the contact point of {ball}")
            return True
        except AssertionError as e:
            print(f"\n  {e}", flush=True)
            return False
        finally:
            self.clear_aim()

    def clear_aim(self):
        # On the game's bottom panel: Wine reports mouse events only over one of its windows.
        click(*self.screen((100, 580)), button=1)
        time.sleep(0.3)

    def finds_no_ball(self, ball):
        at = self.screen((ball[0] + 3, ball[1] - 2))
        click(*at, button=3)
        time.sleep(1.5)
        moved = cursor() != at
        self.clear_aim()
        return not moved

    def wait_learned(self, since, ticks=30):
        """Waits for the learned picture to be written and returns how many tracking ticks QJX had run by then,
        at most `ticks`. The ticks are QJX's own count: a loaded machine stretches the time between them, so
        the wait itself is bounded only loosely, by three times their nominal time."""
        wait_until(lambda: self.file.exists() or more_ticks_than(ticks), timeout=3 * ticks * TICK, interval=0.5,
                   what="the learned picture")
        took, ran = time.monotonic() - since, ticks_now()
        print(f"\n  learned after {took:.1f} s, {ran} tracking ticks or one fewer", flush=True)
        self.assertTrue(self.file.exists(), f"nothing learned after {ran} tracking ticks")
        # Read after the file showed up: the tick that wrote it, or the one after.
        self.assertLessEqual(ran - 1, ticks, "learned within the ticks allowed")
        data = self.file.read_bytes()
        self.assertEqual(data[:2], b"BM")
        self.assertEqual(len(data), 54 + ((TEMPLATE[0] * 3 + 3) & ~3) * TEMPLATE[1])
        return ran

    def test_learns_the_table_in_play_keeps_it_ignores_a_damaged_copy_and_forgets_it(self):
        self.play()
        started = time.monotonic()
        self.start_qjx_beside_the_game()
        self.assertFalse(self.file.exists())

        # At first only the built-in picture is known: on this felt no ball is found. The ball is taken
        # from a step just begun, so it is still there when the button is released.
        first = len(self.steps())
        wait_until(lambda: len(self.steps()) > first, timeout=6, what="the next step of the game")
        _, balls = self.steps()[-1]
        self.assertTrue(self.finds_no_ball(balls[1]), "a ball was found before the table was learned")
        wait_until(lambda: notice_text().startswith("提示：正在学习球桌 "), what="the notice of the learning")
        print(f"\n  {notice_text()}", flush=True)

        self.wait_learned(started)
        wait_until(lambda: notice_text() == "", timeout=2 * TICK + 2, what="the learning notice gone once learned")
        seen = [b for _, bs in self.steps() for b in bs]

        # The game shows two balls that stand still: one where no ball stood while QJX learned, one on a
        # spot where a ball did stand (it moved there).
        r = float(self.table.radius)
        fresh = next(((x, y) for y in range(120, 400, 9) for x in range(90, 720, 9)
                      if all(math.hypot(x - bx, y - by) > 2 * r + 4 for bx, by in seen)), None)
        self.assertIsNotNone(fresh, "the game left no place untouched")
        moved = next(b for b in reversed(seen[:-8]) if math.hypot(b[0] - fresh[0], b[1] - fresh[1]) > 6 * r)
        bare = pixel(*self.screen(fresh))
        self.programs.game("--send", "--kind", KIND, "--cloth", "felt", "--ball", f"{fresh[0]},{fresh[1]}",
                           "--ball", f"{moved[0]},{moved[1]}").wait(timeout=30)
        wait_until(lambda: pixel(*self.screen(fresh)) != bare, what="the two balls shown")
        self.assertTrue(self.aims_exactly(fresh), "a ball where none stood during learning")
        self.assertTrue(self.aims_exactly(moved), "a ball that moved")

        # The next start uses the learned picture at once.
        self.stop_qjx()
        self.programs.qjx()
        wait_until(lambda: status_text() == model.STATUS[KIND], timeout=10, what="the table recognised")
        self.assertTrue(self.aims_exactly(fresh), "the learned picture was kept")

        # A damaged learned picture is ignored (no ball is found on the felt) and learned again.
        self.stop_qjx()
        data = self.file.read_bytes()
        self.file.write_bytes(data[: len(data) // 2])
        self.programs.game("--close").wait(timeout=30)
        wait_until(lambda: not find_window(GAME_TITLE), what="the game closed")
        self.log.unlink()
        self.play()
        self.start_qjx_beside_the_game()
        first = len(self.steps())
        wait_until(lambda: len(self.steps()) > first, timeout=6, what="the next step of the game")
        _, balls = self.steps()[-1]
        self.assertTrue(self.finds_no_ball(balls[1]), "the damaged picture was used")
        self.assertLess(self.file.stat().st_size, len(data))
        wait_until(lambda: self.file.stat().st_size == len(data) or more_ticks_than(30), timeout=3 * 30 * TICK,
                   interval=0.5, what="the table learned again")
        self.assertEqual(self.file.stat().st_size, len(data), f"not learned again after {ticks_now()} ticks")

        # --forget-tables removes what was learned.
        self.stop_qjx()
        p = self.programs.start(BIN / "QJX.exe", "--forget-tables")
        wait_until(lambda: find_window("QJX", visible_only=True), what="the box")  # no main window: the box
        text = probe("children", "QJX")[1]
        close_window("QJX")
        self.assertEqual(p.wait(timeout=15), 0)
        self.assertIn("已删除学到的球桌图片", text)
        self.assertFalse(self.file.exists())
        self.assertFalse(learned_tables_folder().exists())


    def test_qjx_over_a_corner_of_the_table_still_learns_the_rest_as_fast(self):
        """QJX's own window over the bottom-right corner of the table: the rest is learned within about
        as many ticks as with QJX beside the game, and QJX then aims exactly there."""
        took = {}
        corner = (AT[0] + 640, AT[1] + 340)  # QJX's window from here on covers the corner pocket's area
        for where in ("over the corner", "beside"):
            self.play()
            started = time.monotonic()
            if where == "beside":
                self.start_qjx_beside_the_game()
            else:
                self.programs.qjx()
                wait_until(lambda: status_text() == model.STATUS[KIND], timeout=10, what="the table recognised")
                over = drag_qjx(lambda w: abs(w.left - corner[0]) <= 12 and abs(w.top - corner[1]) <= 12, *corner)
                table_right, table_bottom = AT[0] + TEMPLATE[0], AT[1] + TEMPLATE[1]
                self.assertTrue(over.left < table_right - 100 and over.top < table_bottom - 80,
                                f"QJX's window lies over the table's corner ({over.left},{over.top})")
                move(1270, 1010)
            took[where] = self.wait_learned(started)
            if where == "over the corner":
                # Exact aims on the seen part: a ball placed where none stood while QJX learned.
                seen = [b for _, bs in self.steps() for b in bs]
                r = float(self.table.radius)
                fresh = next(((x, y) for y in range(120, 300, 9) for x in range(90, 560, 9)
                              if all(math.hypot(x - bx, y - by) > 2 * r + 4 for bx, by in seen)), None)
                self.assertIsNotNone(fresh, "the game left no place untouched")
                bare = pixel(*self.screen(fresh))
                self.programs.game("--send", "--kind", KIND, "--cloth", "felt", "--ball",
                                   f"{fresh[0]},{fresh[1]}").wait(timeout=30)
                wait_until(lambda: pixel(*self.screen(fresh)) != bare, what="the ball shown")
                self.assertTrue(self.aims_exactly(fresh), "a ball on the part of the table QJX could see")
                self.stop_qjx()
                self.programs.game("--close").wait(timeout=30)
                wait_until(lambda: not find_window(GAME_TITLE), what="the game closed")
                self.log.unlink()
                self.file.unlink()
        print(f"\n  learned after about {took['over the corner']} ticks with QJX over the corner, "
              f"{took['beside']} beside the game", flush=True)
        self.assertLessEqual(took["over the corner"], took["beside"] + 4)


    def test_the_table_is_learned_as_fast_with_the_shot_preview_ticked(self):
        """With "显示预测线" ticked and the cursor on the cloth, the preview's lines come and go over the table
        while it is learned: their pixels count as covered, and the table is learned in about as many ticks."""
        reg_set("ycfs", "1")
        self.play()
        started = time.monotonic()
        self.start_qjx_beside_the_game()
        move(*self.screen((400, 250)))
        took = math.ceil(self.wait_learned(started) / TICK)
        print(f"\n  learned after about {took} ticks with the preview ticked", flush=True)


def bmp_pixels(data):
    """The pixels of a 24-bit bottom-up BMP as 0xBBGGRR values, row by row from the top."""
    offset = int.from_bytes(data[10:14], "little")
    width, height = int.from_bytes(data[18:22], "little", signed=True), int.from_bytes(data[22:26], "little", signed=True)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        row = data[at:at + width * 3]
        rows.append([row[i] << 16 | row[i + 1] << 8 | row[i + 2] for i in range(0, len(row), 3)])
    return width, abs(height), rows


# Every colour QJX's overlay draws in (the aim's, the preview's) and its transparent key: none of them is one
# the stand-in ever draws.
OVERLAY_COLOURS = {0x0000FF, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0x00FF00, 0x0080FF, 0xFFFFC0}
PREVIEW_COLOURS = {0xFFFFFF, 0x00FF00, 0x0080FF}


class LearnedWithThePreviewShown(E2ETestCase):
    """QJX's picture of the green 8/9-ball table is wrong over a band of the playing area (as a game update
    might make it): QJX learns the table while the shot preview, drawn where the picture is right, shows."""

    BAND = (60, 180)  # the picture's wrong columns: over a sixth of the playing area, where no ball stands
    CUE, BALL, OTHER = (450, 300), (600, 200), (650, 350)

    def test_a_table_learned_with_the_preview_shown_holds_no_overlay_pixel(self):
        folder = Path(tempfile.mkdtemp(prefix="qjx-learn-preview-"))
        self.addCleanup(shutil.rmtree, folder, True)
        exe = folder / "QJX.exe"
        shutil.copy(BIN / "QJX.exe", exe)
        picture = bytearray((Path(__file__).resolve().parents[2] / "resources" / "templates" / "table3.bmp").read_bytes())
        width, height, rows = bmp_pixels(bytes(picture))
        self.assertEqual((width, height), TEMPLATE)
        offset, stride = int.from_bytes(picture[10:14], "little"), (width * 3 + 3) & ~3
        for y in range(height):
            for x in range(*self.BAND):
                at = offset + y * stride + x * 3
                picture[at:at + 3] = bytes((0x3C, 0x7A, 0x52))  # the felt's cloth, as the BMP keeps it
        (folder / "templates").mkdir()
        (folder / "templates" / "table3.bmp").write_bytes(bytes(picture))
        learned = learned_tables_folder() / f"table{KIND}-{TEMPLATE[0]}x{TEMPLATE[1]}.bmp"
        reg_set("mzfs", "1")
        reg_set("ycfs", "1")

        self.programs.game("--kind", KIND, "--at", f"{AT[0]},{AT[1]}", "--ball", "{},{}".format(*self.CUE),
                           "--ball", "{},{},0x1C1CC8".format(*self.BALL), "--ball", "{},{},0x20D0F0".format(*self.OTHER))
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
        self.programs.qjx(exe=exe)
        wait_until(lambda: status_text() == model.STATUS[KIND], timeout=10, what="the table recognised")
        moved = drag_qjx(lambda w: w.left > AT[0] + TEMPLATE[0], x=870, y=40)
        self.assertGreaterEqual(moved.left, AT[0] + TEMPLATE[0], "QJX's window is off the table")
        started = time.monotonic()
        move(self.BALL[0] + AT[0], self.BALL[1] + AT[1] + 40)  # the cloth below the red ball

        # The preview over the table: a row through the cue ball's path and one through the red ball's.
        def preview_shown():
            rows = pixels(AT[0] + 200, AT[1] + 250, 560, 1) + pixels(AT[0] + 200, AT[1] + 150, 560, 1)
            return any(v in PREVIEW_COLOURS for row in rows for v in row)
        wait_until(preview_shown, timeout=20, what="the preview shown")
        print(f"\n  the preview shown {time.monotonic() - started:.1f} s after the start", flush=True)
        wait_until(learned.exists, timeout=120, interval=0.5, what="the learned picture")
        print(f"  learned {time.monotonic() - started:.1f} s after the start, the preview shown", flush=True)
        self.assertTrue(preview_shown(), "the preview still shown as the picture was learned")

        width, height, rows = bmp_pixels(learned.read_bytes())
        self.assertEqual((width, height), TEMPLATE)
        found = {(x, y): v for y, row in enumerate(rows) for x, v in enumerate(row) if v in OVERLAY_COLOURS}
        self.assertEqual(len(found), 0, f"overlay pixels in the learned picture, as {dict(list(found.items())[:8])}")


class NothingToTell(E2ETestCase):
    def test_a_table_whose_built_in_picture_is_right_brings_no_learning_notice(self):
        """As scripts/demo leaves them: QJX's window a few pixels over the game's, on a table whose built-in
        picture is right. The notice line stays hidden, and QJX aims."""
        self.programs.game("--kind", 2, "--at", "0,0", "--ball", "300,200", "--ball", "520,330", "--ball", "700,260")
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
        self.programs.qjx()
        wait_until(lambda: status_text() == model.STATUS[2], timeout=10, what="the table recognised")
        drag_qjx(lambda w: 1000 <= w.left <= 1020, x=1010, y=40)  # over the game window's right edge
        started = time.monotonic()
        while time.monotonic() - started < 4 * TICK:
            self.assertEqual(notice_text(), "", "nothing to tell")
            time.sleep(0.25)


if __name__ == "__main__":
    unittest.main()
