#pragma once

#include <cstddef>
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

// Loops of a few rounds unrolled whole: each round's shifts and offsets
// become constants (the default optimisation keeps them loops).
#if defined(__clang__)
#define FC_SCAN_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define FC_SCAN_UNROLL _Pragma("GCC unroll 8")
#else
#define FC_SCAN_UNROLL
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
    FC_SCAN_UNROLL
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
    FC_SCAN_UNROLL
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

// Every TAB, LF and CR among the 64 bytes at p made NUL, every other byte
// kept: the cut of a block whose every separator ends a cell, as one store
// per 16 bytes rather than one per separator. The same three ways as the masks.
inline void cutSeparatorsScalar(char* p) {
    for (int i = 0; i < 64; ++i)
        if (p[i] == '\t' || p[i] == '\n' || p[i] == '\r') p[i] = '\0';
}

#if defined(__GNUC__)
FC_SCAN_INLINE void cutSeparatorsVector(char* p) {
    FC_SCAN_UNROLL
    for (int i = 0; i < 4; ++i) {
        Bytes16 x;
        std::memcpy(&x, p + 16 * i, 16);
        const Bytes16 separator = (Bytes16)((x == splat16('\t')) | (x == splat16('\n')) | (x == splat16('\r')));
        x &= ~separator;
        std::memcpy(p + 16 * i, &x, 16);
    }
}
#endif

#if defined(__SSE2__)
FC_SCAN_INLINE void cutSeparatorsSse2(char* p) {
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    FC_SCAN_UNROLL
    for (int i = 0; i < 4; ++i) {
        __m128i* at = reinterpret_cast<__m128i*>(p + 16 * i);
        const __m128i x = _mm_loadu_si128(at);
        const __m128i separator = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, lineFeed)),
                                               _mm_cmpeq_epi8(x, carriageReturn));
        _mm_storeu_si128(at, _mm_andnot_si128(separator, x));
    }
}
#endif

FC_SCAN_INLINE void cutSeparators(char* p) {
#if defined(__SSE2__)
    cutSeparatorsSse2(p);
#elif defined(__GNUC__)
    cutSeparatorsVector(p);
#else
    cutSeparatorsScalar(p);
#endif
}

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

// The byte after each set bit of a mask, as offsets from `base`: bit i gives
// base + i + 1, in bit order, at out[0], out[1] and on; the count is returned.
// Eight bits at a time from a table of their bits' places, each eight written
// whole whatever their count, so nothing branches on the mask; out needs room
// for 64 entries whatever the count.
struct BitPlaces {
    alignas(8) unsigned char after[256][8] = {};  // bit i of the index as i + 1, in order, then zeros
    unsigned char count[256] = {};
    constexpr BitPlaces() {
        for (int byte = 0; byte < 256; ++byte) {
            int n = 0;
            for (int i = 0; i < 8; ++i)
                if (byte & (1 << i)) after[byte][n++] = static_cast<unsigned char>(i + 1);
            count[byte] = static_cast<unsigned char>(n);
        }
    }
};
inline constexpr BitPlaces kBitPlaces{};

inline std::size_t placesAfterBitsScalar(std::uint32_t* out, std::uint64_t mask, std::uint32_t base) {
    std::size_t written = 0;
    for (int k = 0; k < 8; ++k, base += 8) {
        const unsigned byte = static_cast<unsigned>(mask >> (8 * k)) & 0xFF;
        for (int j = 0; j < 8; ++j) out[written + j] = base + kBitPlaces.after[byte][j];
        written += kBitPlaces.count[byte];
    }
    return written;
}

#if defined(__SSE2__)
FC_SCAN_INLINE std::size_t placesAfterBitsSse2(std::uint32_t* out, std::uint64_t mask, std::uint32_t base) {
    const __m128i zero = _mm_setzero_si128();
    __m128i bases = _mm_set1_epi32(static_cast<int>(base));
    const __m128i eight = _mm_set1_epi32(8);
    std::size_t written = 0;
    FC_SCAN_UNROLL
    for (int k = 0; k < 8; ++k) {
        const unsigned byte = static_cast<unsigned>(mask >> (8 * k)) & 0xFF;
        const __m128i places =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBitPlaces.after[byte])), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written),
                         _mm_add_epi32(_mm_unpacklo_epi16(places, zero), bases));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written + 4),
                         _mm_add_epi32(_mm_unpackhi_epi16(places, zero), bases));
        written += kBitPlaces.count[byte];
        bases = _mm_add_epi32(bases, eight);
    }
    return written;
}
#endif

FC_SCAN_INLINE std::size_t placesAfterBits(std::uint32_t* out, std::uint64_t mask, std::uint32_t base) {
#if defined(__SSE2__)
    return placesAfterBitsSse2(out, mask, base);
#else
    return placesAfterBitsScalar(out, mask, base);
#endif
}

}  // namespace configscan
