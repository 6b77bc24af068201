#!/usr/bin/env python3
"""What a script's small objects, arrays and strings cost in memory, beside node's interpreter (node --jitless).

For each kind, a program builds N values of that kind and keeps them all in one array until it ends; the same program
keeping N numbers instead is the baseline. Each program runs in a process of its own through `torvi-drive script`
and through `node --jitless`, and the figure is the peak resident memory of the whole process tree. Bytes per value are
(peak of the kind - peak of the numbers) / N, so that the array holding them, the engine's start-up and its code are
taken off. Each figure is the median of --runs runs.

The kinds: an object `{left: i, right: i}`, a ten-element array literal, a short string made by joining a letter and
a number, and an object of the same two properties that a constructor makes.

  tests/bench/script_memory_bench.py [--driver build/release/tests/driver/torvi-drive] [--node node]
                                     [--count 400000 1000000] [--runs 3]
"""
import argparse
import pathlib
import shutil
import statistics
import sys
import tempfile

import process_tree

KINDS = {
    "numbers": "i",
    "object": "{left: i, right: i}",
    "array": "[i, i, i, i, i, i, i, i, i, i]",
    "string": "'s' + i",
    "made": "new Pair(i)",
}

PROGRAM = """function Pair(i) {{ this.left = i; this.right = i; }}
var held = [];
for (var i = 0; i < {count}; i++) held.push({value});
var check = 0;
for (var j = 0; j < held.length; j += 1000) check += typeof held[j] === 'number' ? 1 : 2;
print(held.length, check);
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", type=pathlib.Path, default=pathlib.Path("build/release/tests/driver/torvi-drive"))
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--count", type=int, nargs="+", default=[400000, 1000000])
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="script-memory-bench-") as scratch:
        prelude = pathlib.Path(scratch) / "print.js"
        prelude.write_text("globalThis.print = (...values) => console.log(values.join(' '));\n")
        environment = {"TORVI_DEVICE": str(pathlib.Path(scratch) / "device"), "PATH": "/usr/bin:/bin"}
        sides = {
            "ours": lambda program: [options.driver.resolve(), "script", program],
            "node": lambda program: [options.node, "--jitless", "--require", prelude, program],
        }
        # The first run fills the new device.
        process_tree.run(sides["ours"](prelude), env=environment)
        peaks = {}  # (side, kind, count) -> median peak in bytes
        outputs = {}
        for count in options.count:
            for kind, value in KINDS.items():
                program = pathlib.Path(scratch) / f"{kind}-{count}.js"
                program.write_text(PROGRAM.format(count=count, value=value))
                for side, command in sides.items():
                    runs = []
                    for _ in range(options.runs):
                        cost = process_tree.run(command(program), env=environment)
                        if cost.exit_code != 0:
                            error = cost.stderr.decode(errors="replace").strip().splitlines()
                            print(f"{side} failed on {kind} x {count}: {error[-1] if error else cost.exit_code}",
                                  file=sys.stderr)
                            break
                        runs.append(cost.peak_kb * 1024)
                        outputs.setdefault((kind, count), set()).add(cost.stdout.strip())
                    peaks[side, kind, count] = statistics.median(runs) if len(runs) == options.runs else None
        for (kind, count), printed in outputs.items():
            if len(printed) != 1:
                sys.exit(f"the two sides printed different results for {kind} x {count}: {printed}")

    print(f"peak resident of the process tree, median of {options.runs} runs; {process_tree.load()}")
    print(f"{'kind':<10}{'count':>9}{'ours MB':>10}{'node MB':>10}{'ours B/each':>13}{'node B/each':>13}"
          f"{'ratio':>8}")
    for count in options.count:
        for kind in KINDS:
            megabytes = {side: f"{peaks[side, kind, count] / 2**20:.1f}" if peaks[side, kind, count] else "failed"
                         for side in sides}
            line = f"{kind:<10}{count:>9}{megabytes['ours']:>10}{megabytes['node']:>10}"
            if kind != "numbers":
                each = {side: (peaks[side, kind, count] - peaks[side, "numbers", count]) / count
                        if peaks[side, kind, count] and peaks[side, "numbers", count] else None for side in sides}
                line += "".join(f"{each[side]:>13.1f}" if each[side] else f"{'-':>13}" for side in sides)
                if each["ours"] and each["node"]:
                    line += f"{each['ours'] / each['node']:>8.2f}"
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
