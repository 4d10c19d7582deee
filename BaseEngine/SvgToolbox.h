#pragma once

#include "BaseEngine/GeometryToolbox.h"

#include <string>
#include <vector>

// Path strings (a subset of SVG 1.1 path data, one command or number per
// whitespace-separated token) to polygons and outline positions.
class SvgToolbox
{
public:
    SvgToolbox() = delete;

    // The sampled outline of the path (curves in 18 parts, arcs one point per
    // 2.5 degrees); the closing edge back to the first point is implicit.
    static Polygon ConvertSvgPathToPolygon(const std::string& path);
    // For a path marked with U (left), I (top), O (right) and P (bottom) where
    // the connection sides begin: the eight outline positions, as fractions of
    // the outline's length, of the shrunk ranges in the order left start, left
    // end, top start, top end, right start, right end, bottom start, bottom end.
    static std::vector<double> GetAugmentedSvgPathPercents(const std::string& markedPath);
};
