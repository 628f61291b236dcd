"""Drives the real QJX.exe and the stand-in game under Wine, as a player would: XTest input through
xdotool, and what a player sees read back through qjxprobe.exe (window texts and rectangles, screen
pixels, the cursor, the registry). Needs DISPLAY and WINEPREFIX, which scripts/test sets up."""

import atexit
import getpass
import os
import shutil
import subprocess
import time
import unittest
from dataclasses import dataclass
from pathlib import Path

BUILD = Path(os.environ.get("QJX_BUILD", Path(__file__).resolve().parents[2] / "build" / "windows"))
BIN = BUILD / "bin"
GAME_TITLE = "QQGame-桌Q(2D桌球)角色版"
MAIN_TITLE = "QJX"


@dataclass
class Win:
    kind: str
    hwnd: int
    pid: int
    left: int
    top: int
    right: int
    bottom: int
    visible: bool
    style: int
    exstyle: int
    check: int
    cls: str
    text: str

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top


def wine(*args, timeout=60):
    return subprocess.run(["wine", *map(str, args)], capture_output=True, timeout=timeout)


def probe(*args):
    """Runs one probe command: its exit code (0, or 2 with a reason when there is nothing to tell) and its
    output. Any other code means the probe never ran: Wine's loader can fail a start before the program
    runs (exit code 1, no output), as it did about once in 3000 starts with address randomisation on. Such
    a start is made again, so that a reading is never silently empty; one that keeps failing is an error."""
    for _ in range(3):
        try:
            r = wine(BIN / "qjxprobe.exe", *args, timeout=30)
        except subprocess.TimeoutExpired:
            _dump_processes(f"qjxprobe {' '.join(map(str, args))} did not answer")
            raise
        if r.returncode in (0, 2):
            return r.returncode, r.stdout.decode("utf-8", "replace")
    raise AssertionError(f"qjxprobe {' '.join(map(str, args))} did not run (exit {r.returncode}): "
                         f"{r.stderr.decode('utf-8', 'replace')[-500:]}")


def _dump_processes(why):
    """Says which Windows processes of this prefix were alive when something hung."""
    import sys
    print(f"\n--- {why}; processes in this prefix:", file=sys.stderr)
    r = subprocess.run(["ps", "-eo", "pid=,etime=,stat=,wchan:20=,args="], capture_output=True, text=True)
    for line in r.stdout.splitlines():
        pid = line.split()[0]
        if _ours(int(pid)):
            print("   ", line[:160], file=sys.stderr)


def _parse(out):
    wins = []
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) < 13:
            continue
        wins.append(Win(f[0], int(f[1]), int(f[2]), int(f[3]), int(f[4]), int(f[5]), int(f[6]), f[7] == "1",
                        int(f[8], 16), int(f[9], 16), int(f[10]), f[11], "\t".join(f[12:])))
    return wins


def windows():
    return _parse(probe("windows")[1])


def find_window(title, visible_only=False):
    for w in windows():
        if w.text == title and (w.visible or not visible_only):
            return w
    return None


def children(title):
    rc, out = probe("children", title)
    return _parse(out) if rc == 0 else []


def pixel(x, y):
    return int(probe("pixel", x, y)[1].strip(), 16)


def pixels(x, y, w, h):
    rows = probe("pixels", x, y, w, h)[1].split("\n")
    return [[int(v, 16) for v in row.split()] for row in rows if row.strip()]


def cursor():
    x, y = probe("cursor")[1].split()
    return int(x), int(y)


def close_window(title):
    probe("close", title)


def hotkey_free(vk):
    return probe("hotkey-free", hex(vk))[1].strip() == "free"


def reg_get(name):
    rc, out = probe("reg-get", name)
    return out.strip() if rc == 0 else None


def reg_set(name, value):
    probe("reg-set", name, value)


def reg_set_dword(name, value):
    probe("reg-set-dword", name, value)


def reg_delete():
    probe("reg-delete")


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30)


def move(x, y):
    xdo("mousemove", "--sync", x, y)


def click(x, y, button=1):
    move(x, y)
    xdo("click", button)


def key(name):
    xdo("key", name)


def wait_until(predicate, timeout=8.0, interval=0.1, what="condition"):
    """Polls until predicate() returns something true; returns it, or fails the test on timeout."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what} (last: {last!r})")


def status_text():
    for c in children(MAIN_TITLE):
        if c.text.startswith("状态："):
            return c.text
    return None


def wait_started(timeout=10.0):
    """Waits for QJX's first tracking tick, which names something in the status line. A tick is handled only
    by the message loop, which QJX enters once its keys and its hook are in place: from then on another
    program that asks whether a key is free (by taking it for a moment) cannot take it from QJX's start."""
    return wait_until(lambda: (t := status_text()) and t != "状态：", timeout=timeout, what="QJX's first tick")


