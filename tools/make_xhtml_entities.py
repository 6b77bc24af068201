#!/usr/bin/env python3
"""Writes the character entities of XHTML as a DTD, which stands in for the DTDs that "xmlentities.ini" lists."""
import html.entities
import sys

PREDEFINED = ("amp", "lt", "gt", "quot")

with open(sys.argv[1], "w") as output:
    for name, code in sorted(html.entities.name2codepoint.items()):
        if name not in PREDEFINED:
            output.write(f'<!ENTITY {name} "&#{code};">\n')
