"""Choosing the pocket from the whole table, as a player sees it with the real QJX.exe and the stand-in:
with "看全台选袋" ticked the cursor goes to the open pocket's contact point and the cue ball's path is
drawn; with every pocket blocked the bank is shown; unticked, the same scenes give the nearest-pocket aim;
the option is kept by "保存" across a restart."""

import math
import unittest

import aim_model as model
from qjx_e2e import (cursor, E2ETestCase, find_window, GAME_TITLE, move, reg_get, reg_set, screen_pixels,
                     set_options, status_text, TEMPLATE_SIZES, wait_cursor, wait_pixels, wait_until)
from test_desktop_program import click_control, control, main_window, open_settings
from test_learn_table import drag_qjx

WHITE = 0xFFFFFF
KIND = 4
AT = (40, 40)
TABLE = model.TABLES[KIND]
R = TABLE.radius

# The object ball at (470, 230); the nearest pocket (2, top middle) is blocked by a ball on its path; the
# bottom middle pocket is open, a 30° cut from the cue ball above, and every other pocket lies at too
# shallow an angle to its mouth (the object ball would meet a cushion first).
NEAREST_BLOCKED = dict(cue=(420, 140), ball=(470, 230), others=[((490, 160), "0x20D0F0")], best=5, nearest=2)
# No pocket open (the top middle one blocked by a ball, the others by a cushion or a cut beyond 90°): the
# bank off the top cushion (its line, where a ball's centre meets it, at y = 118 on this table) into the
# bottom middle pocket.
ONLY_A_BANK = dict(cue=(300, 450), ball=(400, 300), others=[((490, 126), "0x20D0F0")], pocket=5)
TOP_CUSHION = 118


def bank_geometry(ball, pocket):
    """The bank off the top cushion: the object ball aims at the pocket mirrored across the cushion line."""
    mirrored = (pocket[0], 2 * TOP_CUSHION - pocket[1])
    t = (ball[1] - TOP_CUSHION) / (ball[1] - mirrored[1])
    bounce = (ball[0] + t * (mirrored[0] - ball[0]), TOP_CUSHION)
    return model.contact_point(ball, mirrored, R), bounce


def stun_segment(cue, ball, contact, length=300):
    """Where the cue ball runs after a stun hit at `contact`: across the object ball's path."""
    u = (ball[0] - contact[0], ball[1] - contact[1])
    t = (contact[0] - cue[0], contact[1] - cue[1])
    lu, lt = math.hypot(*u), math.hypot(*t)
    u, t = (u[0] / lu, u[1] / lu), (t[0] / lt, t[1] / lt)
    along = t[0] * u[0] + t[1] * u[1]
    keep = (t[0] - u[0] * along, t[1] - u[1] * along)
    lk = math.hypot(*keep)
    return contact, (contact[0] + keep[0] / lk * length, contact[1] + keep[1] / lk * length)


def away_from(points, circles=(), segments=(), label=None, slack=2.5):
    """The points that lie off every circle outline (centre) of radius R, every segment, and the label
    beside the contact point `label`."""
    keep = []
    for p in points:
        if label and label[0] + R < p[0] < label[0] + R + 90 and abs(p[1] - label[1]) < 14:
            continue
        if any(abs(math.dist(p, c) - R) <= slack for c in circles):
            continue
        if any(model._near_segment(p, a, b, slack) for a, b in segments):
            continue
        keep.append(p)
    return keep


class WholeTableCase(E2ETestCase):
    """The stand-in's 8/9-ball table in the enlarged window at AT, with a scene's balls, and QJX beside it."""

    def start(self, scene, whole_table, trigger_mode=0, place_cursor=True, qjx_below_table=False):
        """With `qjx_below_table` QJX's window is dragged below the table before the game starts: where it
        opens, in the middle of the screen, it lies over the table's lower middle, and Wine without a window
        manager may stack it above the game there."""
        # The cursor off where the windows open, as at the start of every test (a --sync move to where the
        # cursor already is waits for a motion that never comes).
        if cursor() != (5, 5):
            move(5, 5)
        set_options(trigger_mode=trigger_mode, place_cursor=place_cursor)
        reg_set("xdfs", "1" if whole_table else "0")
        self.programs.qjx()
        if qjx_below_table:
            below = AT[1] + TEMPLATE_SIZES[KIND][1] + 40  # the table part of the game window, and a gap
            drag_qjx(lambda w: w.top >= below, x=440, y=below + 20)
        args = ["--kind", KIND, "--at", f"{AT[0]},{AT[1]}", "--ball", "{},{}".format(*scene["cue"]),
                "--ball", "{},{},0x1C1CC8".format(*scene["ball"])]
        for (x, y), colour in scene["others"]:
            args += ["--ball", f"{x},{y},{colour}"]
        self.programs.game(*args)
        wait_until(lambda: status_text() == model.STATUS[KIND], what="the table recognised")
        game = find_window(GAME_TITLE)
        self.assertEqual((game.left, game.top), AT)

    def screen(self, p):
        return p[0] + AT[0], p[1] + AT[1]

    def rest_on(self, ball):
        move(*self.screen((ball[0] + 2, ball[1] + 3)))


