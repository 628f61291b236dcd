"""What a player meets on a real Windows desktop, tried as a player would: QJX never takes its own drawings
on the overlay for a ball (a second F2 without moving the mouse, F2 on a rebound line over bare cloth), and
the notice line says what is out of its reach (F2 held by another program before QJX starts)."""

import time
import unittest

import aim_model as model
from qjx_e2e import (click, cursor, key, move, notice_line, notice_text, screen_pixels, seed_learned_table,
                     set_options, wait_cursor, wait_pixels, wait_until)
from soak_support import HotkeyHolder
from test_aim import TICK, AimCase


class OwnDrawings(AimCase):
    def test_a_second_f2_without_moving_the_mouse_moves_nothing(self):
        a = (300, 200)
        self.start(2, (40, 40), [a], trigger_mode=2)
        aim = model.solve(self.table, a)
        move(*self.screen((a[0] + 3, a[1] - 2)))
        key("F2")
        wait_cursor(self.screen(aim.chosen), what="the cursor on the contact point")
        self.expect_aim(aim, "the aim made by F2")

        # The cursor now rests on the end of the cyan line inside the red contact circle: bare cloth under
        # QJX's own drawing. A second F2 finds no ball there, so the cursor stays and the aim stays drawn.
        time.sleep(TICK)
        for _ in range(2):
            key("F2")
            time.sleep(TICK)
            self.assertEqual(cursor(), self.screen(aim.chosen))
            self.expect_aim(aim, "the same aim still drawn")

    def test_f2_on_a_rebound_line_over_bare_cloth_finds_nothing(self):
        a, b = (300, 200), (600, 250)
        self.start(2, (40, 40), [a, b], trigger_mode=2)
        first = model.solve(self.table, a)
        second = model.solve(self.table, b, chained_target=first.chosen)
        guides = model.rebound_pixels(self.table, b, a)

        move(*self.screen((a[0] + 2, a[1] + 2)))
        key("F2")
        wait_cursor(self.screen(first.chosen), what="the first aim")
        # Far from the first ball the tracker clears that aim; F2 on the second ball aims at it.
        move(*self.screen((b[0] - 2, b[1] + 2)))
        time.sleep(TICK)
        key("F2")
        wait_cursor(self.screen(second.chosen), what="the second aim")
        key("F3")
        wait_pixels(self.origin, guides, what="the rebound lines between the two balls")

        # A pixel of the magenta line between the balls, on bare cloth far from both.
        on_line = [p for p, c in guides.items() if c == model.MAGENTA][0]
        move(*self.screen(on_line))
        time.sleep(TICK)
        self.assertEqual(screen_pixels(self.origin, [on_line])[on_line], model.MAGENTA)
        key("F2")
        # Nothing is found: the key only puts the cursor back on the chosen contact point of the aim shown,
        # and the rebound lines stay.
        wait_cursor(self.screen(second.chosen), what="the cursor back on the aim's own contact point")
        time.sleep(TICK)
        self.assertEqual(cursor(), self.screen(second.chosen))
        wait_pixels(self.origin, guides, what="the rebound lines still drawn")


class NoticeLine(AimCase):
    def test_the_notice_line_is_hidden_when_there_is_nothing_to_tell(self):
        a = (300, 200)
        seed_learned_table(1)  # learned in an earlier run: nothing left to learn either
        self.start(1, (60, 50), [a], trigger_mode=1)
        line = notice_line()
        self.assertIsNotNone(line, "QJX has a notice line under its status line")
        self.assertFalse(line.visible)
        self.assertEqual(line.text, "")
        # An aim that puts the cursor where it belongs tells nothing either.
        aim = model.solve(self.table, a)
        click(*self.screen((a[0] + 3, a[1] - 2)), button=3)
        wait_cursor(self.screen(aim.chosen), what="the cursor on the contact point")
        time.sleep(TICK)
        self.assertEqual(notice_text(), "")

    def test_f2_held_by_another_program_before_qjx_starts_is_told(self):
        holder = HotkeyHolder(0x71)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.state, "held")
        set_options(trigger_mode=2)
        self.programs.qjx()
        wait_until(lambda: notice_text() == "提示：F2 被其他程序占用", what="the notice that F2 is taken")
        line = notice_line()
        self.assertTrue(line.visible)


if __name__ == "__main__":
    unittest.main(verbosity=2)
