#pragma once

#include "ElementEngine/SimpleElement.h"

#include <string>
#include <vector>

// The shape kind that shows a data source: a disc divided into slices, one per
// row, with a legend beside it. Its outline, connection points and 3D
// polygons are those of its SimpleElement outline.
class PieChart : public SimpleElement
{
public:
    PieChart(std::string name, const std::string& svgPath, double referenceWidth, double referenceHeight,
             std::vector<double> directionPercents);

    // The legend bitmap of the element's texture size (32-bit ARGB),
    // transparent where nothing is drawn.
    QImage CreateDataTexture(PageElement* pageElement) const override;
    // The legend begins at the right edge of the disc, min(width, height).
    double GetTextTextureOffsetX(double width, double height) const override;
    // While presenting, the legend starts 40 x pixel scale above the disc's
    // centre line (never above the element's top); otherwise 0.
    double GetTextTextureOffsetY(double width, double height) const override;

    // The vertical offset for a given presentation state and pixel scale.
    static double ComputeTextTextureOffsetY(double width, double height, bool isPresenting,
                                            double pixelScale);
};
