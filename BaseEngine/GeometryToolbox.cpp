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
    if (numberOfOutputPoints <= 0)
        return points;
    points.reserve(2 * static_cast<std::size_t>(numberOfOutputPoints));
    const double parts = numberOfOutputPoints + 1.0;
    for (int i = 1; i <= numberOfOutputPoints; ++i)
    {
        const double t = i / parts;
        const double a = (1.0 - t) * (1.0 - t);
        const double b = 2.0 * (1.0 - t) * t;
        const double c = t * t;
        points.push_back(a * startX + b * controlX + c * endX);
        points.push_back(a * startY + b * controlY + c * endY);
    }
    return points;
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

bool GeometryToolbox::IsPolygonRectangleDisjoint(const Polygon& polygon, double x, double y, double width,
                                                 double height)
{
    if (polygon.size() < 6)
        return false;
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
