#pragma once
// Programmer-error checks. ENGINE_ASSERT stays on in release builds: a broken invariant aborts with
// the message and the place, instead of corrupting the scene. Data errors use engine::DataError.
#include <cstdio>
#include <cstdlib>

#define ENGINE_ASSERT(cond, msg)                                                             \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", __FILE__, __LINE__, #cond, msg); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)
