"""Routes off the cushions for the cue ball, as a player sees them with the real QJX.exe and the stand-in
and "看全台选袋" ticked: a pocket whose straight cue path a ball blocks is played off a cushion (a kick),
the cursor on the first bounce of the kick with the largest margin and kept there by the tracker, the
cue ball's white path to the cushion on the screen; a snookered cue ball with nothing to pot is shown the
way out; and F4 after a bank or a kick brings the same route back.

The geometry is worked out here on its own, from the cushion lines of the stand-in's table: a cushion
returns a ball's centre like a mirror, and a ball drops when its centre passes within a radius of the
pocket's centre after crossing the cushion line in the pocket's mouth."""

import math
import time
import unittest

import aim_model as model
from qjx_e2e import (click, cursor, key, move, notice_text, pixel_list, pixels, tracker_ticks, wait_cursor,
                     wait_pixels, wait_until)
from test_whole_table import AT, R, TABLE, WHITE, WholeTableCase, away_from, bank_geometry

YELLOW_BALL = "0x20D0F0"

# Where a ball's centre meets each cushion on this table (window pixels), and the cushions' straight parts
# along them, between the pockets' mouths: 0 left, 1 top, 2 right, 3 bottom.
LINES = (95.0, 118.0, 929.0, 497.0)
STRAIGHT = {0: [(122, 493)], 1: [(99, 491), (533, 925)], 2: [(122, 493)], 3: [(99, 490), (534, 925)]}
NAMES = ("left", "top", "right", "bottom")

# The object ball straight above the bottom middle pocket, the only pocket its path reaches: the top middle
# pocket is blocked by a ball, the corner pockets lie at too shallow an angle (the ball would meet a
# cushion's straight part first). The cue ball's straight path to the contact point is blocked by a ball
# halfway, and no one-cushion bank is open. Three one-cushion kicks reach the contact point: off the top
# cushion (cut 24°, margin about 0.55°), the left one (cut 80°, about 0.04°) and the right one (cut 84°,
# about 0.01°); off the bottom cushion the cut is beyond 90°.
KICK = dict(cue=(300, 300), ball=(512, 440), others=[((512, 250), YELLOW_BALL), ((406, 354), YELLOW_BALL)],
            pocket=5, cushion=1)
# The object ball frozen on the top cushion: every way it can go is along the cushion (blocked by it) or
# away from it (the contact point lies beyond the cushion line), so nothing pots, neither straight nor off
# the cushions. The cue ball is snookered by a ball halfway; the widest way out is off the left cushion
# (about 9.6° of first directions; the next, off the bottom and right cushions, about 1.5°).
SNOOKERED = dict(cue=(150, 300), ball=(200, 118), others=[((175, 209), YELLOW_BALL)], cushion=0)
# No pocket's path is clear (a ball on the top middle one's and on the bottom middle one's, the others
# meeting a cushion first), so no kick either: the bank off the top cushion into the bottom middle pocket.
BANK = dict(cue=(300, 450), ball=(400, 300), others=[((490, 126), YELLOW_BALL), ((430, 362), YELLOW_BALL)],
            pocket=5)


# ---- the table as a moving centre meets it -------------------------------------------------------------

def unit(v):
    n = math.hypot(*v)
    return v[0] / n, v[1] / n


def mirror(p, cushion):
    line = LINES[cushion]
    return (2 * line - p[0], p[1]) if cushion in (0, 2) else (p[0], 2 * line - p[1])


def on_straight(cushion, point):
    along = point[1] if cushion in (0, 2) else point[0]
    return any(a <= along <= b for a, b in STRAIGHT[cushion])


def bounce_towards(start, target, cushion):
    """Where the centre leaving `start` meets the cushion line on its way to `target` mirrored across it:
    the angle in equals the angle out. None when the mirrored target does not lie beyond the line."""
    m = mirror(target, cushion)
    i = 0 if cushion in (0, 2) else 1
    if (start[i] - LINES[cushion]) * (m[i] - LINES[cushion]) >= 0:
        return None
    t = (LINES[cushion] - start[i]) / (m[i] - start[i])
    return start[0] + t * (m[0] - start[0]), start[1] + t * (m[1] - start[1])


def clear_of(a, b, balls):
    return not any(model._near_segment(q, a, b, 2 * R) for q in balls)


