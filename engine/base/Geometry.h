/*
 * Defines the small value types for points, sizes, rectangles, colours and 2D affine transforms. A
 * Rect stores one corner and a size and derives its other edges on request, so changing the origin
 * moves the whole rectangle. Equality is exact and field by field, with no tolerance for rounding.
 * Defaults are zero for geometry, white for colours and identity for the transform.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Point {
    float x = 0.f;
    float y = 0.f;
    Point() = default;
    Point(float px, float py) : x(px), y(py) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    // Two floats that differ only by rounding compare unequal, so results reached by different
    // arithmetic may not match.
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    // The edge tests expect sizes that are not negative: origin 10 with width -4 puts this edge at
    // 6, and no x then passes containsPoint.
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }
    // Edges count as inside.
    bool containsPoint(const Point& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a strict gap on either axis, so touching edges count: x ranges 0..10 and 10..20
    // intersect, though intersection gives them width 0.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The common part; of no size (at the nearer corner) when there is none.
    Rect intersection(const Rect& r) const;
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    // An int passed here is reduced modulo 256, so 256 arrives as 0; clamp computed channels
    // before the call.
    Color3B(std::uint8_t pr, std::uint8_t pg, std::uint8_t pb) : r(pr), g(pg), b(pb) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    Color4B(std::uint8_t pr, std::uint8_t pg, std::uint8_t pb, std::uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

namespace colors {
// Without inline, a const at namespace scope would be a separate object in every unit that
// includes the header.
inline const Color3B white{255, 255, 255};
inline const Color3B black{0, 0, 0};
inline const Color3B red{255, 0, 0};
inline const Color3B green{0, 255, 0};
inline const Color3B yellow{255, 255, 0};
}  // namespace colors

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    // The empty braces take the member defaults, so a and d are 1 and the rest 0.
    static AffineTransform identity() { return {}; }
    // With a = 0, b = 1, c = -1, d = 0 the point (1, 0) maps to (0, 1), a quarter turn.
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
    // this after other: (this * other) maps through this first, then other.
    AffineTransform concat(const AffineTransform& other) const;
    // A zero determinant has no inverse and gives the identity, which a caller can't tell from a
    // real result.
    AffineTransform invert() const;
};

}  // namespace engine
