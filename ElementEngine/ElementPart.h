#pragma once

#include "BaseEngine/GeometryToolbox.h"

// One polygon of a shape that is filled and outlined on its own, in the
// shape's reference frame, and that may resist proportional scaling: while
// ScaleNormal is false and the element is at least as wide (high) as the
// reference frame, the Stay flags keep the part's reference size and the Fill
// flags let it take up what the fixed parts leave.
class ElementPart
{
public:
    ElementPart() = default;

    // The part's polygon in the shape's reference frame.
    ::Polygon Polygon;
    // The part scales proportionally; the flags below have no effect then.
    bool ScaleNormal = true;
    bool StayLeftInScale = false;
    bool StayRightInScale = false;
    bool FillRightInScale = false;
    bool FillLeftInScale = false;
    bool StayTopInScale = false;
    bool StayBottomInScale = false;
    bool FillTopInScale = false;
    bool FillBottomInScale = false;

    // The part scaled into the box (x, y, width, height) from a reference frame
    // of referenceWidth by referenceHeight.
    ::Polygon GetScaledPolygon(double x, double y, double width, double height,
                               double referenceWidth, double referenceHeight) const;
    // The whole-pixel bounding rectangle of the scaled part, relative to (x, y)
    // (y up, as the page).
    void GetScaledRectangle(double x, double y, double width, double height, double referenceWidth,
                            double referenceHeight, int& xOut, int& yOut, int& widthOut,
                            int& heightOut) const;
    // A copy with its own polygon and the same flags.
    ElementPart Clone() const;
};
