#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the update check's tests.

Usage: update_list_server.py CERT KEY LIST_FILE
Prints the port it listens on, then serves until stdin closes:
  /list          the update list (LIST_FILE)
  /large         a body of 8 MiB without a length, sent in pieces
  /slow          the headers, then nothing for 30 seconds
  /redirect-http a redirect to the list over plain http
  /redirect      a redirect to /list over https
  /missing       404
"""
import http.server
import socketserver
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        port = self.server.server_address[1]
        if self.path == "/list":
            body = self.server.list_body
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif self.path == "/large":
            self.send_response(200)
            self.end_headers()
            piece = b"x" * 65536
            try:
                for _ in range(128):
                    self.wfile.write(piece)
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                pass
        elif self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.flush()
            deadline = time.time() + 30
            while time.time() < deadline and not self.server.stopping:
                time.sleep(0.1)
        elif self.path == "/redirect-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/list" % port)
            self.end_headers()
        elif self.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "https://127.0.0.1:%d/list" % port)
            self.end_headers()
        else:
            self.send_response(404)
            self.end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    stopping = False


def main():
    cert, key, list_file = sys.argv[1:4]
    server = Server(("127.0.0.1", 0), Handler)
    with open(list_file, "rb") as f:
        server.list_body = f.read()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake runs in the request's own thread, never in the accepting one.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    # Ends when the test closes the pipe (or goes away).
    sys.stdin.read()
    server.stopping = True
    server.shutdown()


if __name__ == "__main__":
    main()
