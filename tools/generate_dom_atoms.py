#!/usr/bin/env python3
"""Writes the list of DOM property-name atoms, with the CSS property, HTML attribute and SVG attribute that each
name stands for, as DOM_ATOM(Enumerator, "name", css, html, svg) rows in atom order; -1 is none.

Usage: generate_dom_atoms.py NAMES HTML_NAMES SVG_NAMES CSS_PROPERTIES OUTPUT
"""

import re
import sys

# Names whose CSS property does not follow from the name in camel case.
CSS_IRREGULAR = {
    "cssFloat": "float",
    "styleFloat": "float",
    "pixelTop": "top",
    "posTop": "top",
    "pixelBottom": "bottom",
    "posBottom": "bottom",
    "pixelLeft": "left",
    "posLeft": "left",
    "pixelRight": "right",
    "posRight": "right",
    "pixelHeight": "height",
    "posHeight": "height",
    "pixelWidth": "width",
    "posWidth": "width",
    "scrollbar3dlightColor": "scrollbar-3dlight-color",
    "vyPhonemes": "-xv-phonemes",
    "vyVoicePitch": "-xv-voice-pitch",
    "vyVoicePitchRange": "-xv-voice-pitch-range",
    "vyVoiceRate": "-xv-voice-rate",
    "vyVoiceStress": "-xv-voice-stress",
    "vyVoiceVolume": "-xv-voice-volume",
    "pitchRange": "-xv-voice-pitch-range",
    "speechRate": "-xv-voice-rate",
    "volume": "-xv-voice-volume",
    "rowSpan": "row-span",
}

# Names whose HTML attribute is not the name in lower case.
HTML_IRREGULAR = {
    "acceptCharset": "accept-charset",
    "ch": "char",
    "chOff": "charoff",
    "className": "class",
    "defaultChecked": "checked",
    "defaultSelected": "selected",
    "defaultValue": "value",
    "encoding": "enctype",
    "htmlFor": "for",
    "httpEquiv": "http-equiv",
    "location": "src",
    "repeatMax": "repeat-max",
    "repeatMin": "repeat-min",
    "repeatStart": "repeat-start",
}

# Names whose SVG attribute is not the name with "_" read as "-"; some pairs share one attribute.
SVG_IRREGULAR = {
    "className": "class",
    "in1": "in",
    "gradientTransform": "transform",
    "orientAngle": "orient",
    "orientType": "orient",
    "baseFrequencyX": "baseFrequency",
    "baseFrequencyY": "baseFrequency",
    "filterResX": "filterRes",
    "filterResY": "filterRes",
    "kernelUnitLengthX": "kernelUnitLength",
    "kernelUnitLengthY": "kernelUnitLength",
    "orderX": "order",
    "orderY": "order",
    "radiusX": "radius",
    "radiusY": "radius",
    "stdDeviationX": "stdDeviation",
    "stdDeviationY": "stdDeviation",
}

# The table's names differ in letter case only where C++ cannot tell them apart, so such names are spelled out.
ENUMERATOR_IRREGULAR = {}


def read_vocabulary(path, macro):
    """The (code, name) pairs of an ENTRY(Enumerator, code, "name") list defined as `macro` in a header, whatever the
    list calls its entry macro."""
    text = open(path, encoding="utf-8").read()
    start = text.index("#define " + macro)
    end = text.find("\n\n", start)
    body = text[start:end if end >= 0 else len(text)]
    return {name: int(code) for _, code, name in re.findall(r'\b[A-Z]+\((\w+), (\d+), "([^"]*)"\)', body)}


def read_css_properties(path):
    rows = re.findall(r'^CSS_\w+\((\d+), (\w+), "([^"]*)"', open(path, encoding="utf-8").read(), re.M)
    return {name: int(number) for number, _, name in rows}


def hyphenated(name):
    out = []
    for char in name:
        if char.isupper():
            out.append("-" + char.lower())
        elif char == "_":
            out.append("-")
        else:
            out.append(char)
    return "".join(out)


def enumerator(name):
    if name in ENUMERATOR_IRREGULAR:
        return ENUMERATOR_IRREGULAR[name]
    parts = name.split("_")
    return "".join(part[:1].upper() + part[1:] for part in parts)


def main():
    names_path, html_path, svg_path, css_path, output = sys.argv[1:6]
    names = [line.strip() for line in open(names_path, encoding="ascii") if line.strip() and not line.startswith("#")]
    if names != sorted(names, key=lambda name: name.encode("ascii")) or len(set(names)) != len(names):
        sys.exit(f"{names_path}: the names must be unique and in byte order")
    html = read_vocabulary(html_path, "TORVI_HTML_ATTRIBUTES")
    svg = read_vocabulary(svg_path, "TORVI_SVG_ATTRIBUTES")
    css = read_css_properties(css_path)
    for table, irregular, what in ((css, CSS_IRREGULAR, "CSS"), (html, HTML_IRREGULAR, "HTML"),
                                   (svg, SVG_IRREGULAR, "SVG")):
        for atom, target in irregular.items():
            if atom not in names:
                sys.exit(f"{what} irregular row {atom} is not an atom")

    enumerators = set()
    rows = []
    for name in names:
        symbol = enumerator(name)
        if symbol in enumerators:
            sys.exit(f"{name}: its enumerator {symbol} is taken")
        enumerators.add(symbol)
        css_code = css.get(CSS_IRREGULAR.get(name, hyphenated(name)), -1)
        html_code = html.get(HTML_IRREGULAR.get(name, name.lower()), -1)
        svg_code = svg.get(SVG_IRREGULAR.get(name, name.replace("_", "-")), -1)
        rows.append(f'DOM_ATOM({symbol}, "{name}", {css_code}, {html_code}, {svg_code})')

    with open(output, "w", encoding="ascii") as out:
        out.write("// Generated by tools/generate_dom_atoms.py from tools/dom_atoms.txt and the name tables.\n")
        out.write("// DOM_ATOM(Enumerator, name, CSS property, HTML attribute, SVG attribute); -1 is none.\n")
        out.write("\n".join(rows) + "\n")


main()
