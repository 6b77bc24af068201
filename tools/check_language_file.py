#!/usr/bin/env python3
"""Fails when the code names a string id that english.lng lacks, or when the file gives one id two texts.

With --fix, rewrites the file first: ids in signed decimal, sorted, each once.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LANGUAGE_FILE = ROOT / "data/locale/english.lng"
HEADING = "[Translation]\n"
DECLARATION = re.compile(r"constexpr\s+StringId\s+(\w+)\s*(?:=\s*StringId\s*)?\{\s*(0[xX][\dA-Fa-f']+|[\d']+)[uU]?\s*\}")
# The user interface, which cannot name the engine's type, keeps its ids as plain numbers called kText...
INTERFACE_DECLARATION = re.compile(r"constexpr\s+uint32_t\s+(kText\w+)\s*=\s*(0[xX][\dA-Fa-f']+|[\d']+)[uU]?\s*;")
# Enumerations whose numbers are also string ids, with the members that show no text.
ENUMS_OF_STRING_IDS = {"src/network/url_errors.h": ("UrlError", {"None", "Silent"})}
ENUMERATOR = re.compile(r"^\s*(\w+)\s*=\s*(0[xX][\dA-Fa-f']+|[\d']+)\s*,", re.MULTILINE)


def signed(number):
    return (number + 2**31) % 2**32 - 2**31


def read_texts(lines, problems):
    texts = {}
    for line in filter(None, map(str.strip, lines)):
        entry = re.fullmatch(r"(-?\d+|0[xX][\dA-Fa-f]+)\s*=\s*(.+)", line)
        if not entry:
            if not line.startswith(";"):
                problems.append(f"not an entry: {line}")
            continue
        string_id, text = signed(int(entry[1], 0)), entry[2]
        if texts.setdefault(string_id, text).strip('"') != text.strip('"'):
            problems.append(f"{string_id} has two texts: {texts[string_id]} and {text}")
    return texts


def main():
    problems = []
    head, _, body = LANGUAGE_FILE.read_text(encoding="utf-8").partition(HEADING)
    if "--fix" in sys.argv:
        texts = read_texts(body.splitlines(), dropped := [])
        for problem in dropped:
            print(f"dropped the later line: {problem}")
        body = "".join(f"{string_id}={texts[string_id]}\n" for string_id in sorted(texts))
        LANGUAGE_FILE.write_text(head + HEADING + body, encoding="utf-8")
    texts = read_texts(body.splitlines(), problems)

    for path in sorted(p for p in (ROOT / "src").rglob("*") if p.suffix in (".h", ".cpp")):
        source = path.read_text(encoding="utf-8")
        for name, number in DECLARATION.findall(source) + INTERFACE_DECLARATION.findall(source):
            string_id = signed(int(number.replace("'", ""), 0))
            if string_id and string_id not in texts:
                problems.append(f"{path.relative_to(ROOT)}: {name} has no text; add the line {string_id}=...")
    for path, (enum, silent) in ENUMS_OF_STRING_IDS.items():
        source = (ROOT / path).read_text(encoding="utf-8")
        block = re.search(r"enum class " + enum + r"\b[^{]*\{(.*?)\};", source, re.DOTALL)
        if not block:
            problems.append(f"{path}: no enum class {enum}")
            continue
        for name, number in ENUMERATOR.findall(block[1]):
            string_id = signed(int(number.replace("'", ""), 0))
            if name not in silent and string_id not in texts:
                problems.append(f"{path}: {enum}::{name} has no text; add the line {string_id}=...")
    sys.exit("\n".join(problems) or 0)


main()
