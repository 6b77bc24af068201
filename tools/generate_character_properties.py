#!/usr/bin/env python3
"""Writes the foundation's character tables for the Basic Multilingual Plane of Unicode 5.0.

The installed database is newer, so later characters are left out and later classes are folded into the old ones.
"""
import pathlib
import sys

DATABASE = pathlib.Path("/usr/share/unicode")
PLANE = 0x10000
BLOCK = 64

# Each list is in the order of the C++ enumeration.
CATEGORIES = "Cn Cc Cf Co Cs Ll Lm Lo Lt Lu Mc Me Mn Nd Nl No Pe Po Ps Pc Pd Pf Pi Sc Sk Sm So Zl Zp Zs".split()
WORD_CLASSES = "Other Format Katakana ALetter MidLetter MidNum Numeric ExtendNumLet".split()
SENTENCE_CLASSES = "Other Sep Format Sp Lower Upper OLetter Numeric ATerm STerm Close".split()
LINE_CLASSES = ("XX BK CR LF CM NL SG WJ ZW GL SP B2 BA BB HY CB CL EX "
                "IN NS OP QU IS NU PO PR SY AI AL H2 H3 ID JL JV JT SA").split()

OLD_CATEGORIES = {0xAA: "Ll", 0xBA: "Ll", 0xA7: "So", 0xB6: "So", 0x180E: "Zs", **dict.fromkeys(range(9, 14), "Zs")}
OLD_WORD_CLASSES = {"Hebrew_Letter": "ALetter", "Single_Quote": "MidLetter", "MidNumLet": "MidNum"}
OLD_SENTENCE_CLASSES = {"CR": "Sep", "LF": "Sep"}
OLD_LINE_CLASSES = {"CP": "CL", "CJ": "NS", "HL": "AL", "ZWJ": "CM", "EB": "ID", "EM": "ID"}


def records(name):
    for line in (DATABASE / name).read_text(encoding="utf-8").splitlines():
        fields = [field.strip() for field in line.split("#")[0].split(";")]
        if len(fields) > 1:
            yield fields


def read_property(name):
    values = {}
    for codes, value, *_ in records(name):
        first, _, last = codes.partition("..")
        values.update(dict.fromkeys(range(int(first, 16), min(int(last or first, 16) + 1, PLANE)), value))
    return values


KNOWN = {code for code, age in read_property("DerivedAge.txt").items() if float(age) <= 5.0}


def class_values(values, classes, renamed):
    def index(code):
        name = renamed.get(values.get(code), values.get(code))
        return classes.index(name) if code in KNOWN and name in classes else 0
    return [index(code) for code in range(PLANE)]


def case_distances(field):
    distances = [0] * PLANE
    for fields in records("UnicodeData.txt"):
        code, mapped = int(fields[0], 16), int(fields[field] or fields[0], 16)
        if code in KNOWN and mapped in KNOWN:
            distances[code] = (mapped - code) % PLANE
    return distances


def two_stage_table(name, value_type, values):
    blocks = {}
    index = [blocks.setdefault(tuple(values[start:start + BLOCK]), len(blocks)) for start in range(0, PLANE, BLOCK)]
    rows = ",\n".join(",".join(map(str, block)) for block in blocks)
    return (f"constexpr PropertyTable<{value_type}, {BLOCK}, {len(blocks)}> {name} = {{\n"
            f"{{{','.join(map(str, index))}}},\n{{{rows}}}}};\n")


def main():
    categories = read_property("extracted/DerivedGeneralCategory.txt") | OLD_CATEGORIES
    words = read_property("auxiliary/WordBreakProperty.txt") | {0x2019: "MidLetter"}
    sentences = read_property("auxiliary/SentenceBreakProperty.txt")
    pathlib.Path(sys.argv[1]).write_text("".join([
        two_stage_table("kCategories", "uint8_t", class_values(categories, CATEGORIES, {})),
        two_stage_table("kWordClasses", "uint8_t", class_values(words, WORD_CLASSES, OLD_WORD_CLASSES)),
        two_stage_table("kSentenceClasses", "uint8_t", class_values(sentences, SENTENCE_CLASSES, OLD_SENTENCE_CLASSES)),
        two_stage_table("kLineClasses", "uint8_t",
                        class_values(read_property("LineBreak.txt"), LINE_CLASSES, OLD_LINE_CLASSES)),
        two_stage_table("kDistanceToUpper", "uint16_t", case_distances(12)),
        two_stage_table("kDistanceToLower", "uint16_t", case_distances(13)),
    ]))


main()
