"""The ball on by the rules as a player sees it with the real QJX.exe and the stand-in drawing its balls as a
game's sprites: with "按规则选球" ticked the main page names the ball on, the game's shots (the stand-in told
to show the table after them) change it as the rules say, a click on the line mends it, and unticked there
is no line at all."""

import time
import unittest

import aim_model as model
from qjx_e2e import (E2ETestCase, click, find_window, GAME_TITLE, main_page_label, move, reg_set, set_options,
                     status_text, TEMPLATE_SIZES, tracker_ticks, wait_cursor, wait_until)
from test_learn_table import drag_qjx

AT = (40, 40)
BALL_ON_AT = (108, 192)  # the line's place on the main page

# The reference colours of the balls, as 0xBBGGRR.
SNOOKER = {"red": 0x1E1EC8, "yellow": 0x28D2F0, "green": 0x3C8214, "brown": 0x1E4B82, "blue": 0xC8461E,
           "pink": 0xAA8CF5, "black": 0x141414}
POOL = {1: 0x1EC8F5, 2: 0xB43C19, 3: 0x2323D2, 4: 0x7D236E, 5: 0x1E7DF5, 6: 0x467D14, 7: 0x231E78, 8: 0x141414}


def ball_on_line():
    """The ball-on line of the main page: the static text at BALL_ON_AT, or None."""
    return main_page_label(BALL_ON_AT)


def ball_on_text():
    """What the line tells a player: its text while shown, "" while hidden."""
    c = ball_on_line()
    return c.text if c and c.visible else ""


def wait_ball_on(text, timeout=15.0):
    return wait_until(lambda: ball_on_text() == text, timeout=timeout, what=f"the line {text!r} (now {ball_on_text()!r})")


def snooker_scene(cue, reds, colours):
    """Tokens for the snooker table: the cue ball at `cue`, the first `reds` of three reds in a row, and the
    colours named in `colours` on their spots; sprites casting shadows down and to the right."""
    spots = {"yellow": (300, 200), "green": (360, 200), "brown": (420, 200), "blue": (513, 300),
             "pink": (760, 300), "black": (900, 300)}
    tokens = ["--kind", 2, "--sprite", "--shadow", "3,2", "--ball", "{},{}".format(*cue)]
    for i in range(reds):
        tokens += ["--ball", f"{600 + 40 * i},400,{SNOOKER['red']:#08x}"]
    for name in colours:
        tokens += ["--ball", "{},{},{:#08x}".format(*spots[name], SNOOKER[name])]
    return tokens


def nine_ball_scene(cue, numbers):
    """Tokens for the 8/9-ball table: the cue ball at `cue` and the balls `numbers` (1 to 9, the 9 striped)
    in two rows, as sprites with their number circles."""
    tokens = ["--kind", 4, "--sprite", "--ball", "{},{}".format(*cue)]
    for n in numbers:
        x, y = 520 + 45 * ((n - 1) % 5), 260 + 60 * ((n - 1) // 5)
        tokens += ["--stripe", f"{x},{y},{POOL[1]:#08x}"] if n == 9 else ["--ball", f"{x},{y},{POOL[n]:#08x}"]
    return tokens


ALL_COLOURS = ["yellow", "green", "brown", "blue", "pink", "black"]


class BallOn(E2ETestCase):
    def start(self, scene, ticked=True, trigger_mode=1):
        set_options(trigger_mode=trigger_mode)  # by default the right button: no aim while the cursor rests
        reg_set("gzfs", "1" if ticked else "0")
        self.programs.qjx()
        kind = scene[1]
        # Below the table's part of the game window, so that no copy of the table sees QJX's window; the line
        # lies below the game window too, where a click reaches it.
        below = AT[1] + TEMPLATE_SIZES[kind][1] + 40
        drag_qjx(lambda w: w.top >= below, x=440, y=below + 20)
        self.programs.game("--at", f"{AT[0]},{AT[1]}", *scene)
        wait_until(lambda: status_text() == model.STATUS[kind], what="the table recognised")
        self.assertEqual((find_window(GAME_TITLE).left, find_window(GAME_TITLE).top), AT)

    def shot(self, scene):
        """The game shows the table after a shot: the balls gone, the cue ball elsewhere."""
        self.programs.game("--send", *scene).wait(timeout=30)

    def click_line(self):
        c = ball_on_line()
        self.assertTrue(c and c.visible, "the line is shown")
        click(c.left + 6, (c.top + c.bottom) // 2)

    def test_snooker_a_red_then_a_colour_then_a_red(self):
        self.start(snooker_scene((300, 450), 3, ALL_COLOURS))
        wait_ball_on("目标：红球")
        self.shot(snooker_scene((330, 470), 2, ALL_COLOURS))  # a red potted
        wait_ball_on("目标：彩球")
        self.shot(snooker_scene((360, 490), 2, ALL_COLOURS[1:]))  # the yellow potted
        wait_ball_on("目标：红球")
        # QJX cannot see what the player played: a click says a colour is on after all.
        self.click_line()
        wait_ball_on("目标：彩球")
        self.click_line()
        wait_ball_on("目标：红球")

    def test_nine_ball_the_lowest_ball_and_a_click(self):
        self.start(nine_ball_scene((300, 420), range(1, 10)))
        wait_ball_on("目标：1号球")
        self.shot(nine_ball_scene((330, 440), range(2, 10)))  # the 1 potted
        wait_ball_on("目标：2号球")
        # The click steps on from the lowest ball (9-ball) to any ball (8-ball, no group said).
        self.click_line()
        wait_ball_on("目标：任意球")
        self.click_line()
        wait_ball_on("目标：全色")

    def test_with_only_the_rules_box_a_resting_cursor_aims_at_the_sprites_own_centre(self):
        # The automatic mode, where the chords' size check would judge a blended, shadowed edge.
        self.start(snooker_scene((300, 450), 3, ALL_COLOURS), trigger_mode=0)
        wait_ball_on("目标：红球")  # the table has been seen at rest
        red = (640, 400)
        aim = model.solve(model.TABLES[2], red)
        move(red[0] + AT[0] + 2, red[1] + AT[1] + 3)
        wait_cursor((aim.chosen[0] + AT[0], aim.chosen[1] + AT[1]), what="the cursor on the nearest pocket's contact point")

    def test_unticked_there_is_no_line(self):
        self.start(snooker_scene((300, 450), 3, ALL_COLOURS), ticked=False)
        # Longer than a ticked box takes to show the line: a few tracker ticks after the table is known.
        start = wait_until(tracker_ticks, what="the tracker's ticks")
        wait_until(lambda: (t := tracker_ticks()) is not None and t >= start + 6, timeout=20, what="six tracker ticks")
        self.assertEqual(ball_on_text(), "")


if __name__ == "__main__":
    unittest.main()
