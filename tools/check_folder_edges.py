#!/usr/bin/env python3
"""Fails when a source file includes across one of the hard edges between folders."""
import pathlib
import re
import sys

SOURCES = pathlib.Path(__file__).resolve().parent.parent / "src"
BASE = {"platform", "foundation", "prefs", "text"}
HOST_HEADER = re.compile(
    r"SDL|ft2build|freetype/|fontconfig/|sys/|linux/|arpa/|net/|netinet/|"
    r"(dirent|dlfcn|fcntl|iconv|langinfo|netdb|poll|pthread|pwd|sched|semaphore|spawn|unistd)\.h")


def objection_to_project_header(folder, header):
    target = header.split("/")[0]
    if folder == "platform" and target != "platform":
        return "platform/ includes nothing above it"
    if folder in BASE and target not in BASE:
        return "the base folders include only each other"
    if target == "shell" and folder != "shell":
        return "nothing includes shell/"
    if folder == "shell" and target not in ("shell", "platform", "foundation") \
            and not header.startswith("embedding/api/"):
        return "shell/ reaches the engine only through embedding/api/"
    return None


def objection_to_system_header(folder, header):
    if header.startswith("openssl/ssl"):
        return "the secure protocols are our own"
    if folder != "platform" and HOST_HEADER.match(header):
        return "only platform/ includes the host's headers"
    return None


def main():
    problems = []
    for path in sorted(p for p in SOURCES.rglob("*") if p.suffix in (".h", ".cpp", ".inc")):
        folder = path.relative_to(SOURCES).parts[0]
        for bracket, header in re.findall(r'(?m)^#include ([<"])(.+?)[>"]', path.read_text()):
            judge = objection_to_project_header if bracket == '"' else objection_to_system_header
            if objection := judge(folder, header):
                problems.append(f"{path.relative_to(SOURCES.parent)}: {header}: {objection}")
    sys.exit("\n".join(problems) or 0)


main()
