#include "BaseEngine/DragConnector.h"

#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/InterfaceToolbox.h"
#include "InterfaceEngine/PrimaryWindow.h"
#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"

#include <utility>

namespace
{
// Face colours (hue, saturation, brightness) by state.
constexpr double kSelectedHue = 0.34, kSelectedSaturation = 0.72, kSelectedBrightness = 0.24;
constexpr double kHoveredHue = 0.094, kHoveredSaturation = 0.72, kHoveredBrightness = 0.72;
constexpr double kRestingHue = 0.17, kRestingSaturation = 0.24, kRestingBrightness = 0.48;
}

DragConnector::DragConnector(double x, double y, double width, double height, std::string text,
                             PageElement* pageElement)
    : pageElement_(pageElement), width_(width), height_(height), x_(x), y_(y), text_(std::move(text)),
      polygon_(GeometryToolbox::CreateCirclePolygon(width, height))
{
}

DragConnector::~DragConnector()
{
    if (isTextureGenerated_)
        GlTextures::Delete(TextTexture);
}

void DragConnector::MoveTo(double x, double y)
{
    x_ = x;
    y_ = y;
}

void DragConnector::SetIsSelected(bool isSelected)
{
    if (isSelected == isSelected_)
        return;
    isSelected_ = isSelected;
    UpdateTextTexture();
}

void DragConnector::SetIsHovered(bool isHovered)
{
    if (isHovered == isHovered_)
        return;
    isHovered_ = isHovered;
    UpdateTextTexture();
}

std::unique_ptr<TalvermindColor> DragConnector::CreateStateColor() const
{
    if (isSelected_)
        return std::make_unique<TalvermindColor>(kSelectedHue, kSelectedSaturation, kSelectedBrightness, 255);
    if (isHovered_)
        return std::make_unique<TalvermindColor>(kHoveredHue, kHoveredSaturation, kHoveredBrightness, 255);
    return std::make_unique<TalvermindColor>(kRestingHue, kRestingSaturation, kRestingBrightness, 255);
}

QImage DragConnector::CreateTextBitmap() const
{
    PageElementFormat format;
    auto color = CreateStateColor();
    auto contrast = color->ContrastColor();
    format.Background = std::make_unique<TalvermindBrush>(GradientStyle::LINEAR_DOWN, std::move(color),
                                                          std::move(contrast));
    format.TheAlignment = PageElementAlignment::CENTER;
    const TalvermindColor black(0.0, 0.0, 0.0, 255);
    return InterfaceToolbox::ConvertTextToBitmapTexture(text_, width_, height_, textTextureWidth_,
                                                        textTextureHeight_, PrimaryWindow::GetFontSize(), &black,
                                                        &format, false);
}

void DragConnector::UpdateTextTexture()
{
    // Texture names belong to a context: without one there is nothing to
    // build into (the shell builds the textures once its context exists).
    if (!OpenGlContext::HasCurrent())
        return;
    if (!isTextureGenerated_)
    {
        TextTexture = GlTextures::Generate();
        isTextureGenerated_ = TextTexture != 0;
        if (!isTextureGenerated_)
            return;
    }
    InterfaceToolbox::UploadBitmapToTexture(TextTexture, CreateTextBitmap());
    ++textureBuildCount_;
}

Polygon DragConnector::GetMovedPolygon() const
{
    Polygon moved(polygon_.size());
    for (std::size_t i = 0; i < polygon_.size(); ++i)
        moved[i] = polygon_[i] + ((i % 2 == 0) ? x_ : y_);
    return moved;
}
