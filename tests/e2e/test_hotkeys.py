"""The function keys as a player uses them while the game has the focus: F2 aims in the hotkey mode, F3
switches the rebound guides, F4 clears, F5-F8 fine-tune, F9 hides and shows QJX; and the keys belong to
other programs again once QJX has ended."""

import math
import time
import unittest

import aim_model as model
from qjx_e2e import (MAIN_TITLE, KeyWindow, click, close_window, cursor, find_window, hotkey_free, key, move,
                     running, screen_pixels, wait_cursor, wait_pixels, wait_started, wait_until)
from test_aim import TICK, AimCase

F2, F5, F9 = 0x71, 0x74, 0x78


class HotkeyMode(AimCase):
    def test_f2_aims_and_f8_moves_the_cursor_off_the_contact_point(self):
        a = (250, 250)
        self.start(4, (30, 30), [a], trigger_mode=2, fine_tune=1)
        r = self.table.radius
        aim = model.solve(self.table, a)
        drawn = model.aim_pixels(self.table, aim)
        bare = self.bare(drawn)

        # F2 over bare cloth finds nothing; a right release on the ball is not a trigger in this mode.
        cloth = (a[0] + 100, a[1] + 60)
        move(*self.screen(cloth))
        key("F2")
        click(*self.screen((a[0] + 3, a[1] + 3)), button=3)
        time.sleep(TICK)
        self.assertEqual(cursor(), self.screen((a[0] + 3, a[1] + 3)))
        self.assertEqual(self.bare(drawn), bare)

        key("F2")
        wait_cursor(self.screen(aim.chosen), what="the cursor on the contact point")
        self.expect_aim(aim, "the aim made by F2")

        # Fine-tune mode 2: each F8 moves the aim point one pixel right, and the tracker keeps the
        # cursor there.
        aside = (aim.chosen[0] + 3, aim.chosen[1])
        self.assertEqual(model.nearest_contact(aim.contacts, aside), aim.best)
        for _ in range(3):
            key("F8")
        wait_cursor(self.screen(aside), what="the cursor 3 pixels right of the contact point")
        time.sleep(TICK)
        self.assertEqual(cursor(), self.screen(aside))
        self.expect_aim(aim, "the aim still shown")  # the contact points themselves do not move

        # Leaving the ball ends the fine tuning: the next aim puts the cursor exactly on the contact point.
        away = (a[0], a[1] + math.ceil(3 * r))
        move(*self.screen(away))
        wait_pixels(self.origin, bare, what="the aim cleared")
        rest = (a[0] + 3, a[1] + 3)  # a spot from which the tracker, too, would choose the same pocket
        self.assertEqual(model.nearest_contact(aim.contacts, rest), aim.best)
        move(*self.screen(rest))
        key("F2")
        wait_cursor(self.screen(aim.chosen), what="the cursor back on the contact point itself")


class ReboundGuides(AimCase):
    def test_f3_draws_the_rebound_lines_between_the_last_two_balls_and_f4_clears(self):
        a, b = (300, 200), (600, 250)
        self.start(2, (40, 40), [a, b])  # automatic mode
        first = model.solve(self.table, a)
        second = model.solve(self.table, b, chained_target=first.chosen)
        guides = model.rebound_pixels(self.table, b, a)
        drawn = model.aim_pixels(self.table, second)
        bare = self.bare(list(drawn) + list(guides))

        # F3 with no aim shown does nothing.
        key("F3")
        time.sleep(TICK)
        self.assertEqual(self.bare(guides), {p: bare[p] for p in guides})

        move(*self.screen((a[0] + 2, a[1] + 2)))
        wait_cursor(self.screen(first.chosen), what="the first aim")
        move(*self.screen((b[0] - 2, b[1] + 2)))
        wait_cursor(self.screen(second.chosen), what="the second aim")
        self.expect_aim(second, "the second aim")

        key("F3")
        wait_pixels(self.origin, guides, what="the rebound lines between the two balls")

        # F3 again goes back to following the cursor: the guides are erased and the aim redrawn.
        key("F3")
        wait_until(lambda: all(v != model.MAGENTA for v in screen_pixels(self.origin, list(guides)).values()),
                   what="the rebound lines erased")
        self.expect_aim(second, "the aim redrawn")

        key("F3")
        wait_pixels(self.origin, guides, what="the rebound lines again")
        key("F4")
        wait_pixels(self.origin, bare, what="the overlay cleared by F4")
        time.sleep(TICK)
        self.assertEqual(self.bare(bare), bare)  # and nothing comes back
        self.assertEqual(cursor(), self.screen(second.chosen))


