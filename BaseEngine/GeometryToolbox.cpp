#include "BaseEngine/GeometryToolbox.h"

// Boost 1.74 includes one of its own deprecated headers, and its rescaling
// policy draws a false maybe-uninitialized warning.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>; // clockwise, closed

const double pi = 3.14159265358979323846;

// The library reads its polygons as clockwise: a counter-clockwise outline
// would be taken for everything outside it, so the direction is corrected.
void correctDirection(BoostPolygon& polygon)
{
    if (bg::area(polygon) < 0.0)
        bg::reverse(polygon);
}

// The polygon's points in their order, closed by its first point again.
BoostPolygon toBoostPolygon(const Polygon& polygon)
{
    BoostPolygon result;
    auto& ring = result.outer();
    const std::size_t count = polygon.size() / 2;
    ring.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i)
        ring.emplace_back(polygon[2 * i], polygon[2 * i + 1]);
    ring.emplace_back(polygon[0], polygon[1]);
    correctDirection(result);
    return result;
}

BoostPolygon rectangleToBoostPolygon(double x, double y, double width, double height)
{
    BoostPolygon result;
    auto& ring = result.outer();
    ring.emplace_back(x, y);
    ring.emplace_back(x, y + height);
    ring.emplace_back(x + width, y + height);
    ring.emplace_back(x + width, y);
    ring.emplace_back(x, y);
    correctDirection(result); // a negative width or height turns the rectangle round
    return result;
}
} // namespace

double vectorAngle(double ux, double uy, double vx, double vy)
{
    const double lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    if (!(lengths > 0.0))
        return 0.0; // no direction to measure from
    // The angle whose cosine is dot / lengths, measured as atan2(|cross|, dot):
    // the same angle, but it stays exact for nearly parallel vectors (where the
    // arc cosine loses half the digits) and rounding can never push it out of
    // its domain.
    const double cross = ux * vy - uy * vx;
    const double angle = std::atan2(std::fabs(cross), ux * vx + uy * vy);
    return cross < 0.0 ? -angle : angle;
}

VectorOrientation GeometryToolbox::DetermineVectorOrientation(double ux, double uy, double vx, double vy)
{
    const double cross = ux * vy - uy * vx;
    if (cross > 0.0)
        return VectorOrientation::Left;
    if (cross < 0.0)
        return VectorOrientation::Right;
    return VectorOrientation::Collinear;
}

bool GeometryToolbox::IsPointInPolygon(double x, double y, const Polygon& polygon)
{
    const std::size_t count = polygon.size() / 2;
    int winding = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double x1 = polygon[2 * i];
        const double y1 = polygon[2 * i + 1];
        const std::size_t next = (i + 1) % count;
        const double x2 = polygon[2 * next];
        const double y2 = polygon[2 * next + 1];
        if (y1 <= y && y < y2)
        {
            if (DetermineVectorOrientation(x2 - x1, y2 - y1, x - x1, y - y1) == VectorOrientation::Left)
                ++winding;
        }
        else if (y2 <= y && y < y1)
        {
            if (DetermineVectorOrientation(x2 - x1, y2 - y1, x - x1, y - y1) == VectorOrientation::Right)
                --winding;
        }
    }
    return winding != 0;
}

double GeometryToolbox::LineSegmentLength(const std::vector<double>& segment)
{
    return PointPointDistance(segment.at(0), segment.at(1), segment.at(2), segment.at(3));
}

double GeometryToolbox::PointLineSegmentDistance(double x, double y, const std::vector<double>& segment)
{
    const double x1 = segment.at(0);
    const double y1 = segment.at(1);
    const double x2 = segment.at(2);
    const double y2 = segment.at(3);
    const double lengthSquared = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    if (std::fabs(lengthSquared) < 1e-10)
        return PointPointDistance(x, y, x1, y1);
    double time = ((x - x1) * (x2 - x1) + (y - y1) * (y2 - y1)) / lengthSquared;
    time = std::clamp(time, 0.0, 1.0);
    return PointPointDistance(x, y, x1 + time * (x2 - x1), y1 + time * (y2 - y1));
}

double GeometryToolbox::PointPointDistance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

Polygon GeometryToolbox::CreateCirclePolygon(double width, double height)
{
    const double radius = std::min(width, height) / 2.0;
    Polygon polygon;
    polygon.reserve(2 * 145);
    polygon.push_back(2.0 * radius);
    polygon.push_back(radius);
    for (int i = 144; i >= 1; --i)
    {
        const double angle = i * 2.5 * pi / 180.0;
        polygon.push_back(radius * std::cos(angle) + radius);
        polygon.push_back(radius * std::sin(angle) + radius);
    }
    return polygon;
}

