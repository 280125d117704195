#pragma once
// Counts heap allocations of a benchmark program (include it in exactly one file per program): the
// global operator new is replaced by one that counts and forwards to malloc.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench_support {
inline std::size_t g_allocations = 0;
/// Allocations so far.
inline std::size_t allocations() { return g_allocations; }
}  // namespace bench_support

// g++ sees the inlined replacement pair as malloc / delete and warns falsely.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  ++bench_support::g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
