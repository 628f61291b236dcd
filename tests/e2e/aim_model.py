"""What a player should see, worked out independently from the table geometry: contact points, the
nearest pocket, the rebound mirrors and the pixels the overlay's circles and lines cover. Coordinates are
game-window pixels unless a name says screen. Real values are worked in double precision like the
program; the ball radius is a single-precision value, and conversions round an exact half to even
(Python's round does)."""

import math
import struct
from dataclasses import dataclass


def f32(v):
    """v as a single-precision value, as the program stores a radius."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


@dataclass(frozen=True)
class Table:
    kind: int
    pocket_x: tuple  # pockets 1, 2, 3 (and 4, 5, 6)
    top_y: tuple     # pockets 1, 2, 3
    bottom_y: tuple  # pockets 4, 5, 6
    radius: float    # single precision

    def pockets(self, table_left=0, table_top=0):
        """Pockets 1..6 as (x, y), with the pocket calibration offset applied."""
        xs = self.pocket_x + self.pocket_x
        ys = self.top_y + self.bottom_y
        return [(x + table_left, y + table_top) for x, y in zip(xs, ys)]


TABLES = {
    1: Table(1, (35, 400, 765), (58, 50, 58), (430, 438, 430), f32(10.2)),
    2: Table(2, (44, 513, 981), (67, 58, 67), (544, 553, 544), f32(13.2)),
    3: Table(3, (56, 400, 743), (81, 72, 81), (412, 418, 412), f32(12.6)),
    4: Table(4, (72, 512, 952), (95, 83, 95), (520, 530, 520), f32(16.0)),
}

STATUS = {1: "状态：斯诺克原始窗口", 2: "状态：斯诺克放大窗口", 3: "状态：8,9球原始窗口", 4: "状态：8,9球放大窗口"}

RED, YELLOW, CYAN, MAGENTA = 0x0000FF, 0x00FFFF, 0xFFFF00, 0xFF00FF


def contact_point(ball, target, radius, game=(0, 0)):
    """Where the cue ball's centre must be to send `ball` to `target`: 2R beyond the ball on the line
    from the target, each coordinate rounded half to even. The ball's own coordinate enters in screen
    pixels and the window edge is taken off last, in this order, as the exact double result depends on
    it. None when the ball lies on the target."""
    bx, by = ball
    tx, ty = target
    d = math.sqrt(float(bx - tx) ** 2 + float(by - ty) ** 2)
    if d == 0.0:
        return None
    two_r = 2.0 * radius
    x = (two_r * (bx - tx)) / d + (bx + game[0]) - game[0]
    y = (two_r * (by - ty)) / d + (by + game[1]) - game[1]
    return round(x), round(y)


def nearest_pocket(ball, pockets):
    """1-based index of the pocket nearest the ball; equal distances keep the lower index."""
    best, best_d = 0, 10000.0
    for i, (px, py) in enumerate(pockets, start=1):
        d = math.sqrt(float(ball[0] - px) ** 2 + float(ball[1] - py) ** 2)
        if d < best_d:
            best, best_d = i, d
    return best


@dataclass
class Aim:
    ball: tuple
    contacts: list  # index 0 the chained target's contact point, 1..6 the pockets'
    best: int
    chained_target: tuple

    @property
    def chosen(self):
        return self.contacts[self.best]


def solve(table, ball, chained_target=(0, 0), table_left=0, table_top=0):
    """The aim at `ball` as the program works it out: every contact point and the nearest pocket."""
    pockets = table.pockets(table_left, table_top)
    contacts = [contact_point(ball, chained_target, table.radius)]
    contacts += [contact_point(ball, p, table.radius) for p in pockets]
    return Aim(ball, contacts, nearest_pocket(ball, pockets), chained_target)


def rebound_mirrors(table, ball, prev):
    """The far ends of the eight yellow rebound lines (the first four start at ball, the others at prev)."""
    (top, left, right), bottom = (table.top_y[0], table.pocket_x[0], table.pocket_x[2]), table.bottom_y[0]
    bx, by = ball
    px, py = prev
    return [(px, 2 * top - py), (px, 2 * bottom - py), (2 * left - px, py), (2 * right - px, py),
            (bx, 2 * top - by), (bx, 2 * bottom - by), (2 * left - bx, by), (2 * right - bx, by)]


def circle_extremes(centre, radius):
    """The four outermost pixels of a drawn circle outline: right, left, bottom, top. The outline's box is
    taken from the real edges, centre ± radius, each rounded half to even."""
    x, y = centre
    return [(round(x + radius), y), (round(x - radius), y), (x, round(y + radius)), (x, round(y - radius))]


def line_pixels(a, b, count=3, margin=0.3):
    """A few pixels that a one-pixel line from a to b must cover, away from both ends: at each chosen step
    along the major axis the line's exact position on the minor axis is within `margin` of a whole
    pixel, so any rasteriser lands on that pixel."""
    (x1, y1), (x2, y2) = a, b
    steep = abs(y2 - y1) > abs(x2 - x1)
    if steep:
        x1, y1, x2, y2 = y1, x1, y2, x2
    n = abs(x2 - x1)
    if n == 0:
        return [a]
    step = 1 if x2 > x1 else -1
    out = []
    # Start in the middle and walk outwards, so the pixels sit far from the circles at the ends.
    order = sorted(range(n // 5, n - n // 5 + 1), key=lambda k: abs(k - n // 2))
    for k in order:
        x = x1 + step * k
        exact = y1 + (y2 - y1) * (x - x1) / (x2 - x1)
        if abs(exact - round(exact)) <= margin:
            p = (x, round(exact))
            out.append((p[1], p[0]) if steep else p)
            if len(out) == count:
                break
    return out


def table_rectangle(table, radius, table_left=0, table_top=0):
    """The area in which the tracker follows the cursor, bounds exclusive: (left, top, right, bottom)."""
    p = table.pockets(table_left, table_top)
    return p[0][0] - radius, p[1][1] - radius, p[2][0] + radius, p[4][1] + radius


def inside_table(table, point, radius, table_left=0, table_top=0):
    left, top, right, bottom = table_rectangle(table, radius, table_left, table_top)
    return left < point[0] < right and top < point[1] < bottom


def nearest_contact(contacts, cursor):
    """The contact point the tracker chooses for a cursor resting near the ball: the running best is kept
    as a rounded integer, so a later point a fraction farther can still win; the chained target takes
    part."""
    best, found = 1000, 0
    for i, (gx, gy) in enumerate(contacts):
        d = math.sqrt(float(cursor[0] - gx) ** 2 + float(cursor[1] - gy) ** 2)
        if d < best:
            best, found = round(d), i
    return found


def _near_circle(p, centre, radius, slack=2.0):
    return abs(math.dist(p, centre) - radius) <= slack


def _near_segment(p, a, b, slack=2.0):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    n = dx * dx + dy * dy
    t = 0.0 if n == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / n))
    return math.dist(p, (ax + t * dx, ay + t * dy)) <= slack


def aim_pixels(table, aim, table_left=0, table_top=0):
    """Pixels that show a shown aim, as {point: colour}: the outermost pixels of the six red contact
    circles and of the yellow chained-target circle, and a few pixels of the cyan line from the chosen
    pocket to its contact point. The aim is drawn first with a circle round the ball and, from the
    tracker's next tick on, with circles round the pockets instead; pixels that another drawing may
    cover in either picture are left out, so the same set holds from the aim on."""
    r = table.radius
    pockets = table.pockets(table_left, table_top)
    line = (pockets[aim.best - 1] if aim.best else aim.chained_target, aim.chosen)
    red_circles = [aim.ball] + pockets + aim.contacts[1:]
    out = {}
    for i, c in enumerate(aim.contacts):
        colour = YELLOW if i == 0 else RED
        for p in circle_extremes(c, r):
            if p[0] < 0 or p[1] < 0 or _near_segment(p, *line):
                continue
            if colour == RED and _near_circle(p, aim.contacts[0], r):
                continue
            out[p] = colour
    for p in line_pixels(*line, count=6):
        if not any(_near_circle(p, c, r) for c in red_circles + [aim.contacts[0]]):
            out[p] = CYAN
    return out


def rebound_pixels(table, ball, prev):
    """Pixels of the rebound guides between the last two balls: the magenta line from the earlier ball to
    the later one (drawn last) and the first yellow line, from the later ball towards the earlier one's
    mirror in the top cushion, where no other guide crosses it."""
    out = {p: MAGENTA for p in line_pixels(prev, ball, count=4)}
    ends = rebound_mirrors(table, ball, prev)
    lines = [(ball, e) for e in ends[:4]] + [(prev, e) for e in ends[4:]] + [(prev, ball)]
    for p in line_pixels(ball, ends[0], count=12):
        if p[1] >= 0 and not any(_near_segment(p, a, b) for a, b in lines[1:]):
            out[p] = YELLOW
            break
    return out


# Display scaling: a game window stretched by s = percent / 100. Positions of the game are logical
# pixels; the aimer sees physical ones.

def to_physical(v, percent):
    """The physical pixel covering the centre of logical pixel v: floor((v + 0.5) * s)."""
    return ((2 * v + 1) * percent) // 200


def stretched_table(table, percent):
    """The table as a window stretched by percent shows it: pockets on the physical pixels covering them
    and the radius s * R in single precision."""
    if percent == 100:
        return table
    phys = lambda vs: tuple(to_physical(v, percent) for v in vs)
    return Table(table.kind, phys(table.pocket_x), phys(table.top_y), phys(table.bottom_y),
                 f32(table.radius * percent / 100.0))


def stretched_centre(ball, percent):
    """Where a ball drawn centred on logical pixel `ball` is centred after the stretch: the physical pixel
    nearest (x + 0.5) * s - 0.5 (a blended edge may move the found centre by a pixel)."""
    s = percent / 100.0
    return tuple(int(math.floor((v + 0.5) * s - 0.5 + 0.5)) for v in ball)
