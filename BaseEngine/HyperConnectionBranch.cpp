#include "BaseEngine/HyperConnectionBranch.h"

#include <algorithm>
#include <cmath>

#include "BaseEngine/Book.h"
#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"

namespace
{
// Corners are rounded over at most this many page pixels (times the pixel scale).
constexpr double kCornerRadius = 20.0;
// The hover test's reach and the size below which the elements' own outlines
// take precedence over the branch, in page pixels.
constexpr double kCloseDistance = 20.0;
constexpr double kSmallElementSize = 60.0;
// Labels are at most this many pixels (times the pixel scale) on a side; their
// textures at most this many pixels in all.
constexpr double kMaxLabelSide = 256.0;
constexpr double kNarrowTextureSide = 64.0;
constexpr long kMaxLabelTexturePixels = 16384;
// The label keeps clear of an arrow head this long.
constexpr double kArrowClearance = 20.0;

const Polygon& outlineOf(const PageElement* element)
{
    static const Polygon none;
    return element ? element->GetOutline() : none;
}

const PolygonSummary& outlineSummaryOf(const PageElement* element)
{
    static const PolygonSummary none;
    return element ? element->GetOutlineSummary() : none;
}

// Whether the outline's bounding box and the rectangle share no point: then
// the outline and the rectangle are disjoint too. False when unsure (NaN,
// fewer than three points).
bool boxesApart(const PolygonBox& box, double x, double y, double width, double height)
{
    if (!box.Valid)
        return false;
    const double left = std::min(x, x + width);
    const double right = std::max(x, x + width);
    const double bottom = std::min(y, y + height);
    const double top = std::max(y, y + height);
    return box.MaxX < left || box.MinX > right || box.MaxY < bottom || box.MinY > top;
}

bool isSmall(const PageElement* element)
{
    return element && (element->GetWidth() < kSmallElementSize || element->GetHeight() < kSmallElementSize);
}
}

HyperConnectionBranch::HyperConnectionBranch(PageElement* source)
    : Source(source), LabelTexture(GlTextures::Generate())
{
}

HyperConnectionBranch::~HyperConnectionBranch()
{
    detach();
    GlTextures::Delete(LabelTexture);
}

Page* HyperConnectionBranch::GetPage() const
{
    if (Source && Source->GetPage())
        return Source->GetPage();
    if (Connection && Connection->Target)
        return Connection->Target->GetPage();
    return nullptr;
}

void HyperConnectionBranch::clearRenderedGeometry() const
{
    if (Page* page = GetPage())
        page->ClearRenderedGeometry();
}

void HyperConnectionBranch::SetSourceConnectionPoint(Point point)
{
    sourceConnectionPoint_ = point;
    clearRenderedGeometry();
}

void HyperConnectionBranch::SetSourceConnectionDirection(ConnectionDirection direction)
{
    sourceConnectionDirection_ = direction;
    clearRenderedGeometry();
}

void HyperConnectionBranch::detach()
{
    if (Page* page = GetPage())
    {
        page->ClearRenderedGeometry();
        if (page->GetSelectedBranch() == this)
            page->SetSelectedBranch(nullptr);
        if (page->GetHoveredBranch() == this)
            page->SetHoveredBranch(nullptr);
    }
    if (Source)
    {
        auto& outBranches = Source->GetOutBranches();
        outBranches.erase(std::remove(outBranches.begin(), outBranches.end(), this), outBranches.end());
        Source = nullptr;
    }
}

void HyperConnectionBranch::markBookDirty() const
{
    Page* page = GetPage();
    if (page && page->GetBook())
        page->GetBook()->SetIsDirty(true, true);
}

HyperConnectionBranch::Point HyperConnectionBranch::GetEndPoint() const
{
    if (!Connection)
        return sourceConnectionPoint_;
    return Connection->GetBranchEndPoint();
}

void HyperConnectionBranch::SetMidPoints(std::vector<double> midPoints)
{
    midPoints_ = std::move(midPoints);
    calculateMidPointsCurve();
    clearRenderedGeometry();
}

void HyperConnectionBranch::setCorners(std::initializer_list<double> corners)
{
    midPoints_.assign(corners);
    calculateMidPointsCurve();
    clearRenderedGeometry();
}

