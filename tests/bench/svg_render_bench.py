#!/usr/bin/env python3
"""SVG rendering beside rsvg-convert, whole process against whole process, on every .svg file below a folder of cases
(resvg's, for one), grouped by the folder right below it.

Each round draws every case at 500 x 500 pixels with `torvi-drive render` and with `rsvg-convert -w 500 -h 500`, one
after the other, the order of the two turned every round. A figure is the CPU time of the process and any process it
starts, start-up included on both sides; the driver writes a PPM file, rsvg-convert a PNG. Only cases that both draw
are timed. Each group's row shows the medians of its sums and the ratio ours / rsvg-convert of the sums of one round,
its minimum and median. A row of the group's figures less each program's start-up follows: the start-up is the time
of an empty picture in the same round, taken off every case of the group (a program's start-up varies, so one case
less start-up can come out below zero; a group's sum far less so). Then the cases with the highest median ratio of
whole processes (all with --every-case), and the empty picture itself.

  tests/bench/svg_render_bench.py CASES [--driver build/release/torvi-drive] [--runs 5] [--every-case]
"""
import argparse
import pathlib
import statistics
import sys
import tempfile

import process_tree

SIZE = 500


def row(name, ours, theirs, count=""):
    """Medians in milliseconds, and the ratios of the rounds."""
    low, middle = process_tree.ratios(ours, theirs)
    return (f"{name:<48}{count:>6}{statistics.median(ours) * 1e3:>9.1f}{statistics.median(theirs) * 1e3:>8.1f}"
            f"{low:>11.2f}{middle:>8.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cases", type=pathlib.Path)
    parser.add_argument("--driver", type=pathlib.Path, default=pathlib.Path("build/release/torvi-drive"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--every-case", action="store_true")
    options = parser.parse_args()
    files = sorted(options.cases.rglob("*.svg"))
    if not files:
        sys.exit(f"no .svg file below {options.cases}")

    with tempfile.TemporaryDirectory(prefix="svg-bench-") as scratch:
        picture = pathlib.Path(scratch) / "picture.ppm"
        environment = {"TORVI_DEVICE": str(pathlib.Path(scratch) / "device"), "PATH": "/usr/bin:/bin"}
        sides = {
            "ours": lambda file: [options.driver.resolve(), "render", file.resolve().as_uri(), picture, "--size",
                                  f"{SIZE}x{SIZE}"],
            "rsvg": lambda file: ["rsvg-convert", "-w", SIZE, "-h", SIZE, file],
        }
        empty = pathlib.Path(scratch) / "(empty).svg"
        empty.write_text("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'/>")
        # A first round, not counted, fills the new device and finds the cases that both draw.
        failed = {name: [] for name in sides}
        for file in files + [empty]:
            for name, command in sides.items():
                if process_tree.run(command(file), env=environment).exit_code != 0:
                    failed[name].append(file)
        timed = [file for file in files if not any(file in failures for failures in failed.values())]
        cpu = {name: {file: [] for file in timed + [empty]} for name in sides}
        for round_number in range(options.runs):
            for file in timed + [empty]:
                for name in (list(sides) if round_number % 2 == 0 else list(sides)[::-1]):
                    cost = process_tree.run(sides[name](file), env=environment)
                    if cost.exit_code != 0:
                        sys.exit(f"{name} failed on {file}, which it drew before")
                    cpu[name][file].append(cost.cpu)

    groups = {}
    for file in timed:
        groups.setdefault(file.relative_to(options.cases).parts[0], []).append(file)
    groups_but = {f"all but {name}": [file for file in timed if file not in members] for name, members in groups.items()
                  if name == "filters"}

    def sums(name, members, less_start=False):
        start = cpu[name][empty] if less_start else [0] * options.runs
        return [sum(cpu[name][file][run] - start[run] for file in members) for run in range(options.runs)]

    print(f"{len(timed)} of {len(files)} cases at {SIZE}x{SIZE}, CPU ms of whole processes, median of {options.runs} "
          f"rounds; {process_tree.load()}")
    print(f"{'group':<48}{'cases':>6}{'ours':>9}{'rsvg':>8}{'ratio min':>11}{'median':>8}")
    for name, members in list(groups.items()) + list(groups_but.items()) + [("all", timed)]:
        print(row(name, sums("ours", members), sums("rsvg", members), str(len(members))))
        print(row("  less start-up", sums("ours", members, True), sums("rsvg", members, True)))
    print(row(empty.stem, cpu["ours"][empty], cpu["rsvg"][empty]))
    by_ratio = sorted(timed, key=lambda file: -process_tree.ratios(cpu["ours"][file], cpu["rsvg"][file])[1])
    shown = by_ratio if options.every_case else by_ratio[:15]
    print("every case:" if options.every_case else f"the {len(shown)} cases with the highest median ratio:")
    for file in shown:
        print(row(str(file.relative_to(options.cases)), cpu["ours"][file], cpu["rsvg"][file]))
    for name, failures in failed.items():
        if failures:
            print(f"not timed, as {name} failed on them: " +
                  ", ".join(str(file.relative_to(options.cases)) for file in failures if file != empty))
    return 0


if __name__ == "__main__":
    sys.exit(main())
