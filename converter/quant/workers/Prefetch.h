// A hint to start loading memory that a lookup a few steps later will read.
#pragma once

namespace nconv::quant {

inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace nconv::quant
