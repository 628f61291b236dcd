"""The shot preview as a player sees it with the real QJX.exe and the stand-in: with "显示预测线" ticked the
cursor on a pot shows the object ball's green path into its pocket; moved to a miss, the path turns
orange and the green goes; a shot off a cushion shows the reflected white path, and the path of the ball it
then meets; the preview leaves when the game moves the cue ball and comes back once the table rests, within
QJX's tracker ticks counted; a cursor beyond a cushion line, still over the cloth, shows it too; unticked,
no pixel of it is drawn anywhere over the table."""

import math
import time
import unittest

import aim_model as model
from qjx_e2e import (E2ETestCase, click, find_window, GAME_TITLE, move, pixels, reg_set, screen_pixels, set_options,
                     status_text, tracker_ticks, wait_pixels, wait_until)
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


def touch(start, direction, ball):
    """Where a cue ball leaving `start` along the unit `direction` first touches `ball` (centre distance 2R),
    or None when it passes it."""
    rx, ry = ball[0] - start[0], ball[1] - start[1]
    ahead = rx * direction[0] + ry * direction[1]
    off2 = rx * rx + ry * ry - ahead * ahead
    if ahead <= 0 or off2 >= 4 * R * R:
        return None
    t = ahead - math.sqrt(4 * R * R - off2)
    return start[0] + direction[0] * t, start[1] + direction[1] * t


def unit(a, b):
    d = math.dist(a, b)
    return (b[0] - a[0]) / d, (b[1] - a[1]) / d


# Rows and columns across the whole table, cushions and pockets included (window-relative): where a preview
# would show, whatever it drew.
TABLE_ROWS = [(40, y, 950, 1) for y in (90, 160, 230, 300, 370, 440, 510)]
TABLE_COLUMNS = [(x, 70, 1, 460) for x in (80, 250, 420, 512, 600, 780, 950)]


def table_lines():
    """The pixels of TABLE_ROWS and TABLE_COLUMNS as the screen shows them now."""
    return [pixels(x + AT[0], y + AT[1], w, h) for x, y, w, h in TABLE_ROWS + TABLE_COLUMNS]


def wait_near(points, colour, what, timeout=10):
    """Waits until each of the points, or a pixel beside it across the line (a reflected leg's exact place
    hangs on where the cushion line lies to a fraction of a pixel), shows `colour`."""
    def missing():
        around = {p: [(p[0], p[1] + d) for d in (-1, 0, 1)] + [(p[0] + d, p[1]) for d in (-1, 1)] for p in points}
        seen = screen_pixels(AT, sorted({q for qs in around.values() for q in qs}))
        return [p for p, qs in around.items() if all(seen[q] != colour for q in qs)]
    wait_until(lambda: not missing(), timeout=timeout, what=f"{what} (missing {missing()})")


