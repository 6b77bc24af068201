#!/usr/bin/env python3
"""Lists the functions of the window program that run from its start to a painted page, for the linker to lay out
together (tools/startup_code.txt).

A program the size of the browser runs a small part of its code to start, but that part lies spread over nearly all
of it, and the kernel maps each page of code that is touched together with its neighbours. Laid out together, the
code that runs maps a fifth of the pages. A function missing from the list, or one that is no longer in the program,
costs nothing but that gain.

The program is started under Xvfb and Valgrind's callgrind on each page, as a new user would start it, until the page
has been painted and the screen stays still; every function of the program that ran is listed once, the first page's
first, each page's in the order that they lie in the program. Needs xvfb, x11-apps (xwd) and valgrind.

  tools/list_startup_code.py [--torvi build/release/Torvi9] [PAGE ...] > tools/startup_code.txt
"""
import argparse
import bisect
import hashlib
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_PAGES = [ROOT / "tests" / "bench" / "pages" / "small.html", pathlib.Path("/usr/share/doc/bash/bashref.html")]
WIDTH, HEIGHT = 480, 800


def screen_hash(display):
    picture = subprocess.run(["xwd", "-root", "-silent", "-display", display], capture_output=True).stdout
    pixels = WIDTH * HEIGHT * 4
    return hashlib.sha1(picture[-pixels:]).hexdigest() if len(picture) > pixels else None


def wait_until_still(display, empty, process, still_seconds, timeout):
    """Until the screen has left its empty picture and then kept one picture for `still_seconds`."""
    last, since, deadline = None, time.monotonic(), time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise SystemExit(f"the program ended with status {process.returncode}")
        picture = screen_hash(display)
        if picture != last:
            last, since = picture, time.monotonic()
        elif picture != empty and time.monotonic() - since >= still_seconds:
            return
        time.sleep(0.2)
    raise SystemExit("the page was never painted")


def executed_addresses(profile, program):
    """The addresses of the instructions of `program` that callgrind saw run, from a profile with --dump-instr."""
    names, current, address, found = {}, None, 0, set()
    for line in profile.read_text().splitlines():
        object_line = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?", line)
        if object_line:
            if object_line.group(3):
                names[object_line.group(2)] = object_line.group(3)
            if object_line.group(1) == "ob":
                current = object_line.group(2)
            continue
        position = re.match(r"^(0x[0-9a-f]+|[+-]\d+)\s", line)
        if not position:
            continue
        text = position.group(1)
        address = int(text, 16) if text.startswith("0x") else address + int(text)
        if names.get(current) == program:
            found.add(address)
    return found


def functions(program):
    """(start, size, mangled name) of every function of the program, by address."""
    listing = subprocess.run(["nm", "--defined-only", "-S", program], capture_output=True, text=True, check=True)
    symbols = []
    for line in listing.stdout.splitlines():
        fields = line.split(None, 3)
        if len(fields) == 4 and fields[2] in "tTwW":
            symbols.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    return sorted(symbols)


def profile_page(program, page, display, home):
    environment = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
                       XDG_CONFIG_HOME=str(home / "config"), TORVI_DEVICE=str(home / "device"),
                       TORVI_SCREEN=f"{WIDTH}x{HEIGHT}", DISPLAY=display)
    empty = screen_hash(display)
    # The first start fills the new device; a user's later starts do not run that.
    first = subprocess.Popen([program, str(page)], env=environment, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        wait_until_still(display, empty, first, 1.0, 60)
    finally:
        first.kill()
        first.wait()
    out = home / "callgrind.out"
    traced = subprocess.Popen(["valgrind", "--tool=callgrind", "--dump-instr=yes", f"--callgrind-out-file={out}",
                               program, str(page)], env=environment, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        wait_until_still(display, empty, traced, 3.0, 300)
        subprocess.run(["callgrind_control", "--dump", str(traced.pid)], stdout=subprocess.DEVNULL, check=True)
        dumps = []
        for _ in range(100):
            dumps = sorted(home.glob("callgrind.out.*"))
            if dumps and dumps[0].stat().st_size:
                break
            time.sleep(0.2)
        time.sleep(1)
    finally:
        traced.kill()
        traced.wait()
    if not dumps:
        raise SystemExit("callgrind wrote no profile")
    return executed_addresses(dumps[0], str(program))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="*", type=pathlib.Path, default=DEFAULT_PAGES)
    parser.add_argument("--torvi", type=pathlib.Path, default=ROOT / "build" / "release" / "Torvi9")
    parser.add_argument("--display", type=int, default=29)
    options = parser.parse_args()
    program = options.torvi.resolve()
    display = f":{options.display}"
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if screen_hash(display):
                break
            time.sleep(0.1)
        symbols = functions(program)
        starts = [start for start, _, _ in symbols]
        listed, seen = [], set()
        for page in options.pages:
            with tempfile.TemporaryDirectory(prefix="startup-code-") as folder:
                addresses = profile_page(program, page.resolve(), display, pathlib.Path(folder))
            ran = set()
            for address in addresses:
                index = bisect.bisect_right(starts, address) - 1
                if index >= 0 and address < symbols[index][0] + max(symbols[index][1], 1):
                    ran.add(index)
            for index in sorted(ran):
                name = symbols[index][2]
                if name not in seen:
                    seen.add(name)
                    listed.append(name)
    finally:
        server.terminate()
        server.wait()
    sys.stdout.write("".join(name + "\n" for name in listed))


if __name__ == "__main__":
    main()