def contact_of(ball, target):
    """The contact point as a real point: 2R beyond the ball on the line from the target."""
    d = unit((target[0] - ball[0], target[1] - ball[1]))
    return ball[0] - 2 * R * d[0], ball[1] - 2 * R * d[1]


def cut_degrees(arriving, ball, contact):
    a, b = unit(arriving), unit((ball[0] - contact[0], ball[1] - contact[1]))
    return math.degrees(math.acos(max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1]))))


def first_event(p, d, balls):
    """What the centre at p moving along unit d meets first: ("ball", index, where) or ("cushion", k, where);
    a cushion met off its straight part is ("mouth", k, where)."""
    best = None
    for i, q in enumerate(balls):
        rx, ry = q[0] - p[0], q[1] - p[1]
        ahead = rx * d[0] + ry * d[1]
        off2 = rx * rx + ry * ry - ahead * ahead
        if ahead > 0 and off2 < 4 * R * R:
            s = ahead - math.sqrt(4 * R * R - off2)
            if s > 1e-9 and (best is None or s < best[0]):
                best = (s, i)
    reach = []
    for k, moving in ((0, d[0] < 0), (2, d[0] > 0), (1, d[1] < 0), (3, d[1] > 0)):
        if moving:
            i = 0 if k in (0, 2) else 1
            reach.append(((LINES[k] - p[i]) / d[i], k))
    s, k = min(r for r in reach if r[0] > 1e-9)
    if best and best[0] <= s:
        return "ball", best[1], (p[0] + best[0] * d[0], p[1] + best[0] * d[1])
    at = (p[0] + s * d[0], p[1] + s * d[1])
    return ("cushion" if on_straight(k, at) else "mouth"), k, at


def trace(start, d, balls, bounces=2):
    """The centre's path off at most `bounces` cushions to the first ball: (points, cushions, ball index),
    the index None when it ends elsewhere."""
    points, cushions = [start], []
    p = start
    while True:
        kind, k, at = first_event(p, d, balls)
        points.append(at)
        if kind == "ball":
            return points, cushions, k
        if kind == "mouth" or len(cushions) == bounces:
            return points, cushions, None
        cushions.append(k)
        d = (-d[0], d[1]) if k in (0, 2) else (d[0], -d[1])
        p = at


def drops(ball, d, pocket, balls):
    """Whether the object ball leaving along unit d drops into `pocket` (x, y): its path passes within R of
    the pocket's centre, crossing the cushion line in the mouth, with no ball on the way."""
    rx, ry = pocket[0] - ball[0], pocket[1] - ball[1]
    ahead = rx * d[0] + ry * d[1]
    if ahead <= 0 or rx * rx + ry * ry - ahead * ahead > R * R:
        return False
    kind, _, _ = first_event(ball, d, [])
    end = (ball[0] + ahead * d[0], ball[1] + ahead * d[1])
    return kind == "mouth" and clear_of(ball, end, balls)


def reach(good, start, sign, most):
    """How far from `start` (radians) towards `sign` the directions stay `good`, found by halving up to
    `most`: `good(start)` holds."""
    inside, outside = 0.0, most
    for _ in range(50):
        middle = (inside + outside) / 2
        if good(start + sign * middle):
            inside = middle
        else:
            outside = middle
    return inside


def kick_margin(cue, first, ball, pocket, others, cushions=1):
    """The kick's margin in degrees: how far the cue ball's first direction (towards `first`) may stray to
    either side, the smaller of the two, with the cue ball still reaching the object ball off `cushions`
    cushions and the object ball still dropping into `pocket`."""
    aimed = math.atan2(first[1] - cue[1], first[0] - cue[0])

    def pots(angle):
        points, met, hit = trace(cue, (math.cos(angle), math.sin(angle)), [ball] + others, cushions)
        if hit != 0 or len(met) != cushions:
            return False
        return drops(ball, unit((ball[0] - points[-1][0], ball[1] - points[-1][1])), pocket, others)

    if not pots(aimed):
        return 0.0
    return min(math.degrees(reach(pots, aimed, sign, math.radians(5))) for sign in (1, -1))


