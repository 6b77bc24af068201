#!/usr/bin/env python3
"""Start-up, memory and rest of the window program beside another small browser, on the same pages.

Each program is started under a private Xvfb screen of 480x800 on each page. The page counts as painted when the
screen has left its empty picture and then stays the same for --settle seconds; the CPU time and peak memory are those
the program had when that last picture first appeared, summed over its process group (a helper process that serves
files counts with the browser that started it; peak memory is the sum of each process's own peak). It is then left
alone: after --rest-after seconds, in which what a program does once after a load (Torvi9 hides its bars 3 s after
a page has loaded) comes to an end, every context switch of its threads in the next --rest seconds counts as a
wake-up.

A first start of each program on a fresh home folder is not counted: it sets up the profile or the device's folders.

  tests/bench/window_startup_bench.py [--torvi build/release/Torvi9] [--peer dillo] [PAGE ...]
"""
import argparse
import hashlib
import os
import pathlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_PAGES = [HERE / "pages" / "small.html", pathlib.Path("/usr/share/doc/bash/bashref.html")]
WIDTH, HEIGHT = 480, 800
TICKS = os.sysconf("SC_CLK_TCK")


def read(path):
    try:
        return pathlib.Path(path).read_text()
    except OSError:
        return ""


def cpu_seconds(pid):
    """The larger of the tick count, which keeps threads that ended, and the nanosecond run times of live threads."""
    fields = read(f"/proc/{pid}/stat").rsplit(")", 1)[-1].split()
    ticks = (int(fields[11]) + int(fields[12])) / TICKS if len(fields) > 12 else 0.0
    nanoseconds = 0
    for task in pathlib.Path(f"/proc/{pid}/task").glob("*"):
        run = read(task / "schedstat").split()
        nanoseconds += int(run[0]) if run else 0
    return max(ticks, nanoseconds / 1e9)


def status_field(pid, name):
    for line in read(f"/proc/{pid}/status").splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def group(leader):
    """The program and the helper processes it started, which stay in its process group."""
    members = []
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            fields = read(entry / "stat").rsplit(")", 1)[-1].split()
            if len(fields) > 2 and int(fields[2]) == leader:
                members.append(int(entry.name))
    return members or [leader]


def switches(leader):
    """Context switches of each live thread of the group, by thread id: (name, count)."""
    counts = {}
    for task in (t for pid in group(leader) for t in pathlib.Path(f"/proc/{pid}/task").glob("*")):
        status = read(task / "status")
        total = sum(int(line.split()[1]) for line in status.splitlines() if "ctxt_switches:" in line)
        counts[task.name] = (read(task / "comm").strip(), total)
    return counts


def screen_hash(display):
    """The pixels only: the colour table before them holds padding bytes that change from one dump to the next."""
    picture = subprocess.run(["xwd", "-root", "-silent", "-display", display], capture_output=True).stdout
    pixels = WIDTH * HEIGHT * 4
    return hashlib.sha1(picture[-pixels:]).hexdigest() if len(picture) > pixels else None


