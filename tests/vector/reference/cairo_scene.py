#!/usr/bin/env python3
"""Draws a scene of the vector renderer's tests with Cairo, as a reference to compare against.

Usage: cairo_scene.py [--time N] WIDTH HEIGHT SCENE. Writes WIDTH * HEIGHT pixels to stdout as bytes red, green,
blue, alpha, not premultiplied; with --time, draws the scene N times and writes the CPU time of each in milliseconds
instead, one a line: the scene is read into calls on a Cairo context first, so the time is that of Cairo's drawing
and of the interpreter's calls into it.

The scene is a list of words: path commands (M x y, L x y, C c1x c1y c2x c2y x y, A cx cy r a0 a1 for a clockwise
arc in radians, Z), paints (colour r g b a; linear x0 y0 x1 y1 n then n stops of offset r g b a; radial fx fy cx cy r
n stops; pattern scale degrees), and operations on the path so far (fill nonzero|evenodd; dash offset n d1 ... dn,
for the next stroke; stroke width join cap miter-limit; new).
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


def read_scene(words):
    """The scene as a list of calls on a Cairo context, so that drawing it does no more than call Cairo."""
    steps = []
    dash = None
    at = 0
    checker_surface = checker()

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

    def call(method, *arguments):
        steps.append((method, arguments))

    while at < len(words):
        word = words[at]
        at += 1
        if word == "M":
            call(cairo.Context.move_to, *take(2))
        elif word == "L":
            call(cairo.Context.line_to, *take(2))
        elif word == "C":
            call(cairo.Context.curve_to, *take(6))
        elif word == "A":
            call(cairo.Context.arc, *take(5))
        elif word == "Z":
            call(cairo.Context.close_path)
        elif word == "new":
            call(cairo.Context.new_path)
        elif word == "colour":
            r, g, b, a = take(4)
            call(cairo.Context.set_source_rgba, r / 255, g / 255, b / 255, a / 255)
        elif word == "linear":
            pattern = cairo.LinearGradient(*take(4))
            stops(pattern)
            call(cairo.Context.set_source, pattern)
        elif word == "radial":
            fx, fy, cx, cy, r = take(5)
            pattern = cairo.RadialGradient(fx, fy, 0, cx, cy, r)
            stops(pattern)
            call(cairo.Context.set_source, pattern)
        elif word == "pattern":
            scale, degrees = take(2)
            pattern = cairo.SurfacePattern(checker_surface)
            pattern.set_extend(cairo.EXTEND_REPEAT)
            pattern.set_filter(cairo.FILTER_BILINEAR)
            matrix = cairo.Matrix()
            matrix.rotate(math.radians(degrees))
            matrix.scale(scale, scale)
            matrix.invert()
            pattern.set_matrix(matrix)
            call(cairo.Context.set_source, pattern)
        elif word == "fill":
            rule = words[at]
            at += 1
            fill_rule = cairo.FILL_RULE_EVEN_ODD if rule == "evenodd" else cairo.FILL_RULE_WINDING
            call(cairo.Context.set_fill_rule, fill_rule)
            call(cairo.Context.fill_preserve)
        elif word == "dash":
            offset = take(1)[0]
            count = int(words[at])
            at += 1
            dash = (take(count), offset)
        elif word == "stroke":
            line_width = take(1)[0]
            call(cairo.Context.set_line_join, JOINS[words[at]])
            call(cairo.Context.set_line_cap, CAPS[words[at + 1]])
            at += 2
            call(cairo.Context.set_miter_limit, take(1)[0])
            call(cairo.Context.set_line_width, line_width)
            call(cairo.Context.set_dash, *(dash or ([], 0)))
            dash = None
            call(cairo.Context.stroke_preserve)
        else:
            raise SystemExit("unknown word " + word)
    return steps


def draw(surface, steps):
    context = cairo.Context(surface)
    context.set_antialias(cairo.ANTIALIAS_GRAY)
    context.set_tolerance(0.1)
    for method, arguments in steps:
        method(context, *arguments)
    surface.flush()


def main():
    arguments = sys.argv[1:]
    runs = 0
    if arguments[0] == "--time":
        runs = int(arguments[1])
        arguments = arguments[2:]
    width, height = int(arguments[0]), int(arguments[1])
    steps = read_scene(arguments[2].split())
    if runs:
        for _ in range(runs):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
            start = time.process_time()
            draw(surface, steps)
            print("%.3f" % ((time.process_time() - start) * 1000))
        return
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    draw(surface, steps)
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
