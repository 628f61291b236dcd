"""One QJX at a time, as a player meets it: a double click too many brings the running QJX to the front
instead of starting a second one (which would blame "another program" for its own keys), a QJX hidden with
F9 comes back and hides again with the next F9, a newer download started beside an older QJX takes its
place (also one the browser named "QJX (1).exe"), a start beside a QJX too old to be asked to end says so
in a box, a start made while the running QJX answers nothing (it is ending, or stuck) leaves exactly one
QJX, --capture-template works beside a running QJX, and --forget-tables beside it makes the running one
forget what it learned too."""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import pe_version  # noqa: E402

import aim_model as model
from qjx_e2e import (BIN, GAME_TITLE, MAIN_TITLE, E2ETestCase, children, click, find_window, hotkey_free, key,
                     learned_tables_folder, move, notice_text, pids, probe, reg_set, wait_cursor, wait_until,
                     windows)

F2 = 0x71
BOX = "QJX"  # the message boxes have the program's title, like its main window
TICK = 2.0


def main_windows():
    return [w for w in windows() if w.cls == "QJX.Main"]


def box():
    return next((w for w in windows() if w.text == BOX and w.cls == "#32770" and w.visible), None)


def box_text():
    """Everything the box shows (its class told apart from the main window's)."""
    return probe("children", BOX, "#32770")[1]


