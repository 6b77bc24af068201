#!/usr/bin/env python3
"""Fails when too few of the functions in tools/startup_code.txt are still defined by the window program.

The linker lays out the listed functions together and passes over names that the program no longer has, so a list
goes stale without a word when functions that a start runs are renamed or split. Each function that falls out of the
list is placed back among the rest of the code, where its first call maps the pages around it. Measured on a start
with a small page: a fresh list keeps 1.3 MB of code mapped; lists of the same day's earlier work, with 10, 41 and 48
of their names gone (0.4 to 1.8 in 100), 1.5, 1.8 and 2.3 MB; 1 name in 100 taken out at random, 2.8 MB, a tenth,
4.3 MB, and no list at all, 5.5 MB. A few names may go between two makings of the list; more than --most-missing of
them fail.

  tools/check_startup_code.py build/release/Torvi9 [--list tools/startup_code.txt] [--most-missing 0.01]
"""
import argparse
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
REMAKE = "python3 tools/list_startup_code.py --torvi build/release/Torvi9 > tools/startup_code.txt"


def defined_functions(program):
    listing = subprocess.run(["nm", "--defined-only", str(program)], capture_output=True, text=True, check=True)
    names = set()
    for line in listing.stdout.splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[1] in "tTwWiI":
            names.add(fields[2])
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", type=pathlib.Path)
    parser.add_argument("--list", type=pathlib.Path, default=ROOT / "tools" / "startup_code.txt")
    parser.add_argument("--most-missing", type=float, default=0.01,
                        help="the largest share of listed names that may be missing (default 0.01)")
    parser.add_argument("--remake", default=REMAKE, help="the command that makes the list again")
    options = parser.parse_args()
    listed = list(dict.fromkeys(filter(None, options.list.read_text().split())))
    if not listed:
        sys.exit(f"{options.list} names no function; make it with: {options.remake}")
    defined = defined_functions(options.program)
    missing = [name for name in listed if name not in defined]
    share = len(missing) / len(listed)
    print(f"{len(listed) - len(missing)} of the {len(listed)} start-up functions listed are in {options.program.name}"
          f" ({len(missing)} missing, {share:.1%}; at most {options.most_missing:.1%} may be)")
    if share <= options.most_missing:
        return
    for name in missing[:20]:
        print(f"  missing: {name}")
    if len(missing) > 20:
        print(f"  ... and {len(missing) - 20} more")
    sys.exit(f"The start-up code list is stale: a start of {options.program.name} maps code that the list would keep "
             f"together. Make it again (its tool's help says what it needs) and commit it:\n  {options.remake}")


if __name__ == "__main__":
    main()