class Screen:
    def __init__(self, number):
        self.display = f":{number}"
        if screen_hash(self.display) is not None:
            raise SystemExit(f"{self.display} is taken; choose another with --display")
        self.server = subprocess.Popen(["Xvfb", self.display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten",
                                        "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while screen_hash(self.display) is None:
            if time.monotonic() > deadline or self.server.poll() is not None:
                raise SystemExit(f"Xvfb did not start on {self.display}")
            time.sleep(0.05)
        self.empty = screen_hash(self.display)
        if self.server.poll() is not None:
            raise SystemExit(f"Xvfb could not start on {self.display}")

    def close(self):
        self.server.terminate()
        self.server.wait()


def measure(screen, command, environment, settle, rest, timeout, rest_after=0.0):
    """One start: CPU seconds and peak kB at painted, seconds to painted, and wake-ups at rest."""
    started = time.monotonic()
    program = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    pid = program.pid
    last, since, at_picture = None, None, None
    try:
        while True:
            now = time.monotonic()
            if program.poll() is not None:
                raise RuntimeError(f"{command[0]} ended with status {program.returncode}")
            if now - started > timeout:
                raise RuntimeError(f"{command[0]} never held one picture for {settle} s")
            picture = screen_hash(screen.display)
            members = group(pid)
            sample = (now - started, sum(cpu_seconds(p) for p in members),
                      sum(status_field(p, "VmHWM") for p in members))
            if picture != last:
                last, since, at_picture = picture, now, sample
            elif picture != screen.empty and now - since >= settle:
                break
            time.sleep(0.02)
        if rest:
            time.sleep(rest_after)
        before = switches(pid)
        time.sleep(rest)
        after = switches(pid)
        threads = {}
        for tid, (name, count) in after.items():
            woke = count - before.get(tid, (name, 0))[1]
            if woke:
                threads[name] = threads.get(name, 0) + woke
        return {"seconds": at_picture[0], "cpu": at_picture[1], "peak_kb": at_picture[2],
                "threads_at_rest": len(after), "wakeups": sum(threads.values()), "by_thread": threads}
    finally:
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        program.wait()


def commands(torvi, peer, page, home):
    environment = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
                       XDG_CONFIG_HOME=str(home / "config"), TORVI_DEVICE=str(home / "device"),
                       TORVI_SCREEN=f"{WIDTH}x{HEIGHT}")
    return {
        "Torvi9": ([str(torvi), str(page)], environment),
        pathlib.Path(peer).name: ([peer, "-g", f"{WIDTH}x{HEIGHT}+0+0", page.resolve().as_uri()], environment),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="*", type=pathlib.Path, default=DEFAULT_PAGES)
    parser.add_argument("--torvi", type=pathlib.Path, default=pathlib.Path("build/release/Torvi9"))
    parser.add_argument("--peer", default="dillo")
    parser.add_argument("--display", type=int, default=23)
    parser.add_argument("--runs", type=int, default=3, help="counted starts of each program on each page")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds one picture must stay to count as painted")
    parser.add_argument("--rest", type=float, default=10.0, help="seconds at rest over which wake-ups are counted")
    parser.add_argument("--rest-after", type=float, default=5.0,
                        help="seconds after the page is painted before the rest begins")
    parser.add_argument("--timeout", type=float, default=60.0)
    options = parser.parse_args()
    for tool in ("Xvfb", "xwd", options.peer):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing")
    if not options.torvi.exists():
        raise SystemExit(f"{options.torvi} is missing; build the Torvi9 target of the release preset")

    screen = Screen(options.display)
    rows = []
    try:
        for page in options.pages:
            for name in ("Torvi9", pathlib.Path(options.peer).name):
                with tempfile.TemporaryDirectory(prefix="startup-bench-") as folder:
                    home = pathlib.Path(folder)
                    command, env = commands(options.torvi.resolve(), options.peer, page, home)[name]
                    env = dict(env, DISPLAY=screen.display)
                    # The first start sets up the profile; only the settle matters for it.
                    measure(screen, command, env, options.settle, 0, options.timeout)
                    runs = [measure(screen, command, env, options.settle, 0 if i + 1 < options.runs else options.rest,
                                    options.timeout, options.rest_after) for i in range(options.runs)]
                rest = runs[-1]
                rows.append((page.name, name, statistics.median(r["cpu"] for r in runs),
                             max(statistics.median(r["peak_kb"] for r in runs), 0) / 1024,
                             statistics.median(r["seconds"] for r in runs), rest["wakeups"] / options.rest,
                             rest["by_thread"]))
    finally:
        screen.close()

    print(f"{WIDTH}x{HEIGHT}, median of {options.runs} starts after a first one; "
          f"painted = picture unchanged for {options.settle} s; rest = {options.rest} s from "
          f"{options.rest_after} s after painted")
    print(f"{'page':<16}{'program':<10}{'CPU s':>8}{'peak MB':>9}{'wall s':>8}{'wakeups/s':>11}  by thread")
    for page, name, cpu, peak, seconds, rate, threads in rows:
        busy = ", ".join(f"{thread} {count}" for thread, count in sorted(threads.items(), key=lambda t: -t[1]))
        print(f"{page:<16}{name:<10}{cpu:>8.3f}{peak:>9.1f}{seconds:>8.2f}{rate:>11.1f}  {busy or '-'}")
    pages = sorted({row[0] for row in rows}, key=[row[0] for row in rows].index)
    for page in pages:
        ours = next(row for row in rows if row[0] == page and row[1] == "Torvi9")
        theirs = next((row for row in rows if row[0] == page and row[1] != "Torvi9"), None)
        if theirs and theirs[2] > 0 and theirs[3] > 0:
            print(f"{page}: Torvi9/{theirs[1]} CPU {ours[2] / theirs[2]:.2f}x, peak memory {ours[3] / theirs[3]:.2f}x")


if __name__ == "__main__":
    sys.exit(main())
