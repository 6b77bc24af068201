#!/usr/bin/env python3
"""Start-up, memory and rest of the window program beside another small browser, on the same pages.

Each program is started under a private Xvfb screen of 480x800 on each page, the two in turns, the order turned for
each start. A program has loaded when it is idle: its picture has left the empty screen and has stayed the same for
--quiet seconds, in which the CPU time of its process tree grew by less than --quiet-cpu seconds. A picture that stays
the same is not enough, as a browser may keep one picture for a second while it still lays out or fetches. The
figures are those of the moment that quiet time began: the seconds since the start, the CPU time of the whole process
tree (a helper that its parent leaves behind included; see process_tree.py), the sum of each process's own peak
memory, and the X server's CPU time meanwhile, which includes its share of drawing and the screen captures that
watch the picture. The ratios are ours / the peer's of each pair of starts, their minimum and median. The program is
then left alone: after --rest-after seconds, in which what a program does once after a load (Torvi9 hides its bars
3 s after a page has loaded) comes to an end, every context switch of its threads in the next --rest seconds counts
as a wake-up.

A first start of each program on a fresh home folder is not counted: it sets up the profile or the device's folders.

  tests/bench/window_startup_bench.py [--torvi build/release/Torvi9] [--peer dillo|netsurf-gtk] [PAGE ...]
"""
import argparse
import hashlib
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import process_tree

HERE = pathlib.Path(__file__).resolve().parent
BASH_MANUAL = pathlib.Path("/usr/share/doc/bash/bashref.html")
DEFAULT_PAGES = [HERE / "pages" / "small.html", BASH_MANUAL]
WIDTH, HEIGHT = 480, 800
TICKS = os.sysconf("SC_CLK_TCK")


def read(path):
    try:
        return pathlib.Path(path).read_text()
    except OSError:
        return ""