class PocketTuning(AimCase):
    def test_f5_moves_the_pockets_left_at_the_next_tracking_tick(self):
        a = (120, 350)
        self.start(3, (50, 40), [a], fine_tune=0)  # automatic mode, fine-tune mode 1
        r = self.table.radius
        aim = model.solve(self.table, a)
        tuned = model.solve(self.table, a, table_left=-5)
        self.assertNotEqual(tuned.chosen, aim.chosen)
        # The tracker recomputes only the chosen pocket's contact point and then takes the contact point
        # nearest the cursor, which still rests on the old one: here that is the same pocket's.
        contacts = list(aim.contacts)
        contacts[aim.best] = tuned.contacts[aim.best]
        self.assertEqual(model.nearest_contact(contacts, aim.chosen), aim.best)
        # The rightmost pixel of the circle round each top pocket, before and after the move.
        before = {(x + round(r), y): model.RED for x, y in self.table.pockets()[:3]}
        after = {(x + round(r), y): model.RED for x, y in self.table.pockets(table_left=-5)[:3]}
        bare = self.bare(before)

        move(*self.screen((a[0] + 1, a[1] - 2)))
        wait_cursor(self.screen(aim.chosen), what="the cursor on the contact point")
        wait_pixels(self.origin, before, what="the circles round the pockets")

        key("F5")
        # The tracking tick moves the pockets; the tracker then recomputes the chosen contact point from
        # the moved pocket and puts the cursor on it. The aim point itself is not tuned in this mode.
        wait_cursor(self.screen(tuned.chosen), timeout=8, what="the cursor on the moved pocket's contact point")
        wait_pixels(self.origin, after, what="the circles round the moved pockets")
        wait_pixels(self.origin, bare, what="nothing left at the old pocket circles")


class KeysOfTheProgram(AimCase):
    def test_f9_hides_and_shows_the_window_and_the_keys_return_to_others_after_exit(self):
        self.programs.qjx()
        self.programs.game("--kind", 1, "--at", "60,50")
        wait_started()  # its keys are taken: F2 and F9 go to QJX, not to the key window
        window = KeyWindow()
        key("F2")
        key("F9")
        wait_until(lambda: not find_window(MAIN_TITLE, visible_only=True), what="the main window hidden")
        key("a")
        # Another program with the focus gets none of the program's keys, only the others.
        self.assertEqual(window.keys(), [0x41])
        move(300, 300)  # X gives the keys to the window under the pointer: here the game's
        key("F9")
        wait_until(lambda: find_window(MAIN_TITLE, visible_only=True), what="the main window shown again")

        close_window(MAIN_TITLE)
        wait_until(lambda: not running("QJX.exe"), what="QJX to end")
        self.programs.game("--close").wait(timeout=30)
        wait_until(lambda: not running("standin.exe"), what="the game to end")
        window = KeyWindow()
        key("F2")
        key("F9")
        self.assertEqual(window.keys(), [F2, F9])


class KeysOnlyInTheGame(AimCase):
    """"只在游戏中用热键": the keys belong to whichever program is in front, unless it is the game or QJX."""

    BALL = (250, 250)
    # A spot of the game window below the table (its bottom panel), clear of QJX's centred window.
    PANEL = (100, 700)

    def test_ticked_another_program_gets_f5_and_the_game_in_front_gets_f2_back(self):
        # Wine 8 raises no foreground event when another program comes to the front (Windows does): QJX
        # notices it at its next tracking tick, every two seconds, there.
        self.start(4, (30, 30), [self.BALL], trigger_mode=2, keys_only_in_game=True)
        aim = model.solve(self.table, self.BALL)
        wait_until(lambda: not hotkey_free(F5), what="F5 held while QJX is in front")

        window = KeyWindow(ms=30000)
        started = time.monotonic()
        wait_until(lambda: hotkey_free(F5), timeout=2 * TICK + 2, what="F5 given back once another program is in front")
        print(f"\nF5 given back {time.monotonic() - started:.1f} s after another program came to the front")
        self.assertTrue(hotkey_free(F2))
        key("F5")
        key("F9")
        self.assertEqual(window.keys(), [F5, F9], "the program in front gets the keys itself")
        self.assertTrue(find_window(MAIN_TITLE, visible_only=True), "F9 did not hide QJX")

        # A player clicks into the game (not on the table): the keys are QJX's again, and F2 aims.
        click(*self.screen(self.PANEL))
        wait_until(lambda: not hotkey_free(F2), what="F2 taken again with the game in front")
        move(*self.screen((self.BALL[0] + 3, self.BALL[1] + 3)))
        key("F2")
        wait_cursor(self.screen(aim.chosen), what="the cursor on the contact point after F2")
        self.expect_aim(aim, "the aim made by F2")

    def test_unticked_f5_never_reaches_another_program(self):
        self.start(4, (30, 30), [self.BALL], trigger_mode=2)
        window = KeyWindow()
        key("F5")
        key("a")
        self.assertEqual(window.keys(), [0x41], "F5 stays QJX's with another program in front")
        self.assertFalse(hotkey_free(F5))


if __name__ == "__main__":
    unittest.main(verbosity=2)