class OneAtATime(E2ETestCase):
    def start_again(self, *args, exe=None):
        """Starts QJX.exe once more and returns its exit code once it has ended by itself."""
        return self.programs.start(exe or BIN / "QJX.exe", *args).wait(timeout=30)

    def test_a_second_start_leaves_one_qjx_holding_its_keys(self):
        self.programs.qjx()
        running = pids("QJX.exe")
        self.assertEqual(len(main_windows()), 1)

        self.assertEqual(self.start_again(), 0)
        self.assertEqual(pids("QJX.exe"), running, "the second start has ended, the first runs on")
        time.sleep(TICK)
        self.assertEqual(len(main_windows()), 1)
        self.assertNotIn("被其他程序占用", notice_text())
        self.assertFalse(hotkey_free(F2), "the running QJX still holds F2")

    def test_a_qjx_hidden_with_f9_comes_back_and_the_next_f9_hides_it_again(self):
        self.programs.qjx()
        self.programs.game("--kind", 1, "--at", "20,20")
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
        move(100, 100)  # X gives the keys to the window under the pointer: the game's, as in play
        key("F9")
        wait_until(lambda: not find_window(MAIN_TITLE, visible_only=True), what="QJX hidden by F9")

        self.assertEqual(self.start_again(), 0)
        wait_until(lambda: find_window(MAIN_TITLE, visible_only=True), what="QJX shown by the second start")
        self.assertEqual(len(main_windows()), 1)

        key("F9")
        wait_until(lambda: not find_window(MAIN_TITLE, visible_only=True), what="QJX hidden by the next F9")
        key("F9")
        wait_until(lambda: find_window(MAIN_TITLE, visible_only=True), what="QJX shown by F9 after that")

    def newer_download(self, name="QJX.exe", program="QJX.exe"):
        """QJX.exe copied to a folder of its own, as a player unpacks a newer release beside the old one."""
        folder = Path(tempfile.mkdtemp(prefix="qjx-newer-"))
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(BIN / program, folder / name)
        return folder / name

    def only_qjx(self, other_than):
        """The one main window of a QJX whose process is not `other_than`, once it is the only one shown."""
        ws = [w for w in main_windows() if w.visible]
        return ws[0] if len(ws) == 1 and ws[0].pid != other_than else None

    def takes_over(self, newer):
        """Starts `newer` beside the running QJX, which it ends and replaces; returns the newer one's process."""
        older = self.programs.qjx()
        [first] = main_windows()
        taking_over = self.programs.start(newer)
        wait_until(lambda: older.poll() is not None, timeout=20, what="the older QJX ended")
        wait_until(lambda: self.only_qjx(first.pid), timeout=20, what="the newer QJX's window alone")
        self.assertIsNone(taking_over.poll(), "the newer QJX runs on")
        wait_until(lambda: not hotkey_free(F2), what="the newer QJX holding F2")
        self.assertNotIn("被其他程序占用", notice_text(), "the older one had let go of its keys")
        return taking_over

    def test_a_qjx_from_another_program_file_ends_the_running_one_and_takes_its_place(self):
        newer = self.newer_download()
        taking_over = self.takes_over(newer)
        # Its main page shows the version its program file carries.
        version = pe_version.product_version(newer)
        self.assertIn(f"v{version}", [c.text for c in children(MAIN_TITLE)])

        # Started again from the newer file, it only comes to the front, as before.
        self.assertEqual(self.start_again(exe=newer), 0)
        self.assertIsNone(taking_over.poll())
        self.assertEqual(len(main_windows()), 1)

    def test_a_second_download_named_by_the_browser_takes_the_running_ones_place(self):
        # A browser saves the same file downloaded again as "QJX (1).exe": it is QJX all the same, by its
        # version resource, to the start and to the running QJX that must let it take over.
        self.takes_over(self.newer_download("QJX (1).exe"))

    def test_a_start_beside_a_qjx_that_will_not_end_says_so_in_a_box(self):
        # A QJX from before 1.1.0 knows no request to end and answers it with a no; it carries no version
        # resource, and is known by its file name, QJX.exe.
        older = self.programs.start(self.newer_download("QJX.exe", program="qjxprobe.exe"), "old-qjx", 60000)
        wait_until(main_windows, what="the older QJX's window")
        [first] = main_windows()

        started = time.monotonic()
        later = self.programs.start(self.newer_download("QJX (1).exe"))
        wait_until(box, timeout=30, what="the box")
        print(f"\nthe box shown {time.monotonic() - started:.1f} s after the start")
        self.assertIn("另一个瞄准器正在运行，它的版本较旧，不能自动退出。", box_text())
        self.assertIn("请先关闭正在运行的瞄准器，再运行一次。", box_text())
        self.assertEqual([w.pid for w in main_windows()], [first.pid], "no second QJX meanwhile")
        probe("close-box", BOX)
        self.assertEqual(later.wait(timeout=15), 1, "it ended, not running")
        self.assertIsNone(older.poll(), "the older one runs on")
        self.assertEqual([w.pid for w in main_windows()], [first.pid])

    def stop(self, unix_pids):
        """Stops processes where they are: a QJX that answers nothing and lets go of nothing."""
        for pid in unix_pids:
            os.kill(pid, signal.SIGSTOP)
        self.addCleanup(lambda: [self._signal(pid, signal.SIGCONT) for pid in unix_pids])

    @staticmethod
    def _signal(pid, sig):
        try:
            os.kill(pid, sig)
        except OSError:
            pass

    def test_a_start_beside_a_qjx_that_answers_nothing_ends_by_itself(self):
        self.programs.qjx()
        [first] = main_windows()
        self.stop(pids("QJX.exe"))
        self.assertEqual(self.start_again(), 0, "it gave up on its answer and on the lock, and ended")
        self.assertEqual([w.pid for w in main_windows()], [first.pid], "no second QJX")

    def test_a_start_made_while_the_running_qjx_ends_takes_its_place(self):
        older = self.programs.qjx()
        [first] = main_windows()
        stopped = pids("QJX.exe")
        self.stop(stopped)
        later = self.programs.start(BIN / "QJX.exe")
        # The later start finds the window and waits for an answer that never comes; meanwhile the running
        # QJX ends. (Should the end come before the later start has looked, it just finds the lock free.)
        wait_until(lambda: set(pids("QJX.exe")) - set(stopped), what="the later start's process")
        time.sleep(2)
        for pid in stopped:
            self._signal(pid, signal.SIGKILL)
        older.wait(timeout=15)
        wait_until(lambda: self.only_qjx(first.pid), timeout=20, what="the later start's window")
        self.assertIsNone(later.poll(), "one QJX is left: the later start")
        wait_until(lambda: not hotkey_free(F2), what="the later start holding F2")


