"""A game window stretched by display scaling, as a player on a 125 %, 150 % or 200 % desktop has it: the
stand-in shows its table stretched with filtering (--scale), QJX names the table, aims at nothing until it
has a picture of the stretched table, and once `QJX.exe --capture-template` has saved one, the running QJX
aims with it at once: the cursor lands on the contact point worked out in physical pixels, the tracker
snaps a nearby cursor onto it, and F3 draws the rebound lines; in the automatic mode a cursor resting on a
ball aims too. Prints, per scale, how long the table took to be named and how exactly each aim landed."""

import os
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import aim_model as model
from qjx_e2e import (BIN, GAME_TITLE, MAIN_TITLE, E2ETestCase, click, cursor, find_window, key, move, pixel_list,
                     probe, set_options, status_text, wait_cursor, wait_pixels, wait_until, windows, xdo)

BOX, BOX_CLASS = "QJX", "#32770"  # the capture's message box
KIND = 3  # the 800 x 600 8/9-ball table: the largest stretch that still fits the test screen
AT = (10, 10)
BALL_A, BALL_B = (300, 200), (560, 330)  # logical pixels of the unstretched table
REPORT = []


def screen_size():
    left, top, right, bottom = map(int, probe("monitors")[1].split()[:4])
    return right - left, bottom - top


def send(tokens, changed):
    """A scene line for the running stand-in (it keeps its scale); returns once the screen shows the new
    scene at each screen point of `changed`, where the line puts a ball or takes one away."""
    wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
    before = pixel_list(changed)
    import subprocess
    subprocess.run(["wine", str(BIN / "standin.exe"), "--send", *map(str, tokens)], capture_output=True, timeout=60)
    wait_until(lambda: all(now != then for now, then in zip(pixel_list(changed), before)),
               what=f"the scene {' '.join(map(str, tokens))} on the screen")