void HyperConnectionBranch::calculateMidPointsCurve()
{
    midPointsCurve_.clear();
    const size_t corners = midPoints_.size() / 2;
    if (corners == 0)
        return;
    const Point end = GetEndPoint();
    const double maxCut = kCornerRadius * PrimaryWindow::GetPixelScale();
    // Room for every corner's two cut points and its curve between them.
    if (maxCut >= 0.0 && maxCut < 1e6)
        midPointsCurve_.reserve(corners * (4 + 2 * static_cast<std::size_t>(maxCut / 2.0)));
    for (size_t i = 0; i < corners; ++i)
    {
        const double kx = midPoints_[2 * i];
        const double ky = midPoints_[2 * i + 1];
        const double px = i == 0 ? sourceConnectionPoint_.first : midPoints_[2 * i - 2];
        const double py = i == 0 ? sourceConnectionPoint_.second : midPoints_[2 * i - 1];
        const double nx = i + 1 == corners ? end.first : midPoints_[2 * i + 2];
        const double ny = i + 1 == corners ? end.second : midPoints_[2 * i + 3];
        const double d1 = GeometryToolbox::PointPointDistance(px, py, kx, ky);
        const double d2 = GeometryToolbox::PointPointDistance(nx, ny, kx, ky);
        const double cut = std::min({maxCut, d1, d2});
        // A short leg (or a degenerate, non-finite one) keeps the corner sharp;
        // otherwise d1 and d2 are finite and at least 1, so the divisions below
        // are safe and give no NaN.
        if (!(cut >= 1.0) || !std::isfinite(d1) || !std::isfinite(d2))
        {
            midPointsCurve_.push_back(kx);
            midPointsCurve_.push_back(ky);
            continue;
        }
        const double startX = kx + cut * (px - kx) / d1;
        const double startY = ky + cut * (py - ky) / d1;
        const double endX = kx + cut * (nx - kx) / d2;
        const double endY = ky + cut * (ny - ky) / d2;
        midPointsCurve_.push_back(startX);
        midPointsCurve_.push_back(startY);
        GeometryToolbox::AppendQuadraticBezierCurve(midPointsCurve_, startX, startY, kx, ky, endX, endY,
                                                    static_cast<int>(std::trunc(cut / 2.0)));
        midPointsCurve_.push_back(endX);
        midPointsCurve_.push_back(endY);
    }
}

bool HyperConnectionBranch::IsPointCloseToBranch(double x, double y) const
{
    const PageElement* target = Connection ? Connection->Target : nullptr;
    if (isSmall(Source) || isSmall(target))
    {
        if (Source && GeometryToolbox::IsPointInPolygon(x, y, outlineOf(Source)))
            return false;
        if (target && GeometryToolbox::IsPointInPolygon(x, y, outlineOf(target)))
            return false;
    }

    std::vector<double> path;
    path.reserve(midPoints_.size() + 6);
    path.push_back(sourceConnectionPoint_.first);
    path.push_back(sourceConnectionPoint_.second);
    path.insert(path.end(), midPoints_.begin(), midPoints_.end());
    if (Connection)
    {
        if (Connection->Branches.size() > 1)
        {
            path.push_back(Connection->GetBranchingPoint().first);
            path.push_back(Connection->GetBranchingPoint().second);
        }
        path.push_back(Connection->GetTargetConnectionPoint().first);
        path.push_back(Connection->GetTargetConnectionPoint().second);
    }
    for (size_t i = 0; i + 3 < path.size(); i += 2)
    {
        const std::vector<double> segment{path[i], path[i + 1], path[i + 2], path[i + 3]};
        if (GeometryToolbox::PointLineSegmentDistance(x, y, segment) < kCloseDistance)
            return true;
    }
    return false;
}

void HyperConnectionBranch::SetLabelText(const std::string& text, bool calculateLabelPosition)
{
    const bool changed = text != labelText_;
    labelText_ = text;
    if (changed)
        markBookDirty();
    clearRenderedGeometry();
    if (labelText_.empty())
        return;
    measureLabel();
    if (calculateLabelPosition)
        CalculateLabelPosition();
}

void HyperConnectionBranch::measureLabel()
{
    InterfaceToolbox::MeasureLabel(labelText_, PrimaryWindow::GetFontSizeLabel(), this);
    labelTextureStale_ = true;
}

void HyperConnectionBranch::PrepareLabelTexture()
{
    if (!labelTextureStale_)
        return;
    labelTextureStale_ = false;
    if (!labelText_.empty())
        drawLabel();
}

void HyperConnectionBranch::ReleaseLabelTexture()
{
    if (labelTextureStale_ || labelText_.empty() || LabelTexture == 0 || !OpenGlContext::HasCurrent())
        return;
    GlTextures::Delete(LabelTexture);
    LabelTexture = GlTextures::Generate();
    labelTextureStale_ = LabelTexture != 0;
    clearRenderedGeometry();
}

void HyperConnectionBranch::drawLabel()
{
    // Measures the text (SetLabelSize) and draws it at the label texture's size.
    const QImage bitmap =
        InterfaceToolbox::ConvertLabelToBitmapTexture(labelText_, PrimaryWindow::GetFontSizeLabel(), this);
    if (bitmap.isNull())
        return;
    const QImage argb = bitmap.format() == QImage::Format_ARGB32 ? bitmap
                                                                  : bitmap.convertToFormat(QImage::Format_ARGB32);
    GlTextures::UploadBgra(LabelTexture, argb.constBits(), argb.width(), argb.height(),
                           static_cast<int>(argb.bytesPerLine() / 4));
}

