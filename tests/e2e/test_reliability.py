"""The whole program under load, faults and bad input, with the real QJX.exe and the stand-in game: a long
run of aims, clears and tracker ticks with its GDI objects, windows and memory read at the start and the
end and the last aims checked against the model; a flood of mouse events while another program counts
what reaches it; the game moved, closed, restarted and doubled around aims; the main window hidden or
minimised under the warning box; F2 held by another program; broken template files and absurd stored
options; and every way of closing, after which F2 reaches another program at once.
QJX_SOAK=long runs the soak for minutes instead of seconds (the hook flood test does the same)."""

import shutil
import subprocess
import time
import unittest
from pathlib import Path

import aim_model as model
from qjx_e2e import (BIN, BUILD, GAME_TITLE, MAIN_TITLE, E2ETestCase, KeyWindow, click, close_window, cursor,
                     find_window, hotkey_free, key, move, probe, reg_set, reg_set_dword, running, screen_pixels,
                     set_options, status_text, wait_cursor, wait_pixels, wait_started, wait_until, windows, xdo)
from soak_support import ClickCounter, HotkeyHolder, live_objects, memory, seconds

GAME_AT = (40, 30)
TABLE = model.TABLES[1]  # snooker in the normal window
A, B = (300, 200), (600, 300)  # window-relative balls, far apart so each aim leaves the other ball alone
WARNING = "错误提示："
WS_MINIMIZE = 0x20000000
MEMORY_MARGIN = 8 << 20  # growth of the working set over a soak that still counts as flat


def wait_status(text, timeout=8.0):
    return wait_until(lambda: status_text() == text, timeout=timeout, what=f"status {text!r}")


def x_pointer():
    """Where X has the pointer; QJX's cursor placement moves it. Much quicker to read than the probe."""
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True, timeout=10).stdout
    v = dict(line.split("=") for line in out.split())
    return int(v["X"]), int(v["Y"])


def right_release_at(p, timeout=8.0):
    """Points at screen p and releases the right button; returns where the cursor ends, once QJX has moved
    it (or p after `timeout`, long enough for a loaded machine: an aim comes back well before it)."""
    # One command, so no tracker tick falls between the move and the release.
    xdo("mousemove", "--sync", p[0], p[1], "click", 3)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        c = x_pointer()
        if c != tuple(p):
            return c
        time.sleep(0.02)
    return tuple(p)


CLOTH = (150, 400)  # window-relative bare cloth, more than three radii from both balls


def clear_aim(origin=GAME_AT):
    # Released on bare cloth far from the balls: the next tracker tick finds the cursor away from the ball
    # and leaves the aim cleared, so it cannot re-aim by itself before the next release. Kept on the game
    # window: Wine (8) misplaces the first button event after the pointer comes back from outside its
    # windows once a program has set the cursor, so a release there would aim nowhere.
    xdo("mousemove", "--sync", *screen(CLOTH, origin), "click", 1)


def screen(p, origin=GAME_AT):
    return p[0] + origin[0], p[1] + origin[1]


def overlay_at(origin):
    """True once QJX's overlay lies at `origin`: the tracking tick that places it there has also taken the
    game window's new place, which every later aim is worked out from."""
    main = find_window(MAIN_TITLE)
    return bool(main) and any(w.pid == main.pid and w.exstyle & 0x80000 and w.text == "" and (w.left, w.top) == origin
                              for w in windows())


def start_game(programs, at=GAME_AT, *extra):
    programs.game("--kind", 1, "--at", f"{at[0]},{at[1]}", "--ball", "%d,%d" % A, "--ball", "%d,%d" % B, *extra)


class Aims:
    """The model of successive aims: each aim's chained target is the contact point the aim before chose."""

    def __init__(self):
        self.chained = (0, 0)

    def next(self, ball):
        aim = model.solve(TABLE, ball, chained_target=self.chained)
        self.chained = aim.chosen
        return aim


