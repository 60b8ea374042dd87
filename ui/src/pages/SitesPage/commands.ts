// The Sites page's own command texts (the scan, the safe apply and the
// removal's steps live in the kit and in removal.ts).
import { decodeBase64Utf8 } from '../../lib/pure/base64';
import { linesBetween } from '../../lib/pure/parse';
import { shellQuote } from '../../lib/pure/quote';

const BEGIN = 'KOVRANE_B64_BEGIN';
const END = 'KOVRANE_B64_END';

/** A file's exact bytes as one Base64 line (which survives the output cleaning) between two lines that show it came whole. */
export function base64ReadCommand(path: string): string {
  const p = shellQuote(path);
  return `(\n[ -f ${p} ] || { echo ${shellQuote(`파일이 없습니다: ${path}`)}; exit 1; }\necho ${BEGIN}; base64 -w0 -- ${p} || exit 1; echo; echo ${END}\n)`;
}

/** The Base64 text of a `base64ReadCommand` answer, or null when it did not come whole. */
export function base64Body(output: string | undefined): string | null {
  const body = linesBetween(output, BEGIN, END);
  return body === null ? null : body.join('').trim();
}

/** The file's text when it is UTF-8, else null. */
export function textOf(output: string | undefined): string | null {
  const body = base64Body(output);
  return body === null ? null : decodeBase64Utf8(body);
}
