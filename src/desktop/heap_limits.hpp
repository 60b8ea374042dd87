#pragma once
// The program's heap gives large blocks back to the system when they are freed.

namespace kovrane::desktop {

// glibc serves a block of 128 KiB or more from pages of its own, and returns them
// on free, only until the first such block is freed: then it raises that bound to
// the freed block's size (up to 32 MiB). The program's large blocks are answers
// (package lists, logs, directory listings, several MiB each) that live for a
// moment on one of many threads, so past that point each lands in some thread's
// heap arena and leaves its pages resident when freed: a tour of the pages grew
// the program by tens of MiB. A fixed bound keeps every large block on pages of
// its own. Call first in main, before any thread starts.
void return_large_blocks_to_the_system();

}  // namespace kovrane::desktop
