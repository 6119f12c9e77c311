#!/usr/bin/env python3
"""HTTPS server on 127.0.0.1 for the update tests.

Makes its own certificate (for IP 127.0.0.1) in the state folder, serves the files of the root
folder, and a few paths that misbehave on purpose:
  /status/CODE/...    answers CODE with an HTML error page
  /stall/...          announces a long body, sends 20000 bytes of it, then goes quiet
  /silent/...         never answers at all
  /nolength/NAME      serves root/NAME without a Content-Length, ending with the connection
Any served path P misbehaves too when a marker file lies next to root/P:
  P.drip              P is sent with its length, at the marker's number of bytes a second (2 when
                      the marker is empty), one write at a time, as long as the client takes it
  P.hang              the headers of P (with its length) are sent, then nothing
  P.huge              the headers announce a body of 2**50 bytes; 20000 bytes follow, then nothing
Each misbehaving answer writes "begin P" and, once the client has gone, "end P" to the file
requests.log in the state folder.
When ready it prints "READY <port> <certificate path>" on one line.
"""
import argparse
import functools
import http.server
import os
import select
import ssl
import subprocess
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    quiet = threading.Event()  # never set: a stalled answer waits until the process ends
    log_path = None
    log_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def note(self, what):
        with self.log_lock, open(self.log_path, "a") as log:
            log.write("%s %s\n" % (what, self.path))

    def marker(self, kind):
        path = os.path.join(self.directory, self.path.lstrip("/")) + "." + kind
        if not os.path.isfile(path):
            return None
        with open(path) as f:
            return f.read().strip()

    def wait_for_client_to_leave(self):
        while True:
            readable, _, _ = select.select([self.connection], [], [], 0.5)
            if readable:
                try:
                    if not self.connection.recv(1):
                        return
                except (OSError, ssl.SSLError):
                    return

    def misbehave(self):
        """Answers with a marker's misbehaviour; False when the path has no marker."""
        drip, hang, huge = self.marker("drip"), self.marker("hang"), self.marker("huge")
        if drip is None and hang is None and huge is None:
            return False
        try:
            with open(os.path.join(self.directory, self.path.lstrip("/")), "rb") as f:
                body = f.read()
        except OSError:
            body = b""
        self.note("begin")
        try:
            self.send_response(200)
            self.send_header("Content-Length", str(2 ** 50 if huge is not None else len(body)))
            self.end_headers()
            self.wfile.flush()
            if drip is not None:
                pause = 1.0 / (int(drip) if drip else 2)
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(pause)
            else:
                if huge is not None:
                    self.wfile.write(b"0123456789" * 2000)
                    self.wfile.flush()
                self.wait_for_client_to_leave()
        except (OSError, ssl.SSLError):
            pass
        self.close_connection = True
        self.note("end")
        return True

    def do_GET(self):
        parts = self.path.split("/")
        if self.misbehave():
            return
        if len(parts) > 2 and parts[1] == "status":
            body = b"<html><body>The object does not exist.</body></html>"
            self.send_response(int(parts[2]))
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif len(parts) > 1 and parts[1] == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"0123456789" * 2000)
            self.wfile.flush()
            self.quiet.wait()
        elif len(parts) > 1 and parts[1] == "silent":
            self.quiet.wait()
        elif len(parts) > 2 and parts[1] == "nolength":
            with open(os.path.join(self.directory, parts[2]), "rb") as f:
                body = f.read()
            self.close_connection = True
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
        else:
            super().do_GET()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--state", required=True)
    args = parser.parse_args()
    cert = os.path.join(args.state, "cert.pem")
    key = os.path.join(args.state, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    Handler.log_path = os.path.join(args.state, "requests.log")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=args.root))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d %s" % (server.server_address[1], cert), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
