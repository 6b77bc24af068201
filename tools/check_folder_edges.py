#!/usr/bin/env python3
"""Fails when a source file includes across an edge between folders that the folder table of DESIGN.md forbids.

A folder includes only itself and the folders below it: the tiers below its own, and the folders before it in its own
tier. On top of that, platform/ and the base include nothing above them, only platform/ includes the host's headers,
shell/ reaches the engine only through embedding/api/, and nothing includes shell/. No include runs upward, and
folders never reach each other through includes: a cycle between folders and a pair of folders that include each other
fail on their own, by the folders they hold.
No two source files share a file name, so that a name says which file it is without its folder.

--report prints the include graph's figures instead: the folders caught in include cycles, the pairs of folders that
include each other, and the upward include lines.
"""
import argparse
import collections
import pathlib
import re
import sys

SOURCES = pathlib.Path(__file__).resolve().parent.parent / "src"

# The tiers of DESIGN.md's folder table, lowest first, and the folders of each tier, lowest first.
TIERS = [
    ["platform"],
    ["foundation", "text", "prefs"],
    ["network", "url", "security", "xml", "images", "script", "vector"],
    ["document", "style", "display", "widgets", "forms", "layout"],
    ["xslt", "browsing", "svg", "dom", "plugins"],
    ["embedding"],
    ["shell"],
]
TIER_OF = {folder: level for level, folders in enumerate(TIERS) for folder in folders}
PLACE_OF = {folder: place for folders in TIERS for place, folder in enumerate(folders)}
# The installer's library stands beside the engine: it builds on the base, and only the shell uses it.
TIER_OF["setup"] = TIER_OF["foundation"]
PLACE_OF["setup"] = len(TIERS[TIER_OF["setup"]])
BASE = {"platform", "foundation", "prefs", "text"}

HOST_HEADER = re.compile(
    r"SDL|ft2build|freetype/|fontconfig/|sys/|linux/|arpa/|net/|netinet/|"
    r"(dirent|dlfcn|fcntl|iconv|langinfo|netdb|poll|pthread|pwd|sched|semaphore|spawn|unistd)\.h")

# Layout, style, widgets and display read the document through document/document_view.h and
# document/document_rendering.h, which FramesDocument implements, the frame that shows it through
# document/document_frame.h and the tab through document/document_tab.h, and a widget scrolls the laid-out page and the
# forms focus, highlight and select on it through document/page_interaction.h, which HtmlDocument implements; the
# element tree repaints and draws on the view through
# document/document_canvas.h, which the paint device implements; a paint device reaches the document manager
# that owns it through display/paint_device_owner.h, and its view's scroll bars through display/device_scrollbars.h,
# which the widgets module implements. The element tree, the parser and the forms report to the document
# and reach its scripts and its tab through document/document_load_state.h, document/document_script_host.h and
# document/document_tab.h, a click's default action raises links and selections through document/document_events.h, and
# a WML context reaches its frame through document/wml/wml_context_owner.h. An XML document's source has the document
# start the XSLT run that its prolog names, through document/document_load_state.h. The tree, style and layout reach SVG
# through document/svg_support.h, which the SVG engine implements, and its drawings through document/svg_image.h. Layout
# makes the content of OBJECT and EMBED elements through layout/replaced/object_contents.h, which the plug-in manager
# and the ActiveX module implement. The documents tell the plug-ins of their loads through browsing/document_plugins.h,
# which the plug-in manager implements, and the drawings of a page of their events and actions through
# browsing/document_svg.h, which the SVG engine implements. A document makes and drives its script environment, its
# threads and their records through browsing/document_script_environment.h, browsing/document_script_threads.h and
# browsing/es_thread_info.h, which the DOM implements. The DOM scripts the plug-ins through dom/dom_plugins.h,
# and a submission reads an OBJECT's plug-in value through forms/form_plugins.h, both of which the plug-in manager
# implements. Style, display and the forms read an element's box, and the tree owns and marks it, through
# document/element_box.h, which layout's boxes implement. The tree tells the DOM of its changes and hands it handlers through
# document/element_script_environment.h, which the DOM's environment implements, and numbers events by
# document/dom_event_type.h. A document's SCRIPT elements run, and hand the parser what scripts write, through
# document/scripts/script_element_list.h, which the DOM implements and the document's script host makes; the forms
# restore values and go on with a submit as script steps (document/scripts/script_step.h) that the host queues. The
# tree and the profile tell layout of their changes through document/tree_layout.h, which the layout workplace
# implements, and the profile puts its style sheets in force through document/author_style_sheets.h, which style's
# sheets implement, and has them and the style and media attributes parsed through document/style_engine.h, which
# style's module implements. The document tier knows a document only as the DocumentParts of document/document_parts.h,
# which FramesDocument implements, and hands it back up through DocumentParts::GetFramesDocument, unseen below.


def folder_of(header):
    return header.split("/")[0]


def objection_to_project_header(path, header):
    folder, target = folder_of(path), folder_of(header)
    if target not in TIER_OF or target == folder:
        return None
    if folder == "platform":
        return "platform/ includes nothing above it"
    if folder in BASE and target not in BASE:
        return "the base folders include only each other"
    if target == "shell":
        return "nothing includes shell/"
    if folder == "shell":
        if target in ("platform", "foundation", "setup") or header.startswith("embedding/api/"):
            return None
        return "shell/ reaches the engine only through embedding/api/"
    if target == "setup":
        return "only the shell uses the installer's library"
    if TIER_OF[target] > TIER_OF[folder]:
        return f"{folder}/ lies below {target}/ and may not include it"
    if TIER_OF[target] == TIER_OF[folder] and PLACE_OF[target] > PLACE_OF[folder]:
        return f"{folder}/ stands below {target}/ in their tier and may not include it"
    return None