std::vector<double> GeometryToolbox::CreateQuadraticBezierCurve(double startX, double startY, double controlX,
                                                                double controlY, double endX, double endY,
                                                                int numberOfOutputPoints)
{
    std::vector<double> points;
    AppendQuadraticBezierCurve(points, startX, startY, controlX, controlY, endX, endY, numberOfOutputPoints);
    return points;
}

namespace
{
// The weights of the start, control and end points at the i-th of count
// points (t = i / (count + 1)).
struct BezierWeights
{
    double A, B, C;
};

BezierWeights bezierWeights(int i, int count)
{
    const double parts = count + 1.0;
    const double t = i / parts;
    return {(1.0 - t) * (1.0 - t), 2.0 * (1.0 - t) * t, t * t};
}

// The weights of every curve of up to this many points, worked out once: the
// corners of a page's connections are rounded with few points each.
constexpr int kKeptBezierCounts = 64;

const BezierWeights* keptBezierWeights(int count)
{
    static const std::vector<BezierWeights> kept = [] {
        std::vector<BezierWeights> weights;
        weights.reserve(kKeptBezierCounts * (kKeptBezierCounts + 1) / 2);
        for (int n = 1; n <= kKeptBezierCounts; ++n)
            for (int i = 1; i <= n; ++i)
                weights.push_back(bezierWeights(i, n));
        return weights;
    }();
    // The curves of 1 .. count - 1 points come first.
    return kept.data() + static_cast<std::size_t>((count - 1) * count / 2);
}
} // namespace

void GeometryToolbox::AppendQuadraticBezierCurve(std::vector<double>& points, double startX, double startY,
                                                 double controlX, double controlY, double endX, double endY,
                                                 int numberOfOutputPoints)
{
    if (numberOfOutputPoints <= 0)
        return;
    const std::size_t first = points.size();
    points.resize(first + 2 * static_cast<std::size_t>(numberOfOutputPoints));
    double* out = points.data() + first;
    const BezierWeights* kept =
        numberOfOutputPoints <= kKeptBezierCounts ? keptBezierWeights(numberOfOutputPoints) : nullptr;
    for (int i = 1; i <= numberOfOutputPoints; ++i)
    {
        const BezierWeights w = kept ? kept[i - 1] : bezierWeights(i, numberOfOutputPoints);
        *out++ = w.A * startX + w.B * controlX + w.C * endX;
        *out++ = w.A * startY + w.B * controlY + w.C * endY;
    }
}

PolygonBox GeometryToolbox::BoxOf(const Polygon& polygon)
{
    PolygonBox box;
    if (polygon.size() < 6)
        return box;
    box.Valid = true;
    box.MinX = box.MaxX = polygon[0];
    box.MinY = box.MaxY = polygon[1];
    for (std::size_t i = 2; i + 1 < polygon.size(); i += 2)
    {
        box.MinX = std::min(box.MinX, polygon[i]);
        box.MaxX = std::max(box.MaxX, polygon[i]);
        box.MinY = std::min(box.MinY, polygon[i + 1]);
        box.MaxY = std::max(box.MaxY, polygon[i + 1]);
    }
    return box;
}

PolygonSummary GeometryToolbox::Summarize(const Polygon& polygon)
{
    PolygonSummary summary;
    summary.Box = BoxOf(polygon);
    double magnitude = 0.0;
    for (double value : polygon)
    {
        if (!std::isfinite(value))
            return summary;
        magnitude = std::max(magnitude, std::fabs(value));
    }
    summary.Finite = true;
    summary.Magnitude = magnitude;
    const std::size_t points = polygon.size() / 2;
    if (points == 0)
        return summary;
    summary.Runs.reserve((points + PolygonSummary::RunEdges - 1) / PolygonSummary::RunEdges);
    for (std::size_t first = 0; first < points; first += PolygonSummary::RunEdges)
    {
        // The run's edges join its points and the point after its last edge.
        const std::size_t last = std::min(first + PolygonSummary::RunEdges, points);
        PolygonBox box;
        box.Valid = true;
        box.MinX = box.MaxX = polygon[2 * first];
        box.MinY = box.MaxY = polygon[2 * first + 1];
        for (std::size_t k = first + 1; k <= last; ++k)
        {
            const std::size_t point = k % points;
            box.MinX = std::min(box.MinX, polygon[2 * point]);
            box.MaxX = std::max(box.MaxX, polygon[2 * point]);
            box.MinY = std::min(box.MinY, polygon[2 * point + 1]);
            box.MaxY = std::max(box.MaxY, polygon[2 * point + 1]);
        }
        summary.Runs.push_back(box);
    }
    return summary;
}

