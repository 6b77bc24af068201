#!/usr/bin/env python3
"""The window program under an X server of its own: the title of a page, with letters beyond ASCII in it, becomes
the host window's title. Exits 77 (skipped) where there is no X server program to run."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

TITLE = "Alpha \u2014 Beta \u00e9t\u00e9"
LONGEST_WAIT = 30


def start_server():
    """An X server on a free display, and its name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x900x24", "-nolisten", "tcp"],
                              pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as answer:
        number = answer.readline().strip()
    return server, ":" + number


def window_titles(display):
    """The UTF-8 title of every top window, as the host's window manager would read it."""
    environment = dict(os.environ, DISPLAY=display, LC_ALL="C.UTF-8")
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=environment, capture_output=True, text=True).stdout
    titles = []
    for line in tree.splitlines():
        words = line.split()
        if not words or not words[0].startswith("0x"):
            continue
        shown = subprocess.run(["xprop", "-id", words[0], "_NET_WM_NAME"], env=environment, capture_output=True,
                               text=True).stdout.strip()
        if "=" in shown:
            titles.append(shown.split("=", 1)[1].strip().strip('"'))
    return titles


def main(program):
    if not shutil.which("Xvfb") or not shutil.which("xprop") or not shutil.which("xwininfo"):
        print("Xvfb, xprop or xwininfo is missing")
        return 77
    with tempfile.TemporaryDirectory() as root:
        page = os.path.join(root, "page.html")
        with open(page, "w", encoding="utf-8") as file:
            file.write('<meta charset="utf-8"><title>%s</title><p>A page.' % TITLE)
        server, display = start_server()
        browser = None
        try:
            environment = dict(os.environ, DISPLAY=display, TORVI_DEVICE=os.path.join(root, "device"))
            browser = subprocess.Popen([program, "file://" + page], env=environment, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            titles = []
            deadline = time.monotonic() + LONGEST_WAIT
            while time.monotonic() < deadline and browser.poll() is None:
                titles = window_titles(display)
                if TITLE in titles:
                    print("the host window is titled", TITLE)
                    return 0
                time.sleep(0.2)
            print("the host windows are titled", titles, "and not", TITLE)
            return 1
        finally:
            for process in (browser, server):
                if process and process.poll() is None:
                    process.kill()
                    process.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
