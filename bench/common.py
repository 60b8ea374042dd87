"""Shared pieces of the benchmarks: the private test sshd, the headless bridge
and an OpenSSH ControlMaster connection to the same server."""
import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A build other than build/ (a developer's own) can be named in KOVRANE_BRIDGE.
BRIDGE = os.environ.get("KOVRANE_BRIDGE", os.path.join(ROOT, "build", "bin", "kovrane-bridge"))

# The same prefix the core puts before every command.
ENV_PREFIX = (
    'export PATH="$HOME/.local/bin:$HOME/.npm-global/bin:$HOME/.nvm/versions/node/$(ls $HOME/.nvm/versions/node/ '
    '2>/dev/null | tail -1)/bin:$HOME/.cargo/bin:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/snap/'
    'bin:$PATH" 2>/dev/null'
    "; source /etc/profile 2>/dev/null; [ -f ~/.bashrc ] && source ~/.bashrc 2>/dev/null; [ -f ~/.profile ] && "
    "source ~/.profile 2>/dev/null; "
)


def read_env(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                values[key] = value
    return values


def start_sshd():
    """Uses the sshd named by KOVRANE_TEST_SSHD_ENV, or starts a private one."""
    if os.environ.get("KOVRANE_TEST_SSHD_ENV"):
        return read_env(os.environ["KOVRANE_TEST_SSHD_ENV"]), None
    state = os.path.join(ROOT, "build", "bench-sshd")
    subprocess.run([os.path.join(ROOT, "tests", "sshd", "start.sh"), state], check=True, stdout=subprocess.DEVNULL)
    return read_env(os.path.join(state, "env")), state


def stop_sshd(state):
    if state:
        subprocess.run([os.path.join(ROOT, "tests", "sshd", "stop.sh"), state], check=False)


class Bridge:
    """kovrane-bridge: requests sent one by one or side by side, answers taken by id."""

    def __init__(self, data_dir):
        self.process = subprocess.Popen([BRIDGE, "--data-dir", data_dir], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.next_id = 0
        self.answers = {}

    def send(self, cmd, args):
        self.next_id += 1
        self.process.stdin.write(json.dumps({"id": self.next_id, "cmd": cmd, "args": args}) + "\n")
        self.process.stdin.flush()
        return self.next_id

    def wait(self, request_id):
        while request_id not in self.answers:
            answer = json.loads(self.process.stdout.readline())
            if "id" in answer:
                self.answers[answer["id"]] = answer
        answer = self.answers.pop(request_id)
        if "err" in answer:
            raise RuntimeError(answer["err"])
        return answer["ok"]

    def call(self, cmd, args):
        try:
            return self.wait(self.send(cmd, args))
        except RuntimeError as error:
            raise RuntimeError(f"{cmd}: {error}") from None

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def key_server(env, server_id="bench"):
    return {"id": server_id, "name": server_id, "host": env["SSHD_HOST"], "port": int(env["SSHD_PORT"]),
            "username": env["KEY_USER"], "auth_method": {"type": "KeyFile", "path": env["KEY_ED25519"]},
            "root_method": {"type": "None"}, "tags": [], "timeout": 10, "keepalive": 0}


class ControlMaster:
    """One OpenSSH master connection; each run is a new ssh client multiplexed over it."""

    def __init__(self, env, workdir):
        self.socket = os.path.join(workdir, "cm.sock")
        self.base = ["ssh", "-o", "StrictHostKeyChecking=no", "-o", f"UserKnownHostsFile={workdir}/known_hosts",
                     "-o", "BatchMode=yes", "-o", "LogLevel=ERROR", "-i", env["KEY_ED25519"], "-p", env["SSHD_PORT"],
                     "-S", self.socket, f"{env['KEY_USER']}@{env['SSHD_HOST']}"]
        subprocess.run(self.base[:-1] + ["-M", "-N", "-f", "-o", "ControlPersist=300", self.base[-1]], check=True)

    def run(self, command, tty=True):
        args = self.base[:-1] + (["-tt"] if tty else []) + [self.base[-1], command]
        return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, check=True).stdout

    def close(self):
        subprocess.run(self.base[:-1] + ["-O", "exit", self.base[-1]], stderr=subprocess.DEVNULL, check=False)


def timed(action, repeat):
    samples = []
    for _ in range(repeat):
        start = time.perf_counter()
        action()
        samples.append(time.perf_counter() - start)
    return samples


def report(name, ours, theirs, unit="ms", lower_is_better=True):
    ratio = ours / theirs if theirs else float("nan")
    better = "lower" if lower_is_better else "higher"
    print(f"{name}: kovrane {ours:.2f} {unit}, OpenSSH {theirs:.2f} {unit}, ratio ours/OpenSSH {ratio:.3f} "
          f"({better} is better)")
    sys.stdout.flush()
    return ratio


def median_ms(samples):
    return statistics.median(samples) * 1000


class OpenSshSftp:
    """OpenSSH `sftp -b` batches with the key login, as the benchmarks compare against."""

    def __init__(self, env, workdir):
        self.workdir = workdir
        self.base = ["sftp", "-q", "-o", "StrictHostKeyChecking=no", "-o", f"UserKnownHostsFile={workdir}/known_hosts",
                     "-o", "BatchMode=yes", "-o", "LogLevel=ERROR", "-i", env["KEY_ED25519"], "-P", env["SSHD_PORT"]]
        self.target = f"{env['KEY_USER']}@{env['SSHD_HOST']}"

    def batch(self, lines):
        path = os.path.join(self.workdir, "batch")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(self.base + ["-b", path, self.target], check=True, stdout=subprocess.DEVNULL)
