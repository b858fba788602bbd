#!/usr/bin/env python3
"""A local HTTPS server for the model download tests, started and stopped by CTest around the suite (so it runs
on the build machine also when the suite runs under Wine):
  model_server_test.py start DIR   makes DIR, a self-signed certificate for 127.0.0.1 in it (cert.pem), starts
                                   the server in the background and writes its port to DIR/port
  model_server_test.py stop DIR    ends that server and removes DIR
The server sends DIR/body.bin, which the suite writes, read anew for every request. Routes: /whole,
/nolength (ended by the connection's end), /chunked, /missing, /redirect/N (N hops, then the body),
/header-stall, /body-stall."""
import http.server
import os
import shutil
import signal
import ssl
import subprocess
import sys
import threading
import time

CHUNK = 65536


def make_handler(body_file):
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
            body = open(body_file, "rb").read() if path in ("/whole", "/nolength", "/chunked", "/body-stall") else b""
            if path == "/whole":
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.send_body(body)
            elif path == "/nolength":
                self.send_response(200)
                self.end_headers()
                self.send_body(body)
            elif path == "/chunked":
                # HTTP/1.1 framing on this one route: the body ends with its last chunk, not with the connection.
                self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")
                for i in range(0, len(body), CHUNK):
                    piece = body[i:i + CHUNK]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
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

    return Handler


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(os.path.join(folder, "body.bin")))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Event().wait()


def start(folder):
    stop(folder)
    os.makedirs(folder)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", os.path.join(folder, "key.pem"), "-out", os.path.join(folder, "cert.pem")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Detached from CTest's pipes, or CTest would wait for the server to end.
    child = subprocess.Popen([sys.executable, __file__, "serve", folder], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    port = child.stdout.readline().decode().strip()
    child.stdout.close()
    if not port:
        sys.exit("the test server did not start")
    with open(os.path.join(folder, "pid"), "w") as f:
        f.write(str(child.pid))
    with open(os.path.join(folder, "port"), "w") as f:
        f.write(port)


def stop(folder):
    try:
        with open(os.path.join(folder, "pid")) as f:
            os.kill(int(f.read()), signal.SIGKILL)
    except (OSError, ValueError):
        pass
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    {"start": start, "stop": stop, "serve": serve}[sys.argv[1]](sys.argv[2])
