// The two web servers' configuration languages read into one tree of
// directives: a name, its arguments (quotes and escapes resolved) and, for a
// block or section, its children. Each node remembers where its text lies in
// its file, so a caller can cut one server block out of a file and keep the
// rest byte for byte. Readers never throw: what cannot be read is skipped.

export interface ConfNode {
  /** The directive's name; lower case for Apache, whose names ignore case. */
  name: string;
  args: string[];
  /** The contents of a block or section; null for a simple directive. */
  children: ConfNode[] | null;
  /** The file the node's text is in. */
  source: string;
  /** Offsets of the node's text in its file: from its name to after its ";", "}" or closing tag line. */
  start: number;
  end: number;
}

const SPACE = /\s/;

/** Blank characters as nginx reads them (faster than a pattern, the reader looks at every character). */
function isBlank(ch: string): boolean {
  return ch === ' ' || ch === '\n' || ch === '\t' || ch === '\r' || ch === '\f' || ch === '\v';
}

/**
 * nginx: words separated by blanks, ";" ending a directive, "{" and "}"
 * around a block, "#" opening a comment where a word would begin, quotes
 * with backslash escapes, "${name}" inside a word.
 */
export function readNginx(text: string, source: string): ConfNode[] {
  const root: ConfNode[] = [];
  const stack: { node: ConfNode | null; children: ConfNode[] }[] = [{ node: null, children: root }];
  let words: string[] = [];
  let start = -1;
  let i = 0;
  const n = text.length;

  const finish = (children: ConfNode[] | null, end: number): ConfNode | null => {
    const node = words.length > 0 ? { name: words[0], args: words.slice(1), children, source, start, end } : null;
    words = [];
    start = -1;
    return node;
  };

  while (i < n) {
    const ch = text[i];
    if (isBlank(ch)) {
      i++;
      continue;
    }
    if (ch === '#') {
      while (i < n && text[i] !== '\n') i++;
      continue;
    }
    if (ch === ';') {
      const node = finish(null, i + 1);
      if (node) stack[stack.length - 1].children.push(node);
      i++;
      continue;
    }
    if (ch === '{') {
      const children: ConfNode[] = [];
      const node = finish(children, i + 1);
      // A "{" with no name before it opens an anonymous block: read and dropped.
      const frame = { node: node ?? { name: '', args: [], children, source, start: i, end: i + 1 }, children };
      if (node) stack[stack.length - 1].children.push(node);
      stack.push(frame);
      i++;
      continue;
    }
    if (ch === '}') {
      // Words left without ";" before "}" are a broken directive: dropped.
      words = [];
      start = -1;
      if (stack.length > 1) {
        const frame = stack.pop()!;
        if (frame.node) frame.node.end = i + 1;
      }
      i++;
      continue;
    }
    if (start < 0) start = i;
    if (ch === '"' || ch === "'") {
      const quote = ch;
      let value = '';
      i++;
      while (i < n && text[i] !== quote) {
        if (text[i] === '\\' && i + 1 < n) {
          value += unescapeNginx(text[i + 1]);
          i += 2;
        } else {
          value += text[i++];
        }
      }
      i++;
      words.push(value);
      continue;
    }
    let value = '';
    let from = i;
    while (i < n) {
      const c = text[i];
      if (c === '\\' && i + 1 < n) {
        value += text.slice(from, i) + unescapeNginx(text[i + 1]);
        i += 2;
        from = i;
        continue;
      }
      if (c === '{' && i > 0 && text[i - 1] === '$') {
        const close = text.indexOf('}', i);
        i = close < 0 ? n : close + 1;
        continue;
      }
      if (isBlank(c) || c === ';' || c === '{' || c === '}') break;
      i++;
    }
    words.push(value + text.slice(from, i));
  }
  return root;
}

/** nginx resolves \" \' \\ \t \r \n; any other escaped character keeps its backslash (regular expressions need it). */
function unescapeNginx(next: string): string {
  switch (next) {
    case '"':
    case "'":
    case '\\':
      return next;
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    default:
      return `\\${next}`;
  }
}

/** Apache's words: blanks separate, double or single quotes group (a backslash escapes the quote inside). */
export function apacheWords(line: string): string[] {
  const words: string[] = [];
  let i = 0;
  while (i < line.length) {
    while (i < line.length && SPACE.test(line[i])) i++;
    if (i >= line.length) break;
    const quote = line[i] === '"' || line[i] === "'" ? line[i] : null;
    let value = '';
    if (quote) {
      i++;
      while (i < line.length && line[i] !== quote) {
        if (line[i] === '\\' && (line[i + 1] === quote || line[i + 1] === '\\')) i++;
        value += line[i++];
      }
      i++;
    } else {
      while (i < line.length && !SPACE.test(line[i])) value += line[i++];
    }
    words.push(value);
  }
  return words;
}

/**
 * Apache: one directive per line (a final backslash continues it), "#" at a
 * line's start a comment, "<Name args>" opening a section and "</Name>"
 * closing it. Names are kept in lower case.
 */
export function readApache(text: string, source: string): ConfNode[] {
  const root: ConfNode[] = [];
  const stack: { node: ConfNode | null; children: ConfNode[] }[] = [{ node: null, children: root }];
  let at = 0;
  while (at < text.length) {
    // One logical line: physical lines joined while they end in a backslash.
    const start = at;
    let logical = '';
    for (;;) {
      const newline = text.indexOf('\n', at);
      const stop = newline < 0 ? text.length : newline;
      const physical = text.slice(at, stop).replace(/\r$/, '');
      at = newline < 0 ? text.length : newline + 1;
      if (physical.endsWith('\\') && at < text.length) {
        logical += physical.slice(0, -1);
        continue;
      }
      logical += physical;
      break;
    }
    const line = logical.trim();
    if (line === '' || line.startsWith('#')) continue;
    let nodeStart = start;
    while (nodeStart < at && (text[nodeStart] === ' ' || text[nodeStart] === '\t')) nodeStart++;
    const close = /^<\/\s*([^\s>]+)\s*>/.exec(line);
    if (close) {
      const name = close[1].toLowerCase();
      // Close the innermost open section of that name (a stray closer is ignored).
      for (let depth = stack.length - 1; depth > 0; depth--) {
        if (stack[depth].node?.name === name) {
          stack.length = depth + 1;
          stack.pop()!.node!.end = at;
          break;
        }
      }
      continue;
    }
    const open = /^<\s*([^\s>]+)(.*?)>?\s*$/.exec(line);
    if (open) {
      const children: ConfNode[] = [];
      const node: ConfNode = {
        name: open[1].toLowerCase(),
        args: apacheWords(open[2]),
        children,
        source,
        start: nodeStart,
        end: at,
      };
      stack[stack.length - 1].children.push(node);
      stack.push({ node, children });
      continue;
    }
    const words = apacheWords(line);
    if (words.length === 0) continue;
    stack[stack.length - 1].children.push({
      name: words[0].toLowerCase(),
      args: words.slice(1),
      children: null,
      source,
      start: nodeStart,
      end: at,
    });
  }
  return root;
}
