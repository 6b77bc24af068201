#!/usr/bin/env python3
"""Loads a scripted page from process start to painted: jQuery 1.2.6 builds and styles 1,000 elements and sorts a
table by script. The test driver and headless Chromium render the same page in turns, the order turned every round.
Each figure is the CPU time of the program's whole process tree, counted the same way for both (see process_tree.py:
a helper process that its launcher does not wait for counts too), and the peak resident memory of its largest
process; the ratios are ours / Chromium's of each round, their minimum and median.

  tests/bench/scripted_page_bench.py build/release/torvi-drive JQUERY_JS [--runs 5]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import process_tree

PAGE = """<!DOCTYPE html>
<html><head><title>Loading</title><script src="jquery.js"></script>
<style>.cell { display: inline-block; width: 40px; height: 12px; margin: 1px } td { padding: 2px }</style></head>
<body><div id="grid"></div><table id="scores"><tbody></tbody></table>
<script>
$(function () {
  var grid = $('#grid');
  for (var i = 0; i < 1000; i++) {
    $('<div class="cell"></div>').text(i).css({ background: i % 2 ? '#cde' : '#edc', color: '#333' })
        .attr('title', 'cell ' + i).appendTo(grid);
  }
  var body = $('#scores tbody');
  for (var i = 0; i < 200; i++) body.append('<tr><td>' + ((i * 7919) % 1000) + '</td><td>row ' + i + '</td></tr>');
  var rows = body.find('tr').get();
  rows.sort(function (a, b) { return parseInt($(a).find('td').eq(0).text(), 10) - parseInt($(b).find('td').eq(0).text(), 10); });
  $.each(rows, function (index, row) { body.append(row); });
  document.title = 'Sorted ' + $('#grid .cell').length + ' ' + body.find('tr').eq(0).find('td').eq(0).text();
});
</script></body></html>
"""


def measure(command, env):
    cost = process_tree.run(command, env=env)
    if cost.exit_code != 0:
        sys.exit(f"{command[0]} failed: {cost.stderr.decode(errors='replace').strip()[-2000:]}")
    return cost


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("drive")
    parser.add_argument("jquery")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(options.jquery, os.path.join(work, "jquery.js"))
        page = os.path.join(work, "page.html")
        with open(page, "w") as file:
            file.write(PAGE)
        address = "file://" + page
        os.environ.setdefault("TORVI_DEVICE", os.path.join(work, "device"))
        title = subprocess.run([options.drive, "text", address, "--until", "Sorted"], capture_output=True,
                               text=True).stdout.splitlines()[:1]
        if title != ["Sorted 1000 0"]:
            sys.exit(f"the page's scripts did not finish: title {title}")
        chromium = shutil.which("chromium")
        if not chromium:
            sys.exit("chromium is missing")
        environment = dict(os.environ)
        sides = {
            "torvi9": [options.drive, "render", address, os.path.join(work, "out.ppm"), "--size", "480x800"],
            "chromium": [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--window-size=480,800",
                         f"--user-data-dir={work}/chromium", f"--screenshot={work}/chromium.png", address],
        }
        for command in sides.values():  # a first run of each sets up its profile
            measure(command, environment)
        costs = {name: [] for name in sides}
        for round_number in range(options.runs):
            for name in (list(sides) if round_number % 2 == 0 else list(sides)[::-1]):
                costs[name].append(measure(sides[name], environment))

    print(f"median of {options.runs} rounds; {process_tree.load()}")
    print(f"{'program':<10}{'CPU s':>8}{'wall s':>8}{'peak MB':>9}  (peak: its largest process)")
    for name, runs in costs.items():
        print(f"{name:<10}{statistics.median(c.cpu for c in runs):>8.2f}{statistics.median(c.wall for c in runs):>8.2f}"
              f"{statistics.median(c.peak_kb for c in runs) / 1024:>9.1f}")
    for figure in ("cpu", "peak_kb"):
        low, middle = process_tree.ratios([getattr(c, figure) for c in costs["torvi9"]],
                                          [getattr(c, figure) for c in costs["chromium"]])
        print(f"torvi9 / chromium {'CPU' if figure == 'cpu' else 'peak'}: min {low:.2f}, median {middle:.2f}")


if __name__ == "__main__":
    main()