void HyperConnectionBranch::SetLabelSize(int width, int height)
{
    const double scale = PrimaryWindow::GetPixelScale();
    const int maxSide = static_cast<int>(std::trunc(kMaxLabelSide * scale));
    labelWidth_ = std::max(0, std::min(width, maxSide));
    labelHeight_ = std::max(0, std::min(height, maxSide));

    int textureWidth = 8;
    int textureHeight = 8;
    if (labelWidth_ > 8 || labelHeight_ > 8)
    {
        while (textureWidth < labelWidth_)
            textureWidth *= 2;
        while (textureHeight < labelHeight_)
            textureHeight *= 2;
    }
    if (static_cast<long>(textureWidth) * textureHeight > kMaxLabelTexturePixels)
    {
        const int narrow = static_cast<int>(std::trunc(kNarrowTextureSide * scale));
        const int wide = static_cast<int>(std::trunc(kMaxLabelSide * scale));
        if (textureWidth < textureHeight)
        {
            textureWidth = narrow;
            textureHeight = wide;
        }
        else
        {
            textureWidth = wide;
            textureHeight = narrow;
        }
        labelWidth_ = std::min(labelWidth_, textureWidth);
        labelHeight_ = std::min(labelHeight_, textureHeight);
    }
    labelTextureWidth_ = textureWidth;
    labelTextureHeight_ = textureHeight;
}

void HyperConnectionBranch::CalculateLabelPosition()
{
    if (!Connection)
        return;
    const double scale = PrimaryWindow::GetPixelScale();
    double margin1 = 10.0 * scale;
    const double margin2 = 5.0 * scale;
    const double w = labelWidth_;
    const double h = labelHeight_;
    const bool oneBranch = Connection->Branches.size() == 1;

    double rx = 0.0;
    double ry = 0.0;
    ConnectionDirection side = ConnectionDirection::STRAIGHT;
    // The element whose outline the label keeps clear of.
    const PageElement* tested = nullptr;
    bool testOverlap = false;
    if (TheLabelPosition == LabelPosition::BEGINNING)
    {
        rx = sourceConnectionPoint_.first;
        ry = sourceConnectionPoint_.second;
        side = sourceConnectionDirection_;
        tested = Source;
        testOverlap = true;
    }
    else
    {
        if (oneBranch)
        {
            rx = Connection->GetTargetConnectionPoint().first;
            ry = Connection->GetTargetConnectionPoint().second;
            if (Connection->ShowArrow)
                margin1 += kArrowClearance;
            tested = Connection->Target;
            testOverlap = true;
        }
        else if (midPoints_.size() >= 2)
        {
            rx = midPoints_[midPoints_.size() - 2];
            ry = midPoints_[midPoints_.size() - 1];
        }
        else
        {
            rx = Connection->GetBranchingPoint().first;
            ry = Connection->GetBranchingPoint().second;
        }
        side = Connection->GetTargetConnectionDirection();
    }

    // The boxes first: most labels lie clear of the outline's box.
    auto overlaps = [&](double lx, double ly) {
        if (!testOverlap)
            return false;
        const PolygonSummary& summary = outlineSummaryOf(tested);
        return !boxesApart(summary.Box, lx, ly, w, h) &&
               !GeometryToolbox::IsPolygonRectangleDisjoint(outlineOf(tested), summary, lx, ly, w, h);
    };
    double lx = labelX_;
    double ly = labelY_;
    switch (side)
    {
    case ConnectionDirection::RIGHT:
    case ConnectionDirection::LEFT:
        lx = side == ConnectionDirection::RIGHT ? rx + margin1 : rx - margin1 - w;
        ly = ry + margin2;
        if (overlaps(lx, ly))
            ly -= h + 2.0 * margin2;
        break;
    case ConnectionDirection::TOP:
    case ConnectionDirection::BOTTOM:
        lx = rx + margin2;
        ly = side == ConnectionDirection::TOP ? ry + margin1 : ry - margin1 - h;
        if (overlaps(lx, ly))
            lx -= w + 2.0 * margin2;
        break;
    case ConnectionDirection::STRAIGHT:
        break;
    }
    labelX_ = lx;
    labelY_ = ly;
    clearRenderedGeometry();
}

void HyperConnectionBranch::SetLabelStyle(bool isBold, bool isItalic, bool isUnderline, bool isStrikethrough)
{
    LabelIsBold = isBold;
    LabelIsItalic = isItalic;
    LabelIsUnderline = isUnderline;
    LabelIsStrikethrough = isStrikethrough;
    if (!labelText_.empty())
    {
        measureLabel();
        CalculateLabelPosition();
    }
    clearRenderedGeometry();
    markBookDirty();
}

void HyperConnectionBranch::SetLabelPosition(LabelPosition position)
{
    TheLabelPosition = position;
    CalculateLabelPosition();
    clearRenderedGeometry();
    markBookDirty();
}

void HyperConnectionBranch::ClearMemory()
{
    midPoints_.clear();
    midPointsCurve_.clear();
    GlTextures::Delete(LabelTexture);
    LabelTexture = 0;
    labelTextureStale_ = false;
    clearRenderedGeometry();
}