def objection_to_system_header(path, header):
    if header.startswith("openssl/ssl"):
        return "the secure protocols are our own"
    if folder_of(path) != "platform" and HOST_HEADER.match(header):
        return "only platform/ includes the host's headers"
    return None


def resolve(sources, path, bracket, header):
    """The file of src/ that an include names, relative to src/, as the compiler finds it: a quoted name beside the
    including file first, then under src/, which the build puts on the include path of both forms. None for a header
    that src/ does not hold, such as the host's. A quoted name that is neither is taken as written (a generated file)."""
    candidates = [path.parent / header] if bracket == '"' else []
    candidates.append(sources / header)
    for candidate in candidates:
        if candidate.is_file():
            resolved = candidate.resolve()
            if resolved.is_relative_to(sources.resolve()):
                return resolved.relative_to(sources.resolve()).as_posix()
    return header if bracket == '"' else None


def includes(sources):
    """Yields (path relative to sources, the included file of src/ or None, header as written) for every include."""
    for path in sorted(p for p in sources.rglob("*") if p.suffix in (".h", ".cpp", ".inc")):
        relative = path.relative_to(sources).as_posix()
        for bracket, header in re.findall(r'(?m)^\s*#\s*include ([<"])(.+?)[>"]', path.read_text()):
            yield relative, resolve(sources, path, bracket, header), header


def twin_names(sources):
    """Yields the groups of two or more source files that share a file name, each sorted, by name."""
    paths_of = collections.defaultdict(list)
    for path in sources.rglob("*"):
        if path.suffix in (".h", ".cpp", ".inc"):
            paths_of[path.name].append(path.relative_to(sources).as_posix())
    for name in sorted(paths_of):
        if len(paths_of[name]) > 1:
            yield sorted(paths_of[name])


def problems(sources):
    found = []
    for path, target, header in includes(sources):
        objection = objection_to_project_header(path, target) if target else objection_to_system_header(path, header)
        if objection:
            found.append(f"src/{path}: {header}: {objection}")
    for twins in twin_names(sources):
        found.append(" and ".join(f"src/{path}" for path in twins) + ": source files that share one name; name each "
                     "for what it holds")
    edges = folder_edges(sources)
    for group in folder_cycles(edges):
        found.append(f"include cycle between folders: {' '.join(group)}")
    for a, b in mutual_pairs(edges):
        found.append(f"folders that include each other: {a}/ and {b}/")
    return found


def folder_edges(sources):
    """The folders that each folder includes from, for every folder of the tiers that takes part in an include."""
    edges = collections.defaultdict(set)
    for path, included, _ in includes(sources):
        if not included:
            continue
        folder, target = folder_of(path), folder_of(included)
        if target in TIER_OF and target != folder:
            edges[folder].add(target)
            edges[target]
    return edges


def mutual_pairs(edges):
    return sorted({tuple(sorted((a, b))) for a in edges for b in edges[a] if a in edges[b]})


def folder_cycles(edges):
    """The groups of two or more folders that reach each other through includes (Tarjan's algorithm)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(folder):
        index[folder] = low[folder] = len(index)
        stack.append(folder)
        on_stack.add(folder)
        for target in sorted(edges[folder]):
            if target not in index:
                visit(target)
                low[folder] = min(low[folder], low[target])
            elif target in on_stack:
                low[folder] = min(low[folder], index[target])
        if low[folder] == index[folder]:
            group = []
            while not group or group[-1] != folder:
                group.append(stack.pop())
                on_stack.discard(group[-1])
            if len(group) > 1:
                groups.append(sorted(group))

    for folder in sorted(edges):
        if folder not in index:
            visit(folder)
    return groups


def report(sources):
    upward, reversed_lines = [], []
    for path, included, header in includes(sources):
        if not included:
            continue
        folder, target = folder_of(path), folder_of(included)
        if target not in TIER_OF or target == folder:
            continue
        if TIER_OF[target] > TIER_OF[folder]:
            upward.append((path, header))
        elif TIER_OF[target] == TIER_OF[folder] and PLACE_OF[target] > PLACE_OF[folder]:
            reversed_lines.append(f"{path}: {header}")
    edges = folder_edges(sources)
    cycles = folder_cycles(edges)
    mutual = mutual_pairs(edges)
    print(f"include cycles between folders: {len(cycles)}, holding {sum(map(len, cycles))} folders")
    for group in cycles:
        print("  " + " ".join(group))
    print(f"pairs of folders that include each other: {len(mutual)}")
    for a, b in mutual:
        print(f"  {a} {b}")
    print(f"upward include lines: {len(upward)} in {len({path for path, _ in upward})} files")
    print(f"include lines against the order of a tier: {len(reversed_lines)} in "
          f"{len({line.split(': ')[0] for line in reversed_lines})} files")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sources", type=pathlib.Path, default=SOURCES, help="the src/ folder to check")
    parser.add_argument("--report", action="store_true", help="print the include graph's figures")
    arguments = parser.parse_args()
    if arguments.report:
        report(arguments.sources)
        return 0
    found = problems(arguments.sources)
    print("\n".join(found), file=sys.stderr, end="\n" if found else "")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
