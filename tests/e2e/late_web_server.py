"""The tests' web server with one file answered late, as over a slow network
or from a busy server: the page and its other files at once, that file only
after a delay. It says where it listens as Python's http.server does.

usage: late_web_server.py ADDRESS PORT FOLDER FILE SECONDS
PORT 0 lets the system pick a free one. FILE is a path below FOLDER as the
page asks for it ("zorvik.wasm")."""
import functools
import http.server
import sys
import time


def main():
    address, port, folder, late_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    seconds = float(sys.argv[5])

    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_GET(self):
            if self.path.split('?')[0].lstrip('/') == late_file:
                time.sleep(seconds)
            super().do_GET()

    # Threads, so that the late answer holds up no other request.
    server = http.server.ThreadingHTTPServer(
        (address, port), functools.partial(Handler, directory=folder))
    print('Serving HTTP on %s port %d' % server.server_address, flush=True)
    server.serve_forever()


main()
