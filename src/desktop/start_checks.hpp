#pragma once
// What the program settles before Qt starts, so that a start either opens the
// window or says in plain words why it cannot.

namespace kovrane::desktop {

// Root may not run the web engine's sandbox: the engine would refuse to start.
// For root only, it is switched off, and the terminal is told so once.
void allow_web_engine_as_root();

// A start that Qt would end with an abort (no display, a display that refuses us)
// ends with exit status 1 and a sentence that names the cause instead.
void explain_failed_starts();

}  // namespace kovrane::desktop
