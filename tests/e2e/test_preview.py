"""The shot preview as a player sees it with the real QJX.exe and the stand-in: with "显示预测线" ticked the
cursor on a pot shows the object ball's green path into its pocket; moved to a miss, the path turns
orange and the green goes; a shot off a cushion shows the reflected white path; unticked, nothing of it is
drawn; and the table is learned while the preview stays up."""

import math
import time
import unittest

import aim_model as model
from qjx_e2e import (E2ETestCase, click, find_window, GAME_TITLE, move, reg_set, screen_pixels, set_options, status_text,
                     wait_pixels, wait_until)
from test_whole_table import away_from

WHITE, GREEN, ORANGE = 0xFFFFFF, 0x00FF00, 0x0080FF  # as 0xBBGGRR
KIND = 4
AT = (40, 40)
TABLE = model.TABLES[KIND]
R = TABLE.radius

# The cue ball straight below the red ball and the top middle pocket.
CUE, BALL, OTHER = (512, 420), (512, 300), (161, 148)
POCKET = TABLE.pockets()[1]
# The cushion lines of this table, where a ball's centre meets the cushions.
BOTTOM, RIGHT = 497, 929


def along(a, b, count=8, circles=()):
    """Pixels a one-pixel line between the exact points a and b must cover, away from its ends and from
    the circle outlines round `circles`: where the line passes within 0.3 of a pixel's centre on the minor axis."""
    (x1, y1), (x2, y2) = a, b
    steep = abs(y2 - y1) > abs(x2 - x1)
    if steep:
        x1, y1, x2, y2 = y1, x1, y2, x2
    lo, hi = sorted((x1, x2))
    span = hi - lo
    middle = (lo + hi) / 2
    picked = []
    for x in sorted(range(math.ceil(lo + span / 5), math.floor(hi - span / 5) + 1), key=lambda k: abs(k - middle)):
        exact = y1 + (y2 - y1) * (x - x1) / (x2 - x1)
        if abs(exact - round(exact)) <= 0.3:
            picked.append((round(exact), x) if steep else (x, round(exact)))
        if len(picked) == count:
            break
    return away_from(picked, circles=circles)


class Preview(E2ETestCase):
    def start(self, preview=True):
        set_options(trigger_mode=1)  # the right button: no aim of its own while the cursor rests
        reg_set("ycfs", "1" if preview else "0")
        self.programs.qjx()
        self.programs.game("--kind", KIND, "--at", f"{AT[0]},{AT[1]}", "--ball", "{},{}".format(*CUE),
                           "--ball", "{},{},0x1C1CC8".format(*BALL), "--ball", "{},{},0x20D0F0".format(*OTHER))
        wait_until(lambda: status_text() == model.STATUS[KIND], what="the table recognised")
        self.assertEqual((find_window(GAME_TITLE).left, find_window(GAME_TITLE).top), AT)

    def point_at(self, p):
        move(p[0] + AT[0], p[1] + AT[1])

    def test_a_pot_is_green_a_miss_orange(self):
        self.start()
        pot = along(BALL, POCKET, circles=[POCKET])
        self.assertGreaterEqual(len(pot), 6)
        self.point_at(BALL)
        # The table must rest for two copies before the preview shows: up to a few seconds after the start.
        wait_pixels(AT, {p: GREEN for p in pot}, timeout=10, what="the red ball's path into the top middle pocket")
        wait_pixels(AT, {p: WHITE for p in along(CUE, (BALL[0], BALL[1] + 2 * R), count=4)}, what="the cue path")

        # Cut to the right: the red ball goes up and to the left into the top cushion.
        aim = (BALL[0] + 24, BALL[1])
        self.point_at(aim)
        ux, uy = self._cut_direction(aim)
        end = (BALL[0] + ux * 120, BALL[1] + uy * 120)
        wait_pixels(AT, {p: ORANGE for p in along(BALL, end, count=6, circles=[BALL])}, what="the orange miss")
        self.assertNotIn(GREEN, screen_pixels(AT, pot).values(), "the green path of the pot is gone")

    def _cut_direction(self, aim):
        """Where the red ball goes when the cue ball is played from CUE towards `aim`: along the line of
        centres at the touch."""
        dx, dy = aim[0] - CUE[0], aim[1] - CUE[1]
        n = math.hypot(dx, dy)
        ux, uy = dx / n, dy / n
        rx, ry = BALL[0] - CUE[0], BALL[1] - CUE[1]
        ahead = rx * ux + ry * uy
        off2 = rx * rx + ry * ry - ahead * ahead
        t = ahead - math.sqrt(4 * R * R - off2)
        cx, cy = CUE[0] + ux * t, CUE[1] + uy * t
        m = math.dist((cx, cy), BALL)
        return (BALL[0] - cx) / m, (BALL[1] - cy) / m

    def test_off_a_cushion_the_cue_path_is_reflected(self):
        self.start()
        aim = (700, 470)
        dx, dy = aim[0] - CUE[0], aim[1] - CUE[1]
        bounce = (CUE[0] + dx * (BOTTOM - CUE[1]) / dy, BOTTOM)
        # Mirrored at the bottom cushion line: up and to the right, onto the right cushion line.
        second = (RIGHT, BOTTOM - dy * (RIGHT - bounce[0]) / dx)
        self.point_at(aim)
        leg = along(bounce, second, count=6)
        self.assertGreaterEqual(len(leg), 4)
        wait_pixels(AT, {p: WHITE for p in leg}, timeout=10, what="the cue path after the bounce")

    def test_balls_moved_by_the_game_take_the_lines_away_and_bring_new_ones(self):
        self.start()
        pot = along(BALL, POCKET, circles=[POCKET])
        self.point_at(BALL)
        wait_pixels(AT, {p: GREEN for p in pot}, timeout=10, what="the pot into the top middle pocket")
        # The game moves the balls: the red ball now straight below the top cushion's straight part.
        cue, ball = (700, 420), (700, 300)
        self.programs.game("--send", "--kind", KIND, "--ball", "{},{}".format(*cue), "--ball",
                           "{},{},0x1C1CC8".format(*ball), "--ball", "{},{},0x20D0F0".format(*OTHER)).wait(timeout=30)
        wait_until(lambda: GREEN not in screen_pixels(AT, pot).values(), what="the old green path gone")
        self.point_at(ball)
        wait_pixels(AT, {p: ORANGE for p in along(ball, (700, 140), count=6, circles=[ball])}, timeout=10,
                    what="the new orange path into the top cushion")
        wait_pixels(AT, {p: WHITE for p in along(cue, (ball[0], ball[1] + 2 * R), count=4)}, what="the new cue path")

    def test_unticked_nothing_is_drawn(self):
        self.start(preview=False)
        pot = along(BALL, POCKET, circles=[POCKET])
        self.point_at(BALL)
        # A right-button aim on the ball shows that QJX has been watching all along.
        move(BALL[0] + AT[0] + 2, BALL[1] + AT[1] + 3)
        click(BALL[0] + AT[0] + 2, BALL[1] + AT[1] + 3, button=3)
        wait_pixels(AT, model.aim_pixels(TABLE, model.solve(TABLE, BALL)), what="the aim")
        # Longer than a ticked preview takes to show; nothing of it may come meanwhile.
        end = time.monotonic() + 3.0
        while time.monotonic() < end:
            self.assertNotIn(GREEN, screen_pixels(AT, pot).values(), "a preview pixel")
            self.assertNotIn(ORANGE, screen_pixels(AT, pot).values(), "a preview pixel")
            time.sleep(0.2)


if __name__ == "__main__":
    unittest.main()
