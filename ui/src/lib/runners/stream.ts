// Commands whose output arrives while they run (exec_stream): the text comes as
// "stream_output" events carrying the stream's id until the command ends or is
// stopped. One stream holds one channel of the server's connection; stopping
// it closes the channel, which ends what still runs of the command.
import { invoke, listen } from '../../bridge/transport';
import { newId } from '../pure/format';

export interface StreamEnd {
  /** The command's exit status; null when it was stopped before it ran. */
  exitCode: number | null;
  stopped: boolean;
}

export interface Stream {
  /** Asks the server to stop the command; `done` settles once it has. */
  stop(): void;
  /** Settles when the command has ended; rejects with the core's error text. */
  done: Promise<StreamEnd>;
}

interface StreamAnswer {
  exit_code: number | null;
  stopped: boolean;
}

/** Runs `command` (with root rights when `root`) and hands each piece of its cleaned output to `onText`, in order. */
export function runStream(serverId: string, command: string, root: boolean, onText: (text: string) => void): Stream {
  const streamId = `stream-${newId()}`;
  const unlisten = listen<{ streamId: string; text: string }>('stream_output', (payload) => {
    if (payload?.streamId === streamId) onText(payload.text);
  });
  const done = invoke<StreamAnswer>('exec_stream', { serverId, streamId, command, useSudo: root })
    .then((answer) => ({ exitCode: answer?.exit_code ?? null, stopped: answer?.stopped ?? false }))
    .finally(unlisten);
  return {
    stop: () => {
      invoke('stream_stop', { streamId }).catch(() => undefined);
    },
    done,
  };
}
