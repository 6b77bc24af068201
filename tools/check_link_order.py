#!/usr/bin/env python3
"""Fails when a folder's library calls a function or reads an object of a library that its USES do not reach.

Each folder of src/ is a static library whose USES (in its CMakeLists.txt) name the folders below it that it calls.
A static link takes an object file once, from the first library that offers it, so a call upward may still link
when something else pulled the callee in first: this check reads the built libraries' symbols instead, and holds each
undefined symbol of a library to the libraries that its USES reach, directly or through theirs.
"""
import argparse
import collections
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIBRARY = re.compile(r"torvi_library\((\w+)\s+(?:WITHOUT\s+\S+\s+)?USES\s+([^)]*)\)")
# The allocator replaces the global operators of C++ for every program, the platform's included.
REPLACED = re.compile(r"^operator (new|delete)")


def declared_uses(sources):
    uses = {}
    for cmake in sorted(sources.glob("*/CMakeLists.txt")):
        for name, words in LIBRARY.findall(cmake.read_text()):
            uses[name] = {word for word in words.split() if "::" not in word and not word.startswith("$")}
    return uses


def reach(uses, name):
    seen, todo = set(), list(uses.get(name, ()))
    while todo:
        folder = todo.pop()
        if folder not in seen:
            seen.add(folder)
            todo.extend(uses.get(folder, ()))
    return seen


def symbols(archive, *flags):
    out = subprocess.run(["nm", "-C", *flags, archive], capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def problems(build, sources):
    uses = declared_uses(sources)
    archives = {name: build / "src" / name / f"lib{name}.a" for name in uses}
    missing = [str(path) for path in archives.values() if not path.is_file()]
    if missing:
        return [f"not built: {path}" for path in missing]
    defined_in = {}
    for name, archive in archives.items():
        for line in symbols(archive, "--defined-only", "-g"):
            parts = line.split(" ", 2)
            # Weak and inline definitions may come from any library that expands them.
            if len(parts) == 3 and parts[1] in "TDBR":
                defined_in.setdefault(parts[2], name)
    found = collections.defaultdict(set)
    for name, archive in archives.items():
        reachable = reach(uses, name) | {name}
        for line in symbols(archive, "-u"):
            symbol = line.strip()[2:] if line.strip().startswith("U ") else None
            owner = defined_in.get(symbol) if symbol else None
            if owner and owner not in reachable and not REPLACED.match(symbol):
                found[(name, owner)].add(symbol)
    return [f"{name} calls {owner}, which its USES do not reach: {', '.join(sorted(names)[:3])}"
            + (f" and {len(names) - 3} more" if len(names) > 3 else "")
            for (name, owner), names in sorted(found.items())]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path, help="the build folder of a preset")
    parser.add_argument("--sources", type=pathlib.Path, default=ROOT / "src")
    arguments = parser.parse_args()
    found = problems(arguments.build, arguments.sources)
    print("\n".join(found), file=sys.stderr, end="\n" if found else "")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
