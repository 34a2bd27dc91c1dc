// The shape button's polygon shapes, Diamond to ArrowDown, as data. Each
// shape has three point lists on a face of W x H pixels: the window region,
// the outline (one pixel inside the region's where the region's edge would
// fall outside the face) and the path of the focus dots. A coordinate is a
// part of the face's width or height plus some pixels, worked out in double
// precision and rounded to the nearest integer, ties to the even one.
#pragma once

#include <array>
#include <cstddef>

namespace quorvane::shape_button::shapes {

// extent / divisor + pixels; with no divisor, the pixels alone.
struct Along {
    double divisor = 0;
    int pixels = 0;
    constexpr Along() = default;
    constexpr Along(int pixelsAlone) : pixels(pixelsAlone) {}
    constexpr Along(double divisorOfExtent, int morePixels) : divisor(divisorOfExtent), pixels(morePixels) {}
    constexpr double Of(double extent) const { return (divisor != 0 ? extent / divisor : 0.0) + pixels; }
};
constexpr Along operator/(Along a, double divisor) { return {a.divisor * divisor, a.pixels}; }
constexpr Along operator-(Along a, int pixels) { return {a.divisor, a.pixels - pixels}; }
constexpr Along operator+(Along a, int pixels) { return {a.divisor, a.pixels + pixels}; }

// The face's width and height.
inline constexpr Along W{1.0, 0}, H{1.0, 0};

struct ShapePoint {
    Along x, y;
};
constexpr ShapePoint At(Along x, Along y) { return {x, y}; }

struct PointList {
    std::size_t count = 0;
    std::array<ShapePoint, 8> points{};
};
template <class... Point>
constexpr PointList Points(Point... points) {
    return {sizeof...(points), {points...}};
}

struct PolygonShape {
    PointList region, outline, focus;
};

// From ButtonShape::kDiamond to ButtonShape::kArrowDown, in that order.
inline constexpr PolygonShape kPolygonShapes[] = {
    // Diamond: region, outline, focus dots.
    {Points(At(W, H / 2), At(W / 2, 0), At(0, H / 2), At(W / 2, H)),
     Points(At(0, H / 2), At(W / 2, H - 1), At(W - 1, H / 2), At(W / 2, 0), At(0, H / 2)),
     Points(At(W - 6, H / 2), At(W / 2, 5), At(5, H / 2), At(W / 2, H - 6))},
    // TriangleUp: region, outline, focus dots.
    {Points(At(0, H), At(W / 2, 0), At(W, H)),
     Points(At(W / 2, 1), At(1, H - 1), At(W - 2, H - 1), At(W / 2, 1)),
     Points(At(7, H - 5), At(W / 2, 9), At(W - 8, H - 5))},
    // TriangleLeft: region, outline, focus dots.
    {Points(At(0, H / 2), At(W, 0), At(W, H)),
     Points(At(1, H / 2), At(W - 1, 1), At(W - 1, H - 1), At(1, H / 2)),
     Points(At(9, H / 2), At(W - 5, 7), At(W - 5, H - 8))},
    // TriangleRight: region, outline, focus dots.
    {Points(At(W, H / 2), At(0, 0), At(0, H)),
     Points(At(W - 2, H / 2), At(0, 1), At(0, H - 1), At(W - 1, H / 2)),
     Points(At(W - 10, H / 2), At(4, 7), At(4, H - 8))},
    // TriangleDown: region, outline, focus dots.
    {Points(At(0, 1), At(W / 2, H), At(W, 1)),
     Points(At(W / 2, H - 1), At(W - 1, 1), At(1, 1), At(W / 2, H - 1)),
     Points(At(6, 4), At(W / 2, H - 10), At(W - 8, 4))},
    // ArrowUp: region, outline, focus dots.
    {Points(At(W / 2, 0), At(0, H / 1.5), At(W / 3, H / 1.5), At(W / 3, H), At(W / 1.5, H), At(W / 1.5, H / 1.5),
            At(W, H / 1.5)),
     Points(At(W / 2, 1), At(1, H / 1.5 - 1), At(W / 3, H / 1.5 - 1), At(W / 3, H - 1), At(W / 1.5 - 1, H - 1),
            At(W / 1.5 - 1, H / 1.5 - 1), At(W - 1, H / 1.5 - 1), At(W / 2, 1)),
     Points(At(W / 2, 6), At(9, H / 1.5 - 5), At(W / 3 + 4, H / 1.5 - 5), At(W / 3 + 4, H - 5),
            At(W / 1.5 - 5, H - 5), At(W / 1.5 - 5, H / 1.5 - 5), At(W - 10, H / 1.5 - 5))},
    // ArrowLeft: region, outline, focus dots.
    {Points(At(0, H / 2), At(W / 1.5, 0), At(W / 1.5, H / 3), At(W, H / 3), At(W, H / 1.5), At(W / 1.5, H / 1.5),
            At(W / 1.5, H)),
     Points(At(W - 1, H / 3), At(W / 1.5 - 1, H / 3), At(W / 1.5 - 1, 1), At(1, H / 2), At(W / 1.5 - 1, H - 1),
            At(W / 1.5 - 1, H / 1.5 - 1), At(W - 1, H / 1.5 - 1), At(W - 1, H / 3)),
     Points(At(6, H / 2), At(W / 1.5 - 5, 9), At(W / 1.5 - 5, H / 3 + 4), At(W - 5, H / 3 + 4),
            At(W - 5, H / 1.5 - 5), At(W / 1.5 - 5, H / 1.5 - 5), At(W / 1.5 - 5, H - 10))},
    // ArrowRight: region, outline, focus dots.
    {Points(At(W, H / 2), At(W / 3, 0), At(W / 3, H / 3), At(0, H / 3), At(0, H / 1.5), At(W / 3, H / 1.5),
            At(W / 3, H)),
     Points(At(0, H / 1.5 - 1), At(0, H / 3), At(W / 3, H / 3), At(W / 3, 1), At(W - 1, H / 2), At(W / 3, H - 1),
            At(W / 3, H / 1.5 - 1), At(0, H / 1.5 - 1)),
     Points(At(W - 7, H / 2), At(W / 3 + 4, 9), At(W / 3 + 4, H / 3 + 4), At(4, H / 3 + 4), At(4, H / 1.5 - 5),
            At(W / 3 + 4, H / 1.5 - 5), At(W / 3 + 4, H - 10))},
    // ArrowDown: region, outline, focus dots.
    {Points(At(W / 2, H), At(0, H / 3), At(W / 3, H / 3), At(W / 3, 0), At(W / 1.5, 0), At(W / 1.5, H / 3),
            At(W, H / 3)),
     Points(At(W / 1.5, 0), At(W / 3, 0), At(W / 3, H / 3), At(1, H / 3), At(W / 2, H - 1), At(W - 1, H / 3),
            At(W / 1.5 - 1, H / 3), At(W / 1.5 - 1, 0)),
     Points(At(W / 2, H - 7), At(9, H / 3 + 4), At(W / 3 + 4, H / 3 + 4), At(W / 3 + 4, 4), At(W / 1.5 - 5, 4),
            At(W / 1.5 - 5, H / 3 + 4), At(W - 10, H / 3 + 4))},
};

}  // namespace quorvane::shape_button::shapes
