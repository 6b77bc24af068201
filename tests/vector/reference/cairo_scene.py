#!/usr/bin/env python3
"""Draws a scene of the vector renderer's tests with Cairo, as a reference to compare against.

Usage: cairo_scene.py [--time N] WIDTH HEIGHT SCENE. Writes WIDTH * HEIGHT pixels to stdout as bytes red, green,
blue, alpha, not premultiplied; with --time, draws the scene N times and writes the best CPU time of one in
milliseconds instead. The scene is a list of words: path commands (M x y, L x y, C c1x c1y c2x c2y x y, A cx cy r a0 a1
for a clockwise arc in radians, Z), paints (colour r g b a; linear x0 y0 x1 y1 n then n stops of offset r g b a;
radial fx fy cx cy r n stops; pattern scale degrees), and operations on the path so far (fill nonzero|evenodd;
dash offset n d1 ... dn, for the next stroke; stroke width join cap miter-limit; new).
"""
import math
import sys
import time

import cairo

JOINS = {"miter": cairo.LINE_JOIN_MITER, "round": cairo.LINE_JOIN_ROUND, "bevel": cairo.LINE_JOIN_BEVEL}
CAPS = {"butt": cairo.LINE_CAP_BUTT, "round": cairo.LINE_CAP_ROUND, "square": cairo.LINE_CAP_SQUARE}


def checker():
    """The pattern image: 4 by 4 texels of four opaque colours, the same as the C++ side makes."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 4, 4)
    data = surface.get_data()
    stride = surface.get_stride()
    colours = [(230, 40, 40), (40, 200, 60), (30, 60, 220), (240, 220, 30)]
    for y in range(4):
        for x in range(4):
            r, g, b = colours[(x // 2) + 2 * (y // 2)]
            offset = y * stride + 4 * x
            data[offset:offset + 4] = bytes((b, g, r, 255))
    surface.mark_dirty()
    return surface


def draw(surface, words):
    context = cairo.Context(surface)
    context.set_antialias(cairo.ANTIALIAS_GRAY)
    context.set_tolerance(0.1)
    dash = None
    at = 0

    def take(count):
        nonlocal at
        values = [float(word) for word in words[at:at + count]]
        at += count
        return values

    def stops(pattern):
        nonlocal at
        count = int(words[at])
        at += 1
        for _ in range(count):
            offset, r, g, b, a = take(5)
            pattern.add_color_stop_rgba(offset, r / 255, g / 255, b / 255, a / 255)

    while at < len(words):
        word = words[at]
        at += 1
        if word == "M":
            context.move_to(*take(2))
        elif word == "L":
            context.line_to(*take(2))
        elif word == "C":
            context.curve_to(*take(6))
        elif word == "A":
            context.arc(*take(5))
        elif word == "Z":
            context.close_path()
        elif word == "new":
            context.new_path()
        elif word == "colour":
            r, g, b, a = take(4)
            context.set_source_rgba(r / 255, g / 255, b / 255, a / 255)
        elif word == "linear":
            pattern = cairo.LinearGradient(*take(4))
            stops(pattern)
            context.set_source(pattern)
        elif word == "radial":
            fx, fy, cx, cy, r = take(5)
            pattern = cairo.RadialGradient(fx, fy, 0, cx, cy, r)
            stops(pattern)
            context.set_source(pattern)
        elif word == "pattern":
            scale, degrees = take(2)
            pattern = cairo.SurfacePattern(checker())
            pattern.set_extend(cairo.EXTEND_REPEAT)
            pattern.set_filter(cairo.FILTER_BILINEAR)
            matrix = cairo.Matrix()
            matrix.rotate(math.radians(degrees))
            matrix.scale(scale, scale)
            matrix.invert()
            pattern.set_matrix(matrix)
            context.set_source(pattern)
        elif word == "fill":
            rule = words[at]
            at += 1
            context.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if rule == "evenodd" else cairo.FILL_RULE_WINDING)
            context.fill_preserve()
        elif word == "dash":
            offset = take(1)[0]
            count = int(words[at])
            at += 1
            dash = (take(count), offset)
        elif word == "stroke":
            line_width = take(1)[0]
            context.set_line_join(JOINS[words[at]])
            context.set_line_cap(CAPS[words[at + 1]])
            at += 2
            context.set_miter_limit(take(1)[0])
            context.set_line_width(line_width)
            context.set_dash(*(dash or ([], 0)))
            dash = None
            context.stroke_preserve()
        else:
            raise SystemExit("unknown word " + word)
    surface.flush()


def main():
    arguments = sys.argv[1:]
    runs = 0
    if arguments[0] == "--time":
        runs = int(arguments[1])
        arguments = arguments[2:]
    width, height = int(arguments[0]), int(arguments[1])
    words = arguments[2].split()
    if runs:
        best = float("inf")
        for _ in range(runs):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
            start = time.process_time()
            draw(surface, words)
            best = min(best, time.process_time() - start)
        print("%.3f" % (best * 1000))
        return
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    draw(surface, words)
    data = surface.get_data()
    stride = surface.get_stride()
    out = bytearray()
    for y in range(height):
        for x in range(width):
            b, g, r, a = data[y * stride + 4 * x:y * stride + 4 * x + 4]
            if a:
                r, g, b = (min(255, (c * 255 + a // 2) // a) for c in (r, g, b))
            out += bytes((r, g, b, a))
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
