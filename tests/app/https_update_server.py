#!/usr/bin/env python3
"""HTTPS server on 127.0.0.1 for the update tests.

Makes its own certificate (for IP 127.0.0.1) in the state folder, serves the files of the root
folder, and a few paths that misbehave on purpose:
  /status/CODE/...    answers CODE with an HTML error page
  /stall/...          announces a long body, sends 20000 bytes of it, then goes quiet
  /silent/...         never answers at all
  /nolength/NAME      serves root/NAME without a Content-Length, ending with the connection
When ready it prints "READY <port> <certificate path>" on one line.
"""
import argparse
import functools
import http.server
import os
import ssl
import subprocess
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    quiet = threading.Event()  # never set: a stalled answer waits until the process ends

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/")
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
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=args.root))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d %s" % (server.server_address[1], cert), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