class DisplayScale(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.folder = Path(tempfile.mkdtemp(prefix="qjx-scale-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.exe = self.folder / "QJX.exe"
        shutil.copy(BIN / "QJX.exe", self.exe)

    def screen(self, p):
        return p[0] + AT[0], p[1] + AT[1]

    def capture(self):
        """Runs the capture beside the running QJX; its box has QJX's title, so it is told by its class."""
        p = self.programs.start(self.exe, "--capture-template")
        wait_until(lambda: any(w.text == BOX and w.cls == BOX_CLASS and w.visible for w in windows()), timeout=20,
                   what="the capture's message box")
        texts = probe("children", BOX, BOX_CLASS)[1]
        probe("close", BOX, BOX_CLASS)
        return p.wait(timeout=15), texts

    def move_main_window_off_the_table(self, sw, sh):
        """QJX opens in the middle of the screen, over the stretched table: a player drags it aside, here to
        the bottom-right corner, below the table's bottom rail at every scale tested."""
        main = next(w for w in windows() if w.text == MAIN_TITLE and w.cls == "QJX.Main")
        x, y = main.left + 200, main.top + 150
        dx, dy = sw - main.right, sh - main.bottom
        move(x, y)
        xdo("mousedown", 1)
        # The move starts at the first motion with the button held, which must still be over the window.
        for i in range(1, 11):
            move(x + dx * i // 10, y + dy * i // 10)
            time.sleep(0.05)
        time.sleep(0.3)
        xdo("mouseup", 1)
        wait_until(lambda: next(w for w in windows() if w.text == MAIN_TITLE and w.cls == "QJX.Main").top > main.top,
                   what="QJX's window dragged aside")

    def aim_at(self, table, percent, ball, chained=(0, 0)):
        """Right release on the ball; returns (where the cursor landed, the centre QJX found, exact?)."""
        centre = model.stretched_centre(ball, percent)
        release = self.screen((centre[0] + 3, centre[1] - 2))
        click(*release, button=3)
        landed = wait_until(lambda: (lambda c: c if c != release else None)(cursor()),
                            what="the cursor on a contact point")
        time.sleep(0.3)
        landed = cursor()
        expected = self.screen(model.solve(table, centre, chained_target=chained).chosen)
        exact = landed == expected
        self.assertLessEqual(abs(landed[0] - expected[0]), 1, (landed, expected))
        self.assertLessEqual(abs(landed[1] - expected[1]), 1, (landed, expected))
        # The centre QJX found: the one next to the model's whose aim lands where the cursor did.
        found = [(centre[0] + dx, centre[1] + dy) for dy in (0, -1, 1) for dx in (0, -1, 1)
                 if self.screen(model.solve(table, (centre[0] + dx, centre[1] + dy), chained_target=chained).chosen)
                 == landed]
        self.assertTrue(found, f"no centre within a pixel of {centre} aims at {landed}")
        return landed, found[0], exact

    def open_scaled(self, percent, trigger_mode):
        """The stretched bare table and QJX beside it, its window dragged aside; returns (table as the
        stretched window shows it, width, height, seconds until the status named the table)."""
        width, height = model.to_physical(799, percent) + 1, model.to_physical(599, percent) + 1
        sw, sh = screen_size()
        if AT[0] + width > sw or AT[1] + height > sh:
            self.skipTest(f"a {width}x{height} window does not fit the {sw}x{sh} test screen")
        table = model.stretched_table(model.TABLES[KIND], percent)
        set_options(trigger_mode=trigger_mode)

        started = time.monotonic()
        self.programs.game("--kind", KIND, "--at", f"{AT[0]},{AT[1]}", "--scale", percent / 100)
        # The game first, so that QJX's window opens above it and can be dragged aside.
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
        self.programs.qjx(exe=self.exe)
        wait_until(lambda: status_text() == model.STATUS[KIND], timeout=10, what="the stretched table named")
        named = time.monotonic() - started
        game = find_window(GAME_TITLE)
        self.assertEqual((game.width, game.height), (width, height))
        self.move_main_window_off_the_table(sw, sh)
        return table, width, height, named

    def run_scale(self, percent):
        table, width, height, named = self.open_scaled(percent, trigger_mode=1)

        # No picture of the stretched table yet: a right release on a ball finds nothing.
        centre = model.stretched_centre(BALL_A, percent)
        send(["--ball", f"{BALL_A[0]},{BALL_A[1]}"], [self.screen(centre)])
        release = self.screen((centre[0] + 3, centre[1] - 2))
        click(*release, button=3)
        time.sleep(1.0)
        self.assertEqual(cursor(), release, "aimed without a picture of the stretched table")

        # The bare table captured at its physical size, under a name with the size.
        send(["--kind", KIND], [self.screen(centre)])
        code, texts = self.capture()
        self.assertEqual(code, 0, texts)
        name = f"table{KIND}_{width}x{height}.bmp"
        self.assertIn(name, texts)
        self.assertTrue((self.folder / "templates" / name).exists())
        captured = time.monotonic()

        # The running QJX aims with it at once.
        send(["--ball", f"{BALL_A[0]},{BALL_A[1]}", "--ball", f"{BALL_B[0]},{BALL_B[1]}"],
             [self.screen(model.stretched_centre(b, percent)) for b in (BALL_A, BALL_B)])
        move(*self.screen((20, 20)))
        first_landed, first_centre, first_exact = self.aim_at(table, percent, BALL_A)
        first_aim = time.monotonic() - captured

        # The tracker snaps a cursor that rests near the contact point onto it.
        nudged = (first_landed[0] + 2, first_landed[1] + 1)
        move(*nudged)
        wait_cursor(first_landed, what="the cursor snapped back onto the contact point")

        # A left release clears; the second ball's aim is chained to the first aim's contact point.
        cloth = self.screen(model.stretched_centre((420, 380), percent))
        click(*cloth, button=1)
        time.sleep(0.7)
        chained = (first_landed[0] - AT[0], first_landed[1] - AT[1])
        second_landed, second_centre, second_exact = self.aim_at(table, percent, BALL_B, chained)

        # F3: the rebound lines between the two balls, in physical pixels.
        key("F3")
        wait_pixels(AT, model.rebound_pixels(table, second_centre, first_centre), what="the rebound lines")

        REPORT.append(f"{percent}%: window {width}x{height}, table named {named:.1f} s after start, "
                      f"first aim {first_aim:.1f} s after the capture; aims "
                      f"{'exact' if first_exact else 'within 1 px'}, {'exact' if second_exact else 'within 1 px'}")

    def test_150_automatic(self):
        # Resting on a ball aims: the measured radius of a ball with a blended edge passes the size check.
        percent = 150
        table, width, height, _ = self.open_scaled(percent, trigger_mode=0)
        code, texts = self.capture()
        self.assertEqual(code, 0, texts)
        centre = model.stretched_centre(BALL_A, percent)
        send(["--ball", f"{BALL_A[0]},{BALL_A[1]}"], [self.screen(centre)])
        rest = self.screen((centre[0] + 2, centre[1] + 1))
        move(*rest)
        landed = wait_until(lambda: (lambda c: c if c != rest else None)(cursor()), what="the automatic aim")
        expected = self.screen(model.solve(table, centre).chosen)
        self.assertLessEqual(abs(landed[0] - expected[0]), 1, (landed, expected))
        self.assertLessEqual(abs(landed[1] - expected[1]), 1, (landed, expected))
        REPORT.append(f"{percent}% automatic: the resting cursor aimed, "
                      f"{'exact' if landed == expected else 'within 1 px'}")

    def test_125(self):
        self.run_scale(125)

    def test_150(self):
        self.run_scale(150)

    def test_200(self):
        self.run_scale(200)

    @classmethod
    def tearDownClass(cls):
        for line in REPORT:
            print("display scale:", line)
        super().tearDownClass()


if __name__ == "__main__":
    unittest.main(verbosity=2)
