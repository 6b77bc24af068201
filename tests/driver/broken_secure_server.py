#!/usr/bin/env python3
"""python3 broken_secure_server.py KIND: on a free port of 127.0.0.1, which it prints, answers each secure hello with
KIND: "garbage" (a plain HTTP answer), "record" (a record of no known type), "alert" (a fatal handshake_failure) or
"certificate" (a ServerHello and a certificate that is no certificate). It stops after 30 seconds."""

import os
import socket
import struct
import sys
import threading
import time


def record(kind, minor, body):
    return struct.pack(">BBBH", kind, 3, minor, len(body)) + body


def handshake(kind, body):
    return struct.pack(">B", kind) + struct.pack(">I", len(body))[1:] + body


def answer(hello, kind):
    # A hello in records names its version at bytes 9-10; the SSL 2.0 form at 3-4.
    minor = hello[10] if hello[:1] == b"\x16" and len(hello) > 10 else hello[4] if len(hello) > 4 else 1
    minor = min(minor, 2)
    if kind == "garbage":
        return b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"
    if kind == "record":
        return record(99, minor, b"\x00\x00")
    if kind == "alert":
        return record(21, minor, b"\x02\x28")
    server_hello = bytes([3, minor]) + os.urandom(32) + b"\x00" + b"\x00\x2f" + b"\x00"
    damaged = b"not a certificate at all"
    chain = struct.pack(">I", len(damaged) + 3)[1:] + struct.pack(">I", len(damaged))[1:] + damaged
    return record(22, minor, handshake(2, server_hello) + handshake(11, chain) + handshake(14, b""))


def serve(client, kind):
    with client:
        client.settimeout(10)
        try:
            hello = client.recv(65536)
            client.sendall(answer(hello, kind))
            # What the client says back is read until it leaves.
            while client.recv(65536):
                pass
        except OSError:
            pass


def main():
    kind = sys.argv[1]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(1)
    print(listener.getsockname()[1], flush=True)
    end = time.monotonic() + 30
    while time.monotonic() < end:
        try:
            client, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(client, kind), daemon=True).start()


main()