class Soak(E2ETestCase):
    def test_aims_clears_and_ticks_in_a_row_hold_no_more_and_stay_exact(self):
        set_options(trigger_mode=1)
        self.programs.qjx()
        start_game(self.programs)
        wait_status(model.STATUS[1])
        aims = Aims()

        def aim_and_check(i, rest=False):
            ball = (A, B)[i % 2]
            expected = aims.next(ball)
            at = screen((ball[0] + 3, ball[1] - 2))
            self.assertEqual(right_release_at(at), screen(expected.chosen), f"aim {i + 1} at {ball}")
            if rest:  # a tracker tick or two with the cursor on the contact point: it keeps the same aim
                time.sleep(1.1)
                self.assertEqual(x_pointer(), screen(expected.chosen), f"aim {i + 1} after the tracker's ticks")
            return expected

        first = aim_and_check(0)
        wait_cursor(screen(first.chosen), what="the cursor as Windows has it")  # X and Windows agree
        clear_aim()
        time.sleep(0.6)
        objects0 = live_objects()
        self.assertIsNotNone(objects0, "QJX does not answer the live-object count")
        n = 1
        for _ in range(9):  # warm-up: the heap and every surface reach their working size
            aim_and_check(n)
            clear_aim()
            n += 1
        memory0 = memory()

        started, rests = time.monotonic(), 0
        deadline = started + seconds(40, 400)
        while time.monotonic() < deadline:
            rest = n % 10 == 0
            aim_and_check(n, rest)
            rests += rest
            clear_aim()
            n += 1
        # The last two aims: the overlay shows exactly what the model says.
        for _ in range(2):
            expected = aim_and_check(n)
            wait_pixels(GAME_AT, model.aim_pixels(TABLE, expected), what=f"aim {n + 1} drawn")
            clear_aim()
            n += 1
        took = time.monotonic() - started
        time.sleep(0.6)
        objects1, memory1 = live_objects(), memory()
        print(f"\nsoak: {n} aims and {n} clears in {took:.0f} s, {took / 0.5:.0f} tracker ticks "
              f"({rests} with the cursor resting on an aim); GDI objects, windows {objects0} -> {objects1}; "
              f"working set, Wine RSS {memory0} -> {memory1}")
        self.assertEqual(objects1, objects0)
        for before, after in zip(memory0, memory1):
            if before and after:
                self.assertLess(after - before, MEMORY_MARGIN, "memory grew with the run")
        self.assertEqual(status_text(), model.STATUS[1])


class InputFlood(E2ETestCase):
    def test_a_flood_of_clicks_reaches_another_program_unchanged(self):
        set_options(trigger_mode=1)
        self.programs.qjx()
        start_game(self.programs)
        wait_status(model.STATUS[1])
        # Five seconds in both modes: the minute-long flood runs through the hook in the Win32 flood test.
        # Over a minute, xdotool and the counting window fell behind each other on a loaded machine.
        duration = 5
        counter = ClickCounter(900, 700, 200, 150)
        self.addCleanup(counter.close)
        move(*counter.centre)
        sent = {1: 0, 3: 0, 4: 0, 5: 0}
        start = time.monotonic()
        while time.monotonic() - start < duration:
            for button, n in ((1, 400), (3, 100), (4, 250), (5, 250)):
                xdo("click", "--repeat", n, "--delay", 0, button)
                sent[button] += n
        took = time.monotonic() - start
        got = counter.counts(timeout=duration + 60)
        events = 2 * (sent[1] + sent[3]) + sent[4] + sent[5]
        print(f"\nflood: {events} button and wheel events in {took:.1f} s ({events / took:.0f}/s); received {got}")
        self.assertEqual((got["ldown"], got["lup"]), (sent[1], sent[1]))
        self.assertEqual((got["rdown"], got["rup"]), (sent[3], sent[3]))
        self.assertEqual(got["wheel"], sent[4] + sent[5])
        self.assertEqual(got["elsewhere"], 0)
        # And the program still aims exactly.
        expected = Aims().next(A)
        self.assertEqual(right_release_at(screen(A)), screen(expected.chosen))