def tracker_ticks():
    """How many tracker ticks (the half-second ones that follow the cursor) the running QJX has run since it
    started, or None while it does not answer (a busy program may not look at its messages for a while)."""
    rc, out = probe("live-objects")
    if rc != 0:
        return None
    return int(dict(line.split() for line in out.splitlines() if line.strip())["tracker"])


NOTICE_AT = (108, 86)  # the notice line's place on the main page, under the status line


def main_page_label(at):
    """The main page's static text whose top-left corner lies at `at` in QJX's window, or None."""
    kids = children(MAIN_TITLE)
    if not kids:
        return None
    main = kids[0]  # the probe lists the top-level window first
    for c in kids[1:]:
        if c.cls.lower() == "static" and (c.left - main.left, c.top - main.top) == at:
            return c
    return None


def notice_line():
    """The notice line under the status line: the main page's static text at NOTICE_AT, or None."""
    return main_page_label(NOTICE_AT)


def notice_text():
    """What the notice line tells a player: its text while shown, "" while hidden."""
    c = notice_line()
    return c.text if c and c.visible else ""


def _ours(pid):
    """True when the process runs in this run's Wine prefix: other runs on the machine are left alone."""
    try:
        env = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    except OSError:
        return False
    return f"WINEPREFIX={os.environ.get('WINEPREFIX', '')}".encode() in env


def pids(name):
    r = subprocess.run(["pgrep", "-f", name], capture_output=True, text=True)
    return [int(p) for p in r.stdout.split() if _ours(int(p))]


def running(name):
    return bool(pids(name))


def kill_all():
    for name in ("QJX.exe", "standin.exe"):
        for pid in pids(name):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
    deadline = time.monotonic() + 10
    while (running("QJX.exe") or running("standin.exe")) and time.monotonic() < deadline:
        time.sleep(0.1)


class Programs:
    """Starts QJX.exe and stand-in games; kills whatever is left when the test ends."""

    def __init__(self):
        self.procs = []

    def start(self, exe, *args, cwd=None):
        p = subprocess.Popen(["wine", str(exe), *map(str, args)], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, cwd=cwd)
        self.procs.append(p)
        return p

    def qjx(self, *args, exe=None):
        p = self.start(exe or BIN / "QJX.exe", *args)
        wait_until(lambda: find_window(MAIN_TITLE, visible_only=True), what="the QJX window")
        return p

    def game(self, *args):
        p = self.start(BIN / "standin.exe", *args)
        return p

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
        kill_all()
        for p in self.procs:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self.procs.clear()


_keeper = None


