#!/usr/bin/env python3
"""Writes the Unicode 5.0 data that normalization and host-name preparation need, as C++ tables."""
import pathlib
import sys

DATA = pathlib.Path("/usr/share/unicode")
VERSION = (5, 0)


def rows(name):
    for line in (DATA / name).read_text(encoding="utf-8").splitlines():
        if text := line.split("#")[0].strip():
            yield [field.strip() for field in text.split(";")]


def code_points(field):
    first, _, last = field.partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def literal(codes):
    return 'U"' + "".join(f"\\x{code:X}" for code in codes) + '"'


class Parts:
    """The code points that mappings expand to, one after another in a single array, so that a mapping holds where
    its own lie rather than a pointer, and its table needs no relocation when the program is loaded."""

    def __init__(self):
        self.codes = []

    def add(self, codes):
        start = len(self.codes)
        self.codes.extend(codes)
        if len(self.codes) > 0xFFFF or len(codes) > 0xFF:
            raise SystemExit("the mappings outgrow their 16-bit starts or 8-bit lengths")
        return f"{start}, {len(codes)}"


def table(kind, name, entries):
    return f"constexpr {kind} {name}[] = {{\n" + "".join(f"    {{{entry}}},\n" for entry in entries) + "};\n"


def main():
    known = {code for field, age in rows("DerivedAge.txt") if tuple(map(int, age.split("."))) <= VERSION
             for code in code_points(field)}
    excluded = {code for row in rows("DerivedNormalizationProps.txt") if row[1] == "Full_Composition_Exclusion"
                for code in code_points(row[0])}
    classes, canonical, compatible, pairs, parts = [], [], [], [], Parts()
    for row in rows("UnicodeData.txt"):
        code = int(row[0], 16)
        if code not in known:
            continue
        if row[3] != "0":
            classes.append(f"0x{code:X}, {row[3]}")
        if not row[5]:
            continue
        is_canonical = not row[5].startswith("<")
        mapped = [int(part, 16) for part in row[5].split() if not part.startswith("<")]
        (canonical if is_canonical else compatible).append(f"0x{code:X}, {parts.add(mapped)}")
        if is_canonical and code not in excluded:
            pairs.append((*mapped, code))
    foldings = []
    for row in rows("CaseFolding.txt"):
        code, folded = int(row[0], 16), [int(part, 16) for part in row[2].split()]
        if row[1] in "CF" and known.issuperset([code, *folded]):
            foldings.append(f"0x{code:X}, {parts.add(folded)}")
    pathlib.Path(sys.argv[1]).write_text(
        "constexpr char32_t kMappedCodes[] =\n" +
        "".join(f"    {literal(parts.codes[at:at + 16])}\n" for at in range(0, len(parts.codes), 16)) + ";\n" +
        table("CombiningClass", "kCombiningClasses", classes) +
        table("Mapping", "kCanonicalDecompositions", canonical) +
        table("Mapping", "kCompatibilityDecompositions", compatible) +
        table("Mapping", "kCaseFoldings", foldings) +
        table("Composition", "kCompositions", ("0x%X, 0x%X, 0x%X" % pair for pair in sorted(pairs))))


main()