class ForgetBesideARunningQjx(E2ETestCase):
    """The felt cloth no built-in picture has: QJX finds balls on it only with a picture of its own."""

    KIND, AT, TEMPLATE = 3, (40, 30), (800, 464)
    BALL = (300, 200)  # away from QJX's window, which stays where it opens, in the middle of the screen

    def setUp(self):
        super().setUp()
        folder = Path(tempfile.mkdtemp(prefix="qjx-single-"))
        self.addCleanup(shutil.rmtree, folder, True)
        self.exe = folder / "QJX.exe"
        shutil.copy(BIN / "QJX.exe", self.exe)
        self.captured = folder / "templates" / f"table{self.KIND}.bmp"
        self.learned = learned_tables_folder() / f"table{self.KIND}-{self.TEMPLATE[0]}x{self.TEMPLATE[1]}.bmp"
        self.table = model.TABLES[self.KIND]
        reg_set("mzfs", "1")  # right-button mode: an aim only where the test asks for one

    def screen(self, p):
        return p[0] + self.AT[0], p[1] + self.AT[1]

    def show(self, *balls):
        self.programs.game("--send", "--kind", self.KIND, "--cloth", "felt",
                           *sum((["--ball", f"{x},{y}"] for x, y in balls), [])).wait(timeout=30)
        time.sleep(0.5)

    def run_with_box(self, *args):
        """Runs QJX.exe with `args` beside the running one; returns (exit code, the box's texts)."""
        p = self.programs.start(self.exe, *args)
        wait_until(box, timeout=90, what="the box")
        texts = box_text()
        probe("close-box", BOX)
        return p.wait(timeout=15), texts

    def aims_at(self, ball):
        """A right release on the ball: True when the cursor lands on the contact point."""
        target = self.screen(model.solve(self.table, ball).chosen)
        at = self.screen((ball[0] + 3, ball[1] - 2))
        click(*at, button=3)
        try:
            wait_cursor(target, timeout=3, what=f"the cursor on the contact point of {ball}")
            return True
        except AssertionError:
            return False
        finally:
            click(*self.screen((100, 580)), button=1)  # a left release clears the aim
            time.sleep(0.3)

    def test_the_running_qjx_forgets_too_and_writes_nothing_back(self):
        self.programs.game("--kind", self.KIND, "--cloth", "felt", "--at", f"{self.AT[0]},{self.AT[1]}")
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
        self.programs.qjx(exe=self.exe)

        # The bare felt, taken beside the running QJX, becomes the picture it learned "in an earlier run".
        code, texts = self.run_with_box("--capture-template")
        self.assertEqual(code, 0, texts)
        self.assertIn("已保存球桌模板", texts)
        self.assertEqual(len(main_windows()), 1, "the capture opened no second main window")
        self.learned.parent.mkdir(parents=True, exist_ok=True)
        shutil.move(self.captured, self.learned)

        # QJX started again reads it and finds balls on the felt at once.
        probe("close", MAIN_TITLE, "QJX.Main")
        wait_until(lambda: not main_windows(), what="QJX closed")
        self.programs.qjx(exe=self.exe)
        self.show(self.BALL)
        self.assertTrue(wait_until(lambda: self.aims_at(self.BALL), timeout=12, what="an aim with the learned felt"))
        self.assertEqual(notice_text(), "")

        code, texts = self.run_with_box("--forget-tables")
        self.assertEqual(code, 0, texts)
        self.assertIn("已删除学到的球桌图片：1 个。", texts)
        self.assertIn("正在运行的瞄准器也已忘记学到的球桌。", texts)
        self.assertFalse(self.learned.exists())
        self.assertEqual(len(main_windows()), 1, "the running QJX runs on")

        # It has dropped the learned felt: it compares with its built-in cloth again, which finds no ball
        # where one stands (at most something bogus, where a felt pixel happens to equal the cloth's), and it
        # learns the table anew.
        self.assertFalse(self.aims_at(self.BALL), "an exact aim after forgetting")
        wait_until(lambda: notice_text().startswith("提示：正在学习球桌 "), timeout=2 * TICK + 2,
                   what="the learning notice")
        time.sleep(3 * TICK)
        self.assertFalse(self.learned.exists(), "the forgotten picture was written back")


if __name__ == "__main__":
    unittest.main(verbosity=2)
