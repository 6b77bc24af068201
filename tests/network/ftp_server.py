"""An FTP server on 127.0.0.1 for the tests: anonymous users see ANON_ROOT, the user "me" with the password "pw"
sees USER_ROOT, and so does "blank" with the empty password. It logs the commands that it receives, and a mode can make it misbehave on purpose."""
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer


class AbortingDataHandler(DTPHandler):
    """Sends the first 1000 bytes of a file whose name begins with "aborted", closes the data connection as if the
    file were complete, and then says that the transfer was broken off."""

    def send(self, data):
        name = os.path.basename(self.file_obj.name) if self.file_obj is not None else ""
        if not name.startswith("aborted"):
            return DTPHandler.send(self, data)
        sent = DTPHandler.send(self, data[:1000])
        self._resp = ("426 Connection closed; transfer aborted.", logger.info)
        self.close()
        return sent


class AbortingHandler(FTPHandler):
    dtp_handler = AbortingDataHandler
    use_sendfile = False


class BadPassiveHandler(FTPHandler):
    """Knows no extended passive mode, and writes the port of its passive reply with a second number above 255,
    which adds up to the right port only for a client that does not check it."""

    def ftp_EPSV(self, line):
        self.respond("500 Command not understood.")

    def respond(self, resp, logfun=logger.debug):
        if resp.startswith("227"):
            numbers = resp[resp.index("(") + 1 : resp.index(")")].split(",")
            resp = "227 Entering Passive Mode (%s)." % ",".join(self.change(numbers))
        FTPHandler.respond(self, resp, logfun)

    def change(self, numbers):
        high, low = int(numbers[4]), int(numbers[5])
        return numbers[:4] + [str(high - 1), str(low + 256)]


class OtherHostHandler(BadPassiveHandler):
    """Names another host than itself in its passive reply."""

    def change(self, numbers):
        return ["127", "0", "0", "2"] + numbers[4:]


class OldHandler(FTPHandler):
    """Knows neither SIZE, MDTM nor extended passive mode."""

    def ftp_SIZE(self, path):
        self.respond("502 Command not implemented.")

    def ftp_MDTM(self, path):
        self.respond("502 Command not implemented.")

    def ftp_EPSV(self, line):
        self.respond("500 Command not understood.")


class BlockModeHandler(FTPHandler):
    """Accepts MODE B and then sends files in blocks (RFC 959 section 3.4.2), with a restart marker among them."""

    def ftp_MODE(self, line):
        if line.upper() != "B":
            return FTPHandler.ftp_MODE(self, line)
        self.block_mode = True
        self.respond("200 Transfer mode set to: B")

    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        if not getattr(self, "block_mode", False) or cmd != "RETR":
            return FTPHandler.push_dtp_data(self, data, isproducer, file, cmd)
        content = file.read()
        blocks = []
        for start in range(0, len(content), 65535):
            if len(blocks) == 2:
                blocks.append(b"\x10\x00\x04r123")
            chunk = content[start : start + 65535]
            blocks.append(bytes([0, len(chunk) >> 8, len(chunk) & 255]) + chunk)
        blocks.append(b"\x40\x00\x00")
        FTPHandler.push_dtp_data(self, b"".join(blocks), False, file, cmd)


class DeadExtendedPassiveHandler(FTPHandler):
    """Names a port in its extended passive replies that nothing listens on."""

    def ftp_EPSV(self, line):
        if line.upper() == "ALL":
            return FTPHandler.ftp_EPSV(self, line)
        with socket.create_server(("127.0.0.1", 0)) as unused:
            port = unused.getsockname()[1]
        self.respond("229 Entering extended passive mode (|||%d|)." % port)


class WelcomeHandler(FTPHandler):
    """Greets each folder that is entered with a note of two lines before the reply, as some servers show a
    folder's message file."""

    entering = False

    def ftp_CWD(self, path):
        self.entering = True
        try:
            return FTPHandler.ftp_CWD(self, path)
        finally:
            self.entering = False

    def respond(self, resp, logfun=logger.debug):
        if self.entering and resp.startswith("250 "):
            self.push("250-Mirrors <fast> & slow:\r\n250-  ftp://mirror.example/pub/\r\n")
        FTPHandler.respond(self, resp, logfun)


def serve_endless_greeting(port):
    listener = socket.create_server(("127.0.0.1", port))
    while True:
        connection, _ = listener.accept()
        try:
            connection.sendall(b"220-Welcome\r\n")
            while True:
                connection.sendall(b"x" * 65536)
        except OSError:
            connection.close()


def main():
    port, anon_root, user_root, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    if mode == "endless":
        return serve_endless_greeting(port)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(anon_root)
    authorizer.add_user("me", "pw", user_root, perm="elr")
    authorizer.add_user("blank", "", user_root, perm="elr")
    chosen = {"aborting": AbortingHandler, "badpassive": BadPassiveHandler,
              "otherhost": OtherHostHandler, "old": OldHandler, "blocks": BlockModeHandler,
              "deadepsv": DeadExtendedPassiveHandler, "welcome": WelcomeHandler}.get(mode, FTPHandler)

    class handler(chosen):
        """Writes each command that it receives to commands-PORT.log beside the two roots, passwords hidden."""

        def pre_process_command(self, line, cmd, arg):
            with open(os.path.join(anon_root, "..", "commands-%d.log" % port), "a") as log:
                log.write("PASS ***\n" if cmd == "PASS" else line + "\n")
            chosen.pre_process_command(self, line, cmd, arg)

    handler.authorizer = authorizer
    # A long banner comes as a reply of two lines.
    handler.banner = "Test server ready. " * 5
    handler.auth_failed_timeout = 0
    FTPServer(("127.0.0.1", port), handler).serve_forever()


main()
