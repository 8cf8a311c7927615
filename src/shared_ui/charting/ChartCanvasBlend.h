#pragma once

// Pixels blended straight into an image, exactly as Qt's raster engine blends them (source over, premultiplied, its
// rounding), without the painter's costs per call. File-local to each includer, so that they inline into the
// canvas's per-pixel loops as they did when the canvas was one file.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondel::chartui {

namespace {

// The raster engine's source-over of a premultiplied colour: c + d × (255 − alpha) / 255, rounded as it rounds.
inline quint32 CanvasByteMul(quint32 x, quint32 a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return quint32(t) | quint32(t >> 24);
}

#if defined(__SSE2__)
// CanvasByteMul of four pixels, each by the factor in every byte of its lane of `a` (0 to 255).
inline __m128i CanvasByteMul4(__m128i x, __m128i a) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(0x80);
    const auto half = [&](__m128i v, __m128i f) {
        __m128i t = _mm_mullo_epi16(v, f);
        t = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), round);
        return _mm_srli_epi16(t, 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(a, zero)),
                            half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(a, zero)));
}

// 255 − alpha of each of four pixels, in every byte of its lane.
inline __m128i CanvasInverseAlpha4(__m128i s) {
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 8));
    return _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
}

// Whether four pixels are all blank.
inline bool CanvasBlank4(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

// Whether the sixteen pixels from `d` are all blank (the first tested alone, as most runs over pixels start there).
inline bool CanvasBlank16(const quint32* d) {
    const auto at = [d](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k)); };
    return d[0] == 0 && CanvasBlank4(_mm_or_si128(_mm_or_si128(at(0), at(4)), _mm_or_si128(at(8), at(12))));
}
#endif

// An image blended over as the raster engine blends one: d = s + d × (255 − alpha(s)) / 255, as it rounds (s opaque
// gives s, s transparent leaves d).
inline void CanvasBlendOver(quint32* d, const quint32* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    // The same sums four pixels at a time: a factor of 0 (s opaque) gives s, one of 255 (s transparent) gives d.
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (CanvasBlank4(v))
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
            continue;
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(v, CanvasByteMul4(t, CanvasInverseAlpha4(v))));
    }
#endif
    for (; i < n; ++i) {
        const quint32 v = s[i];
        if (v >= 0xFF000000u)
            d[i] = v;
        else if (v != 0)
            d[i] = v + CanvasByteMul(d[i], 255 - (v >> 24));
    }
}

// The colour as the raster engine blends it: premultiplied by its own rounding (a fill of one blank pixel).
[[maybe_unused]] quint32 EnginePremultiplied(quint32 argb) {
    thread_local QHash<quint32, quint32> colors;
    const auto it = colors.constFind(argb);
    if (it != colors.constEnd())
        return *it;
    if (colors.size() > 512)
        colors.clear();
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    {
        QPainter p(&one);
        p.fillRect(QRect(0, 0, 1, 1), QColor::fromRgba(argb));
    }
    const quint32 v = reinterpret_cast<const quint32*>(one.constScanLine(0))[0];
    colors.insert(argb, v);
    return v;
}

// Every pixel of a span set to an opaque colour.
inline void CanvasFillSpan(quint32* d, int n, quint32 c) {
#if defined(__SSE2__)
    // Four at a time; a span of four or more ends with a store that overlaps the one before.
    if (n >= 4) {
        const __m128i cv = _mm_set1_epi32(int(c));
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), cv);
        if (i < n)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), cv);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        d[i] = c;
}

