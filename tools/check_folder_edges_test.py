#!/usr/bin/env python3
"""Runs the folder edge check over small source trees made for the purpose."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parent / "check_folder_edges.py"
sys.path.insert(0, str(CHECKER.parent))
import check_folder_edges as checker  # noqa: E402


def check(files, *options):
    """Writes `files` (path under src/ -> text) and runs the checker on them."""
    with tempfile.TemporaryDirectory() as root:
        sources = pathlib.Path(root) / "src"
        for path, text in files.items():
            (sources / path).parent.mkdir(parents=True, exist_ok=True)
            (sources / path).write_text(text)
        return subprocess.run([sys.executable, CHECKER, "--sources", sources, *options],
                              capture_output=True, text=True)


def including(header):
    return f'#include "{header}"\n'


class FolderEdges(unittest.TestCase):
    def test_edges_that_the_tiers_forbid_fail(self):
        cases = {
            "an engine that needs no document including the document": ("script/compiler.cpp", "document/tree.h"),
            "the document including the tabs": ("forms/form.cpp", "embedding/engine.h"),
            "the base including an engine": ("prefs/prefs.cpp", "url/url.h"),
            "the platform including the base": ("platform/window.h", "foundation/status.h"),
            "the shell past the embedding API": ("shell/main.cpp", "embedding/core/host.h"),
            "an engine including the shell": ("embedding/host.cpp", "shell/main_window.h"),
            "an engine including the installer's library": ("url/url.cpp", "setup/package.h"),
            "the pictures including the display": ("images/bitmap.h", "display/painter/painter.h"),
            "the vector engine including an element": ("vector/canvas/canvas_context_2d.cpp", "document/html_element.h"),
            "the display including the plug-ins": ("display/paint_device/views.cpp", "plugins/plugin_manager.h"),
            "the tree including the SVG engine": ("document/tree/tree_hooks.cpp", "svg/svg_engine.h"),
            "layout including an SVG drawing": ("layout/replaced/svg_content.cpp", "svg/render/svg_document_image.h"),
            "layout including a control": ("layout/replaced/replaced_content_factory.cpp",
                                           "plugins/activex/activex_content.h"),
        }
        for name, (path, header) in cases.items():
            with self.subTest(name):
                result = check({path: including(header)})
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{path}: {header}", result.stderr)

    def test_edges_down_or_within_a_tier_pass(self):
        result = check({
            "url/loaders/http_loader.cpp": including("network/http.h") + including("foundation/status.h"),
            "layout/box.cpp": including("style/values.h") + including("images/bitmap.h"),
            "dom/node.cpp": including("browsing/tab.h") + including("document/tree.h"),
            "prefs/font_prefs.cpp": including("text/fonts/font_manager.h"),
            "shell/main.cpp": including("embedding/api/zupo.h") + including("setup/package.h"),
            "setup/package.cpp": including("foundation/strings.h") + '#include <vector>\n',
        })
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_inside_a_tier_a_folder_includes_only_those_before_it(self):
        cases = {
            "the base including the text": ("foundation/files/file_object.cpp", "text/encodings/char_converter.h"),
            "the text including the preferences": ("text/fonts/font_manager.cpp", "prefs/collections/display_prefs.h"),
            "the protocols including the URL layer": ("network/http/http_protocol.cpp", "url/url_rep.h"),
            "the tree including layout": ("document/tree/new_hooks.cpp", "layout/boxes/layout_box.h"),
            "the display including the forms": ("display/views/view.cpp", "forms/form_value.h"),
            "XSLT including the documents in tabs": ("xslt/xslt_engine.cpp", "browsing/frames_document.h"),
            "the DOM including the plug-ins": ("dom/html/new_element.cpp", "plugins/plugin_manager.h"),
        }
        for name, (path, header) in cases.items():
            with self.subTest(name):
                result = check({path: including(header)})
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{path}: {header}: ", result.stderr)
                self.assertIn("in their tier", result.stderr)
                # The other way round is the order.
                upper = f"{header.split('/')[0]}/user.cpp"
                self.assertEqual(check({upper: including(path.replace(".cpp", ".h"))}).returncode, 0)

    def test_the_document_tier_takes_the_documents_interfaces(self):
        for path in ("layout/box.cpp", "document/tree/tree_hooks.cpp", "forms/box.cpp"):
            with self.subTest(path):
                result = check({path: including("browsing/frames_document.h")})
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{path}: browsing/frames_document.h", result.stderr)
                self.assertEqual(check({path: including("document/document_rendering.h")}).returncode, 0)

    def test_event_types_are_the_documents_and_the_event_table_the_doms(self):
        path = "layout/interaction/view_listeners.cpp"
        self.assertEqual(check({path: including("document/dom_event_type.h")}).returncode, 0)
        result = check({path: including("dom/events/event_type_table.h")})
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"src/{path}: dom/events/event_type_table.h", result.stderr)

    def test_the_tree_reaches_the_script_environment_through_its_interface(self):
        for path in ("document/tree/tree_hooks.cpp", "document/attributes/attr_conversion.cpp"):
            with self.subTest(path):
                result = check({path: including("dom/dom_environment.h")})
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{path}: dom/dom_environment.h", result.stderr)
                self.assertEqual(check({path: including("document/element_script_environment.h")}).returncode, 0)
        for header in ("dom/dom_environment.h", "dom/window/dom_window.h"):
            self.assertEqual(check({"document/document_context.cpp": including(header)}).returncode, 1)

    def test_the_document_tier_reaches_browsing_only_through_its_interfaces(self):
        cases = {
            "the XML source starting the XSLT run": ("document/parser/xml_document_source.cpp", "browsing/xml/xslt_run.h"),
            "the document loader": ("document/parser/document_loader.h", "browsing/frames_document.h"),
            "the document's context": ("document/document_context.cpp", "browsing/frames_document.h"),
            "the frame tree's users": ("document/tree/attribute_hooks.cpp", "browsing/frames/frame_tree.h"),
            "the frames that an element shows": ("forms/document_forms.cpp", "browsing/frames/frame_element.h"),
            "the password manager and its tab": ("forms/vasp/vasp_page_entry.cpp", "browsing/tab.h"),
            "the password manager and the frameset": ("forms/vasp/vasp_page_entry.cpp", "browsing/frames_document.h"),
        }
        for name, (path, header) in cases.items():
            with self.subTest(name):
                result = check({path: including(header)})
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{path}: {header}", result.stderr)

    def test_the_parser_and_the_documents_scripts_hold_the_script_element_list_through_its_interface(self):
        for path in ("document/scripts/document_scripts.cpp", "document/parser/document_loader.cpp"):
            with self.subTest(path):
                for header in ("dom/scripts/script_element_list_impl.h", "dom/threads/es_thread.h"):
                    result = check({path: including(header)})
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"src/{path}: {header}", result.stderr)
                self.assertEqual(check({path: including("document/scripts/script_element_list.h")}).returncode, 0)

    def test_the_forms_queue_script_steps_and_hold_no_thread_of_the_dom(self):
        for path in ("forms/document_forms.cpp", "forms/submission/form_submit_request.cpp"):
            with self.subTest(path):
                for header in ("dom/threads/es_thread.h", "dom/threads/script_scheduler.h"):
                    self.assertEqual(check({path: including(header)}).returncode, 1)
                self.assertEqual(check({path: including("document/scripts/script_step.h")}).returncode, 0)

    def test_the_tree_asks_the_origin_of_addresses_below_the_dom(self):
        path = "document/html_element.cpp"
        self.assertEqual(check({path: including("dom/origin/security_manager.h")}).returncode, 1)
        self.assertEqual(check({path: including("url/url_origin.h")}).returncode, 0)

    def test_an_include_is_judged_by_the_file_it_names_however_written(self):
        target = {"browsing/tabs/tab.h": "#pragma once\n"}
        cases = {
            "in angle brackets": "#include <browsing/tabs/tab.h>\n",
            "by a path from the including file": '#include "../../browsing/tabs/tab.h"\n',
        }
        for name, line in cases.items():
            with self.subTest(name):
                result = check({**target, "style/sheets/rule.cpp": line})
                self.assertEqual(result.returncode, 1)
                self.assertIn("src/style/sheets/rule.cpp: ", result.stderr)
                self.assertIn("style/ lies below browsing/", result.stderr)
        # A path from the including file into its own folder stays within it.
        own = {"style/values/value.h": "#pragma once\n", "style/sheets/rule.cpp": '#include "../values/value.h"\n'}
        self.assertEqual(check({**target, **own}).returncode, 0)

    def test_host_headers_belong_to_the_platform(self):
        self.assertEqual(check({"platform/files.cpp": "#include <unistd.h>\n"}).returncode, 0)
        self.assertEqual(check({"network/socket.cpp": "#include <sys/socket.h>\n"}).returncode, 1)

    def test_source_files_that_share_a_name_fail_with_the_pair_named(self):
        result = check({"layout/text/device_font.cpp": "", "platform/gdi/device_font.cpp": "",
                        "dom/ls/http_request.h": "", "network/http/http_request.h": ""})
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/layout/text/device_font.cpp and src/platform/gdi/device_font.cpp:", result.stderr)
        self.assertIn("src/dom/ls/http_request.h and src/network/http/http_request.h:", result.stderr)
        # A header and its source share a stem, and a public header may stand above its folder's sources.
        result = check({"style/cascade.h": "", "style/cascade/cascade.cpp": "", "url/url.h": "", "url/url.cpp": "",
                        "url/CMakeLists.txt": "", "xml/CMakeLists.txt": ""})
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_folders_that_reach_each_other_fail_by_their_names(self):
        cycle = {"url/a.cpp": including("xml/b.h"), "xml/b.cpp": including("document/c.h"),
                 "document/c.cpp": including("url/a.h")}
        result = check(cycle)
        self.assertEqual(result.returncode, 1)
        self.assertIn("include cycle between folders: document url xml", result.stderr)
        self.assertNotIn("include each other", result.stderr)
        # Two folders of one tier, each including the other.
        result = check({"style/a.cpp": including("display/b.h"), "display/b.cpp": including("style/a.h")})
        self.assertEqual(result.returncode, 1)
        self.assertIn("include cycle between folders: display style", result.stderr)
        self.assertIn("folders that include each other: display/ and style/", result.stderr)
        # The same folders in the order: each includes only those below it.
        result = check({"xml/b.cpp": including("url/a.h"), "document/c.cpp": including("xml/b.h") + including("url/a.h"),
                        "display/d.cpp": including("style/a.h")})
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_report_counts_cycles_pairs_and_upward_lines(self):
        result = check({"url/a.cpp": including("xml/b.h"), "xml/b.cpp": including("document/c.h") + including("url/a.h"),
                        "document/c.cpp": including("url/a.h")}, "--report")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("include cycles between folders: 1, holding 3 folders\n  document url xml\n", result.stdout)
        self.assertIn("pairs of folders that include each other: 1\n  url xml\n", result.stdout)
        self.assertIn("upward include lines: 1 in 1 files", result.stdout)
        result = check({"document/c.cpp": including("url/a.h"), "url/a.cpp": including("xml/b.h")}, "--report")
        self.assertIn("include cycles between folders: 0, holding 0 folders", result.stdout)
        self.assertIn("pairs of folders that include each other: 0", result.stdout)


if __name__ == "__main__":
    unittest.main()
