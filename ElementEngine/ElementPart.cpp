/*
 * Fits a part's polygon, stored as alternating x and y values, from its reference size into an
 * element box. scaleAxis chooses a scale, offset and origin for each axis from the part's flags,
 * and GetScaledPolygon applies them to every coordinate. GetScaledRectangle reduces that result to
 * a bounding rectangle in whole pixels.
 */
#include "ElementEngine/ElementPart.h"

#include <algorithm>
#include <cmath>

namespace
{
// Smallest and largest value over every second entry, starting at `first`.
void findExtent(const ::Polygon& polygon, std::size_t first, double& minValue, double& maxValue)
{
    // These zeros remain only for an empty polygon; the first entry replaces both.
    minValue = 0.0;
    maxValue = 0.0;
    bool any = false;
    for (std::size_t i = first; i < polygon.size(); i += 2) {
        if (!any || polygon[i] < minValue)
            minValue = polygon[i];
        if (!any || polygon[i] > maxValue)
            maxValue = polygon[i];
        any = true;
    }
}

// The scale, offset and scale origin along one axis. `stayLow`/`stayHigh` keep
// the reference size at the low (left, bottom) or high (right, top) side;
// `fillLow`/`fillHigh` let the part grow towards that side.
struct AxisScale
{
    // A value v lands at box origin + offset + (v - origin) * scale.
    double scale;
    double offset = 0.0;
    double origin = 0.0;
};

AxisScale scaleAxis(const ::Polygon& polygon, std::size_t first, double size, double referenceSize,
                    bool scaleNormal, bool stayLow, bool stayHigh, bool fillLow, bool fillHigh)
{
    AxisScale axis{size / referenceSize};
    // Below the reference size the flags do not count and everything shrinks in proportion. The
    // tolerance lets an equal size pass despite rounding.
    if (scaleNormal || !(size > referenceSize - 1e-8))
        return axis;
    double minValue;
    double maxValue;
    findExtent(polygon, first, minValue, maxValue);
    if (stayLow) {
        axis.scale = 1.0;
    } else if (stayHigh) {
        axis.scale = 1.0;
        // With reference 100 and size 150, a vertex at 90 moves to 140, still 10 from the high
        // edge.
        axis.offset = size - referenceSize;
    } else if (fillLow && fillHigh) {
        // Keeps both margins: for a part from 20 to 80, reference 100 and size 150, the scale is
        // 110 / 60 and the part runs from 20 to 130.
        axis.scale = (size + maxValue - referenceSize - minValue) / (maxValue - minValue);
        axis.offset = axis.origin = minValue;
    } else if (fillHigh) {
        // The low end stays put and the reference edge meets the box edge: from 20, 100 becomes
        // 180 at size 180.
        axis.scale = (size - minValue) / (referenceSize - minValue);
        axis.offset = axis.origin = minValue;
    } else if (fillLow) {
        // Keeps the high margin: 80 of 100 becomes 160 of 180.
        axis.scale = (size + maxValue - referenceSize) / maxValue;
    }
    return axis;
}

// Whole pixels of a value that is already whole up to rounding.
int toInt(double value)
{
    // The 0.1 lifts a value such as 6.9999999 to 7 before rounding down.
    return static_cast<int>(std::floor(value + 0.1));
}
} // namespace

::Polygon ElementPart::GetScaledPolygon(double x, double y, double width, double height,
                                        double referenceWidth, double referenceHeight) const
{
    const AxisScale horizontal = scaleAxis(Polygon, 0, width, referenceWidth, ScaleNormal, StayLeftInScale,
                                           StayRightInScale, FillLeftInScale, FillRightInScale);
    const AxisScale vertical = scaleAxis(Polygon, 1, height, referenceHeight, ScaleNormal, StayBottomInScale,
                                         StayTopInScale, FillBottomInScale, FillTopInScale);
    ::Polygon scaled(Polygon.size());
    for (std::size_t i = 0; i < Polygon.size(); ++i) {
        const AxisScale& axis = (i % 2 == 0) ? horizontal : vertical;
        const double origin = (i % 2 == 0) ? x : y;
        scaled[i] = origin + axis.offset + (Polygon[i] - axis.origin) * axis.scale;
    }
    return scaled;
}

void ElementPart::GetScaledRectangle(double x, double y, double width, double height, double referenceWidth,
                                     double referenceHeight, int& xOut, int& yOut, int& widthOut,
                                     int& heightOut) const
{
    const ::Polygon scaled = GetScaledPolygon(x, y, width, height, referenceWidth, referenceHeight);
    double minX;
    double maxX;
    double minY;
    double maxY;
    findExtent(scaled, 0, minX, maxX);
    findExtent(scaled, 1, minY, maxY);
    // Positions are relative to the box corner. Rounding the start down and the size up covers the
    // part: 2.6 to 7.2 gives start 2 and width 6.
    const double left = std::floor(minX - x);
    const double bottom = std::floor(minY - y);
    xOut = toInt(left);
    yOut = toInt(bottom);
    widthOut = toInt(std::ceil(maxX - x - left));
    heightOut = toInt(std::ceil(maxY - y - bottom));
}

ElementPart ElementPart::Clone() const
{
    return *this;
}
