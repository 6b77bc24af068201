#!/usr/bin/env python3
"""The script engine beside node's interpreter (node --jitless) on every .js file of a folder of programs (the tests
of a JavaScript benchmark suite, for one), each program in a process of its own.

A program's figure is its steady work: the CPU time of a file holding the program N times less that of a file holding
it once, divided by N - 1. That takes off each engine's start-up, the program's first compilation and whatever else
the first pass pays once. A program may call `print`, which both sides provide.

N is the same for both sides of a program, and chosen per program so that the N - 1 passes take about --seconds on
the two sides together: a short program is repeated more, so that every program's difference stands as far above the
noise of a process's start as a long one's. A calibration round, not counted, measures a pass on each side (a file of
three passes less one of one); --repeat N fixes N for every program instead.

Each round runs, program by program, the repeated file on one side and then on the other, then the single file on
the second side and then on the first, the order of the sides turned every round. The machine's speed changes from
second to second as others use it, by as much as twice; runs close together see about the same speed, so the two
sides of a ratio run one straight after the other, and a short run is more often wholly at one speed than a long
one. Each row shows N, the medians per pass, and the ratio ours / node's of the pairs of one round, its minimum and
median; the total row does the same with the sums of a round; the last row is the start-up itself (an empty
program), run once a round on each side.

  tests/bench/script_suite_bench.py PROGRAMS [--driver build/release/torvi-drive] [--node node] [--runs 5]
                                    [--seconds 0.4 | --repeat N] [--only NAME...]
"""
import argparse
import math
import pathlib
import shutil
import statistics
import sys
import tempfile

import process_tree

MOST_REPEATS = 400


def row(name, repeat, ours, theirs):
    low, middle = process_tree.ratios(ours, theirs)
    return (f"{name:<32}{repeat:>5}{statistics.median(ours) * 1e3:>10.2f}{statistics.median(theirs) * 1e3:>10.2f}"
            f"{low:>11.2f}{middle:>8.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", type=pathlib.Path)
    parser.add_argument("--driver", type=pathlib.Path, default=pathlib.Path("build/release/torvi-drive"))
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=0.4,
                        help="the CPU seconds that a program's repeated passes take, both sides together")
    parser.add_argument("--repeat", type=int, default=0, help="a fixed N for every program, at least 2")
    parser.add_argument("--only", nargs="*", default=[], help="the names of the programs to run, without .js")
    options = parser.parse_args()
    programs = sorted(path for path in options.programs.glob("*.js") if not options.only or path.stem in options.only)
    if not programs:
        sys.exit(f"no .js file in {options.programs}")
    if options.repeat == 1 or options.repeat < 0:
        sys.exit("--repeat takes at least 2")

    with tempfile.TemporaryDirectory(prefix="script-bench-") as scratch:
        scratch = pathlib.Path(scratch)
        prelude = scratch / "print.js"
        prelude.write_text("globalThis.print = (...values) => console.log(values.join(' '));\n")
        empty = scratch / "(start-up).js"
        empty.write_text("")
        environment = {"TORVI_DEVICE": str(scratch / "device"), "PATH": "/usr/bin:/bin"}
        sides = {
            "ours": lambda program: [options.driver.resolve(), "script", program],
            "node": lambda program: [options.node, "--jitless", "--require", prelude, program],
        }

        def cpu_of(name, program):
            cost = process_tree.run(sides[name](program), env=environment)
            if cost.exit_code != 0:
                sys.exit(f"{name} failed on {program.name}: {cost.stderr.decode(errors='replace')[-1000:]}")
            return cost.cpu

        def repeated(program, times):
            path = scratch / f"{program.stem}.x{times}.js"
            if not path.exists():
                path.write_text((program.read_text() + "\n") * times)
            return path

        for name in sides:  # fills the new device
            cpu_of(name, empty)
        repeats = {}
        for program in programs:
            if options.repeat:
                repeats[program] = options.repeat
                continue
            three = repeated(program, 3)
            per_pass = sum(max(cpu_of(name, three) - cpu_of(name, program), 1e-3) / 2 for name in sides)
            repeats[program] = min(MOST_REPEATS, max(2, 1 + math.ceil(options.seconds / per_pass)))

        cpu = {name: {program: [] for program in programs} for name in sides}
        startup = {name: [] for name in sides}
        for round_number in range(options.runs):
            order = list(sides) if round_number % 2 == 0 else list(sides)[::-1]
            for program in programs:
                many = repeated(program, repeats[program])
                passes = {name: cpu_of(name, many) for name in order}
                for name in order[::-1]:
                    cpu[name][program].append((passes[name] - cpu_of(name, program)) / (repeats[program] - 1))
            for name in order:
                startup[name].append(cpu_of(name, empty))

    method = f"fixed N = {options.repeat}" if options.repeat else f"N for {options.seconds:g} s of passes"
    print(f"{len(programs)} programs of {options.programs.name}, CPU ms per pass of N passes less 1 ({method}), "
          f"median of {options.runs} rounds; {process_tree.load()}")
    print(f"{'program':<32}{'N':>5}{'ours':>10}{'node':>10}{'ratio min':>11}{'median':>8}")
    for program in programs:
        print(row(program.stem, repeats[program], cpu["ours"][program], cpu["node"][program]))
    totals = {name: [sum(cpu[name][program][run] for program in programs) for run in range(options.runs)]
              for name in sides}
    print(row("total", "", totals["ours"], totals["node"]))
    print(row(empty.stem, "", startup["ours"], startup["node"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
