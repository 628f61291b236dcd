"""What the reliability tests read from the running QJX.exe: its own count of the GDI objects and windows
it holds, its memory, and other programs' windows that count mouse events or hold a hotkey. QJX_SOAK=long
makes every soak and flood run for minutes instead of seconds."""

import os
import subprocess
import threading
import time
from pathlib import Path

from qjx_e2e import BIN, MAIN_TITLE, find_window, pids, probe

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
    """Another program's topmost window that counts the button and wheel events reaching it."""

    def __init__(self, x, y, w, h, ms):
        self.centre = (x + w // 2, y + h // 2)
        self.proc = subprocess.Popen(["wine", str(BIN / "qjxprobe.exe"), "clicks", *map(str, (x, y, w, h, ms))],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode().strip()
        if line != "ready":
            self.proc.kill()
            raise AssertionError(f"the counting window did not start ({line!r})")
        time.sleep(0.5)

    def counts(self, timeout):
        """The counts the window prints when its time is up. Read line by line up to the last one: a Wine
        helper process can keep the pipe open after the window's process has ended."""
        import select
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


class HotkeyHolder:
    """Another program holding a global hotkey for a while; tells whether it got the key and each press."""

    def __init__(self, vk, ms):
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
