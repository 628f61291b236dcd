"""Aiming as a player does it, with the real QJX.exe and the stand-in game: where the cursor lands and
what the overlay shows, checked against contact points worked out independently (aim_model)."""

import math
import time
import unittest

import aim_model as model
from qjx_e2e import (E2ETestCase, click, cursor, find_window, GAME_TITLE, move, screen_pixels, set_options,
                     status_text, wait_cursor, wait_pixels, wait_until, xdo)

TICK = 0.7  # a little more than one tracker tick: long enough to show that nothing happens


class AimCase(E2ETestCase):
    """Starts QJX with the given options and the stand-in with a scene; keeps what the bare scene shows
    at the pixels a drawing would cover, to see the overlay cleared again."""

    def start(self, kind, at, balls, **options):
        set_options(**options)
        self.programs.qjx()
        self.table = model.TABLES[kind]
        self.origin = at
        args = ["--kind", kind, "--at", f"{at[0]},{at[1]}"]
        for b in balls:
            args += ["--ball", f"{b[0]},{b[1]}"]
        self.programs.game(*args)
        wait_until(lambda: status_text() == model.STATUS[kind], what="the table recognised")
        game = find_window(GAME_TITLE)
        self.assertEqual((game.left, game.top), tuple(at))

    def screen(self, p):
        return p[0] + self.origin[0], p[1] + self.origin[1]

    def bare(self, points):
        """What the game shows at these window-relative points with nothing drawn over it."""
        return screen_pixels(self.origin, list(points))

    def expect_aim(self, aim, what, **offsets):
        wait_pixels(self.origin, model.aim_pixels(self.table, aim, **offsets), what=what)

    def expect_bare(self, bare, what):
        wait_pixels(self.origin, bare, what=what)


class RightButton(AimCase):
    def test_right_release_aims_left_release_clears_and_the_next_aim_chains(self):
        a, b = (300, 200), (880, 150)
        self.start(2, (40, 40), [a, b], trigger_mode=1)
        first = model.solve(self.table, a)
        self.assertEqual(first.best, 2)  # towards the top-middle pocket
        drawn_first = model.aim_pixels(self.table, first)
        bare = self.bare(drawn_first)

        # A right release on the ball: the cursor goes onto the contact point for the nearest pocket and
        # the overlay shows the six red contact circles, the yellow one and the cyan line.
        click(*self.screen((a[0] + 4, a[1] - 3)), button=3)
        wait_cursor(self.screen(first.chosen), what="the cursor on the contact point")
        self.expect_aim(first, "the first aim")

        # Off the table the drawing is only hidden; back near the ball the aim is shown again.
        move(*self.screen((a[0], 20)))
        self.expect_bare(bare, "the overlay erased while the cursor is off the table")
        back = (a[0] - 10, a[1] + 15)
        self.assertEqual(model.nearest_contact(first.contacts, back), first.best)
        move(*self.screen(back))
        wait_cursor(self.screen(first.chosen), what="the cursor back on the contact point")
        self.expect_aim(first, "the aim shown again")

        # A left release anywhere clears it; away from the ball it stays cleared.
        cloth = (a[0] + 150, a[1] + 120)
        click(*self.screen(cloth), button=1)
        self.expect_bare(bare, "the overlay cleared by a left release")

        # A right release on bare cloth finds nothing: no drawing, the cursor stays where it was.
        click(*self.screen((cloth[0] + 20, cloth[1])), button=3)
        time.sleep(TICK)
        self.assertEqual(cursor(), self.screen((cloth[0] + 20, cloth[1])))
        self.assertEqual(self.bare(drawn_first), bare)

        # The second ball: its yellow circle is the contact point that sends it to the first aim's
        # chosen contact point, a combination shot.
        second = model.solve(self.table, b, chained_target=first.chosen)
        self.assertEqual(second.best, 3)
        click(*self.screen((b[0] - 5, b[1] + 2)), button=3)
        wait_cursor(self.screen(second.chosen), what="the cursor on the second contact point")
        self.expect_aim(second, "the second aim with the chained target")
        self.assertEqual(self.bare(drawn_first), bare)  # nothing is left of the first aim


