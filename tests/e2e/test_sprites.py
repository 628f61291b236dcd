"""Balls drawn as a game's sprites, as a player sees them with the real QJX.exe and the stand-in: shaded
towards the rim, a highlight, edges blended with the cloth, at fractional centres, each with a soft shadow
beside it. With "看全台选袋" ticked the whole-table aim (right button, or resting in the automatic mode) and
the aim taken from the preview's map put the cursor on the contact point the balls' true centres give,
give or take a pixel on each axis."""

import math
import unittest

import aim_model as model
from qjx_e2e import (click, cursor, E2ETestCase, find_window, GAME_TITLE, move, reg_set, screen_pixels, set_options,
                     status_text, wait_cursor_near, wait_until)

KIND = 4
AT = (40, 40)
TABLE = model.TABLES[KIND]
R = TABLE.radius
GREEN = 0x00FF00

# The scene of the whole-table test drawn as sprites a fraction of a pixel off the whole ones: the object
# ball's nearest pocket (2) is blocked, the bottom middle one (5) is open.
NEAREST_BLOCKED = dict(cue=(420.3, 140.6), ball=(470.3, 230.2), others=[((490.4, 160.7), "0x1EC8F5")], best=5)
# The preview's scene: the cue ball straight below the object ball and the top middle pocket (2).
STRAIGHT = dict(cue=(512.3, 420.2), ball=(512.2, 300.3), others=[((161.6, 148.4), "0x1EC8F5")], best=2)


def rounded(p):
    """The aim takes the ball's centre to the nearest whole pixel before it works out the contact point."""
    return round(p[0]), round(p[1])


class Sprites(E2ETestCase):
    def start(self, scene, shadow, trigger_mode, preview=False):
        if cursor() != (5, 5):
            move(5, 5)
        set_options(trigger_mode=trigger_mode)
        reg_set("xdfs", "1")
        reg_set("ycfs", "1" if preview else "0")
        self.programs.qjx()
        args = ["--kind", KIND, "--at", f"{AT[0]},{AT[1]}", "--sprite", "--shadow", shadow,
                "--ball", "{},{}".format(*scene["cue"]), "--ball", "{},{},0x2323D2".format(*scene["ball"])]
        for (x, y), colour in scene["others"]:
            args += ["--ball", f"{x},{y},{colour}"]
        self.programs.game(*args)
        wait_until(lambda: status_text() == model.STATUS[KIND], what="the table recognised")
        self.assertEqual((find_window(GAME_TITLE).left, find_window(GAME_TITLE).top), AT)

    def on_ball(self, scene):
        return round(scene["ball"][0]) + AT[0] + 2, round(scene["ball"][1]) + AT[1] + 3

    def expected(self, scene):
        x, y = model.contact_point(rounded(scene["ball"]), TABLE.pockets()[scene["best"] - 1], R)
        return x + AT[0], y + AT[1]

    def test_the_whole_table_aim_on_a_shadowed_sprite(self):
        for shadow in ("4,0", "-2.82,-2.82"):
            with self.subTest(shadow=shadow):
                s = NEAREST_BLOCKED
                self.start(s, shadow, trigger_mode=1)
                move(*self.on_ball(s))
                click(*self.on_ball(s), button=3)
                wait_cursor_near(self.expected(s), what="the cursor on the open pocket's contact point")
                self.programs.close()

    def test_the_automatic_mode_aims_at_a_resting_cursors_sprite(self):
        s = NEAREST_BLOCKED
        self.start(s, "0,4,60", trigger_mode=0)
        move(*self.on_ball(s))
        wait_cursor_near(self.expected(s), what="the cursor on the open pocket's contact point")

    def test_the_aim_from_the_previews_map(self):
        s = STRAIGHT
        self.start(s, "2.82,2.82", trigger_mode=1, preview=True)
        # The cursor on the ball's centre: the cue ball struck straight at it.
        centre = rounded(s["ball"])[0] + AT[0], rounded(s["ball"])[1] + AT[1]
        move(*centre)
        # The preview shows once the table has rested for two copies: the object ball's green path into the
        # top middle pocket, a pixel either side of its line.
        ball, pocket = s["ball"], TABLE.pockets()[1]
        band = [(round(ball[0]) + dx, y) for y in range(round(pocket[1]) + 40, round(ball[1]) - 40, 7) for dx in (-1, 0, 1)]
        wait_until(lambda: list(screen_pixels(AT, band).values()).count(GREEN) >= 6, timeout=10,
                   what="the preview's green path")
        click(*centre, button=3)
        wait_cursor_near(self.expected(s), what="the cursor on the contact point from the preview's map")


if __name__ == "__main__":
    unittest.main()
