#!/usr/bin/env python3
"""embed_scripts.py SCRIPT... OUTPUT: writes the scripts as a list of C++ string literals."""
import pathlib
import sys

*scripts, output = map(pathlib.Path, sys.argv[1:])
output.write_text("".join(f'uR"script({script.read_text()})script",\n' for script in scripts))
