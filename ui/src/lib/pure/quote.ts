// The one way a value enters a shell command: as a single-quoted word in
// which every single quote is written '\'' (close, escaped quote, reopen).

/** The value as one single-quoted shell word. */
export function shellQuote(value: string): string {
  return `'${escapeSingleQuotes(value)}'`;
}

/** The inside of a single-quoted word, for texts that already stand between quotes. */
export function escapeSingleQuotes(value: string): string {
  return value.replace(/'/g, "'\\''");
}
