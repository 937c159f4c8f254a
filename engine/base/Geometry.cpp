/*
 * Works out the rectangle and transform results that take more than one expression. The operands
 * are left unchanged and each result is a new value. The transforms treat points as row vectors,
 * which fixes the order of the products in concat and the signs in invert.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

Rect Rect::intersection(const Rect& r) const {
    const float x0 = std::max(getMinX(), r.getMinX());
    const float y0 = std::max(getMinY(), r.getMinY());
    const float x1 = std::min(getMaxX(), r.getMaxX());
    const float y1 = std::min(getMaxY(), r.getMaxY());
    // Clamping stops a gap from giving a negative size: x ranges 0..10 and 15..20 give x0 = 15, x1
    // = 10 and width 0.
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

Rect AffineTransform::apply(const Rect& r) const {
    const Point p1 = apply(Point(r.getMinX(), r.getMinY()));
    const Point p2 = apply(Point(r.getMaxX(), r.getMinY()));
    const Point p3 = apply(Point(r.getMinX(), r.getMaxY()));
    const Point p4 = apply(Point(r.getMaxX(), r.getMaxY()));
    // All four corners are compared because a rotation or negative scale can make any of them the
    // extreme one.
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& t2) const {
    AffineTransform r;
    r.a = a * t2.a + b * t2.c;
    r.b = a * t2.b + b * t2.d;
    r.c = c * t2.a + d * t2.c;
    r.d = c * t2.b + d * t2.d;
    // This translation goes through t2's linear part first: tx 5, then a scale of 2 with tx 1,
    // gives 11.
    r.tx = tx * t2.a + ty * t2.c + t2.tx;
    r.ty = tx * t2.b + ty * t2.d + t2.ty;
    return r;
}

AffineTransform AffineTransform::invert() const {
    const float det = a * d - b * c;
    if (det == 0.f) return identity();
    const float inv = 1.f / det;
    AffineTransform r;
    r.a = inv * d;
    r.b = -inv * b;
    r.c = -inv * c;
    r.d = inv * a;
    // Undoes the translation in already inverted units: scale 2 with tx 6 gives 0.25 * (0 - 2 * 6)
    // = -3.
    r.tx = inv * (c * ty - d * tx);
    r.ty = inv * (b * tx - a * ty);
    return r;
}

}  // namespace engine
