#!/usr/bin/env python3
"""Writes the tables for bidirectional text or Arabic shaping from the Unicode data. Usage: bidi|shaping OUTPUT"""
import collections
import pathlib
import sys

UNICODE_DATA = pathlib.Path("/usr/share/unicode")
JOINING_TYPES = {"R": "Right", "L": "Left", "D": "Dual", "C": "Causing", "T": "Transparent"}
FORMS = ["<isolated>", "<final>", "<initial>", "<medial>"]


def records(name):
    for line in (UNICODE_DATA / name).read_text(encoding="utf-8").splitlines():
        if fields := line.partition("#")[0].strip():
            yield [field.strip() for field in fields.split(";")]


def property_values(name):
    values = {}
    for characters, value in records(name):
        first, _, last = characters.partition("..")
        values |= dict.fromkeys(range(int(first, 16), int(last or first, 16) + 1), value)
    return values


def array(declaration, rows):
    return f"constexpr {declaration}[] = {{\n" + "".join(f"    {row},\n" for row in rows) + "};\n"


def bidi_tables():
    # An unassigned character joins the range before it. The isolate controls count as boundary neutrals.
    classes = property_values("extracted/DerivedBidiClass.txt") | dict.fromkeys(range(0x2066, 0x206A), "BN")
    classes |= {0xD800: "L", 0xFFE8: "ON"}
    # The Arabic number signs and the end of ayah are Arabic letters in Unicode 5.0, whose classes the browser keeps;
    # later versions made them Arabic numbers.
    classes |= dict.fromkeys([0x600, 0x601, 0x602, 0x603, 0x6DD], "AL")
    ranges = []
    for character in range(0xFFE9):
        if character in classes and (not ranges or ranges[-1][1] != classes[character]):
            ranges.append((character, classes[character]))
    mirrors = sorted((int(a, 16), int(b, 16)) for a, b in records("BidiMirroring.txt"))
    return (array("CategoryRange kCategoryRanges", (f"{{{first:#x}, BidiCategory::{name}}}" for first, name in ranges))
            + array("MirrorPair kMirrorPairs", (f"{{{a:#x}, {b:#x}}}" for a, b in mirrors)))


def shaping_tables():
    types = property_values("extracted/DerivedJoiningType.txt")
    forms = collections.defaultdict(dict)
    for record in records("UnicodeData.txt"):
        parts = record[5].split()
        if len(parts) == 2 and parts[0] in FORMS and int(parts[1], 16) < 0x700:
            forms[int(parts[1], 16)][parts[0]] = int(record[0], 16)

    def row(character):
        known = forms.get(character, {})
        isolated = known.get(FORMS[0], character)
        shapes = ", ".join(hex(known.get(form, isolated)) for form in FORMS)
        return f"{{JoiningType::{JOINING_TYPES.get(types.get(character), 'None')}, {{{shapes}}}}}"

    return array("ArabicLetter kArabicLetters", map(row, range(0x620, 0x74B)))


pathlib.Path(sys.argv[2]).write_text({"bidi": bidi_tables, "shaping": shaping_tables}[sys.argv[1]]())
