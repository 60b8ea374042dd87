// The program's name and the identifier its own keys start with, written
// once for the whole UI (the desktop program has its own copy in C++; the
// start-up placeholder in index.html carries the name as plain text).
export const APP_NAME = 'Kovrane';
/** Every local-storage key, credential reference and performance mark starts with it. */
export const APP_KEY_PREFIX = 'kovrane-';