class GameFaults(E2ETestCase):
    def test_game_moved_closed_restarted_and_doubled_during_aims(self):
        set_options(trigger_mode=1)
        self.programs.qjx()
        start_game(self.programs)
        wait_status(model.STATUS[1])
        aims = Aims()
        first = aims.next(A)
        self.assertEqual(right_release_at(screen(A)), screen(first.chosen))

        # Moved while the aim is shown and tracked: after the next tracking tick the aim follows the window.
        moved_to = (140, 90)
        # A scene line replaces the balls too, so it names them again.
        self.programs.game("--send", "--at", "%d,%d" % moved_to, "--ball", "%d,%d" % A,
                           "--ball", "%d,%d" % B).wait(timeout=30)
        wait_until(lambda: (g := find_window(GAME_TITLE)) and (g.left, g.top) == moved_to, what="the game moved")
        wait_until(lambda: overlay_at(moved_to), what="a tracking tick to find the game at its new place")
        self.assertEqual(status_text(), model.STATUS[1])
        clear_aim(moved_to)
        aim = aims.next(B)
        self.assertEqual(right_release_at(screen(B, moved_to)), screen(aim.chosen, moved_to), "aim after the move")

        # Closed while that aim is shown and tracked: the status says so.
        self.programs.game("--close").wait(timeout=30)
        wait_status("状态：游戏未启动")

        # Restarted as a new process at the first place: recognised again, and the aims are exact.
        start_game(self.programs)
        wait_status(model.STATUS[1])
        clear_aim()
        aim = aims.next(A)
        self.assertEqual(right_release_at(screen(A)), screen(aim.chosen), "aim after the restart")

        # A second game window while that aim is tracked: the game is whichever window the system finds
        # first by the title, and the next aim is at its ball.
        self.programs.game("--kind", 1, "--at", "500,520", "--ball", "%d,%d" % A, "--ball", "%d,%d" % B)
        wait_until(lambda: len([w for w in windows() if w.text == GAME_TITLE and w.visible]) == 2,
                   what="the second game window")
        game = find_window(GAME_TITLE, visible_only=True)
        origin = (game.left, game.top)
        wait_until(lambda: overlay_at(origin), what=f"a tracking tick to take the game window at {origin}")
        self.assertEqual(status_text(), model.STATUS[1])
        clear_aim(origin)
        aim = aims.next(B)
        self.assertEqual(right_release_at(screen(B, origin)), screen(aim.chosen, origin),
                         f"aim in the game window at {origin}")
        # One listing of the desktop's windows, taken while a game window is being made, once came back
        # without QJX's: the window is looked for until a listing has it (QJX gone fails here all the same).
        qjx = wait_until(lambda: find_window(MAIN_TITLE), what="QJX's window in the listing").pid
        overlay = [w for w in windows() if w.pid == qjx and w.exstyle & 0x80000 and w.text == "" and w.visible]
        self.assertEqual([(w.left, w.top) for w in overlay], [origin], "the overlay over that window")
        self.assertTrue(running("QJX.exe"))

    def test_main_window_hidden_or_minimised_while_the_warning_is_up(self):
        def hide():
            move(300, 300)  # X gives the keys to the window under the pointer: the game's
            key("F9")

        ways = {"hidden by F9": (hide, lambda w: not w.visible, hide),
                "minimised": (lambda: probe("minimize", MAIN_TITLE), lambda w: w.style & WS_MINIMIZE,
                              lambda: probe("restore", MAIN_TITLE))}
        for name, (away, gone, back) in ways.items():
            with self.subTest(way=name):
                self.programs.qjx()
                self.programs.game("--kind", 2, "--at", "20,20", "--cloth", "nongreen")
                wait_until(lambda: find_window(WARNING, visible_only=True), what="the warning")
                away()
                wait_until(lambda: gone(find_window(MAIN_TITLE)), what=f"the main window {name}")
                self.assertIsNotNone(find_window(WARNING, visible_only=True), "the warning stays up")
                close_window(WARNING)
                wait_until(lambda: not find_window(WARNING), what="the warning closed")
                back()
                wait_until(lambda: (w := find_window(MAIN_TITLE, visible_only=True)) and not w.style & WS_MINIMIZE,
                           what="the main window back")
                time.sleep(4.5)  # two more tracking ticks on the same cloth: no second box
                self.assertIsNone(find_window(WARNING))
                self.assertTrue(running("QJX.exe"))
                self.programs.close()


class Keys(E2ETestCase):
    def test_f2_held_by_another_program_leaves_the_other_seven_working(self):
        holder = HotkeyHolder(0x71)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.state, "held")
        set_options(trigger_mode=2)  # F2 would aim here if QJX had it
        self.programs.qjx()
        start_game(self.programs)
        wait_status(model.STATUS[1])
        self.assertEqual([hotkey_free(vk) for vk in range(0x72, 0x79)], [False] * 7)
        aim = model.solve(TABLE, A)
        bare = screen_pixels(GAME_AT, list(model.aim_pixels(TABLE, aim)))

        # F2 over the ball: the other program gets it and QJX does not aim.
        move(*screen(A))
        key("F2")
        time.sleep(1.0)
        self.assertEqual(cursor(), screen(A))
        self.assertEqual(screen_pixels(GAME_AT, list(bare)), bare)

        # F9 hides and shows the main window.
        key("F9")
        wait_until(lambda: not find_window(MAIN_TITLE, visible_only=True), what="F9 to hide the main window")
        key("F9")
        wait_until(lambda: find_window(MAIN_TITLE, visible_only=True), what="F9 to show it again")
        wait_until(lambda: holder.hits() == 1, what="F2 to reach the program holding it")

    def test_f3_and_f4_work_on_an_aim_while_f2_is_held_elsewhere(self):
        holder = HotkeyHolder(0x71)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.state, "held")
        set_options(trigger_mode=1)
        self.programs.qjx()
        start_game(self.programs)
        wait_status(model.STATUS[1])
        aims = Aims()
        first, second = aims.next(A), aims.next(B)
        drawn = model.aim_pixels(TABLE, second)
        guides = model.rebound_pixels(TABLE, B, A)
        self.assertEqual(right_release_at(screen(A)), screen(first.chosen))
        clear_aim()
        self.assertEqual(right_release_at(screen(B)), screen(second.chosen))
        wait_pixels(GAME_AT, drawn, what="the second aim")
        key("F3")
        wait_pixels(GAME_AT, guides, what="F3: the rebound lines")
        # F4 clears them for good. The cursor still rests on the contact point, so the tracker's next tick
        # shows the aim again by itself, but never the rebound lines.
        magenta = [p for p, c in guides.items() if c == model.MAGENTA]
        key("F4")
        wait_until(lambda: all(v != model.MAGENTA for v in screen_pixels(GAME_AT, magenta).values()),
                   what="F4: the rebound lines erased")
        time.sleep(1.1)
        self.assertTrue(all(v != model.MAGENTA for v in screen_pixels(GAME_AT, magenta).values()))
        wait_pixels(GAME_AT, drawn, what="the aim shown again by the tracker")
        key("F2")
        time.sleep(0.5)
        self.assertEqual(cursor(), screen(second.chosen))


