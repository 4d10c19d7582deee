#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A polygon: x0, y0, x1, y1, ... (n points, 2n values), implicitly closed (the
// last point joins the first). Page coordinates, y pointing up.
using Polygon = std::vector<double>;

// Where a vector v lies relative to a vector u.
enum class VectorOrientation : std::int32_t
{
    Left = 0,
    Collinear = 1,
    Right = 2,
};

// The signed angle from u to v in radians, in -pi..pi (positive counter-clockwise).
// A zero vector gives 0.
double vectorAngle(double ux, double uy, double vx, double vy);

// A polygon's bounding box; Valid is false for fewer than three points.
struct PolygonBox
{
    bool Valid = false;
    double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
};

// What the polygon-rectangle overlap test keeps of a polygon that it tests
// against many rectangles (GeometryToolbox::Summarize).
struct PolygonSummary
{
    // The edges of a run: run r holds the edges that start at points
    // r * RunEdges up to (r + 1) * RunEdges - 1.
    static constexpr std::size_t RunEdges = 8;
    PolygonBox Box;
    // Every value of the polygon is finite.
    bool Finite = false;
    // The largest magnitude of its values (when finite).
    double Magnitude = 0.0;
    // Each run's box: the points its edges join (when finite).
    std::vector<PolygonBox> Runs;
};

// Plane geometry used by the model, the shapes, the renderer and the editor.
// A segment is x1, y1, x2, y2 (at least four values).
class GeometryToolbox
{
public:
    GeometryToolbox() = delete;

    static VectorOrientation DetermineVectorOrientation(double ux, double uy, double vx, double vy);
    // Winding-number test; points on the bottom and left edges of a square
    // count as inside, those on its top and right edges as outside.
    static bool IsPointInPolygon(double x, double y, const Polygon& polygon);
    static double LineSegmentLength(const std::vector<double>& segment);
    static double PointLineSegmentDistance(double x, double y, const std::vector<double>& segment);
    static double PointPointDistance(double x1, double y1, double x2, double y2);
    // 145 points of the circle inscribed in the square of side min(width, height)
    // with its corner at the origin: angle 0, then 360 down to 2.5 degrees
    // in steps of 2.5 (so the first two points coincide).
    static Polygon CreateCirclePolygon(double width, double height);
    // numberOfOutputPoints points strictly between start and end (x, y pairs).
    static std::vector<double> CreateQuadraticBezierCurve(double startX, double startY,
                                                          double controlX, double controlY,
                                                          double endX, double endY,
                                                          int numberOfOutputPoints);
    // The same points appended to points.
    static void AppendQuadraticBezierCurve(std::vector<double>& points, double startX, double startY,
                                           double controlX, double controlY, double endX, double endY,
                                           int numberOfOutputPoints);
    static PolygonBox BoxOf(const Polygon& polygon);
    static PolygonSummary Summarize(const Polygon& polygon);
    // Never negative, whatever the direction of the points.
    static double PolygonArea(const Polygon& polygon);
    // The two overlap tests take polygons in either direction. Disjoint is false
    // for a polygon of fewer than three points; input the geometry library
    // rejects (infinite coordinates) counts as no overlap.
    static bool IsPolygonRectangleDisjoint(const Polygon& polygon, double x, double y,
                                           double width, double height);
    // The same answer for a polygon and its Summarize, passing over the runs
    // of edges that lie clear of the rectangle.
    static bool IsPolygonRectangleDisjoint(const Polygon& polygon, const PolygonSummary& summary, double x,
                                           double y, double width, double height);
    // 0 when either polygon has fewer than three points, and for rejected input.
    static double PolygonPolygonIntersectionArea(const Polygon& polygon1, const Polygon& polygon2);
};
