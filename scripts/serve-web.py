#!/usr/bin/python3
"""Serves the web page's folder with the pre-compressed files the build lays
beside each file: quorlx.wasm.br or quorlx.wasm.gz for a browser that takes
them, with the headers that say so, and quorlx.wasm as application/wasm.

    scripts/serve-web.py [FOLDER] [PORT] [ADDRESS]

FOLDER is build-web/site, PORT 8000, ADDRESS 127.0.0.1 (0.0.0.0 for every
machine of the network). Then open http://localhost:8000/.
"""
import http.server
import os
import sys

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html; charset=utf-8',
         '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.css': 'text/css',
         '.svg': 'image/svg+xml'}


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
            if not self.path.split('?', 1)[0].endswith('/'):
                return super().send_head()  # the server's own redirect to the folder
        taken = [e.strip().split(';')[0] for e in self.headers.get('Accept-Encoding', '').split(',')]
        for encoding, suffix in (('br', '.br'), ('gzip', '.gz')):
            if encoding in taken and os.path.isfile(path + suffix) and os.path.isfile(path):
                f = open(path + suffix, 'rb')
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                return f
        return super().send_head()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1]) or super().guess_type(path)

    def end_headers(self):
        # A new build is fetched at the next visit, not at some later one.
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else 'build-web/site'
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    address = sys.argv[3] if len(sys.argv) > 3 else '127.0.0.1'
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)  # noqa: E731
    with http.server.ThreadingHTTPServer((address, port), handler) as server:
        print('QuorlX on http://%s:%d/ (Ctrl+C ends it)' % ('localhost' if address == '127.0.0.1' else address, port),
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
