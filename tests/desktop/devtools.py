"""A minimal DevTools protocol client over a hand-written WebSocket (loopback only)."""
import base64
import json
import os
import socket
import struct
import time
import urllib.parse
import urllib.request


def page_target(port, timeout=60):
    """The WebSocket URL of the first page whose address is the app's own."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2) as r:
                for target in json.load(r):
                    if target.get("type") == "page" and target.get("url", "").startswith("kovrane://app/"):
                        return target["webSocketDebuggerUrl"]
        except OSError:
            pass
        if time.monotonic() > deadline:
            raise TimeoutError("no DevTools page target for kovrane://app")
        time.sleep(0.2)


class DevTools:
    def __init__(self, ws_url):
        url = urllib.parse.urlparse(ws_url)
        self.sock = socket.create_connection((url.hostname, url.port), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {url.path} HTTP/1.1\r\nHost: {url.netloc}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
                          .encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ConnectionError("DevTools closed during the handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError(head.decode(errors="replace"))
        self.next_id = 0

    def _send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("DevTools connection closed")
            data += chunk
        return data

    def _receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._exact(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._exact(8))[0]
            payload = self._exact(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ConnectionError("DevTools closed the connection")
            if opcode in (0x1, 0x0):
                message += payload
                if first & 0x80:
                    return message.decode()

    def command(self, method, **params):
        self.next_id += 1
        self._send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self._receive())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    def evaluate(self, expression):
        """Evaluates in the page, awaiting a promise; returns the JSON value."""
        result = self.command("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(json.dumps(result["exceptionDetails"])[:500])
        return result["result"].get("value")

    def close(self):
        self.sock.close()


# Joins the page's web channel as a second client: it takes the transport over,
# so a test does this only once per program run. Exposes __kvt.call(cmd, args),
# resolving to the bridge's {"ok": …} / {"err": …} message, and __kvt.events.
CHANNEL_CLIENT = r"""
(async () => {
  if (window.__kvt) return true;
  // Let the page's own client finish its start-up calls before taking over.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  if (typeof QWebChannel === 'undefined') {
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = '/qwebchannel.js';
      script.onload = resolve;
      script.onerror = () => reject(new Error('qwebchannel.js did not load'));
      document.head.appendChild(script);
    });
  }
  window.__kvt = await new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (channel) => {
    const kovrane = channel.objects.kovrane;
    const pending = new Map();
    const events = [];
    let next = 0;
    kovrane.answer.connect((id, message) => {
      const done = pending.get(id);
      if (done) { pending.delete(id); done(JSON.parse(message)); }
    });
    kovrane.event.connect((name, payload) => events.push([name, JSON.parse(payload)]));
    kovrane.ready();
    resolve({
      events,
      call: (cmd, args, raw) => new Promise((done) => {
        const id = 'e2e-' + (++next);
        pending.set(id, done);
        kovrane.invoke(id, cmd, raw !== undefined ? raw : JSON.stringify(args ?? {}));
      }),
    });
  }));
  return true;
})()
"""


def call(devtools, cmd, args=None, raw=None):
    devtools.evaluate(CHANNEL_CLIENT)
    raw_js = "undefined" if raw is None else json.dumps(raw)
    return devtools.evaluate(f"window.__kvt.call({json.dumps(cmd)}, {json.dumps(args or {})}, {raw_js})")