double GeometryToolbox::PolygonArea(const Polygon& polygon)
{
    const std::size_t count = polygon.size() / 2;
    if (count == 0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t previous = i == 0 ? count - 1 : i - 1;
        sum += polygon[2 * i + 1] * polygon[2 * previous] - polygon[2 * i] * polygon[2 * previous + 1];
    }
    return std::fabs(sum) / 2.0;
}

namespace
{
// Whether the segment from (x0, y0) to (x1, y1) has a point in the closed box
// (clipped against each side in turn).
bool segmentReachesBox(double x0, double y0, double x1, double y1, double minX, double minY, double maxX, double maxY)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The answer for the clear cases, without the geometry library: 1 disjoint,
// 0 overlapping, -1 when an edge passes within a hair of the rectangle's
// outline (touching counts as overlapping there) or the input is not finite.
// The rectangle's sides, false when one is not finite.
struct RectangleSides
{
    double MinX, MaxX, MinY, MaxY;
};

bool sidesOf(double x, double y, double width, double height, RectangleSides& sides)
{
    sides = {std::min(x, x + width), std::max(x, x + width), std::min(y, y + height), std::max(y, y + height)};
    return std::isfinite(sides.MinX) && std::isfinite(sides.MaxX) && std::isfinite(sides.MinY) &&
           std::isfinite(sides.MaxY);
}

int clearDisjoint(const Polygon& polygon, double x, double y, double width, double height)
{
    RectangleSides sides;
    if (!sidesOf(x, y, width, height, sides))
        return -1;
    const auto [minX, maxX, minY, maxY] = sides;
    double scale = std::max({1.0, std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    for (double value : polygon) {
        if (!std::isfinite(value))
            return -1;
        scale = std::max(scale, std::fabs(value));
    }
    const double hair = scale * 1e-9;
    if (maxX - minX <= 2.0 * hair || maxY - minY <= 2.0 * hair)
        return -1;
    const std::size_t points = polygon.size() / 2;
    // A corner of the outline well inside the rectangle settles it at once.
    for (std::size_t i = 0; i < points; ++i) {
        const double px = polygon[2 * i];
        const double py = polygon[2 * i + 1];
        if (px > minX + hair && px < maxX - hair && py > minY + hair && py < maxY - hair)
            return 0;
    }
    bool near = false;
    for (std::size_t i = 0; i < points; ++i) {
        const std::size_t j = (i + 1) % points;
        const double x0 = polygon[2 * i];
        const double y0 = polygon[2 * i + 1];
        const double x1 = polygon[2 * j];
        const double y1 = polygon[2 * j + 1];
        // Most edges lie clear of the rectangle.
        if (std::max(x0, x1) < minX - hair || std::min(x0, x1) > maxX + hair || std::max(y0, y1) < minY - hair ||
            std::min(y0, y1) > maxY + hair)
            continue;
        // Through the rectangle's inside: they share inner points.
        if (segmentReachesBox(x0, y0, x1, y1, minX + hair, minY + hair, maxX - hair, maxY - hair))
            return 0;
        if (segmentReachesBox(x0, y0, x1, y1, minX - hair, minY - hair, maxX + hair, maxY + hair))
            near = true;
    }
    if (near)
        return -1;
    // No edge comes near the rectangle: it lies wholly inside the polygon or
    // wholly outside; its corner tells which (crossings of a ray to the right).
    bool inside = false;
    for (std::size_t i = 0, j = points - 1; i < points; j = i++) {
        const double xi = polygon[2 * i];
        const double yi = polygon[2 * i + 1];
        const double xj = polygon[2 * j];
        const double yj = polygon[2 * j + 1];
        if ((yi > minY) != (yj > minY) && minX < (xj - xi) * (minY - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? 0 : 1;
}

// clearDisjoint's answer from the polygon's summary: the same tests, in one
// pass over the edges, passing over each run of edges whose box lies clear of
// the rectangle (no corner inside, no edge near) and, when the run also lies
// wholly above or wholly at or below the rectangle's bottom, crosses no ray
// from its corner.
int clearDisjoint(const Polygon& polygon, const PolygonSummary& summary, double x, double y, double width,
                  double height)
{
    const std::size_t points = polygon.size() / 2;
    const std::size_t runs = (points + PolygonSummary::RunEdges - 1) / PolygonSummary::RunEdges;
    if (!summary.Finite || summary.Runs.size() != runs)
        return clearDisjoint(polygon, x, y, width, height);
    RectangleSides sides;
    if (!sidesOf(x, y, width, height, sides))
        return -1;
    const auto [minX, maxX, minY, maxY] = sides;
    const double scale =
        std::max({1.0, std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY), summary.Magnitude});
    const double hair = scale * 1e-9;
    if (maxX - minX <= 2.0 * hair || maxY - minY <= 2.0 * hair)
        return -1;
    bool near = false;
    bool inside = false;
    for (std::size_t run = 0; run < runs; ++run)
    {
        const PolygonBox& box = summary.Runs[run];
        const bool clear = box.MaxX < minX - hair || box.MinX > maxX + hair || box.MaxY < minY - hair ||
                           box.MinY > maxY + hair;
        if (clear && (box.MinY > minY || box.MaxY <= minY))
            continue;
        const std::size_t first = run * PolygonSummary::RunEdges;
        const std::size_t last = std::min(first + PolygonSummary::RunEdges, points);
        for (std::size_t i = first; i < last; ++i)
        {
            const std::size_t j = i + 1 == points ? 0 : i + 1;
            const double x0 = polygon[2 * i];
            const double y0 = polygon[2 * i + 1];
            const double x1 = polygon[2 * j];
            const double y1 = polygon[2 * j + 1];
            if (!clear)
            {
                if (x0 > minX + hair && x0 < maxX - hair && y0 > minY + hair && y0 < maxY - hair)
                    return 0;
                if (!(std::max(x0, x1) < minX - hair || std::min(x0, x1) > maxX + hair ||
                      std::max(y0, y1) < minY - hair || std::min(y0, y1) > maxY + hair))
                {
                    if (segmentReachesBox(x0, y0, x1, y1, minX + hair, minY + hair, maxX - hair, maxY - hair))
                        return 0;
                    if (segmentReachesBox(x0, y0, x1, y1, minX - hair, minY - hair, maxX + hair, maxY + hair))
                        near = true;
                }
            }
            // The ray test takes each edge from its end back to its start.
            if ((y1 > minY) != (y0 > minY) && minX < (x0 - x1) * (minY - y1) / (y0 - y1) + x1)
                inside = !inside;
        }
    }
    if (near)
        return -1;
    return inside ? 0 : 1;
}
} // namespace

bool GeometryToolbox::IsPolygonRectangleDisjoint(const Polygon& polygon, const PolygonSummary& summary, double x,
                                                 double y, double width, double height)
{
    if (polygon.size() < 6)
        return false;
    const int clear = clearDisjoint(polygon, summary, x, y, width, height);
    if (clear >= 0)
        return clear == 1;
    return IsPolygonRectangleDisjoint(polygon, x, y, width, height);
}

bool GeometryToolbox::IsPolygonRectangleDisjoint(const Polygon& polygon, double x, double y, double width,
                                                 double height)
{
    if (polygon.size() < 6)
        return false;
    const int clear = clearDisjoint(polygon, x, y, width, height);
    if (clear >= 0)
        return clear == 1;
    try
    {
        return bg::disjoint(toBoostPolygon(polygon), rectangleToBoostPolygon(x, y, width, height));
    }
    catch (const std::exception&)
    {
        // Input the library cannot handle (self-crossing outlines, NaN):
        // treated as no overlap.
        return true;
    }
}

double GeometryToolbox::PolygonPolygonIntersectionArea(const Polygon& polygon1, const Polygon& polygon2)
{
    if (polygon1.size() < 6 || polygon2.size() < 6)
        return 0.0;
    try
    {
        const BoostPolygon first = toBoostPolygon(polygon1);
        const BoostPolygon second = toBoostPolygon(polygon2);
        if (bg::disjoint(first, second))
            return 0.0;
        std::vector<BoostPolygon> pieces;
        bg::intersection(first, second, pieces);
        double area = 0.0;
        for (const BoostPolygon& piece : pieces)
            area += bg::area(piece);
        return area;
    }
    catch (const std::exception&)
    {
        // Input the library cannot handle: treated as no overlap.
        return 0.0;
    }
}
