#!/usr/bin/env python3
"""The DOM work of one page, timed in the browser's engine and in jsdom under node, step by step.

The page (dom/dom_work.html) times each step itself and writes one line a step, "NAME: N ms". The browser runs it
through the test driver's text command; jsdom runs the same file with its scripts on. Each engine runs the page
--runs times and the median of each step is shown, with the ratio of jsdom's time to ours.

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
    subprocess.run(["npm", "install", "--prefix", str(folder), "--no-audit", "--no-fund", "jsdom"], check=True,
                   stdout=subprocess.DEVNULL)


def medians(runs):
    return {name: statistics.median(run[name] for run in runs) for name in runs[0]}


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
        ours = medians([run_torvi(args.driver, device) for _ in range(args.runs)])
        theirs = medians([run_jsdom(args.node, jsdom_dir) for _ in range(args.runs)])

    print(f"{'step':<22}{'torvi ms':>10}{'jsdom ms':>10}{'jsdom/torvi':>13}")
    slower = []
    for name, time in ours.items():
        other = theirs.get(name)
        ratio = other / time if time else float("inf")
        print(f"{name:<22}{time:>10.0f}{other:>10.0f}{ratio:>13.1f}")
        if other is not None and time >= other:
            slower.append(name)
    if slower:
        print("not faster on: " + ", ".join(slower))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
