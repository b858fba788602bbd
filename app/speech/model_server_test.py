#!/usr/bin/env python3
"""A local HTTPS server for the model download tests: python3 model_server_test.py CERT KEY BODY_FILE.
Prints its port, then serves until killed. Routes: /whole, /nolength, /missing, /redirect/N (N hops, then the
body), /header-stall, /body-stall."""
import http.server
import ssl
import sys
import threading
import time

cert, key, body_file = sys.argv[1:4]
body = open(body_file, "rb").read()
CHUNK = 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, data):
        for i in range(0, len(data), CHUNK):
            self.wfile.write(data[i:i + CHUNK])
            self.wfile.flush()

    def do_GET(self):
        path = self.path
        if path == "/whole":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.send_body(body)
        elif path == "/nolength":
            self.send_response(200)
            self.end_headers()
            self.send_body(body)
        elif path.startswith("/redirect/"):
            hops = int(path.rsplit("/", 1)[1])
            self.send_response(302)
            self.send_header("Location", "/whole" if hops <= 1 else "/redirect/%d" % (hops - 1))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/header-stall":
            time.sleep(3600)
        elif path == "/body-stall":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.send_body(body[: len(body) // 2])
            time.sleep(3600)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "9")
            self.end_headers()
            self.wfile.write(b"not found")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Event().wait()
