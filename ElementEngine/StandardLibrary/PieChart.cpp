#include "ElementEngine/StandardLibrary/PieChart.h"

#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Images.h"
#include "InterfaceEngine/PrimaryWindow.h"

#include <algorithm>
#include <utility>

PieChart::PieChart(std::string name, const std::string& svgPath, double referenceWidth, double referenceHeight,
                   std::vector<double> directionPercents)
    : SimpleElement(std::move(name), svgPath, referenceWidth, referenceHeight, std::move(directionPercents))
{
    RequiresData = true;
    TheIcon = Images::Image103;
}

QImage PieChart::CreateDataTexture(PageElement* pageElement) const
{
    // The legend bitmap of the element's texture size; the legend itself is
    // not drawn yet, so it stays fully transparent.
    if (pageElement == nullptr)
        return QImage();
    QImage image(std::max(1, pageElement->GetTextTextureWidth()), std::max(1, pageElement->GetTextTextureHeight()),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

double PieChart::GetTextTextureOffsetX(double width, double height) const
{
    return std::min(width, height);
}

double PieChart::GetTextTextureOffsetY(double width, double height) const
{
    // The editor's value until the interaction engine reports playing
    // presentations (InteractionEngine::IsPresentingOrIsVideoRendering).
    const bool isPresenting = false;
    return ComputeTextTextureOffsetY(width, height, isPresenting, PrimaryWindow::GetPixelScale());
}

double PieChart::ComputeTextTextureOffsetY(double width, double height, bool isPresenting, double pixelScale)
{
    if (!isPresenting)
        return 0.0;
    return std::max(0.0, std::min(width, height) / 2.0 - 40.0 * pixelScale);
}
