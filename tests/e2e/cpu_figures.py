"""What watching costs: the CPU time of QJX.exe's process and of the wineserver, each over 30 seconds, in
five situations a player meets, measured in one run. Not a test (nothing is asserted): it prints a table.

    scripts/with-wine "$PWD/build/windows/wineprefix-cpu" python3 tests/e2e/cpu_figures.py [--seconds 30]

The situations, in automatic mode: no game; the stand-in's known table with the cursor on bare cloth; an
aim shown (the cursor resting on a ball, not moved by QJX); a new table (the felt cloth, a scripted game)
being learned; the same table once learned. With --preview, two more: "显示预测线" ticked, the cursor resting on
the cloth beside a cue ball and a red ball, and the cursor moving steadily round a circle there at 60 moves a
second (one xdotool process runs the whole round); and the same moves unticked, which shows what the moves
cost without the preview. Beside each it times a fixed piece of work of its own: when that
takes longer than usual, other tenants of the machine were slowing everything down, QJX's figure too."""

import argparse
import math
import os
import subprocess
import statistics
import threading
import time

import aim_model as model
from qjx_e2e import (GAME_TITLE, MAIN_TITLE, Programs, find_window, forget_learned_tables, keep_desktop_alive,
                     kill_all, learned_tables_folder, move, pids, reg_delete, reg_set, set_options, status_text,
                     wait_until)
from test_learn_table import drag_qjx

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
AT = (0, 0)


def cpu_seconds(pid):
    """CPU time the process has used so far, all its threads: the scheduler's own count in nanoseconds
    (schedstat), not the clock-tick sampling of /proc/PID/stat, which over 30 s of a few milliseconds a
    second is off by a tick or two either way."""
    total, counted = 0, False
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
                counted = True
    except OSError:
        pass
    if counted:
        return total / 1e9
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def reference_loop(stop, times):
    """A fixed small piece of work every 100 ms, its CPU time noted: on a shared machine whose other
    tenants slow it down for a while, every process's CPU time grows alike, and this shows it."""
    while not stop.is_set():
        t0 = time.thread_time()
        s = 0
        for i in range(20000):
            s += i * i
        times.append(1000 * (time.thread_time() - t0))
        stop.wait(0.1)


def measure(seconds):
    """QJX's and the wineserver's CPU over `seconds`, in % of one core, and the reference work's median time
    per round (ms) over the same time."""
    qjx = pids("QJX.exe")
    server = pids("wineserver")
    assert len(qjx) == 1 and server, f"QJX {qjx}, wineserver {server}"
    stop, reference = threading.Event(), []
    beside = threading.Thread(target=reference_loop, args=(stop, reference))
    start = (cpu_seconds(qjx[0]), sum(cpu_seconds(p) for p in server), time.monotonic())
    beside.start()
    time.sleep(seconds)
    end = (cpu_seconds(qjx[0]), sum(cpu_seconds(p) for p in server), time.monotonic())
    stop.set()
    beside.join()
    wall = end[2] - start[2]
    return 100 * (end[0] - start[0]) / wall, 100 * (end[1] - start[1]) / wall, statistics.median(reference)


def start(programs, kind=None, *game):
    """QJX first, dragged to the right of where the game will be (nothing lies under it yet), then the game."""
    programs.qjx()
    if kind:
        drag_qjx(lambda w: w.left >= AT[0] + 1040, x=1060, y=40)
        programs.game("--kind", kind, "--at", f"{AT[0]},{AT[1]}", *game)
        wait_until(lambda: find_window(GAME_TITLE, visible_only=True), what="the game")
        wait_until(lambda: status_text() == model.STATUS[kind], timeout=10, what="the table recognised")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--preview", action="store_true", help="measure the shot preview as well")
    parser.add_argument("--only-preview", action="store_true", help="measure the shot preview only")
    args = parser.parse_args()
    keep_desktop_alive()
    rows = []
    programs = Programs()

    def fresh(place_cursor=True):
        programs.close()
        kill_all()
        reg_delete()
        forget_learned_tables()
        set_options(trigger_mode=0, place_cursor=place_cursor)
        move(1270, 1010)

    try:
        if args.preview or args.only_preview:
            for name, moving, preview in (("preview, cursor resting", False, True),
                                          ("preview, cursor moving", True, True),
                                          ("no preview, cursor moving", True, False)):
                fresh()
                reg_set("ycfs", "1" if preview else "0")
                start(programs, 4, "--ball", "500,300", "--ball", "300,200,0x1C1CC8")
                centre = (AT[0] + 700, AT[1] + 350)
                move(centre[0] + 100, centre[1])
                time.sleep(6)
                mover = None
                if moving:
                    steps = int(args.seconds * 60) + 120
                    chain = []
                    for k in range(steps):
                        a = 2 * math.pi * k / 120
                        chain += ["mousemove", str(round(centre[0] + 100 * math.cos(a))),
                                  str(round(centre[1] + 100 * math.sin(a))), "sleep", "0.016"]
                    mover = subprocess.Popen(["xdotool", *chain])
                    time.sleep(1)
                rows.append((name, *measure(args.seconds)))
                if mover:
                    mover.kill()
                    mover.wait()
        if not args.only_preview:
            fresh()
            start(programs)
            time.sleep(4)
            rows.append(("no game", *measure(args.seconds)))

            # The enlarged 8/9-ball table with a ball on it: first the cursor on the cloth well away from it, then
            # resting on the ball, where the aim is drawn and stays (QJX does not move the cursor there).
            for name, cursor_at, place_cursor in (("known table, cursor on cloth", (600, 400), True),
                                                  ("aim shown", (303, 198), False)):
                fresh(place_cursor)
                start(programs, 4, "--ball", "300,200")
                move(AT[0] + cursor_at[0], AT[1] + cursor_at[1])
                time.sleep(6)
                rows.append((name, *measure(args.seconds)))

            # A felt cloth no built-in picture has, in a scripted game: learned in the first minute or so.
            fresh()
            start(programs, 3, "--play", 4)
            rows.append(("new table being learned", *measure(args.seconds)))
            learned = learned_tables_folder() / "table3-800x464.bmp"
            wait_until(lambda: learned.exists(), timeout=120, interval=1, what="the table learned")
            time.sleep(4)
            rows.append(("same table once learned", *measure(args.seconds)))
    finally:
        programs.close()
        forget_learned_tables()

    print(f"\n{'situation':32} {'QJX.exe':>9} {'wineserver':>11} {'reference':>10}   (% of one core over "
          f"{args.seconds:.0f} s; the reference work's median ms per round: larger when the machine is slowed)")
    for name, qjx, server, reference in rows:
        print(f"{name:32} {qjx:8.2f}% {server:10.2f}% {reference:8.2f}ms")


if __name__ == "__main__":
    main()
