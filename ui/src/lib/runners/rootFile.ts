// Writing a whole file as root. The content travels as a secret file, never in
// the command text: no here-document end marker can collide with a line of it,
// no sudo log or process list shows it, and its size is not bound by the
// command line. An existing file keeps its owner and mode (its inode is
// rewritten in place); a new one is made with the given mode.
import { ROOT_FILE_CONTENT, rootFileCommand, type RootFileOptions } from '../pure/rootFileCommand';
import type { ActionOutcome } from '../pure/outcome';
import { runMarked } from './run';

/** Writes `content` to `path` on the server; the outcome says whether the file now holds it. */
export function writeRootFile(serverId: string, path: string, content: string, options: RootFileOptions = {}): Promise<ActionOutcome> {
  let command: string;
  try {
    command = rootFileCommand(path, options);
  } catch (error) {
    return Promise.resolve({ ok: false, output: '', error: (error as Error).message });
  }
  return runMarked(serverId, command, { root: !options.asLoginUser, secrets: { [ROOT_FILE_CONTENT]: content } });
}