def one_cushion_kicks(scene):
    """{cushion: (first bounce, margin)} of every one-cushion kick onto the contact point of the scene's
    pocket: each leg clear of balls, the bounce on a straight part, the cut below 90°."""
    cue, ball = scene["cue"], scene["ball"]
    others = [p for p, _ in scene["others"]]
    pocket = TABLE.pockets()[scene["pocket"] - 1]
    contact = contact_of(ball, pocket)
    kicks = {}
    for k in range(4):
        b = bounce_towards(cue, contact, k)
        if (b is None or not on_straight(k, b) or not clear_of(cue, b, others + [ball])
                or not clear_of(b, contact, others)
                or not cut_degrees((contact[0] - b[0], contact[1] - b[1]), ball, contact) < 90):
            continue
        kicks[k] = (b, kick_margin(cue, b, ball, pocket, others))
    return kicks


def way_out(scene, cushion):
    """The range of the cue ball's first directions that touch the object ball before any other ball off
    `cushion` alone, as (middle direction, width in degrees): found outwards from the direction at the
    object ball's mirror, whose path touches it."""
    cue, ball = scene["cue"], scene["ball"]
    balls = [ball] + [p for p, _ in scene["others"]]
    m = mirror(ball, cushion)
    aimed = math.atan2(m[1] - cue[1], m[0] - cue[0])

    def touches(angle):
        _, met, hit = trace(cue, (math.cos(angle), math.sin(angle)), balls, 1)
        return hit == 0 and met == [cushion]

    assert touches(aimed)
    ends = [aimed + sign * reach(touches, aimed, sign, math.radians(30)) for sign in (1, -1)]
    return (ends[0] + ends[1]) / 2, math.degrees(ends[0] - ends[1])


# ---- what the screen shows -----------------------------------------------------------------------------

def marks_along(a, b, count=10, **avoid):
    """Places along the middle of the line from a to b, each as the few pixels across the line one of which
    the drawn line covers (so neither the rounding of a real end nor the rasteriser matters), leaving out
    those near what `avoid` names (see away_from)."""
    steep = abs(b[1] - a[1]) > abs(b[0] - a[0])
    out = []
    for i in range(count):
        t = 0.25 + 0.5 * i / max(1, count - 1)
        x, y = a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])
        p = (round(x), round(y))
        if not away_from([p], **avoid):
            continue
        out.append([(p[0], p[1] + j) if not steep else (p[0] + j, p[1]) for j in (-1, 0, 1)])
    return out


def missing_marks(marks, colour):
    """The marks none of whose pixels shows `colour`, as the screen shows them now."""
    flat = [q for m in marks for q in m]
    seen = dict(zip(flat, pixel_list([(x + AT[0], y + AT[1]) for x, y in flat])))
    return [m[1] for m in marks if all(seen[q] != colour for q in m)]


def wait_marks(marks, colour, what, timeout=6.0):
    missing = []
    try:
        wait_until(lambda: not missing.append(missing_marks(marks, colour)) and not missing[-1], timeout=timeout,
                   what=what)
    except AssertionError as e:
        raise AssertionError(f"{e}: {len(missing[-1])} of {len(marks)} places without {colour:06x}, "
                             f"at {missing[-1]}") from None


def circle_marks(centre, away_from_point):
    """Three pixels' neighbourhoods on the outline of a circle of radius R round the real point `centre`:
    the one opposite `away_from_point` and the two at right angles, each with its neighbours."""
    u = unit((centre[0] - away_from_point[0], centre[1] - away_from_point[1]))
    marks = []
    for d in (u, (-u[1], u[0]), (u[1], -u[0])):
        p = (round(centre[0] + R * d[0]), round(centre[1] + R * d[1]))
        marks.append([(p[0] + i, p[1] + j) for i in (-1, 0, 1) for j in (-1, 0, 1)])
    return marks


def rounded(p):
    return round(p[0]), round(p[1])


