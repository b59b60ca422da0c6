#pragma once

// One turn of a short spin wait: the processor's pause hint, so a waiting
// thread leaves the core to its sibling, or a yield where there is none.

#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

namespace bridge {

inline void cpu_pause() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace bridge
