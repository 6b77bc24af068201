#!/usr/bin/env python3
"""The script engine beside node's interpreter (node --jitless) on every .js file of a folder of programs (the tests
of a JavaScript benchmark suite, for one), each program in a process of its own.

Each round runs every program through `torvi-drive script` and through `node --jitless`, one after the other, the
order of the two turned every round, and an empty program likewise. A figure is the CPU time of the process less
that of the empty program in the same round: each engine's start-up is taken off. A program may call `print`, which
both sides provide. Each row shows the medians and the ratio ours / node's of the pairs of one round, its minimum and
median; the total row does the same with the sums of a round; the last row is the start-up itself.

With --repeat N, a figure is instead the CPU time of a file holding the program N times less that of a file holding it
once, divided by N - 1: that takes off with the start-up the program's first compilation and whatever else the first
pass pays once, and leaves the engine's steady work.

  tests/bench/script_suite_bench.py PROGRAMS [--driver build/release/torvi-drive] [--node node] [--runs 5]
                                    [--repeat N] [--only NAME...]
"""
import argparse
import pathlib
import shutil
import statistics
import sys
import tempfile

import process_tree


def row(name, ours, theirs):
    low, middle = process_tree.ratios(ours, theirs)
    return (f"{name:<32}{statistics.median(ours) * 1e3:>10.1f}{statistics.median(theirs) * 1e3:>10.1f}"
            f"{low:>11.2f}{middle:>8.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", type=pathlib.Path)
    parser.add_argument("--driver", type=pathlib.Path, default=pathlib.Path("build/release/torvi-drive"))
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--only", nargs="*", default=[], help="the names of the programs to run, without .js")
    options = parser.parse_args()
    programs = sorted(path for path in options.programs.glob("*.js") if not options.only or path.stem in options.only)
    if not programs:
        sys.exit(f"no .js file in {options.programs}")

    with tempfile.TemporaryDirectory(prefix="script-bench-") as scratch:
        prelude = pathlib.Path(scratch) / "print.js"
        prelude.write_text("globalThis.print = (...values) => console.log(values.join(' '));\n")
        empty = pathlib.Path(scratch) / "(start-up).js"
        empty.write_text("")
        environment = {"TORVI_DEVICE": str(pathlib.Path(scratch) / "device"), "PATH": "/usr/bin:/bin"}
        sides = {
            "ours": lambda program: [options.driver.resolve(), "script", program],
            "node": lambda program: [options.node, "--jitless", "--require", prelude, program],
        }
        repeated = {}
        if options.repeat > 1:
            for program in programs:
                repeated[program] = pathlib.Path(scratch) / f"{program.stem}.x{options.repeat}.js"
                repeated[program].write_text((program.read_text() + "\n") * options.repeat)
        runs = programs + list(repeated.values()) + [empty]
        cpu = {name: {program: [] for program in runs} for name in sides}
        for round_number in range(options.runs + 1):  # the first round, not counted, fills the new device
            for program in runs:
                for name in (list(sides) if round_number % 2 == 0 else list(sides)[::-1]):
                    cost = process_tree.run(sides[name](program), env=environment)
                    if cost.exit_code != 0:
                        sys.exit(f"{name} failed on {program.name}: {cost.stderr.decode(errors='replace')[-1000:]}")
                    if round_number:
                        cpu[name][program].append(cost.cpu)

    def less_start(name, program):
        if program in repeated:
            return [(cpu[name][repeated[program]][run] - cpu[name][program][run]) / (options.repeat - 1)
                    for run in range(options.runs)]
        return [cpu[name][program][run] - cpu[name][empty][run] for run in range(options.runs)]

    method = (f"CPU ms of {options.repeat} passes less 1, per pass" if repeated else
              "CPU ms less each engine's start-up")
    print(f"{len(programs)} programs of {options.programs.name}, {method}, median of {options.runs} rounds; "
          f"{process_tree.load()}")
    print(f"{'program':<32}{'ours':>10}{'node':>10}{'ratio min':>11}{'median':>8}")
    for program in programs:
        print(row(program.stem, less_start("ours", program), less_start("node", program)))
    totals = {name: [sum(less_start(name, program)[run] for program in programs) for run in range(options.runs)]
              for name in sides}
    print(row("total", totals["ours"], totals["node"]))
    print(row(empty.stem, cpu["ours"][empty], cpu["node"][empty]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
