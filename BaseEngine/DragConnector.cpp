#include "BaseEngine/DragConnector.h"

#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

#include <array>
#include <optional>
#include <utility>

namespace
{
// Face colours (hue, saturation, brightness) by state.
constexpr double kSelectedHue = 0.34, kSelectedSaturation = 0.72, kSelectedBrightness = 0.24;
constexpr double kHoveredHue = 0.094, kHoveredSaturation = 0.72, kHoveredBrightness = 0.72;
constexpr double kRestingHue = 0.17, kRestingSaturation = 0.24, kRestingBrightness = 0.48;

// The arrow glyphs of the handles (right, up, left, down), as few fonts have
// them, are drawn as triangles of the glyph's size.
constexpr std::array<const char*, 4> kArrowGlyphs = {"\u2BC8", "\u2BC5", "\u2BC7", "\u2BC6"};
// The triangle's side as a part of the font size (the glyph's em).
constexpr double kArrowSidePerEm = 0.55;

std::optional<std::size_t> arrowIndex(const std::string& text)
{
    for (std::size_t i = 0; i < kArrowGlyphs.size(); ++i)
        if (text == kArrowGlyphs[i])
            return i;
    return std::nullopt;
}

// A black triangle centred in the width x height face at the top left,
// pointing right, up, left or down (bitmap rows run downwards).
void drawArrow(QImage& bitmap, std::size_t direction, double width, double height, double fontSize)
{
    const double side = kArrowSidePerEm * fontSize;
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // Pointing right; the others are turns of it about the centre. The
    // triangle's centroid sits on the centre.
    const double back = side / 3.0;
    const double tip = 2.0 * side / 3.0;
    const double half = side / 2.0;
    QPolygonF triangle;
    triangle << QPointF(-back, -half) << QPointF(tip, 0.0) << QPointF(-back, half);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(cx, cy);
    painter.rotate(-90.0 * static_cast<double>(direction));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 255));
    painter.drawPolygon(triangle);
}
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
    const auto arrow = arrowIndex(text_);
    QImage bitmap = InterfaceToolbox::ConvertTextToBitmapTexture(arrow ? std::string() : text_, width_, height_,
                                                                 textTextureWidth_, textTextureHeight_,
                                                                 PrimaryWindow::GetFontSize(), &black, &format, false);
    if (arrow && !bitmap.isNull())
        drawArrow(bitmap, *arrow, width_, height_, PrimaryWindow::GetFontSize());
    return bitmap;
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