inline void CanvasBlendSpan(quint32* d, int n, quint32 c) {
    const quint32 ia = 255 - (c >> 24);
    if (ia == 0) {
        CanvasFillSpan(d, n, c);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i cv = _mm_set1_epi32(int(c)), iav = _mm_set1_epi32(int(ia * 0x01010101u));
    const auto at = [d](int k) { return reinterpret_cast<__m128i*>(d + k); };
    const auto four = [&](int k) {
        const __m128i t = _mm_loadu_si128(at(k));
        // Over blank pixels the sum is the colour itself.
        _mm_storeu_si128(at(k), CanvasBlank4(t) ? cv : _mm_add_epi32(cv, CanvasByteMul4(t, iav)));
    };
    // Sixteen blank pixels at once (most of a line across the dynamic layer), else four at a time.
    for (; i + 16 <= n; i += 16) {
        if (CanvasBlank16(d + i)) {
            for (int k = 0; k < 16; k += 4)
                _mm_storeu_si128(at(i + k), cv);
            continue;
        }
        for (int k = 0; k < 16; k += 4)
            four(i + k);
    }
    for (; i + 4 <= n; i += 4)
        four(i);
#endif
    for (; i < n; ++i)
        d[i] = c + CanvasByteMul(d[i], ia);
}

// The pixels of a horizontal dash pattern along a span, each as CanvasBlendSpan blends it: `phase` is the pattern's
// place at d[0], `on` of every `period` pixels drawn.
inline void CanvasBlendDashedSpan(quint32* d, int n, quint32 c, int phase, int on, int period) {
    const quint32 ia = 255 - (c >> 24);
    int i = 0;
#ifdef __SSE2__
    if (period <= 64) {
        // Four pixels at a time, blended whole and kept where the pattern is on; sixteen blank ones at once.
        quint32 pattern[64 + 16];
        for (int j = 0; j < period + 16; ++j)
            pattern[j] = j % period < on ? ~0u : 0u;
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi16(short(ia));
        const __m128i half = _mm_set1_epi16(0x80);
        const __m128i colour = _mm_set1_epi32(int(c));
        const auto mul = [&](__m128i v) {
            v = _mm_mullo_epi16(v, alpha);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), half), 8);
        };
        const auto at = [d](int k) { return reinterpret_cast<__m128i*>(d + k); };
        const auto maskAt = [&](int ph) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + ph)); };
        // Four pixels from d + k, where the pattern stands at ph.
        const auto four = [&](int k, int ph) {
            const __m128i mask = maskAt(ph);
            if (_mm_movemask_epi8(mask) == 0)
                return;
            const __m128i px = _mm_loadu_si128(at(k));
            // Over blank pixels the blend is the colour itself (most of a line across the dynamic layer).
            if (CanvasBlank4(px)) {
                _mm_storeu_si128(at(k), _mm_and_si128(mask, colour));
                return;
            }
            const __m128i lo = mul(_mm_unpacklo_epi8(px, zero)), hi = mul(_mm_unpackhi_epi8(px, zero));
            const __m128i blended = _mm_add_epi32(_mm_packus_epi16(lo, hi), colour);
            _mm_storeu_si128(at(k), _mm_or_si128(_mm_and_si128(mask, blended), _mm_andnot_si128(mask, px)));
        };
        for (; i + 16 <= n; i += 16) {
            if (CanvasBlank16(d + i)) {
                for (int k = 0; k < 16; k += 4)
                    _mm_storeu_si128(at(i + k), _mm_and_si128(maskAt(phase + k), colour));
            } else {
                for (int k = 0; k < 16; k += 4)
                    four(i + k, phase + k);
            }
            phase += 16;
            while (phase >= period)
                phase -= period;
        }
        for (; i + 4 <= n; i += 4) {
            four(i, phase);
            phase += 4;
            while (phase >= period)
                phase -= period;
        }
    }
#endif
    for (; i < n; ++i) {
        if (phase < on)
            d[i] = ia == 0 ? c : c + CanvasByteMul(d[i], ia);
        if (++phase >= period)
            phase = 0;
    }
}

// Blends one bar's cell over the image: rows [j0, j1) of the bar's box, `n` pixels each, row j at `dst(j)` in the
// image and row `from` at `src` + from × `srcStride` in the cell. Row j of the bar is row j of the cell up to `keep`, the kept
// straight row for the `cut` rows after it, and row j − cut below them. With `lanes`, four pixels are blended at
// once, the source's pixels past `n` taken as blank (which leaves the image's pixels there as they are): the cell
// and the image reach four pixels from `dst` and `src`.
template <typename Dst>
void CanvasBlendCell(const Dst& dst, const quint32* src, qsizetype srcStride, int n, int j0, int j1, int keep, int cut,
                     bool lanes) {
    const int kept = cut == 0 ? j1 : std::min(j1, keep + 1);
#if defined(__SSE2__)
    if (lanes && n <= 4) {
        alignas(16) static constexpr quint32 Masks[5][4] = {
            {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(Masks[n]));
        const auto load = [&](int row) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + qsizetype(row) * srcStride)), mask);
        };
        const auto blend = [&](int j, __m128i s, __m128i ia) {
            __m128i* d = reinterpret_cast<__m128i*>(dst(j));
            _mm_storeu_si128(d, _mm_add_epi32(s, CanvasByteMul4(_mm_loadu_si128(d), ia)));
        };
        for (int j = j0; j < kept; ++j) {
            const __m128i s = load(j);
            blend(j, s, CanvasInverseAlpha4(s));
        }
        if (cut == 0)
            return;
        const __m128i s = load(keep), ia = CanvasInverseAlpha4(s);
        for (int j = std::max(j0, keep + 1), end = std::min(j1, keep + cut + 1); j < end; ++j)
            blend(j, s, ia);
        for (int j = std::max(j0, keep + cut + 1); j < j1; ++j) {
            const __m128i r = load(j - cut);
            blend(j, r, CanvasInverseAlpha4(r));
        }
        return;
    }
#else
    Q_UNUSED(lanes);
#endif
    for (int j = j0; j < j1; ++j) {
        const int from = j < kept ? j : j <= keep + cut ? keep : j - cut;
        CanvasBlendOver(dst(j), src + qsizetype(from) * srcStride, n);
    }
}

}  // namespace

}  // namespace ondel::chartui