def own_cpu(pid):
    fields = read(f"/proc/{pid}/stat").rsplit(")", 1)[-1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS if len(fields) > 12 else 0.0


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


def measure(screen, command, environment, options, rest=0.0):
    """One start, until idle: seconds, CPU seconds, peak kB and X server CPU seconds, then wake-ups at rest."""
    program = process_tree.Started(command, env=environment)
    server_before = own_cpu(screen.server.pid)
    samples = []  # (seconds, tree CPU, peak kB, X server CPU, picture)
    try:
        while True:
            now = time.monotonic() - program.started
            if not program.running():
                raise RuntimeError(f"{command[0]} ended by itself")
            if now > options.timeout:
                raise RuntimeError(f"{command[0]} was not idle within {options.timeout} s")
            picture = screen_hash(screen.display)
            samples.append((now, program.cpu(), program.peak_kb(), own_cpu(screen.server.pid) - server_before,
                            picture))
            idle_from = quiet_since(samples, options.quiet, options.quiet_cpu)
            if picture != screen.empty and idle_from is not None:
                break
            time.sleep(0.02)
        if rest:
            time.sleep(options.rest_after)
        before = program.threads()
        time.sleep(rest)
        after = program.threads()
        threads = {}
        for tid, (name, count) in after.items():
            woke = count - before.get(tid, (name, 0))[1]
            if woke:
                threads[name] = threads.get(name, 0) + woke
        seconds, cpu, peak, server, _ = samples[idle_from]
        return {"seconds": seconds, "cpu": cpu, "peak_kb": peak, "server_cpu": server,
                "threads_at_rest": len(after), "wakeups": sum(threads.values()), "by_thread": threads}
    finally:
        program.stop()


def quiet_since(samples, quiet, quiet_cpu):
    """The index of the first sample of the quiet time that has lasted to the last sample, when it has lasted at least
    `quiet` seconds: one picture throughout, and less than `quiet_cpu` seconds of CPU since."""
    now, cpu, _, _, picture = samples[-1]
    first = None
    for index in range(len(samples) - 1, -1, -1):
        seconds, then_cpu, _, _, then_picture = samples[index]
        if then_picture != picture or cpu - then_cpu >= quiet_cpu:
            break
        first = index
    if first is None or now - samples[first][0] < quiet:
        return None
    return first


def peer_arguments(peer, page):
    """The peer's window at the screen's size, showing the page."""
    if pathlib.Path(peer).name.startswith("netsurf"):
        return [f"--window_width={WIDTH}", f"--window_height={HEIGHT}", "--window_x=0", "--window_y=0",
                page.resolve().as_uri()]
    return ["-g", f"{WIDTH}x{HEIGHT}+0+0", page.resolve().as_uri()]


def environment_in(home, display):
    return dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(home / "data"), XDG_CONFIG_HOME=str(home / "config"),
                XDG_CACHE_HOME=str(home / "cache"), TORVI_DEVICE=str(home / "device"), TORVI_SCREEN=f"{WIDTH}x{HEIGHT}",
                DISPLAY=display)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="*", type=pathlib.Path,
                        help="the pages to load; by default a small page, the bash manual, and that manual --large "
                             "times over in one file")
    parser.add_argument("--large", type=int, default=10)
    parser.add_argument("--torvi", type=pathlib.Path, default=pathlib.Path("build/release/Torvi9"))
    parser.add_argument("--peer", default="dillo")
    parser.add_argument("--display", type=int, default=23)
    parser.add_argument("--runs", type=int, default=3, help="counted starts of each program on each page")
    parser.add_argument("--quiet", type=float, default=1.0, help="seconds of quiet that count as idle")
    parser.add_argument("--quiet-cpu", type=float, default=0.02, help="CPU seconds that quiet time may hold")
    parser.add_argument("--rest", type=float, default=10.0, help="seconds at rest over which wake-ups are counted")
    parser.add_argument("--rest-after", type=float, default=5.0,
                        help="seconds after the program is idle before the rest begins")
    parser.add_argument("--timeout", type=float, default=60.0)
    options = parser.parse_args()
    for tool in ("Xvfb", "xwd", options.peer):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing")
    if not options.torvi.exists():
        raise SystemExit(f"{options.torvi} is missing; build the Torvi9 target of the release preset")

    peer = pathlib.Path(options.peer).name
    scratch = tempfile.TemporaryDirectory(prefix="startup-bench-pages-")
    pages = options.pages
    if not pages:
        pages = list(DEFAULT_PAGES)
        if options.large > 1:
            large = pathlib.Path(scratch.name) / f"bashref-x{options.large}.html"
            large.write_bytes(BASH_MANUAL.read_bytes() * options.large)
            pages.append(large)
    screen = Screen(options.display)
    runs = {}
    try:
        for page in pages:
            with tempfile.TemporaryDirectory(prefix="startup-bench-") as folder:
                homes = {name: pathlib.Path(folder) / name for name in ("Torvi9", peer)}
                sides = {"Torvi9": [str(options.torvi.resolve()), str(page)],
                         peer: [options.peer, *peer_arguments(options.peer, page)]}
                for name, command in sides.items():  # sets up the profile
                    measure(screen, command, environment_in(homes[name], screen.display), options)
                for start in range(options.runs):
                    for name in (list(sides) if start % 2 == 0 else list(sides)[::-1]):
                        last = start + 1 == options.runs
                        runs.setdefault((page.name, name), []).append(
                            measure(screen, sides[name], environment_in(homes[name], screen.display), options,
                                    options.rest if last else 0))
    finally:
        screen.close()
        scratch.cleanup()

    print(f"{WIDTH}x{HEIGHT}, median of {options.runs} starts after a first one; idle = one picture and under "
          f"{options.quiet_cpu} s of CPU for {options.quiet} s; rest = {options.rest} s from {options.rest_after} s "
          f"after idle; {process_tree.load()}")
    print(f"{'page':<18}{'program':<12}{'CPU s':>8}{'peak MB':>9}{'wall s':>8}{'X CPU s':>9}{'wakeups/s':>11}"
          "  by thread")
    for (page, name), starts in runs.items():
        rest = starts[-1]
        by_count = sorted(rest["by_thread"].items(), key=lambda item: -item[1])
        busy = ", ".join(f"{thread} {count}" for thread, count in by_count)
        print(f"{page:<18}{name:<12}{statistics.median(r['cpu'] for r in starts):>8.3f}"
              f"{statistics.median(r['peak_kb'] for r in starts) / 1024:>9.1f}"
              f"{statistics.median(r['seconds'] for r in starts):>8.2f}"
              f"{statistics.median(r['server_cpu'] for r in starts):>9.3f}"
              f"{rest['wakeups'] / options.rest:>11.1f}  {busy or '-'}")
    for page in dict.fromkeys(page for page, _ in runs):
        ours, theirs = runs[(page, "Torvi9")], runs[(page, peer)]
        figures = []
        for key, label in (("cpu", "CPU"), ("peak_kb", "peak memory"), ("seconds", "wall")):
            low, middle = process_tree.ratios([r[key] for r in ours], [r[key] for r in theirs])
            figures.append(f"{label} min {low:.2f} median {middle:.2f}")
        print(f"{page}: Torvi9 / {peer}: " + "; ".join(figures))


if __name__ == "__main__":
    sys.exit(main())