class Options(AimCase):
    def test_lines_and_cursor_placement_are_switched_separately(self):
        a = (400, 200)
        rest = (a[0] + 3, a[1] - 2)
        for show_lines, place_cursor in [(False, True), (True, False)]:
            with self.subTest(show_lines=show_lines, place_cursor=place_cursor):
                self.start(1, (60, 50), [a], trigger_mode=1, show_lines=show_lines, place_cursor=place_cursor)
                aim = model.solve(self.table, a)
                # Only the circles: without the cursor placed the tracker may choose another line.
                circles = {p: c for p, c in model.aim_pixels(self.table, aim).items() if c != model.CYAN}
                bare = self.bare(circles)
                click(*self.screen(rest), button=3)
                if place_cursor:
                    wait_cursor(self.screen(aim.chosen), what="the cursor on the contact point")
                else:
                    wait_pixels(self.origin, circles, what="the aim drawn")
                time.sleep(TICK)
                self.assertEqual(cursor(), self.screen(aim.chosen if place_cursor else rest))
                self.assertEqual(self.bare(circles), circles if show_lines else bare)
                self.programs.close()


class Automatic(AimCase):
    def test_resting_on_a_ball_aims_and_moving_three_radii_away_or_a_left_click_clears(self):
        a, b = (150, 150), (620, 300)
        self.start(1, (60, 50), [a, b])  # the default options: automatic mode, lines and cursor on
        r = self.table.radius
        first = model.solve(self.table, a)
        bare = self.bare(model.aim_pixels(self.table, first))

        # The cursor at rest on the ball: the next tracker tick aims.
        move(*self.screen((a[0] + 2, a[1] + 1)))
        wait_cursor(self.screen(first.chosen), what="the cursor on the contact point")
        self.expect_aim(first, "the automatic aim")

        # Within three radii the aim follows the cursor: the contact point nearest to it is chosen and
        # the cursor is put on it. 30 pixels is just inside 3R = 30.6.
        near = (a[0], a[1] + 30)
        self.assertLess(math.dist(near, a), 3 * r)
        n = model.nearest_contact(first.contacts, near)
        self.assertNotEqual(n, first.best)
        move(*self.screen(near))
        wait_cursor(self.screen(first.contacts[n]), what="the cursor on the contact point nearest to it")
        chosen = model.Aim(a, first.contacts, n, first.chained_target)
        wait_pixels(self.origin, {p: c for p, c in model.aim_pixels(self.table, chosen).items()
                                  if c == model.CYAN}, what="the line to the newly chosen pocket")

        # One pixel farther, 31 > 3R: the aim is cleared, and the cursor on bare cloth starts no new one.
        away = (a[0], a[1] + 31)
        move(*self.screen(away))
        self.expect_bare(bare, "the overlay cleared")
        time.sleep(TICK)
        self.assertEqual(cursor(), self.screen(away))
        self.assertEqual(self.bare(bare), bare)

        # Resting on the second ball aims at it, chained to the contact point last chosen at the first.
        second = model.solve(self.table, b, chained_target=first.contacts[n])
        bare_second = self.bare(model.aim_pixels(self.table, second))
        move(*self.screen((b[0] - 3, b[1] - 3)))
        wait_cursor(self.screen(second.chosen), what="the cursor on the second contact point")
        self.expect_aim(second, "the second automatic aim")

        # A left click where the cursor rests clears the aim for good: the contact point is bare cloth,
        # so the tracker finds no ball there to aim at again.
        xdo("click", 1)
        self.expect_bare(bare_second, "the overlay cleared by a left click")
        time.sleep(TICK)
        self.assertEqual(self.bare(bare_second), bare_second)
        self.assertEqual(cursor(), self.screen(second.chosen))


if __name__ == "__main__":
    unittest.main(verbosity=2)
