"""A loopback TCP relay to a real server that sends towards it no faster than a given rate.

Loopback carries a 200 MB upload in under a second, too fast to watch its
progress and cancel it as an operator on a real link would; the relay gives
the link the pace of a real network. Everything else is passed through as is."""
import socket
import threading
import time

CHUNK = 64 * 1024


class SlowLink:
    def __init__(self, host, port, upstream_bytes_per_second):
        self.target = (host, port)
        self.rate = upstream_bytes_per_second
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.sockets = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(self.target)
            self.sockets += [client, server]
            threading.Thread(target=self._pump, args=(client, server, self.rate), daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, None), daemon=True).start()

    @staticmethod
    def _pump(source, sink, rate):
        # When the link may take the next byte: an idle link saves up no burst.
        free_at = time.monotonic()
        try:
            while data := source.recv(CHUNK):
                sink.sendall(data)
                if rate:
                    free_at = max(free_at, time.monotonic()) + len(data) / rate
                    time.sleep(max(0.0, free_at - time.monotonic()))
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def close(self):
        self.listener.close()
        for s in self.sockets:
            s.close()
