"""The pick as a player sees it with the real QJX.exe and the stand-in drawing game sprites: with "按规则选球"
ticked and reds on, the cursor resting on the cue ball goes to the best red's contact point, a grey "×"
lies over every colour and a white cross on the stun path marks where to leave the cue ball; coming back to
the cue ball steps to the next shot; once the stand-in has potted that red, the pick is a colour; unticked,
the cursor on the cue ball does what it always did."""

import math
import unittest

import aim_model as model
from qjx_e2e import (cursor, E2ETestCase, find_window, GAME_TITLE, move, reg_set, screen_pixels, set_options,
                     status_text, TEMPLATE_SIZES, wait_cursor, wait_until)
from test_ball_on import SNOOKER, wait_ball_on
from test_learn_table import drag_qjx

KIND = 2
AT = (40, 40)
TABLE = model.TABLES[KIND]
R = TABLE.radius
GREY = 0x909090
WHITE = 0xFFFFFF

CUE = (300, 300)
# The best red: up into the top middle pocket, its stun path along y = 176.4 to the right, where the blue
# lies open into the bottom middle pocket from (618.6, 176.4). The other red only banks, a long thin shot.
RED_A, RED_B = (513, 150), (700, 420)
COLOURS = {"yellow": (250, 330), "green": (250, 210), "brown": (250, 270), "blue": (600, 280), "pink": (800, 250),
           "black": (900, 300)}
PLACE = (618.6, 176.4)
# Red B's bank off the top cushion into pocket 3: where the cue ball must be, as the advice has it.
RED_B_CONTACT = (704.81, 394.04)
# After red A: the cue ball where the pick left it, the blue into the bottom middle pocket.
CUE_AFTER = (618, 176)
BLUE_CONTACT = (608.02, 254.85)


def scene(cue, reds, sprite=True):
    tokens = ["--kind", KIND] + (["--sprite"] if sprite else []) + ["--ball", "{},{}".format(*cue)]
    for r in reds:
        tokens += ["--ball", "{},{},{:#08x}".format(*r, SNOOKER["red"])]
    for name, at in COLOURS.items():
        tokens += ["--ball", "{},{},{:#08x}".format(*at, SNOOKER[name])]
    return tokens


class Pick(E2ETestCase):
    def start(self, ticked=True, sprite=True):
        if cursor() != (5, 5):
            move(5, 5)
        set_options(trigger_mode=0)  # automatic: the cursor resting on the cue ball is the trigger
        reg_set("gzfs", "1" if ticked else "0")
        self.programs.qjx()
        below = AT[1] + TEMPLATE_SIZES[KIND][1] + 40
        drag_qjx(lambda w: w.top >= below, x=440, y=below + 20)
        self.programs.game("--at", f"{AT[0]},{AT[1]}", *scene(CUE, [RED_A, RED_B], sprite))
        wait_until(lambda: status_text() == model.STATUS[KIND], what="the table recognised")
        self.assertEqual((find_window(GAME_TITLE).left, find_window(GAME_TITLE).top), AT)

    def screen(self, p):
        return round(p[0]) + AT[0], round(p[1]) + AT[1]

    def wait_cursor_near(self, point, what):
        """The cursor within a pixel of the window-relative `point` on each axis."""
        target = (point[0] + AT[0], point[1] + AT[1])
        seen = []
        wait_until(lambda: seen.append(cursor()) or all(abs(c - t) <= 1.0 for c, t in zip(seen[-1], target)),
                   timeout=8.0, what=f"{what} near {target} (the cursor at {seen[-1] if seen else None})")

    def wait_some(self, points, colour, at_least, what):
        """At least `at_least` of the window-relative `points` show `colour`."""
        wait_until(lambda: sum(c == colour for c in screen_pixels(AT, points).values()) >= at_least, timeout=6.0,
                   what=what)

    def cross_points(self, centre, half):
        """The pixels of a cross's two diagonals around `centre`, `half` out each way, its middle left out."""
        points = []
        for k in range(2, int(half)):
            for sx, sy in ((1, 1), (-1, -1), (1, -1), (-1, 1)):
                points.append((round(centre[0] + sx * k), round(centre[1] + sy * k)))
        return points

    def test_snooker_the_best_red_then_the_next_then_a_colour_once_it_is_potted(self):
        self.start()
        wait_ball_on("目标：红球")
        move(*self.screen((CUE[0] + 1, CUE[1] + 1)))
        contact_a = (RED_A[0], RED_A[1] + 2 * R)
        self.wait_cursor_near(contact_a, "the cursor on the best red's contact point")
        # A grey cross over every colour, none over the reds; the white cross where the cue ball is left.
        for name, at in COLOURS.items():
            self.wait_some(self.cross_points(at, 0.5 * R), GREY, 4, f"the grey cross over the {name}")
        self.assertNotIn(GREY, screen_pixels(AT, self.cross_points(RED_B, 0.5 * R)).values())
        self.wait_some(self.cross_points(PLACE, 0.4 * R), WHITE, 4, "the white cross on the stun path")

        # Back to the cue ball: the next shot, the bank of the other red.
        move(*self.screen((CUE[0] - 1, CUE[1] + 1)))
        self.wait_cursor_near(RED_B_CONTACT, "the cursor on the second shot's contact point")

        # The stand-in pots the first red and leaves the cue ball at the cross: a colour is on, the blue the
        # best of them.
        self.programs.game("--send", *scene(CUE_AFTER, [RED_B])).wait(timeout=30)
        wait_ball_on("目标：彩球")
        move(*self.screen((200, 450)))
        move(*self.screen((CUE_AFTER[0] + 1, CUE_AFTER[1] + 1)))
        self.wait_cursor_near(BLUE_CONTACT, "the cursor on the blue's contact point")

    def test_unticked_the_cursor_on_the_cue_ball_aims_as_always(self):
        # Flat balls, as the aim of a ball under the cursor has always measured them.
        self.start(ticked=False, sprite=False)
        aim = model.solve(TABLE, CUE)
        move(*self.screen((CUE[0] + 1, CUE[1] + 1)))
        wait_cursor(self.screen(aim.chosen), what="the cursor on the cue ball's nearest contact point")
        self.assertNotIn(GREY, screen_pixels(AT, self.cross_points(COLOURS["pink"], 0.5 * R)).values())


if __name__ == "__main__":
    unittest.main()
