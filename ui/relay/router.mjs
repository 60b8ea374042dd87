// Carries requests of many browser connections over the one core process.
// Each request gets a relay id of its own, so equal ids from different
// connections never meet; answers go back under the id the page chose.
import { WebSocket } from 'ws';
import { CREDENTIAL_COMMANDS, runCredentialCommand } from './credentials.mjs';

export const MALFORMED_REQUEST = '요청 형식 오류: {"id": 문자열 또는 숫자, "cmd": 명령 이름, "args": 객체} 형태의 JSON 한 줄이어야 합니다';

function isObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function send(client, text) {
  if (client.readyState === WebSocket.OPEN) client.send(text);
}

export function createRouter(bridge) {
  const clients = new Set();
  const waiting = new Map();
  let nextId = 1;

  function fromPage(client, text) {
    let request;
    try {
      request = JSON.parse(text);
    } catch {
      send(client, JSON.stringify({ id: null, err: MALFORMED_REQUEST }));
      return;
    }
    const id = isObject(request) && (typeof request.id === 'string' || typeof request.id === 'number') ? request.id : null;
    const args = isObject(request) && request.args !== undefined ? request.args : {};
    if (id === null || typeof request.cmd !== 'string' || !isObject(args)) {
      send(client, JSON.stringify({ id, err: MALFORMED_REQUEST }));
      return;
    }
    if (CREDENTIAL_COMMANDS.has(request.cmd)) {
      // The desktop program answers these itself; here the relay does.
      runCredentialCommand(request.cmd, args).then((answer) => send(client, JSON.stringify({ id, ...answer })));
      return;
    }
    const relayId = nextId++;
    waiting.set(relayId, { client, id });
    bridge.send({ id: relayId, cmd: request.cmd, args });
  }

  return {
    attach(client) {
      clients.add(client);
      client.on('message', (data, isBinary) => {
        if (!isBinary) fromPage(client, data.toString('utf8'));
      });
      // Answers still owed to a closed page are dropped when they arrive.
      client.on('close', () => clients.delete(client));
    },

    fromBridge(line) {
      let message;
      try {
        message = JSON.parse(line);
      } catch {
        console.error(`relay: core wrote a line that is not JSON: ${line.slice(0, 200)}`);
        return;
      }
      if (!isObject(message)) return;
      if ('event' in message) {
        for (const client of clients) send(client, line);
        return;
      }
      const entry = waiting.get(message.id);
      if (!entry) {
        console.error(`relay: core answered an unknown id: ${line.slice(0, 200)}`);
        return;
      }
      waiting.delete(message.id);
      const answer = 'err' in message ? { id: entry.id, err: message.err } : { id: entry.id, ok: message.ok };
      send(entry.client, JSON.stringify(answer));
    },

    // The core is gone: nothing owed will come.
    failAll(reason) {
      for (const { client, id } of waiting.values()) send(client, JSON.stringify({ id, err: reason }));
      waiting.clear();
    },

    closeAll() {
      for (const client of clients) client.close(1001, 'relay stopping');
    },
  };
}
