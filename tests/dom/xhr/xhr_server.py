#!/usr/bin/env python3
"""The HTTP server of the XMLHttpRequest tests: python3 xhr_server.py PORT.

/echo answers with the request line as it arrived, the headers as parsed, one to a line, and the body; /xml, /text and /headers with fixed bodies; /not-modified with 304;
/redirect?to=URL with a 302 to that address; /slow sends its body in two parts a moment apart; /drop
closes the connection without an answer. Transfers that break: /cut closes the connection before the length it
announced, /bad-chunk sends a chunk size that is no number, /bad-gzip a body whose compressed data are damaged, and
/gzip-bomb one that inflates to 40 MiB of zeros.
"""

import gzip
import http.server
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/plain", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/echo":
            head = self.raw_requestline + bytes(self.headers)
            return self.answer(200, head + body)
        if url.path == "/xml":
            return self.answer(200, b"<?xml version='1.0'?><r a='1'>text</r>", "text/xml; charset=utf-8")
        if url.path == "/text":
            return self.answer(200, "caf\u00e9".encode("utf-8"), "text/plain")
        if url.path == "/headers":
            self.send_response(200)
            self.send_header("Content-Length", "2")
            self.send_header("X-Spaced", "   b")
            self.send_header("X-Trailing", "  b  ")
            self.send_header("Set-Cookie", "secret=1")
            self.send_header("Content-Type", "text/xml")
            self.end_headers()
            return self.wfile.write(b"ok")
        if url.path == "/drop":
            self.close_connection = True
            return None
        if url.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"partial")
            self.close_connection = True
            return None
        if url.path == "/bad-chunk":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n")
            self.close_connection = True
            return None
        if url.path == "/bad-gzip":
            body = bytearray(gzip.compress(b"some text to compress " * 20))
            # The first deflate block names the reserved block type.
            body[10] = 0xFF
            return self.answer(200, bytes(body), extra=[("Content-Encoding", "gzip")])
        if url.path == "/gzip-bomb":
            return self.answer(200, gzip.compress(bytes(40 << 20), 1), extra=[("Content-Encoding", "gzip")])
        if url.path == "/not-modified":
            self.send_response(304)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if url.path == "/redirect":
            return self.answer(302, b"moved", extra=[("Location", query["to"][0])])
        if url.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "8")
            self.end_headers()
            self.wfile.write(b"part")
            self.wfile.flush()
            time.sleep(0.3)
            return self.wfile.write(b"more")
        return self.answer(404, b"none")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_OPTIONS = do_SEARCH = handle_any


http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
