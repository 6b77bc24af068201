#!/usr/bin/env python3
"""python3 slow_large_server.py FOLDER: serves FOLDER's files on a free port of 127.0.0.1, which it prints, and
answers /large with a body of 192 MB that it sends in 64 KB pieces, as fast as it can, or a little apart when the
address asks for "slow"; /slow it answers with a short text a second late. It stops each body after 30 seconds and
itself after 90."""

import http.server
import os
import sys
import threading
import time

BODY = 192 << 20
PIECE = b"x" * (64 << 10)


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *_):
        pass

    def do_GET(self):
        if self.path.startswith("/slow"):
            time.sleep(1)
            body = b"late"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return None
        if not self.path.startswith("/large"):
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(BODY))
        self.end_headers()
        sent, start, pause = 0, time.monotonic(), 0.001 if "slow" in self.path else 0
        try:
            while sent < BODY and time.monotonic() - start < 30:
                self.wfile.write(PIECE)
                sent += len(PIECE)
                time.sleep(pause)
        except OSError:
            pass  # the browser gave up on the body


os.chdir(sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Timer(90, server.shutdown).start()
print(server.server_port, flush=True)
server.serve_forever()
