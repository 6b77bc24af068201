#!/usr/bin/env python3
"""The DOM work of one page, timed in the browser's engine and in jsdom under node, step by step.

The page (dom/dom_work.html) times each step itself and writes one line a step, "NAME: N ms". The browser runs it
through the test driver's text command; jsdom runs the same file with its scripts on. The two take turns, --runs
times each, the order turned every round, so that a slow minute of a shared machine falls on both. Each row shows the
median of each engine's times and the ratio ours / jsdom of the two runs of a round, its minimum and median; the
exit status is 1 when the median ratio of some step is not below 1.

jsdom is taken from --jsdom (a folder holding node_modules/jsdom); without it, it is installed with npm into a
scratch folder that is removed afterwards.

  tests/bench/dom_bench.py [--driver build/release/torvi-drive] [--jsdom DIR] [--runs 5]
"""
import argparse
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from process_tree import load, ratios

HERE = pathlib.Path(__file__).resolve().parent
PAGE = HERE / "dom" / "dom_work.html"
DONE = "bench done"
LINE = re.compile(r"^(.+): (\d+) ms$")

JSDOM_RUNNER = r"""
const fs = require("fs");
const { JSDOM, VirtualConsole } = require(process.argv[1] + "/node_modules/jsdom");
const html = fs.readFileSync(process.argv[2], "utf8");
const virtualConsole = new VirtualConsole();
virtualConsole.on("jsdomError", (error) => { console.error(error.message); process.exitCode = 1; });
const dom = new JSDOM(html, { runScripts: "dangerously", url: "file://" + process.argv[2], virtualConsole });
process.stdout.write(dom.window.document.getElementById("out").textContent + "\n");
"""


def steps_of(text):
    """The step times that a run printed, in page order; fails unless the page said it was done."""
    if DONE not in text:
        sys.exit("the page did not finish:\n" + text[-2000:])
    found = {}
    for line in text.splitlines():
        match = LINE.match(line.strip())
        if match:
            found[match.group(1)] = int(match.group(2))
    return found


def run_torvi(driver, device):
    result = subprocess.run([driver, "text", PAGE.as_uri(), "--until", DONE, "--seconds", "120"],
                            capture_output=True, text=True, env={"TORVI_DEVICE": device, "PATH": "/usr/bin:/bin"})
    if result.returncode != 0:
        sys.exit("the driver failed: " + result.stderr[-2000:])
    return steps_of(result.stdout)


def run_jsdom(node, jsdom_dir):
    result = subprocess.run([node, "-e", JSDOM_RUNNER, str(jsdom_dir), str(PAGE)], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("jsdom failed: " + result.stderr[-2000:])
    return steps_of(result.stdout)


def install_jsdom(folder):
    # npm installs into a folder only when it holds a package file; a fresh scratch folder has none.
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "package.json").write_text("{}\n")
    subprocess.run(["npm", "install", "--prefix", str(folder), "--no-audit", "--no-fund", "jsdom"], check=True,
                   stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", default="build/release/torvi-drive")
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--jsdom", type=pathlib.Path)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        jsdom_dir = args.jsdom
        if jsdom_dir is None:
            jsdom_dir = pathlib.Path(scratch) / "jsdom"
            install_jsdom(jsdom_dir)
        device = str(pathlib.Path(scratch) / "device")
        run_torvi(args.driver, device)  # fills the new device
        sides = {"torvi": lambda: run_torvi(args.driver, device), "jsdom": lambda: run_jsdom(args.node, jsdom_dir)}
        runs = {name: [] for name in sides}
        for round_number in range(args.runs):
            for name in (list(sides) if round_number % 2 == 0 else list(sides)[::-1]):
                runs[name].append(sides[name]())

    print(f"median of {args.runs} rounds, ms as the page times them; {load()}")
    print(f"{'step':<22}{'torvi ms':>10}{'jsdom ms':>10}{'ratio min':>11}{'median':>8}")
    slower = []
    for name in runs["torvi"][0]:
        ours = [run[name] for run in runs["torvi"]]
        theirs = [run.get(name, 0) for run in runs["jsdom"]]
        low, middle = ratios(ours, theirs)
        print(f"{name:<22}{statistics.median(ours):>10.0f}{statistics.median(theirs):>10.0f}{low:>11.2f}{middle:>8.2f}")
        if not middle < 1:
            slower.append(name)
    if slower:
        print("not faster on: " + ", ".join(slower))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