def keep_desktop_alive():
    """Keeps one window alive in the prefix while the tests run. Wine ends its desktop process when the
    last window goes and starts a new one with the next program; with every test killing its programs,
    that restart left new programs hanging on their first calls (seen with Wine 8)."""
    global _keeper
    if _keeper and _keeper.poll() is None:
        return
    _keeper = subprocess.Popen(["wine", str(BIN / "qjxprobe.exe"), "idle"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    atexit.register(_stop_keeper)

    def keeper_up():
        # The first programs of a new prefix can hang for tens of seconds while Wine brings its desktop up on
        # a busy machine: a probe that does not answer yet means "not yet", not a failure.
        try:
            return find_window("qjxprobe idle")
        except subprocess.TimeoutExpired:
            return None

    wait_until(keeper_up, timeout=150, what="the desktop to come up")


def _stop_keeper():
    if _keeper and _keeper.poll() is None:
        _keeper.kill()
        _keeper.wait(timeout=10)


def learned_tables_folder():
    """Where QJX keeps the tables it learned, %LOCALAPPDATA%\\QJX, in this prefix. Wine sets LOCALAPPDATA
    itself for every program, so a test cannot give QJX a folder of its own: each test starts and ends
    with none there instead."""
    return (Path(os.environ.get("WINEPREFIX", "")) / "drive_c" / "users" / getpass.getuser() / "AppData" / "Local"
            / "QJX")


def forget_learned_tables():
    shutil.rmtree(learned_tables_folder(), ignore_errors=True)


TEMPLATE_SIZES = {1: (800, 462), 2: (1024, 587), 3: (800, 464), 4: (1024, 588)}


def seed_learned_table(kind):
    """Leaves the stand-in's bare table of `kind` where QJX keeps what it learned, as if it had learned it
    in an earlier run: QJX then has nothing left to learn of that table and says nothing of it."""
    folder = learned_tables_folder()
    folder.mkdir(parents=True, exist_ok=True)
    w, h = TEMPLATE_SIZES[kind]
    shutil.copyfile(Path(__file__).resolve().parents[2] / "resources" / "templates" / f"table{kind}.bmp",
                    folder / f"table{kind}-{w}x{h}.bmp")


def windows_path(path):
    """A Linux path as Wine programs name it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class E2ETestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        keep_desktop_alive()

    def setUp(self):
        kill_all()
        reg_delete()
        # A table learned in one test would be the picture of the next.
        forget_learned_tables()
        self.addCleanup(forget_learned_tables)
        move(5, 5)
        self.programs = Programs()
        self.addCleanup(self.programs.close)


def pixel_list(points):
    """The screen pixels at several (x, y) points, read in one go, in the same order; a read that does not
    come whole is an error, never a shorter list."""
    if not points:
        return []
    rc, out = probe("pixel-list", *[v for p in points for v in p])
    values = [int(v, 16) for v in out.split()]
    if len(values) != len(points):
        raise AssertionError(f"qjxprobe pixel-list gave {len(values)} values for {len(points)} points (exit {rc})")
    return values


def set_options(trigger_mode=0, fine_tune=0, show_lines=True, place_cursor=True, keys_only_in_game=False):
    """Stores the options QJX restores at start: trigger mode 0 automatic, 1 right button, 2 hotkey;
    fine-tune mode 0 pockets, 1 aim point; the two check boxes; and "只在游戏中用热键"."""
    reg_set("mzfs", str(trigger_mode))
    reg_set("wtfs", str(fine_tune))
    reg_set("Check", f"1{int(show_lines)}{int(place_cursor)}10")
    reg_set("rjfs", str(int(keys_only_in_game)))


class KeyWindow:
    """Another program's focused window that records the keys reaching it (qjxprobe keys). It ends at the
    Escape that keys() sends; `ms` only bounds its life should that never come."""

    COLOUR = 0x6BA02D  # what the window is filled with, as the probe reads a pixel (0xBBGGRR)
    CENTRE = (1160, 940)

    def __init__(self, ms=60000):
        self.proc = subprocess.Popen(["wine", str(BIN / "qjxprobe.exe"), "keys", str(ms)], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode().strip()
        if line != "ready":
            self.proc.kill()
            raise AssertionError(f"the key window did not get the focus ({line!r})")
        # With no window manager X gives the keys to the window under the pointer, and Wine takes them only
        # after the pointer has entered it; a player clicks into the program to type there, once it shows.
        wait_until(lambda: pixel(*self.CENTRE) == self.COLOUR, what="the key window on the screen")
        move(1080, 880)
        click(*self.CENTRE)

    def keys(self):
        """Ends the window with Escape and returns the key codes it received before it."""
        key("Escape")
        out = self.proc.communicate(timeout=60)[0].decode()
        return [int(v, 16) for v in out.split() if int(v, 16) != 0x1B]


def screen_pixels(origin, points):
    """The screen pixels at window-relative points of the window whose top-left corner is `origin`."""
    return dict(zip(points, pixel_list([(x + origin[0], y + origin[1]) for x, y in points])))


def wait_pixels(origin, expected, timeout=6.0, what="the drawing"):
    """Polls until every window-relative point of `expected` ({point: colour}) shows its colour."""
    def mismatches():
        seen = screen_pixels(origin, list(expected))
        return {p: f"{seen[p]:06x} not {c:06x}" for p, c in expected.items() if seen[p] != c}
    deadline = time.monotonic() + timeout
    wrong = mismatches()
    while wrong and time.monotonic() < deadline:
        time.sleep(0.1)
        wrong = mismatches()
    if wrong:
        raise AssertionError(f"{what}: {len(wrong)} of {len(expected)} pixels differ: {wrong}")


def wait_cursor(expected, timeout=6.0, what="the cursor"):
    """Polls until the cursor is at the screen point `expected`."""
    seen = []
    try:
        wait_until(lambda: seen.append(cursor()) or seen[-1] == tuple(expected), timeout=timeout,
                   what=f"{what} at {tuple(expected)}")
    except AssertionError as e:
        raise AssertionError(f"{e}; the cursor was at {seen[-1] if seen else None}") from None


def wait_cursor_near(expected, within=1, timeout=6.0, what="the cursor"):
    """Polls until the cursor is within `within` pixels of the screen point `expected` on each axis."""
    seen = []

    def near():
        seen.append(cursor())
        return abs(seen[-1][0] - expected[0]) <= within and abs(seen[-1][1] - expected[1]) <= within
    try:
        wait_until(near, timeout=timeout, what=f"{what} within {within} px of {tuple(expected)}")
    except AssertionError as e:
        raise AssertionError(f"{e}; the cursor was at {seen[-1] if seen else None}") from None