class Kicks(WholeTableCase):
    def start(self, scene, trigger_mode=0, place_cursor=True):
        # The kick's object ball and paths lie where QJX's window opens.
        super().start(scene, whole_table=True, trigger_mode=trigger_mode, place_cursor=place_cursor,
                      qjx_below_table=True)

    def screen_of(self, p):
        return self.screen(rounded(p))

    def on_cushion(self, cushion, expected, slack, what):
        """Waits for the cursor on the cushion's line within `slack` pixels of `expected` along it; returns
        the window point it is on."""
        line = round(LINES[cushion])
        along = 1 if cushion in (0, 2) else 0

        def there():
            x, y = cursor()
            p = (x - AT[0], y - AT[1])
            on_line = p[1 - along] == line
            return p if on_line and abs(p[along] - expected[along]) <= slack else None

        try:
            return wait_until(there, what=what)
        except AssertionError as e:
            raise AssertionError(f"{e}; the cursor was at {cursor()}, {expected} expected on the "
                                 f"{NAMES[cushion]} cushion") from None

    def kick_marks(self, scene, bounce, contact):
        """The white legs of the kick: the cue ball's centre to the bounce, the bounce to the contact point,
        off the circles drawn round the balls and the pockets and off the labels."""
        circles = [scene["ball"], rounded(contact)] + TABLE.pockets() + [p for p, _ in scene["others"]]
        avoid = dict(circles=circles, label=rounded(contact))
        return marks_along(scene["cue"], bounce, **avoid) + marks_along(bounce, contact, **avoid)

    def hold_for_ticks(self, ticks, point, marks, colour, what):
        """Checks, again and again until QJX has run `ticks` more tracker ticks, that the cursor stays on
        the screen point `point` and the marks keep showing `colour`."""
        start = wait_until(tracker_ticks, timeout=30, what="QJX to tell its tracker ticks")
        deadline = time.monotonic() + 30 + 2 * ticks  # a QJX that stopped ticking fails the test, not hangs it
        checks = 0
        while True:
            n = tracker_ticks()
            self.assertEqual(cursor(), point, f"{what}: the cursor moved after {checks} looks")
            self.assertEqual(missing_marks(marks, colour), [], f"{what}: the path left the screen")
            checks += 1
            if n is not None and n >= start + ticks:
                return
            self.assertLess(time.monotonic(), deadline, f"{what}: QJX ran {n} of {start + ticks} tracker ticks")

    def test_a_blocked_cue_path_is_played_off_the_cushion_with_the_largest_margin(self):
        s = KICK
        kicks = one_cushion_kicks(s)
        # The scene is the one meant: its cue path is blocked, and of the kicks the top one has by far the
        # largest margin.
        pocket = TABLE.pockets()[s["pocket"] - 1]
        contact = contact_of(s["ball"], pocket)
        self.assertFalse(clear_of(s["cue"], contact, [p for p, _ in s["others"]]))
        self.assertEqual(sorted(kicks), [0, 1, 2])
        best = max(kicks, key=lambda k: kicks[k][1])
        self.assertEqual(best, s["cushion"])
        self.assertGreater(kicks[best][1], 4 * max(m for k, (_, m) in kicks.items() if k != best))
        bounce = kicks[best][0]

        self.start(s)
        self.rest_on(s["ball"])
        landed = self.on_cushion(best, bounce, 1, "the cursor on the top kick's first bounce")
        marks = self.kick_marks(s, bounce, contact)
        self.assertGreaterEqual(len(marks), 12)
        wait_marks(marks, WHITE, "the cue ball's white path off the top cushion")
        # The object ball's cyan path into the pocket.
        wait_pixels(AT, {p: model.CYAN for p in away_from(model.line_pixels(s["ball"], pocket, count=6),
                                                         circles=[s["ball"]] + TABLE.pockets())},
                    what="the object ball's path")
        # The stun path after the hit, dotted: across the object ball's path, to the right from the contact
        # point (the cue ball arrives moving right), beyond the label.
        row = (round(contact[0]) + 120, round(contact[1]))
        wait_until(lambda: sum(v == WHITE for v in pixels(row[0] + AT[0], row[1] + AT[1], 250, 1)[0]) >= 20,
                   what="the stun path")
        # The tracker keeps the aim with the cursor on the bounce, far from the object ball.
        self.hold_for_ticks(4, self.screen(landed), marks, WHITE, "the kick across tracker ticks")

    def test_a_snookered_cue_ball_is_shown_the_way_out(self):
        s = SNOOKERED
        others = [p for p, _ in s["others"]]
        self.assertFalse(clear_of(s["cue"], s["ball"], others), "the cue ball is snookered")
        direction, width = way_out(s, s["cushion"])
        self.assertGreater(width, 5)
        first = (math.cos(direction), math.sin(direction))
        points, met, hit = trace(s["cue"], first, [s["ball"]] + others, 1)
        self.assertEqual((met, hit), ([s["cushion"]], 0))
        bounce, touch = points[1], points[2]

        self.start(s)
        self.rest_on(s["ball"])
        wait_until(lambda: notice_text() == "提示：没有进球路线", what="the notice of no pot")
        # Aimed along the middle of the range: within two pixels of it along the cushion, under a degree here.
        landed = self.on_cushion(s["cushion"], bounce, 2, "the cursor on the way out's bounce")
        # From where the cursor is, the mirror law leads on to the object ball.
        points, met, hit = trace(s["cue"], unit((landed[0] - s["cue"][0], landed[1] - s["cue"][1])),
                                 [s["ball"]] + others, 1)
        self.assertEqual((met, hit), ([s["cushion"]], 0))
        circles = [s["ball"], s["cue"]] + TABLE.pockets() + others
        marks = (marks_along(s["cue"], bounce, circles=circles) +
                 marks_along(bounce, touch, count=6, circles=circles + [rounded(touch)]))
        self.assertGreaterEqual(len(marks), 10)
        wait_marks(marks, WHITE, "the way out's white path")
        wait_marks(circle_marks(touch, s["ball"]), WHITE, "the white circle where the cue ball touches the ball")
        self.hold_for_ticks(2, self.screen(landed), marks, WHITE, "the way out across tracker ticks")
        self.assertEqual(notice_text(), "提示：没有进球路线")

    def test_f4_brings_the_same_route_back(self):
        """F4 with a bank or a kick shown puts the cursor where the route puts it and draws the route again.
        In the right-button mode with "瞄准" unticked: the aim leaves the cursor where the player moves it
        (ticked, every re-aim would put it back on the route's point itself), and after the clear the route
        stays with the cursor near it (in the automatic mode the next tracker tick looks for a ball under the
        cursor instead)."""
        kick = KICK
        kick_pocket = TABLE.pockets()[kick["pocket"] - 1]
        kick_contact = contact_of(kick["ball"], kick_pocket)
        kick_bounce = bounce_towards(kick["cue"], kick_contact, kick["cushion"])

        bank = BANK
        bank_pocket = TABLE.pockets()[bank["pocket"] - 1]
        bank_contact, bank_bounce = bank_geometry(bank["ball"], bank_pocket)
        bank_circles = [bank["ball"], bank_contact] + TABLE.pockets()
        bank_route = [(marks_along(bank["ball"], bank_bounce, circles=bank_circles, label=bank_contact) +
                       marks_along(bank_bounce, bank_pocket, circles=bank_circles, label=bank_contact), model.CYAN),
                      (marks_along(bank["cue"], bank_contact, circles=bank_circles, label=bank_contact), WHITE)]

        cases = [
            # scene, where the route puts the cursor (a bank: its contact point; a kick: its first bounce),
            # the point the aim stays near (the object ball, or the kick's first bounce), a point the player
            # moves the cursor to, the route's marks
            ("bank", bank, bank_contact, bank["ball"], (370, 320), bank_route),
            ("kick", kick, kick_bounce, kick_bounce, (402, 138), [(self.kick_marks(kick, kick_bounce, kick_contact),
                                                                   WHITE)]),
        ]
        for name, s, point, keeps, aside, route in cases:
            with self.subTest(route=name):
                # Off the route's point, within three radii of where the aim stays, and nearer the route's
                # point than the chained target's contact point, the other point drawn.
                chained = model.contact_point(s["ball"], (0, 0), R)
                self.assertNotEqual(aside, rounded(point))
                self.assertLess(math.dist(aside, keeps), 3 * R)
                self.assertLess(math.dist(aside, point), math.dist(aside, chained))

                self.start(s, trigger_mode=1, place_cursor=False)
                click(*self.screen((s["ball"][0] + 2, s["ball"][1] + 3)), button=3)
                move(*self.screen(aside))
                for marks, colour in route:
                    wait_marks(marks, colour, f"the {name} drawn")
                self.hold_for_ticks(2, self.screen(aside), *route[0], f"the {name} with the cursor beside it")
                key("F4")
                wait_cursor(self.screen_of(point), what=f"F4 putting the cursor where the {name} puts it")
                for marks, colour in route:
                    wait_marks(marks, colour, f"the {name} drawn again after F4")
                self.hold_for_ticks(2, self.screen_of(point), *route[0], f"the {name} after F4")
                self.programs.close()


if __name__ == "__main__":
    unittest.main()
