#!/usr/bin/env python3
"""The XSLT engine beside xsltproc, whole process against whole process, on the pairs NAME.xsl and NAME.xml of a
folder of cases (XSLTMark's, for one).

Each round runs every case through `torvi-drive xslt` and through `xsltproc`, one after the other, the order of the
two turned every round. A figure is the CPU time of the process and any process it starts, start-up included on both
sides. Each row shows the medians and the ratio ours / xsltproc of the pairs of one round, its minimum and median; the
total row does the same with the sums of a round. A last row, not in the total, times an empty stylesheet on an
empty document: what starting costs each program. Then each output is compared with xsltproc's and with NAME.out
where the folder has one, and the first difference is shown.

  tests/bench/xslt_bench.py CASES [--driver build/release/torvi-drive] [--runs 5]
"""
import argparse
import pathlib
import re
import statistics
import sys
import tempfile

import process_tree


def cases_of(folder):
    return [sheet for sheet in sorted(folder.glob("*.xsl")) if sheet.with_suffix(".xml").exists()]


def first_difference(ours, other):
    """One line that says where two outputs part, and whether only white space between markup differs."""
    if ours == other:
        return "same"
    squeeze = lambda text: re.sub(rb">\s+<", b"><", text).strip()
    kind = "white space only" if squeeze(ours) == squeeze(other) else "differs"
    ours_lines, other_lines = ours.decode(errors="replace").splitlines(), other.decode(errors="replace").splitlines()
    for index, (a, b) in enumerate(zip(ours_lines, other_lines)):
        if a != b:
            at = next(i for i, (x, y) in enumerate(zip(a + "\0", b + "\0")) if x != y)
            shown = slice(max(at - 20, 0), at + 40)
            return f"{kind}: line {index + 1}: ours {a[shown]!r}, theirs {b[shown]!r}"
    return f"{kind}: ours has {len(ours_lines)} lines, theirs {len(other_lines)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cases", type=pathlib.Path)
    parser.add_argument("--driver", type=pathlib.Path, default=pathlib.Path("build/release/torvi-drive"))
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    cases = cases_of(options.cases)
    if not cases:
        sys.exit(f"no NAME.xsl with NAME.xml in {options.cases}")

    with tempfile.TemporaryDirectory(prefix="xslt-bench-") as scratch:
        environment = {"TORVI_DEVICE": str(pathlib.Path(scratch) / "device"), "PATH": "/usr/bin:/bin"}
        sides = {
            "ours": lambda sheet: [options.driver.resolve(), "xslt", sheet, sheet.with_suffix(".xml")],
            "xsltproc": lambda sheet: ["xsltproc", sheet, sheet.with_suffix(".xml")],
        }
        empty = pathlib.Path(scratch) / "(empty).xsl"
        empty.write_text("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/>")
        empty.with_suffix(".xml").write_text("<r/>")
        # A first round, not counted, fills the new device and gives the outputs.
        outputs = {name: {} for name in sides}
        for sheet in cases:
            for name, command in sides.items():
                cost = process_tree.run(command(sheet), env=environment)
                outputs[name][sheet] = cost.stdout if cost.exit_code == 0 else None
        timed = [sheet for sheet in cases if all(outputs[name][sheet] is not None for name in sides)]
        cpu = {name: {sheet: [] for sheet in timed + [empty]} for name in sides}
        for round_number in range(options.runs):
            for sheet in timed + [empty]:
                for name in (list(sides) if round_number % 2 == 0 else list(sides)[::-1]):
                    cost = process_tree.run(sides[name](sheet), env=environment)
                    if cost.exit_code != 0:
                        sys.exit(f"{name} failed on {sheet.name}: {cost.stderr.decode(errors='replace')[-500:]}")
                    cpu[name][sheet].append(cost.cpu)

    print(f"{len(timed)} cases of {options.cases.name}, CPU ms of the whole process, median of {options.runs} rounds; "
          f"{process_tree.load()}")
    print(f"{'case':<16}{'ours':>9}{'xsltproc':>10}{'ratio min':>11}{'median':>8}")
    for sheet in timed:
        ours, theirs = cpu["ours"][sheet], cpu["xsltproc"][sheet]
        low, middle = process_tree.ratios(ours, theirs)
        print(f"{sheet.stem:<16}{statistics.median(ours) * 1e3:>9.1f}{statistics.median(theirs) * 1e3:>10.1f}"
              f"{low:>11.2f}{middle:>8.2f}")
    sums = {name: [sum(cpu[name][sheet][run] for sheet in timed) for run in range(options.runs)] for name in sides}
    low, middle = process_tree.ratios(sums["ours"], sums["xsltproc"])
    print(f"{'total':<16}{statistics.median(sums['ours']) * 1e3:>9.1f}"
          f"{statistics.median(sums['xsltproc']) * 1e3:>10.1f}{low:>11.2f}{middle:>8.2f}")
    ours, theirs = cpu["ours"][empty], cpu["xsltproc"][empty]
    low, middle = process_tree.ratios(ours, theirs)
    print(f"{empty.stem:<16}{statistics.median(ours) * 1e3:>9.1f}{statistics.median(theirs) * 1e3:>10.1f}"
          f"{low:>11.2f}{middle:>8.2f}")
    for sheet in cases:
        if sheet not in timed:
            failed = [name for name in sides if outputs[name][sheet] is None]
            print(f"{sheet.stem}: not timed, {' and '.join(failed)} failed")

    print("outputs:")
    for sheet in timed:
        ours = outputs["ours"][sheet]
        against = [("xsltproc", outputs["xsltproc"][sheet])]
        if sheet.with_suffix(".out").exists():
            against.append(("reference", sheet.with_suffix(".out").read_bytes()))
        print(f"  {sheet.stem:<14}" + "; ".join(f"{name} {first_difference(ours, text)}" for name, text in against))
    return 0


if __name__ == "__main__":
    sys.exit(main())
