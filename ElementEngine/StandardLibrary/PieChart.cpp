#include "ElementEngine/StandardLibrary/PieChart.h"

#include <algorithm>
#include <utility>

PieChart::PieChart(std::string name, const std::string& svgPath, double referenceWidth, double referenceHeight,
                   std::vector<double> directionPercents)
    : SimpleElement(std::move(name), svgPath, referenceWidth, referenceHeight, std::move(directionPercents))
{
    RequiresData = true;
}

QImage PieChart::CreateDataTexture(PageElement* pageElement) const
{
    // The legend is not drawn yet: an empty bitmap.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

double PieChart::GetTextTextureOffsetX(double width, double height) const
{
    return std::min(width, height);
}

double PieChart::GetTextTextureOffsetY(double width, double height) const
{
    return ComputeTextTextureOffsetY(width, height, false, 1.0);
}

double PieChart::ComputeTextTextureOffsetY(double width, double height, bool isPresenting, double pixelScale)
{
    if (!isPresenting)
        return 0.0;
    return std::max(0.0, std::min(width, height) / 2.0 - 40.0 * pixelScale);
}
