"""The tests' web server with one file answered late, as over a slow network
or from a busy server: the page and its other files at once, that file only
after a delay. It says where it listens as Python's http.server does.

usage: late_web_server.py FOLDER FILE SECONDS
FILE is a path below FOLDER as the page asks for it ("zorvik.wasm")."""
import functools
import http.server
import sys
import time


def main():
    folder, late_file, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])

    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_GET(self):
            if self.path.split('?')[0].lstrip('/') == late_file:
                time.sleep(seconds)
            super().do_GET()

    # Threads, so that the late answer holds up no other request.
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(Handler, directory=folder))
    print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)
    server.serve_forever()


main()
