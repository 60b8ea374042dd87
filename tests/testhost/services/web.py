#!/usr/bin/env python3
"""The test network's plain HTTP stand-ins on the machine's end of one host's link.

/debian/...  the local package repository (built by services.sh)
/files/...   download fixtures with their checksum files
/ip          the public-address echo: answers the caller's address, as the
             public "what is my IP" services do, so a page can be tested
             against the contract of such a service without the internet.
"""
import argparse
import functools
import http.server


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.split('?', 1)[0] in ('/ip', '/ip/'):
            body = (self.client_address[0] + '\n').encode()
            self.send_response(200)
            self.send_header('Content-Type', 'text/plain')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, fmt, *args):
        print('%s %s' % (self.address_string(), fmt % args), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bind', required=True)
    parser.add_argument('--port', type=int, required=True)
    parser.add_argument('--root', required=True)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.root)
    http.server.ThreadingHTTPServer((args.bind, args.port), handler).serve_forever()


if __name__ == '__main__':
    main()
