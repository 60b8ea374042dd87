#include "heap_limits.hpp"

#include <malloc.h>

namespace kovrane::desktop {

namespace {

// glibc's own starting bound; setting it turns the raising off.
constexpr int kLargeBlockBytes = 128 * 1024;

}  // namespace

void return_large_blocks_to_the_system() { mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); }

}  // namespace kovrane::desktop
