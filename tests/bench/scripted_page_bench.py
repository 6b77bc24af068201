#!/usr/bin/env python3
"""Loads a scripted page from process start to painted: jQuery 1.2.6 builds and styles 1,000 elements and sorts a
table by script. Prints CPU seconds and peak memory of the test driver, and of headless Chromium on the same page
when it is installed.

  scripted_page_bench.py TORVI_DRIVE JQUERY_JS [--runs N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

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


def measure(command):
    """Runs the command; gives its CPU seconds and peak resident kilobytes, counting its children."""
    started = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(started.pid, 0)
    errors = started.stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed: {errors.strip()}")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def best_of(runs, command):
    figures = [measure(command) for _ in range(runs)]
    return min(f[0] for f in figures), max(f[1] for f in figures)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("drive")
    parser.add_argument("jquery")
    parser.add_argument("--runs", type=int, default=3)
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
        cpu, peak = best_of(options.runs, [options.drive, "render", address, os.path.join(work, "out.ppm"),
                                           "--size", "480x800"])
        print(f"torvi9    cpu {cpu:6.2f} s   peak {peak / 1024:7.1f} MB")
        chromium = shutil.which("chromium")
        if not chromium:
            print("chromium  not installed")
            return
        cpu, peak = best_of(options.runs, [chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                           "--window-size=480,800", f"--user-data-dir={work}/chromium",
                                           f"--screenshot={work}/chromium.png", address])
        print(f"chromium  cpu {cpu:6.2f} s   peak {peak / 1024:7.1f} MB  (peak of its largest process)")


if __name__ == "__main__":
    main()