class Exit(E2ETestCase):
    def test_every_way_of_closing_removes_the_hook_and_releases_the_keys(self):
        def exit_area():
            m = find_window(MAIN_TITLE, visible_only=True)
            click(m.left + 368 + 14, m.top + 4 + 6)

        def alt_f4():
            m = find_window(MAIN_TITLE, visible_only=True)
            click(m.left + 200, m.top + 150)  # the main window takes the keys
            key("alt+F4")

        def end_session():
            self.assertEqual(probe("end-session", MAIN_TITLE)[0], 0)

        ways = {"exit area": exit_area, "WM_CLOSE": lambda: close_window(MAIN_TITLE), "Alt+F4": alt_f4,
                "WM_ENDSESSION": end_session}
        for name, way in ways.items():
            with self.subTest(way=name):
                set_options(trigger_mode=1)
                self.programs.qjx()
                wait_started()
                self.assertFalse(hotkey_free(0x71))
                way()
                wait_until(lambda: not running("QJX.exe"), what=f"QJX to end ({name})")
                window = KeyWindow()
                key("F2")
                key("F9")
                self.assertEqual(window.keys(), [0x71, 0x78], name)
                self.assertTrue(all(hotkey_free(vk) for vk in range(0x71, 0x79)), name)
                # No hook is left behind: a flood of clicks reaches another program whole.
                counter = ClickCounter(900, 700, 200, 150)
                self.addCleanup(counter.close)
                move(*counter.centre)
                xdo("click", "--repeat", 50, "--delay", 0, 3)
                got = counter.counts(timeout=30)
                self.assertEqual((got["rdown"], got["rup"], got["elsewhere"]), (50, 50, 0), name)
                self.programs.close()


class BadInput(E2ETestCase):
    def test_broken_template_files_leave_the_built_in_pictures(self):
        templates = Path(__file__).resolve().parents[2] / "resources" / "templates"
        good = (templates / "table1.bmp").read_bytes()
        other_size = (templates / "table2.bmp").read_bytes()
        folder = BUILD / "reliability-templates"
        self.addCleanup(shutil.rmtree, folder, True)
        cases = {"truncated": good[: len(good) // 2], "another size": other_size,
                 "not a picture": b"these are not the pixels you are looking for\n" * 100, "empty": b""}
        expected = model.solve(TABLE, A)
        for name, content in cases.items():
            with self.subTest(template=name):
                shutil.rmtree(folder, ignore_errors=True)
                (folder / "templates").mkdir(parents=True)
                shutil.copy(BIN / "QJX.exe", folder / "QJX.exe")
                (folder / "templates" / "table1.bmp").write_bytes(content)
                set_options(trigger_mode=1)
                self.programs.qjx(exe=folder / "QJX.exe")
                start_game(self.programs)
                wait_status(model.STATUS[1])
                self.assertEqual(right_release_at(screen(A)), screen(expected.chosen), name)
                wait_pixels(GAME_AT, model.aim_pixels(TABLE, expected), what=f"the aim drawn ({name})")
                self.assertTrue(running("QJX.exe"))
                self.programs.close()

    def test_absurd_stored_options_start_with_the_defaults_and_aim(self):
        reg_set("Check", "repeat:1000000")  # two megabytes of text
        reg_set_dword("mzfs", 0xFFFFFFFF)
        reg_set("wtfs", "-99999999999999999999")
        self.programs.qjx()
        start_game(self.programs)
        wait_status(model.STATUS[1])
        # The default, automatic mode: resting on a ball aims at the next tracker tick.
        expected = model.solve(TABLE, A)
        move(*screen((A[0] + 2, A[1] + 1)))
        wait_cursor(screen(expected.chosen), what="the automatic aim")
        wait_pixels(GAME_AT, model.aim_pixels(TABLE, expected), what="the aim drawn")


if __name__ == "__main__":
    unittest.main(verbosity=2)
