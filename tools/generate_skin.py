#!/usr/bin/env python3
"""Builds the skin archive from the *.skin files of a folder: generate_skin.py SOURCES OUT.zip

The source language is described in data/skin/sources/README.md.
"""

import functools
import math
import re
import shlex
import struct
import sys
import zipfile
import zlib
from collections import defaultdict
from dataclasses import dataclass, field
from pathlib import Path

SUBROWS = 8
CURVE_STEPS = 12
TILE_KEYS = [
    ["Corner Topleft", "Tile Top", "Corner Topright"],
    ["Tile Left", "Tile Center", "Tile Right"],
    ["Corner Bottomleft", "Tile Bottom", "Corner Bottomright"],
]


@dataclass
class Block:
    """An unindented line and the indented ones below it."""

    place: str
    words: list
    body: list = field(default_factory=list)


def read_blocks(path):
    blocks = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith(";"):
            continue
        if line.lstrip().startswith('"'):
            blocks[-1].words += shlex.split(line)
        elif line[0].isspace():
            blocks[-1].body.append(line.strip())
        else:
            blocks.append(Block(f"{path}:{number}", shlex.split(line)))
    return blocks


def split_options(words):
    return [w for w in words if "=" not in w], dict(w.split("=", 1) for w in words if "=" in w)


# Geometry. A contour is a tuple of points.


def arc_points(x, y, radius, start, end):
    steps = max(2, math.ceil(abs(end - start) / 10))
    angles = [math.radians(start + (end - start) * i / steps) for i in range(steps + 1)]
    return tuple((x + radius * math.cos(a), y + radius * math.sin(a)) for a in angles)


def rounded_rect(x, y, width, height, radius):
    r = max(0, min(radius, width / 2, height / 2))
    left, top, right, bottom = x + r, y + r, x + width - r, y + height - r
    corners = [(right, bottom, 0), (left, bottom, 90), (left, top, 180), (right, top, 270)]
    return sum((arc_points(cx, cy, r, angle, angle + 90) for cx, cy, angle in corners), ())


def bezier_point(points, t):
    while len(points) > 1:
        points = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t) for a, b in zip(points, points[1:])]
    return points[0]


def path_contours(text):
    contours = []
    for command, arguments in re.findall(r"([A-Za-z])([^A-Za-z]*)", text):
        numbers = [float(n) for n in arguments.replace(",", " ").split()]
        points = list(zip(numbers[::2], numbers[1::2]))
        if command == "M":
            contours.append(points)
        elif command == "L":
            contours[-1] += points
        elif command == "H":
            contours[-1].append((numbers[0], contours[-1][-1][1]))
        elif command == "V":
            contours[-1].append((contours[-1][-1][0], numbers[0]))
        elif command in "QC":
            controls = [contours[-1][-1]] + points
            contours[-1] += [bezier_point(controls, i / CURVE_STEPS) for i in range(1, CURVE_STEPS + 1)]
        elif command == "Z":
            contours[-1].append(contours[-1][0])
        else:
            raise ValueError(f"unknown path command {command}")
    return tuple(map(tuple, contours))


# Rasterising. A coverage maps a pixel to how much of it is covered.


