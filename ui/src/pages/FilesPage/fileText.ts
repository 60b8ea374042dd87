// Which files the page offers to edit, and turning a file's exact bytes into
// editor text and back without changing a byte the operator did not change.

const EDITABLE = new Set(
  'txt md html htm css js ts jsx tsx json xml yml yaml toml ini conf cfg sh bash py php rb go rs java c h cpp sql env log htaccess gitignore dockerfile makefile csv svg'.split(
    ' ',
  ),
);
const IMAGE = new Set('jpg jpeg png gif bmp webp ico svg'.split(' '));
const BINARY = new Set('zip tar gz bz2 xz 7z rar exe bin so dll o pdf doc docx xls xlsx ppt pptx mp3 mp4 avi mkv mov wav flac'.split(' '));

/** The text after the last ".", lower case; "" without a ".". */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function isEditable(name: string, isDir: boolean): boolean {
  if (isDir) return false;
  const ext = extensionOf(name);
  return EDITABLE.has(ext) || ext === '' || name.startsWith('.');
}

/** Opened as information (stat and file) rather than text; the image set is tested first. */
export function opensAsInfo(name: string): boolean {
  const ext = extensionOf(name);
  return IMAGE.has(ext) || BINARY.has(ext);
}

export type IconKind = 'folder' | 'image' | 'video' | 'music' | 'archive' | 'code' | 'text' | 'file';

export function iconKind(name: string, isDir: boolean): IconKind {
  if (isDir) return 'folder';
  const ext = extensionOf(name);
  if (IMAGE.has(ext)) return 'image';
  if (['mp4', 'avi', 'mkv', 'mov'].includes(ext)) return 'video';
  if (['mp3', 'wav', 'flac'].includes(ext)) return 'music';
  if (['zip', 'tar', 'gz', 'bz2', 'xz', '7z', 'rar'].includes(ext)) return 'archive';
  if (['js', 'ts', 'py', 'php', 'rb', 'go', 'rs', 'java', 'c', 'cpp', 'h', 'sh'].includes(ext)) return 'code';
  if (['html', 'htm', 'css', 'json', 'xml', 'yml', 'yaml', 'md', 'txt', 'conf', 'ini', 'sql', 'env', 'log'].includes(ext)) return 'text';
  return 'file';
}

export { EDIT_LIMIT, decodeText, encodeText, type Decoded, type EditableText, type Eol } from '../../lib/pure/textFile';
