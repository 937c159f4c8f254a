#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Inlined: the masks stay in registers rather than coming back through memory.
#if defined(__GNUC__)
#define FC_SCAN_INLINE inline __attribute__((always_inline))
#else
#define FC_SCAN_INLINE inline
#endif

// Where the bytes that matter to the table scanner lie among 64 bytes, as bit
// masks: bit i for byte i; NULs only when asked (kNul), since a file seldom
// has any. Three ways to the same masks: SSE2 (every x86-64),
// the compiler's generic vectors (GCC and Clang, which make NEON of them on
// ARM), and a byte loop for any other compiler. scanMasks takes the first the
// build has; the others stay for the tests, which hold all of them to the loop.
namespace configscan {

struct Masks {
    std::uint64_t tab = 0;
    std::uint64_t lineFeed = 0;
    std::uint64_t carriageReturn = 0;
    std::uint64_t nul = 0;
};

template <bool kNul = true>
Masks scanMasksScalar(const char* p) {
    Masks m;
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        switch (p[i]) {
            case '\t':
                m.tab |= bit;
                break;
            case '\n':
                m.lineFeed |= bit;
                break;
            case '\r':
                m.carriageReturn |= bit;
                break;
            case '\0':
                if (kNul) m.nul |= bit;
                break;
            default:
                break;
        }
    }
    return m;
}

#if defined(__GNUC__)
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

inline Bytes16 splat16(unsigned char c) {
    Bytes16 v;
    std::memset(&v, c, sizeof v);
    return v;
}

// One bit a byte of a comparison's lanes (all ones or zero), lane i as bit i.
// Each half's lanes keep one distinct bit each, so the sum of a half's bytes,
// which one multiplication puts in its top byte, is their union, in either
// byte order.
inline std::uint64_t laneBits(Bytes16 lanes) {
    const Bytes16 weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const Bytes16 picked = lanes & weights;
    std::uint64_t low, high;
    std::memcpy(&low, &picked, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&picked) + 8, 8);
    constexpr std::uint64_t kSum = 0x0101010101010101ULL;
    return ((low * kSum) >> 56) | (((high * kSum) >> 56) << 8);
}

template <bool kNul = true>
FC_SCAN_INLINE Masks scanMasksVector(const char* p) {
    Masks m;
    for (int i = 0; i < 4; ++i) {
        Bytes16 x;
        std::memcpy(&x, p + 16 * i, 16);
        const int shift = 16 * i;
        m.tab |= laneBits((Bytes16)(x == splat16('\t'))) << shift;
        m.lineFeed |= laneBits((Bytes16)(x == splat16('\n'))) << shift;
        m.carriageReturn |= laneBits((Bytes16)(x == splat16('\r'))) << shift;
        if (kNul) m.nul |= laneBits((Bytes16)(x == splat16(0))) << shift;
    }
    return m;
}
#endif

#if defined(__SSE2__)
template <bool kNul = true>
FC_SCAN_INLINE Masks scanMasksSse2(const char* p) {
    Masks m;
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        auto bits = [&](__m128i c) {
            return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, c)))} << (16 * i);
        };
        m.tab |= bits(tab);
        m.lineFeed |= bits(lineFeed);
        m.carriageReturn |= bits(carriageReturn);
        if (kNul) m.nul |= bits(zero);
    }
    return m;
}
#endif

template <bool kNul = true>
FC_SCAN_INLINE Masks scanMasks(const char* p) {
#if defined(__SSE2__)
    return scanMasksSse2<kNul>(p);
#elif defined(__GNUC__)
    return scanMasksVector<kNul>(p);
#else
    return scanMasksScalar<kNul>(p);
#endif
}

}  // namespace configscan