@functools.cache
def fill_coverage(contours):
    crossings = defaultdict(list)
    for contour in contours:
        for a, b in zip(contour, contour[1:] + contour[:1]):
            (x0, y0), (x1, y1) = (a, b) if a[1] < b[1] else (b, a)
            for row in range(math.ceil(y0 * SUBROWS - 0.5), math.ceil(y1 * SUBROWS - 0.5)):
                crossings[row].append(x0 + (x1 - x0) * ((row + 0.5) / SUBROWS - y0) / (y1 - y0))
    coverage = defaultdict(float)
    for row, xs in crossings.items():
        xs.sort()
        for left, right in zip(xs[::2], xs[1::2]):
            for x in range(math.floor(left), math.ceil(right)):
                coverage[x, row // SUBROWS] += (min(right, x + 1) - max(left, x)) / SUBROWS
    return coverage


@functools.cache
def stroke_coverage(contours, width):
    coverage = {}
    reach = width / 2 + 0.5
    for contour in contours:
        for (x0, y0), (x1, y1) in zip(contour, contour[1:]):
            dx, dy = x1 - x0, y1 - y0
            squared_length = dx * dx + dy * dy or 1
            for y in range(math.floor(min(y0, y1) - reach), math.ceil(max(y0, y1) + reach)):
                for x in range(math.floor(min(x0, x1) - reach), math.ceil(max(x0, x1) + reach)):
                    px, py = x + 0.5 - x0, y + 0.5 - y0
                    t = min(1, max(0, (px * dx + py * dy) / squared_length))
                    covered = reach - math.hypot(px - t * dx, py - t * dy)
                    if covered > coverage.get((x, y), 0):
                        coverage[x, y] = min(covered, 1)
    return coverage


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def paint(self, coverage, color):
        red, green, blue, opacity = color
        for (x, y), covered in coverage.items():
            front = min(covered, 1) * opacity / 255
            if front > 0 and 0 <= x < self.width and 0 <= y < self.height:
                r, g, b, a = self.pixels[y][x]
                alpha = front + a / 255 * (1 - front)
                share = front / alpha
                self.pixels[y][x] = (round(r + (red - r) * share), round(g + (green - g) * share),
                                     round(b + (blue - b) * share), round(alpha * 255))

    def png(self, columns=slice(None), rows=slice(None)):
        lines = [line[columns] for line in self.pixels[rows]]
        data = b"".join(b"\0" + b"".join(map(bytes, line)) for line in lines)
        header = struct.pack(">IIBBBBB", len(lines[0]), len(lines), 8, 6, 0, 0, 0)
        chunks = [b"IHDR" + header, b"IDAT" + zlib.compress(data), b"IEND"]
        return b"\x89PNG\r\n\x1a\n" + b"".join(
            struct.pack(">I", len(c) - 4) + c + struct.pack(">I", zlib.crc32(c)) for c in chunks)


def bind_colors(colors, bindings):
    return colors | {name: resolve_color(colors, value) for name, value in bindings.items()}


def resolve_color(colors, text):
    if not text.startswith("#"):
        return colors[text]
    return tuple(bytes.fromhex(text[1:].ljust(8, "f")))


class Skin:
    def __init__(self, blocks):
        self.colors = {"none": (0, 0, 0, 0)}
        self.shapes = {b.words[1]: b.body for b in blocks if b.words[0] == "shape"}
        self.sections = defaultdict(dict)
        self.files = {}
        self.elements = set()
        for block in sorted(blocks, key=lambda b: b.words[0] != "color"):
            try:
                self.add(block)
            except (KeyError, ValueError, IndexError, TypeError) as error:
                sys.exit(f"{block.place}: {type(error).__name__}: {error}")

    def add(self, block):
        kind, *words = block.words
        if kind == "color":
            self.colors[words[0]] = resolve_color(self.colors, words[1])
        elif kind == "section":
            self.sections[words[0]].update(self.keys(block.body, self.colors))
        elif kind in ("image", "box"):
            width, height = map(int, words[0].split("x"))
            for name, colors in self.variants(words[1:]):
                canvas = Canvas(width, height)
                self.draw(canvas, [line for line in block.body if " = " not in line], colors)
                (self.add_image if kind == "image" else self.add_box)(name, canvas, self.keys(block.body, colors))
        elif kind != "shape":
            raise ValueError(f"unknown block {kind}")

    def variants(self, words):
        """Each name, with the colours bound so far."""
        colors = self.colors
        starts = [i for i, word in enumerate(words) if "=" not in word]
        for start, end in zip(starts, starts[1:] + [len(words)]):
            if words[start].lower() in self.elements:
                raise ValueError(f'"{words[start]}" is defined twice')
            self.elements.add(words[start].lower())
            colors = bind_colors(colors, split_options(words[start:end])[1])
            yield words[start], colors

    @staticmethod
    def keys(lines, colors):
        pairs = [line.split(" = ", 1) for line in lines if " = " in line]
        return {key: "#%02X%02X%02X" % colors[value[1:]][:3] if value[0] == "$" else value for key, value in pairs}

    def add_file(self, name, png):
        return self.files.setdefault(png, "images/" + re.sub(r"\W+", "_", name.lower()) + ".png")

    def add_image(self, name, canvas, keys):
        path = self.add_file(name, canvas.png())
        if keys:
            self.sections[name] = {"Tile Center": path, "Width": canvas.width, "Height": canvas.height} | keys
        else:
            self.sections["Images"][name] = path

    def add_box(self, name, canvas, keys):
        def thirds(length):
            return slice(0, length // 2), slice(length // 2, length // 2 + 1), slice(length // 2 + 1, length)

        section = self.sections[name]
        section["Type"] = "BoxTile"
        for rows, row_keys in zip(thirds(canvas.height), TILE_KEYS):
            for columns, key in zip(thirds(canvas.width), row_keys):
                if any(pixel[3] for line in canvas.pixels[rows] for pixel in line[columns]) or key != "Tile Center":
                    section[key] = self.add_file(f"{name} {key}", canvas.png(columns, rows))
        section.update(keys)

    def draw(self, canvas, lines, colors, origin=(0, 0), scale=1):
        for line in lines:
            (kind, *arguments), options = split_options(line.split())
            if kind == "use":
                x, y = (o + float(options.pop(axis, 0)) * scale for o, axis in zip(origin, "xy"))
                inner_scale = scale * float(options.pop("scale", 1))
                self.draw(canvas, self.shapes[arguments[0]], bind_colors(colors, options), (x, y), inner_scale)
                continue

            def placed(*contours):
                return tuple(tuple((origin[0] + x * scale, origin[1] + y * scale) for x, y in c) for c in contours)

            width = float(options.get("width", 1))
            if kind in ("rect", "circle"):
                if kind == "rect":
                    x, y, w, h, r = *map(float, arguments), float(options.get("r", 0))
                else:
                    cx, cy, r = map(float, arguments)
                    x, y, w, h = cx - r, cy - r, 2 * r, 2 * r
                outer = rounded_rect(x, y, w, h, r)
                inner = rounded_rect(x + width, y + width, w - 2 * width, h - 2 * width, r - width)
                area, outline = placed(outer), functools.partial(fill_coverage, placed(outer, inner))
            elif kind in ("path", "arc"):
                contours = path_contours(" ".join(arguments)) if kind == "path" else [arc_points(*map(float, arguments))]
                area = placed(*contours)
                outline = functools.partial(stroke_coverage, area, width * scale)
            else:
                raise ValueError(f"unknown drawing {kind}")
            if "fill" in options:
                canvas.paint(fill_coverage(area), resolve_color(colors, options["fill"]))
            if "stroke" in options:
                canvas.paint(outline(), resolve_color(colors, options["stroke"]))

    def write(self, path):
        ini = "".join(f"[{name}]\n" + "".join(f"{key} = {value}\n" for key, value in keys.items()) + "\n"
                      for name, keys in self.sections.items())
        with zipfile.ZipFile(path, "w") as archive:
            archive.writestr(zipfile.ZipInfo("skin.ini"), ini, zipfile.ZIP_DEFLATED)
            for png, name in self.files.items():
                archive.writestr(zipfile.ZipInfo(name), png)


if __name__ == "__main__":
    sources, output = sys.argv[1:]
    Skin([block for path in sorted(Path(sources).glob("*.skin")) for block in read_blocks(path)]).write(output)
