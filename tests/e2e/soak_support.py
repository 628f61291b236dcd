"""What the reliability tests read from the running QJX.exe: its own count of the GDI objects and windows
it holds, its memory, and other programs' windows that count mouse events or hold a hotkey. QJX_SOAK=long
makes every soak and flood run for minutes instead of seconds."""

import os
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from qjx_e2e import BIN, MAIN_TITLE, find_window, pids, pixel, probe, wait_until, xdo

LONG = os.environ.get("QJX_SOAK", "") == "long"


def seconds(short, long):
    return long if LONG else short


def live_objects():
    """(GDI objects, windows and icons) QJX holds now, as its main window counts them."""
    rc, out = probe("live-objects")
    if rc != 0:
        return None
    values = dict(line.split() for line in out.splitlines() if line.strip())
    return int(values["gdi"]), int(values["user"])


def memory():
    """(working set as Windows reports it, resident set of the Wine process) of QJX, in bytes."""
    main = find_window(MAIN_TITLE)
    working = None
    if main:
        rc, out = probe("memory", main.pid)
        if rc == 0:
            working = int(dict(line.split() for line in out.splitlines() if line.strip())["working"])
    rss = None
    for pid in pids("QJX.exe"):
        try:
            for line in Path(f"/proc/{pid}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    rss = max(rss or 0, int(line.split()[1]) * 1024)
        except OSError:
            pass
    return working, rss


class ClickCounter:
    """Another program's topmost window that counts the button and wheel events reaching it. It reports its
    counts at the first middle-button release, which counts() sends after everything else; `ms` only bounds
    its life should that never come."""

    COLOUR = 0xC31E5A  # what the window is filled with, as the probe reads a pixel (0xBBGGRR)

    def __init__(self, x, y, w, h, ms=180000):
        self.centre = (x + w // 2, y + h // 2)
        # What the helper says when it cannot make its window goes to a file: a pipe nobody reads could fill.
        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(["wine", str(BIN / "qjxprobe.exe"), "clicks", *map(str, (x, y, w, h, ms))],
                                     stdout=subprocess.PIPE, stderr=self.errors)
        line = self.proc.stdout.readline().decode().strip()
        if line != "ready":
            self.proc.kill()
            self.proc.wait(timeout=10)
            self.errors.seek(0)
            raise AssertionError(f"the counting window did not start ({line!r}, exit code {self.proc.returncode}, "
                                 f"{self.errors.read().decode(errors='replace').strip()!r})")
        # Clicks reach it only once X shows it: until then they go to whatever lies beneath.
        wait_until(lambda: pixel(*self.centre) == self.COLOUR, what="the counting window on the screen")

    def counts(self, timeout):
        """Ends the count and returns what the window received. Read line by line up to the last one: a Wine
        helper process can keep the pipe open after the window's process has ended."""
        import select
        xdo("mousemove", "--sync", *self.centre, "click", 2)  # the end: everything sent before has arrived
        deadline = time.monotonic() + timeout
        values = {}
        fd = self.proc.stdout
        while "elsewhere" not in values:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise AssertionError(f"the counting window did not report in time (so far {values})")
            line = fd.readline().decode().strip()
            if not line:
                raise AssertionError(f"the counting window ended without its counts (so far {values})")
            key, value = line.split()
            values[key] = int(value)
        return values

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        self.proc.stdout.close()
        self.errors.close()


class HotkeyHolder:
    """Another program holding a global hotkey until it is killed; tells whether it got the key and each
    press. `ms` only bounds its life should the test never kill it."""

    def __init__(self, vk, ms=300000):
        self.proc = subprocess.Popen(["wine", str(BIN / "qjxprobe.exe"), "hotkey-hold", hex(vk), str(ms)],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.state = self.proc.stdout.readline().decode().strip()
        self.lines = []
        # Read as the lines come: the process's pipe may stay open after it ends (Wine's helpers inherit it).
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.decode().strip())

    def hits(self):
        return self.lines.count("hit")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