def ticks_now():
    return wait_until(tracker_ticks, timeout=30, what="QJX to tell its tracker ticks")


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

    def test_after_a_kick_off_the_cushion_the_object_balls_path_shows_too(self):
        self.start()
        # Towards the red ball's mirror image across the right cushion line: off that cushion, full on it.
        mirror = (2 * RIGHT - BALL[0], BALL[1])
        d = unit(CUE, mirror)
        aim = (round(CUE[0] + d[0] * 290), round(CUE[1] + d[1] * 290))
        d = unit(CUE, aim)  # as the cursor's whole pixel gives it
        bounce = (RIGHT, CUE[1] + d[1] * (RIGHT - CUE[0]) / d[0])
        back = (-d[0], d[1])
        contact = touch(bounce, back, BALL)
        self.assertIsNotNone(contact, "the second leg meets the red ball")
        gone = unit(contact, BALL)  # the red ball's direction: along the line of centres
        self.point_at(aim)
        leg = along(bounce, contact, count=6, circles=[contact])
        self.assertGreaterEqual(len(leg), 4)
        wait_near(leg, WHITE, "the cue path off the right cushion")
        # Left and a little up, to the left cushion short of any pocket: an orange miss.
        path = along(BALL, (BALL[0] + gone[0] * 200, BALL[1] + gone[1] * 200), count=6, circles=[BALL])
        self.assertGreaterEqual(len(path), 4)
        wait_near(path, ORANGE, "the red ball's path after the kick")

    def test_a_cursor_beyond_a_cushion_line_over_the_cloth_shows_the_shot(self):
        self.start()
        # Between the bottom cushion line and the cloth's edge, a ball's radius further down.
        aim = (700, BOTTOM + round(R) - 3)
        self.point_at(aim)
        d = unit(CUE, aim)
        bounce = (CUE[0] + d[0] * (BOTTOM - CUE[1]) / d[1], BOTTOM)
        first = along(CUE, bounce, count=6, circles=[CUE])
        self.assertGreaterEqual(len(first), 4)
        wait_pixels(AT, {p: WHITE for p in first}, timeout=10, what="the cue path towards the cursor")

    def test_the_preview_leaves_when_the_cue_ball_moves_and_comes_back_once_the_table_rests(self):
        self.start()
        pot = along(BALL, POCKET, circles=[POCKET])
        self.point_at(BALL)
        wait_pixels(AT, {p: GREEN for p in pot}, timeout=10, what="the pot into the top middle pocket")
        # The game plays the cue ball to the left; the red ball stays.
        cue = (300, 420)
        before = screen_pixels(AT, [cue])[cue]
        self.programs.game("--send", "--kind", KIND, "--ball", "{},{}".format(*cue), "--ball",
                           "{},{},0x1C1CC8".format(*BALL), "--ball", "{},{},0x20D0F0".format(*OTHER)).wait(timeout=30)
        wait_until(lambda: screen_pixels(AT, [cue])[cue] != before, what="the cue ball drawn at its new place")
        moved, ticks = time.monotonic(), ticks_now()
        wait_until(lambda: GREEN not in screen_pixels(AT, pot).values(), what="the preview gone")
        left, ticks_left = time.monotonic() - moved, ticks_now() - ticks
        print(f"\n  the preview left {left:.2f} s ({ticks_left} tracker ticks) after the cue ball moved", flush=True)
        # The cue ball is looked at every tick: the next one sees it (one more may have run while the probe
        # read the screen and the count).
        self.assertLessEqual(ticks_left, 3, "tracker ticks before the preview left")

        contact = touch(cue, unit(cue, BALL), BALL)
        new_path = along(cue, contact, count=6, circles=[cue, contact])
        wait_pixels(AT, {p: WHITE for p in new_path}, timeout=10, what="the preview back from the new cue ball")
        back, ticks_back = time.monotonic() - moved, ticks_now() - ticks
        print(f"  and came back {back:.2f} s ({ticks_back} tracker ticks) after it", flush=True)
        # Two clean copies that agree, on the ticks after the one that saw it move.
        self.assertLessEqual(ticks_back - ticks_left, 4, "tracker ticks before the preview came back")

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

    def test_unticked_no_preview_pixel_anywhere_over_the_table(self):
        self.start(preview=False)
        move(1270, 1010)  # off the table
        bare = table_lines()
        # The cursor over a ball, the cloth, beside the cue ball and beyond a cushion line: a preview would
        # show for each within two tracker ticks of the table resting.
        for spot in (BALL, (700, 200), (CUE[0] + 40, CUE[1] - 10), (300, BOTTOM + 10), (RIGHT + 8, 250)):
            self.point_at(spot)
            ticks = ticks_now()
            wait_until(lambda: (tracker_ticks() or 0) >= ticks + 4, timeout=30, what="four tracker ticks")
            now = table_lines()
            changed = sum(a != b for line_a, line_b in zip(bare, now) for ra, rb in zip(line_a, line_b)
                          for a, b in zip(ra, rb))
            self.assertEqual(changed, 0, f"pixels over the table changed with the cursor at {spot}")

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
