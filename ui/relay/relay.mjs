#!/usr/bin/env node
// Lets a normal browser page reach the native core during development and
// tests: starts kovrane-bridge and carries JSON messages between it and the
// page's WebSocket on 127.0.0.1. Prints the socket address, with this run's
// token, as the first line of standard output (and with --static the page's
// address as the second).
//
//   node relay/relay.mjs [--port N] [--bridge PATH] [--data-dir DIR] [--static DIR] [--stdin-lifeline]
//   environment: KOVRANE_BRIDGE, KOVRANE_RELAY_PORT, KOVRANE_DATA_DIR
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocketServer } from 'ws';
import { newToken, originAllowed, tokenMatches } from './access.mjs';
import { startBridge } from './bridgeProcess.mjs';
import { createRouter } from './router.mjs';
import { staticHandler } from './staticFiles.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

function usage(message) {
  console.error(`relay: ${message}`);
  console.error('usage: relay.mjs [--port N] [--bridge PATH] [--data-dir DIR] [--static DIR] [--stdin-lifeline]');
  process.exit(2);
}

function readOptions(argv, env) {
  const options = {
    bridgePath: env.KOVRANE_BRIDGE || path.resolve(here, '../../build/bin/kovrane-bridge'),
    port: env.KOVRANE_RELAY_PORT ? Number(env.KOVRANE_RELAY_PORT) : 0,
    dataDir: env.KOVRANE_DATA_DIR || null,
    staticDir: null,
    stdinLifeline: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${argv[i]} needs a value`));
    switch (argv[i]) {
      case '--port':
        options.port = Number(value());
        break;
      case '--bridge':
        options.bridgePath = value();
        break;
      case '--data-dir':
        options.dataDir = value();
        break;
      case '--static':
        options.staticDir = value();
        break;
      // The parent holds our standard input: when it goes, so do we.
      case '--stdin-lifeline':
        options.stdinLifeline = true;
        break;
      default:
        usage(`unknown option ${argv[i]}`);
    }
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) usage('bad port');
  return options;
}

function refuse(socket, status, text) {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

const options = readOptions(process.argv.slice(2), process.env);
const token = newToken();
let stopping = false;

const router = createRouter({ send: (message) => bridge.send(message) });
const bridge = startBridge({
  bridgePath: options.bridgePath,
  dataDir: options.dataDir,
  onLine: (line) => router.fromBridge(line),
  onExit: ({ code, signal }) => {
    if (stopping) return;
    router.failAll(`코어 프로세스가 종료되었습니다 (${signal ?? `종료 코드 ${code}`})`);
    console.error(`relay: ${options.bridgePath} ended (${signal ?? code}); stopping`);
    stop(1);
  },
});

const server = createServer(options.staticDir ? staticHandler(options.staticDir) : (_request, response) => response.writeHead(404).end());
const sockets = new WebSocketServer({ noServer: true });

server.on('upgrade', (request, socket, head) => {
  const url = new URL(request.url, 'http://relay');
  if (url.pathname !== '/' || !tokenMatches(token, url.searchParams.get('token'))) {
    refuse(socket, 401, 'Unauthorized');
    return;
  }
  if (!originAllowed(request.headers.origin)) {
    refuse(socket, 403, 'Forbidden');
    return;
  }
  sockets.handleUpgrade(request, socket, head, (client) => router.attach(client));
});

async function stop(code = 0) {
  if (stopping) return;
  stopping = true;
  router.closeAll();
  server.close();
  await bridge.stop();
  process.exit(code);
}

for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => stop(0));
if (options.stdinLifeline) {
  process.stdin.on('end', () => stop(0));
  process.stdin.resume();
}

server.listen(options.port, '127.0.0.1', () => {
  const { port } = server.address();
  const socketUrl = `ws://127.0.0.1:${port}/?token=${token}`;
  console.log(socketUrl);
  if (options.staticDir) console.log(`http://127.0.0.1:${port}/#relay=${encodeURIComponent(socketUrl)}`);
});