class WholeTable(WholeTableCase):
    def test_the_blocked_nearest_pocket_gives_way_to_the_open_one_with_the_largest_margin(self):
        s = NEAREST_BLOCKED
        self.start(s, whole_table=True)
        pockets = TABLE.pockets()
        contacts = [model.contact_point(s["ball"], p, R) for p in pockets]
        best = contacts[s["best"] - 1]
        blocked = contacts[s["nearest"] - 1]
        self.rest_on(s["ball"])
        wait_cursor(self.screen(best), what="the cursor on the open pocket's contact point")

        # The white cue path between the cue ball and that contact point, off the circles drawn.
        chained = model.contact_point(s["ball"], (0, 0), R)
        path = away_from(model.line_pixels(s["cue"], best, count=8), circles=[s["ball"], best, chained] + pockets,
                         label=best)
        self.assertGreaterEqual(len(path), 4)
        wait_pixels(AT, {p: WHITE for p in path}, what="the cue ball's path")
        # The open pocket's contact circle is drawn, the blocked nearest pocket's is not.
        wait_pixels(AT, {p: model.RED for p in model.circle_extremes(best, R)[:2]}, what="the open pocket's circle")
        seen = screen_pixels(AT, model.circle_extremes(blocked, R))
        self.assertNotIn(model.RED, seen.values(), "a circle at the blocked pocket's contact point")

    def test_with_every_pocket_blocked_the_bank_is_drawn_and_chosen(self):
        s = ONLY_A_BANK
        self.start(s, whole_table=True)
        pocket = TABLE.pockets()[s["pocket"] - 1]
        contact, bounce = bank_geometry(s["ball"], pocket)
        self.rest_on(s["ball"])
        wait_cursor(self.screen(contact), what="the cursor on the bank's contact point")
        # The cyan path of the object ball to the cushion and on to the pocket, and the white cue path.
        circles = [s["ball"], contact, model.contact_point(s["ball"], (0, 0), R)] + TABLE.pockets()
        legs = away_from(model.line_pixels(s["ball"], bounce, count=8) + model.line_pixels(bounce, pocket, count=8),
                         circles=circles, segments=[(s["cue"], contact), stun_segment(s["cue"], s["ball"], contact)],
                         label=contact)
        cue = away_from(model.line_pixels(s["cue"], contact, count=8), circles=circles,
                        segments=[(s["ball"], bounce)], label=contact)
        expected = {p: model.CYAN for p in legs}
        expected.update({p: WHITE for p in cue})
        self.assertGreaterEqual(len(legs), 8)
        wait_pixels(AT, expected, what="the bank")

    def test_unticked_the_same_scenes_give_the_nearest_pocket_aim(self):
        for s in (NEAREST_BLOCKED, ONLY_A_BANK):
            with self.subTest(ball=s["ball"]):
                self.start(s, whole_table=False)
                aim = model.solve(TABLE, s["ball"])
                best = [model.contact_point(s["ball"], p, R) for p in TABLE.pockets()]
                bare = screen_pixels(AT, model.line_pixels(s["cue"], best[aim.best - 1], count=8))
                self.rest_on(s["ball"])
                wait_cursor(self.screen(aim.chosen), what="the cursor on the nearest pocket's contact point")
                wait_pixels(AT, model.aim_pixels(TABLE, aim), what="the nearest-pocket aim")
                path = away_from(list(bare), circles=[s["ball"]] + aim.contacts + TABLE.pockets(),
                                 segments=[(TABLE.pockets()[aim.best - 1], aim.chosen)])
                self.assertEqual(screen_pixels(AT, path), {p: bare[p] for p in path}, "no cue path drawn")
                self.programs.close()

    def test_the_option_survives_save_and_a_restart(self):
        self.programs.qjx()
        open_settings()
        self.assertEqual(control("看全台选袋").check, 0)
        click_control("看全台选袋")
        wait_until(lambda: control("看全台选袋").check == 1, what="看全台选袋 ticked")
        self.assertIsNone(reg_get("xdfs"))  # nothing is written before the player saves
        click_control("保存")
        wait_until(lambda: reg_get("xdfs") == "1", what="the saved option")
        self.assertEqual(reg_get("Check"), "11110")

        self.programs.close()
        self.programs.qjx()
        self.assertEqual(control("看全台选袋").check, 1)
        self.assertIsNotNone(main_window())


if __name__ == "__main__":
    unittest.main()
