"""Terminal sessions for the benchmarks: one through kovrane-bridge's pty_*
commands and events, one through OpenSSH's `ssh -tt` on the same sshd. Both
offer send(bytes) and read_until(marker) -> number of bytes received."""
import base64
import json
import os
import select
import subprocess

import common


class Received:
    """What a reader has received so far: chunks kept in a list (joining them as
    they come would copy everything received for each chunk, and the benchmark
    would measure that copying), and a tail long enough to find the marker."""

    def __init__(self, marker):
        self.marker = marker
        self.size = 0
        self.tail = b""

    def add(self, chunk):
        self.size += len(chunk)
        self.tail = (self.tail + chunk)[-(len(self.marker) + len(chunk)):]

    def done(self):
        return self.marker in self.tail


class BridgeTerminal:
    def __init__(self, env, data_dir, cols=80, rows=24):
        self.process = subprocess.Popen([common.BRIDGE, "--data-dir", data_dir], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        self.event = "pty-output-bench"
        self.next_id = 0
        self.pending = b""
        answer = self._call("pty_open", {"sessionId": "bench", "config": common.key_server(env),
                                         "cols": cols, "rows": rows})
        if "err" in answer:
            raise RuntimeError(answer["err"])

    def _request(self, cmd, args):
        self.next_id += 1
        line = json.dumps({"id": self.next_id, "cmd": cmd, "args": args}) + "\n"
        self.process.stdin.write(line.encode())
        self.process.stdin.flush()
        return self.next_id

    def _call(self, cmd, args):
        wanted = self._request(cmd, args)
        while True:
            message = json.loads(self.process.stdout.readline())
            if message.get("id") == wanted:
                return message
            self._take(message)

    def _take(self, message):
        if message.get("event") == self.event:
            self.pending += base64.b64decode(message["payload"])
        elif "err" in message:
            raise RuntimeError(message["err"])

    def send(self, data):
        # Answers of pty_write are read with the events; they are null unless it failed.
        self._request("pty_write", {"sessionId": "bench", "data": base64.b64encode(data).decode()})

    def read_until(self, marker):
        received = Received(marker)
        received.add(self.pending)
        self.pending = b""
        while not received.done():
            self._take(json.loads(self.process.stdout.readline()))
            received.add(self.pending)
            self.pending = b""
        return received.size

    def close(self):
        self._call("pty_close", {"sessionId": "bench"})
        self.process.stdin.close()
        self.process.wait()


class OpenSshTerminal:
    def __init__(self, env, workdir):
        self.process = subprocess.Popen(
            ["ssh", "-tt", "-o", "StrictHostKeyChecking=no", "-o", f"UserKnownHostsFile={workdir}/known_hosts",
             "-o", "BatchMode=yes", "-o", "LogLevel=ERROR", "-i", env["KEY_ED25519"], "-p", env["SSHD_PORT"],
             f"{env['KEY_USER']}@{env['SSHD_HOST']}"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.out = self.process.stdout.fileno()

    def send(self, data):
        os.write(self.process.stdin.fileno(), data)

    def read_until(self, marker):
        received = Received(marker)
        while not received.done():
            select.select([self.out], [], [])
            chunk = os.read(self.out, 1 << 20)
            if not chunk:
                raise RuntimeError("ssh ended")
            received.add(chunk)
        return received.size

    def close(self):
        self.send(b"exit\n")
        self.process.stdin.close()
        self.process.wait()


def settle(terminal):
    """Waits for the prompt after start-up so that later reads see only our output."""
    terminal.send(b"echo ready$((6*7))\n")
    terminal.read_until(b"ready42")
