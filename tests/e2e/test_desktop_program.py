"""The desktop program as a player meets it: the status line following the game, the overlay over the
game window, the options kept across runs, the warning box, dragging and exit."""

import time
import unittest

from qjx_e2e import (BIN, GAME_TITLE, MAIN_TITLE, E2ETestCase, children, click, close_window, find_window,
                     hotkey_free, move, pixel_list, probe, reg_get, reg_set, reg_set_dword, running, status_text,
                     wait_started, wait_until, windows, xdo)

LAYERED, TRANSPARENT, TOPMOST, TOOLWINDOW, NOACTIVATE = 0x80000, 0x20, 0x8, 0x80, 0x8000000


def control(text):
    for c in children(MAIN_TITLE):
        if c.text == text:
            return c
    raise AssertionError(f"no control {text!r} on the main window")


def click_control(text, button=1):
    c = control(text)
    click((c.left + c.right) // 2, (c.top + c.bottom) // 2, button)


def overlay_of(pid):
    for w in windows():
        if w.pid == pid and w.exstyle & LAYERED and w.text != MAIN_TITLE and "tooltips" not in w.cls:
            return w
    return None


def main_window():
    return find_window(MAIN_TITLE, visible_only=True)


def open_settings():
    m = main_window()
    click(m.left + 4 + 34, m.top + 224 + 7)  # the settings opener in the bottom-left corner
    wait_until(lambda: control("保存").left >= m.left, what="the settings page")


def wait_status(text, timeout=8.0):
    return wait_until(lambda: status_text() == text, timeout=timeout, what=f"status {text!r}")


class StatusLine(E2ETestCase):
    def test_status_goes_through_every_game_state(self):
        self.programs.qjx()
        # Before its first tracking tick the line reads "状态：" alone (the Win32 tests see that at once); here
        # a tick may have come by the time another program reads it.
        self.assertIn(status_text(), ("状态：", "状态：游戏未启动"))
        wait_status("状态：游戏未启动")

        self.programs.game("--kind", 1, "--at", "40,30")
        wait_status("状态：斯诺克原始窗口")
        for kind, text in [(2, "状态：斯诺克放大窗口"), (3, "状态：8,9球原始窗口"), (4, "状态：8,9球放大窗口")]:
            self.programs.game("--send", "--kind", kind)
            wait_status(text)

        self.programs.game("--send", "--kind", 4, "--cloth", "unknown")
        wait_status("状态：未知类型。")

        # Another program's window in front of the game's top-left corner.
        self.programs.game("--blocker", "0,0,500,200")
        wait_status("状态：游戏窗口被遮住。")

    def test_minimised_game(self):
        self.programs.qjx()
        self.programs.game("--kind", 3, "--at", "60,60", "--minimized")
        wait_status("状态：游戏处于最小化")


class Overlay(E2ETestCase):
    def test_overlay_lies_over_the_game_window(self):
        qjx = self.programs.qjx()
        self.programs.game("--kind", 1, "--at", "120,80")
        wait_status("状态：斯诺克原始窗口")
        game = find_window(GAME_TITLE)
        main = main_window()
        ov = wait_until(lambda: overlay_of(main.pid), what="the overlay window")
        ov = wait_until(lambda: (o := overlay_of(main.pid)) and o.left == game.left and o, what="overlay placed")
        self.assertEqual((ov.left, ov.top, ov.width), (game.left, game.top, game.width))
        # Down to the bottom of the bare table's picture from the first tick, before any aim measured a ball:
        # the ring round a bottom pocket (radius R + 2, below 438 + 12.2) lies inside it.
        self.assertEqual(ov.height, 462)
        self.assertEqual(ov.exstyle & (LAYERED | TRANSPARENT | TOPMOST | TOOLWINDOW | NOACTIVATE),
                         LAYERED | TRANSPARENT | TOPMOST | TOOLWINDOW | NOACTIVATE)
        self.assertFalse(ov.visible)  # nothing is shown before the first aim
        del qjx


class Options(E2ETestCase):
    def test_saved_options_survive_a_restart(self):
        self.programs.qjx()
        open_settings()
        self.assertEqual(control("自动").check, 1)
        click_control("右键")
        click_control("瞄准")
        wait_until(lambda: control("瞄准").check == 0, what="瞄准 unticked")
        self.assertIsNone(reg_get("mzfs"))  # nothing is written before the player saves
        click_control("保存")
        wait_until(lambda: reg_get("Check") == "11010", what="the saved options")
        self.assertEqual((reg_get("mzfs"), reg_get("wtfs")), ("1", "0"))
        m = main_window()
        self.assertLess(control("保存").right, m.left + 1)  # save closes the settings page

        self.programs.close()
        self.programs.qjx()
        self.assertEqual(control("右键").check, 1)
        self.assertEqual(control("自动").check, 0)
        self.assertEqual(control("瞄准").check, 0)
        self.assertEqual(control("显示辅助线").check, 1)

    def test_close_keeps_the_change_unsaved(self):
        self.programs.qjx()
        open_settings()
        click_control("快捷键(F2)")
        click_control("关闭")
        wait_until(lambda: control("快捷键(F2)").check == 1, what="the option still selected")
        self.assertIsNone(reg_get("mzfs"))

    def test_every_option_of_the_skinned_page_is_saved_as_before(self):
        qjx = self.programs.qjx()
        open_settings()
        # The page as a player sees it: the dark ground above the groups, the chosen option's mark in the
        # green accent, the group frame's ground under an option that is not chosen.
        m = main_window()
        auto, right = control("自动"), control("右键")
        ground, mark, unchosen = pixel_list([(m.left + 10, m.top + 40),
                                             (auto.left + 7, (auto.top + auto.bottom) // 2),
                                             (right.right - 2, (right.top + right.bottom) // 2)])
        self.assertEqual(ground, 0x2B221B)  # RGB 1B 22 2B, as COLORREF
        self.assertEqual(mark, 0x97DC3D)
        self.assertEqual(unchosen, 0x231C15)
        # Each click, saved, writes exactly what the plain page wrote: trigger, fine-tune, the two boxes.
        steps = [("快捷键(F2)", "2", "0", "11110"), ("右键", "1", "0", "11110"), ("自动", "0", "0", "11110"),
                 ("微调方式2", "0", "1", "11110"), ("微调方式1", "0", "0", "11110"),
                 ("显示辅助线", "0", "0", "10110"), ("瞄准", "0", "0", "10010"), ("显示辅助线", "0", "0", "11010")]
        for text, mzfs, wtfs, check in steps:
            with self.subTest(click=text):
                if control("保存").left < main_window().left:
                    open_settings()
                before = control(text).check
                click_control(text)
                if text in ("显示辅助线", "瞄准"):
                    wait_until(lambda: control(text).check == 1 - before, what=f"{text} toggled")
                else:
                    wait_until(lambda: control(text).check == 1, what=f"{text} chosen")
                click_control("保存")
                wait_until(lambda: (reg_get("mzfs"), reg_get("wtfs"), reg_get("Check")) == (mzfs, wtfs, check),
                           what=f"the options saved after {text}")
        del qjx

    def test_bad_stored_values_are_ignored(self):
        reg_set("mzfs", "7")
        reg_set_dword("wtfs", 1)
        reg_set("Check", "repeat:100000")
        self.programs.qjx()
        self.assertEqual([control(t).check for t in ("自动", "右键", "快捷键(F2)")], [1, 0, 0])
        self.assertEqual([control(t).check for t in ("微调方式1", "微调方式2")], [1, 0])
        self.assertEqual([control(t).check for t in ("显示辅助线", "瞄准")], [1, 1])
        self.assertEqual(reg_get("mzfs"), "7")  # left as it was: nothing is written until a save


class Warning(E2ETestCase):
    def test_non_green_cloth_warns_once(self):
        self.programs.qjx()
        self.programs.game("--kind", 2, "--at", "20,20", "--cloth", "nongreen")
        box = wait_until(lambda: find_window("错误提示：", visible_only=True), timeout=8, what="the warning")
        texts = [c.text for c in children("错误提示：")]
        self.assertIn("球桌背景颜色不是绿色，请设置为绿色！", texts)
        close_window("错误提示：")
        wait_until(lambda: not find_window("错误提示：", visible_only=True), what="the warning closed")
        time.sleep(4.5)  # two more tracking ticks with the same picture
        self.assertIsNone(find_window("错误提示：", visible_only=True))
        # A non-green cloth leaves the status line as it was.
        self.assertIn(status_text(), ("状态：", "状态：游戏未启动"))
        del box


class Dragging(E2ETestCase):
    def drag(self, x, y, dx, dy, button):
        move(x, y)
        xdo("mousedown", button)
        for i in range(1, 6):
            move(x + dx * i // 5, y + dy * i // 5)
            time.sleep(0.05)
        time.sleep(0.3)  # a hand rests before it lets go; the last move is handled first
        xdo("mouseup", button)
        time.sleep(0.3)

    def test_left_drag_on_the_main_page_moves_the_window(self):
        self.programs.qjx()
        m = main_window()
        self.drag(m.left + 200, m.top + 150, 60, 40, 1)
        moved = wait_until(lambda: (w := main_window()) and w.left != m.left and w, what="the window moved")
        # The move starts at the first motion with the button held, so it follows the mouse from there.
        self.assertIn((moved.left - m.left, moved.top - m.top), [(60, 40), (48, 32)])

    def test_right_drag_on_the_settings_page_does_not(self):
        self.programs.qjx()
        open_settings()
        m = main_window()
        self.drag(m.left + 380, m.top + 20, 60, 40, 3)
        self.assertEqual((main_window().left, main_window().top), (m.left, m.top))
        self.drag(m.left + 380, m.top + 20, 60, 40, 1)
        wait_until(lambda: main_window().left in (m.left + 60, m.left + 48), what="a left drag to move it")


class Exit(E2ETestCase):
    def test_exit_area_ends_the_program_and_frees_the_keys(self):
        self.programs.qjx()
        wait_started()
        self.assertFalse(hotkey_free(0x71))  # F2 is held while the program runs
        m = main_window()
        click(m.left + 368 + 14, m.top + 4 + 6)
        wait_until(lambda: not running("QJX.exe"), what="QJX to end")
        self.assertTrue(all(hotkey_free(vk) for vk in range(0x71, 0x79)))

    def test_closing_from_outside_runs_the_same_exit(self):
        self.programs.qjx()
        close_window(MAIN_TITLE)
        wait_until(lambda: not running("QJX.exe"), what="QJX to end")
        self.assertTrue(hotkey_free(0x71))


if __name__ == "__main__":
    unittest.main(verbosity=2)
