/*
 * Draws an element's data rows as a pie with a legend to its right. ComputeSliceValues reduces the
 * rows to one value per slice, and the rotation, the slice polygons and the legend lines are
 * derived from those values, so slice, colour and legend entry share one index. A
 * PresentationState read from the interaction engine selects the current row, or the two rows of a
 * transition: the pie turns towards it and the legend lists it. RenderChart draws the slices and
 * then the quad carrying the legend texture, whose image CreateLegendBitmap paints separately.
 */
#include "ElementEngine/StandardLibrary/PieChart.h"

#include "BaseEngine/Data.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/Presentation.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPaintDevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Used in 3D only, where the slices stand apart; in 2D they touch.
constexpr double kSliceGapDegrees = 2.0;
// One arc step per 2.5 degrees; the tolerance keeps whole multiples of 2.5
// degrees (a half disc: 72 steps) from losing a step to rounding.
constexpr double kArcStepsPerHalfTurn = 72.0;
constexpr double kArcStepTolerance = 1e-9;
// Depth at the reference size; renderSlices3d scales it with the element.
constexpr double kExtrusionDepth = 10.0;
// CreatePalette makes two colours of each hue, 12 in all. Slices index the palette directly, so
// SliceColorCount must not exceed that number.
const double kPaletteHues[] = {0.0, 0.34, 0.6, 0.17, 0.094, 0.8};
constexpr double kDarkBrightness = 0.48;
constexpr double kLightBrightness = 0.96;
// Legend layout, in units of the pixel scale.
constexpr double kLegendSquareSide = 40.0;
constexpr double kLegendLineHeight = 50.0;
constexpr double kLegendEditorStart = 20.0;
constexpr double kLegendPresentingStartX = 40.0;
constexpr double kLegendTextOffsetX = 50.0;
constexpr double kLegendTextOffsetY = 5.0;
constexpr double kLegendQuadMarginLeft = 5.0;
constexpr double kLegendRoomRight = 10.0;
constexpr std::size_t kSmallFontTextBytes = 20;
constexpr double kSmallFontFactor = 0.65;
const char* const kOtherRowsName = "Other";

double sumOf(const std::vector<double>& values)
{
    double total = 0.0;
    for (double value : values)
        total += value;
    return total;
}

// A usable total: positive and finite (slice values are never negative).
bool hasSlices(double total)
{
    // Each slice value is finite, but their sum can still overflow to infinity, which would turn
    // the shares into zeros or NaN.
    return std::isfinite(total) && total > 0.0;
}

// The middle of slice k along the total: the slices before it and half of it.
double sliceMiddle(const std::vector<double>& sliceValues, int k)
{
    // For the values 10, 30, 60 and k = 1 this gives 10 + 30 / 2 = 25. The index must lie within
    // the list.
    double before = 0.0;
    for (int i = 0; i < k; ++i)
        before += sliceValues[static_cast<std::size_t>(i)];
    return before + sliceValues[static_cast<std::size_t>(k)] / 2.0;
}

// "12.34" for a percentage, whatever the locale.
std::string formatPercentage(double percentage)
{
    char buffer[64];
    // The legend passes values from 0 to 100, so "100.00" is about the longest text and the buffer
    // has ample room.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), percentage, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return "0.00";
    return std::string(buffer, result.ptr);
}

// "Arial" regular at a size in pixels, which may be fractional.
QFont legendFont(double pixelSize, const QPaintDevice& device)
{
    QFont font(QStringLiteral("Arial"));
    // Converts pixels to points, since point sizes may be fractional in Qt while pixel sizes are
    // whole numbers: at 96 dpi, 20 pixels become 15 points. The fallback keeps a device without a
    // resolution from causing a division by zero.
    const double dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96.0;
    font.setPointSizeF(std::max(1.0, pixelSize) * 72.0 / dpi);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor toQColor(const TalvermindColor& color)
{
    return QColor(color.R, color.G, color.B, color.A);
}

// The primitives leave the current colour opaque white after an outline; the
// legend quad's texture is modulated by the current colour.
void setCurrentColorOpaqueWhite()
{
    RenderEngine::RenderPolygonOutline(Polygon(), TalvermindColor(0.0, 0.0, 1.0, 255), 1.0f);
}

// A polygon of x, y pairs as x, y, z triples at that depth.
std::vector<double> atDepth(const Polygon& polygon, double z)
{
    std::vector<double> triples;
    triples.reserve(polygon.size() / 2 * 3);
    // The condition needs a complete pair, so an odd trailing coordinate is ignored.
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2) {
        triples.push_back(polygon[i]);
        triples.push_back(polygon[i + 1]);
        triples.push_back(z);
    }
    return triples;
}
} // namespace

// Passes no parts on, so the base makes one that covers the outline. Render is overridden and does
// not draw it; the outline still serves as the element's boundary.
PieChart::PieChart(std::string name, const std::string& svgPath, double referenceWidth, double referenceHeight,
                   std::vector<double> directionPercents)
    : SimpleElement(std::move(name), svgPath, referenceWidth, referenceHeight, std::move(directionPercents))
{
    RequiresData = true;
    TheIcon = Images::Image103;
}

// ---- Presentation state, palette, slices ----

PieChart::PresentationState PieChart::GetPresentationState()
{
    // Outside a presentation, or while none is available, the row fields keep their defaults.
    // Collecting the state in one value lets the computing functions below work from their
    // arguments, and a whole drawing use the same rows.
    PresentationState state;
    state.IsPresenting = InteractionEngine::IsPresentingOrIsVideoRendering();
    const Presentation* presentation = state.IsPresenting ? InteractionEngine::GetPresentation() : nullptr;
    if (presentation) {
        state.IsStopped = presentation->GetIsStopped();
        state.StopDataRowIndex = presentation->GetStopDataRowIndex();
        state.TransitionFromDataRowIndex = presentation->GetTransitionFromDataRowIndex();
        state.TransitionToDataRowIndex = presentation->GetTransitionToDataRowIndex();
        state.TransitionPercent = presentation->GetTransitionPercent();
    }
    return state;
}

// The dark and the light colour of a hue follow each other, so slices 0 and 1 share the first hue,
// slices 2 and 3 the second, and so on.
std::vector<TalvermindColor> PieChart::CreatePalette()
{
    std::vector<TalvermindColor> palette;
    palette.reserve(SliceColorCount);
    for (double hue : kPaletteHues) {
        palette.emplace_back(hue, 1.0, kDarkBrightness, 255);
        palette.emplace_back(hue, 1.0, kLightBrightness, 255);
    }
    return palette;
}

// Slice i holds row i, except that the last slice also collects the rows for which no colour is
// left. With a SliceColorCount of 12 and 14 rows, rows 11 to 13 add up in slice 11. Null data and
// data without rows both give an empty list.
std::vector<double> PieChart::ComputeSliceValues(const Data* data)
{
    std::vector<double> sliceValues;
    if (!data)
        return sliceValues;
    const auto& rows = data->GetRows();
    sliceValues.assign(std::min(rows.size(), static_cast<std::size_t>(SliceColorCount)), 0.0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double value = rows[i]->Value;
        // Negative, infinite and NaN values count as 0 but keep their slice; dropping them would
        // shift later slices away from their names and colours.
        const double counted = (std::isfinite(value) && value > 0.0) ? value : 0.0;
        // The loop body runs only when there are rows, so the list has at least one entry and
        // size() - 1 cannot wrap around.
        sliceValues[std::min(i, sliceValues.size() - 1)] += counted;
    }
    return sliceValues;
}

PieChart::CurrentRows PieChart::ComputeCurrentRows(const PresentationState& state, int sliceCount)
{
    // Kept at 0 or above so that the bounds given to std::clamp stay in order even without slices.
    const int last = std::max(0, sliceCount - 1);
    CurrentRows rows;
    rows.Stop = std::clamp(state.StopDataRowIndex, 0, last);
    rows.From = state.TransitionFromDataRowIndex;
    rows.To = state.TransitionToDataRowIndex;
    // A negative index on either side resets both to row 0, so no movement is shown: -1 to 3 and 2
    // to -1 both become 0 to 0. Indices that are too large stop at the last slice, which is where
    // the surplus rows were added; with 12 slices, 20 to 3 becomes 11 to 3.
    if (rows.From < 0) {
        rows.From = 0;
        rows.To = 0;
    }
    rows.From = std::min(rows.From, last);
    if (rows.To < 0) {
        rows.To = 0;
        rows.From = 0;
    }
    rows.To = std::min(rows.To, last);
    return rows;
}

// The result is a position along the summed values, not an angle; ComputeSlicePolygons converts
// it. Outside a presentation it is the middle of the first slice.
double PieChart::ComputeRotationValue(const std::vector<double>& sliceValues, const PresentationState& state)
{
    if (sliceValues.empty())
        return 0.0;
    if (!state.IsPresenting)
        return sliceMiddle(sliceValues, 0);
    const CurrentRows rows = ComputeCurrentRows(state, static_cast<int>(sliceValues.size()));
    if (state.IsStopped)
        return sliceMiddle(sliceValues, rows.Stop);
    const double from = sliceMiddle(sliceValues, rows.From);
    if (rows.From == rows.To)
        return from;
    // For the values 10, 30, 60 the middles are 5, 25 and 70. Half-way from row 0 to row 1, a
    // TransitionPercent of 0.5 gives 5 + 20 * 0.5 = 15.
    return from + (sliceMiddle(sliceValues, rows.To) - from) * state.TransitionPercent;
}

// Makes one polygon per value, zero values included, or none at all when the total is unusable.
// Each polygon starts at the centre and then follows the arc, a layout RenderChart relies on for
// its radius lines.
std::vector<Polygon> PieChart::ComputeSlicePolygons(const std::vector<double>& sliceValues, double centerX,
                                                    double centerY, double radius, double rotationValue,
                                                    bool is2d)
{
    std::vector<Polygon> slices;
    const double total = sumOf(sliceValues);
    if (!hasSlices(total))
        return slices;
    const double gap = kSliceGapDegrees * kPi / 180.0;
    // The gaps are taken out of the full turn first, so that slices and gaps together fill it:
    // four slices in 3D share 360 - 4 * 2 = 352 degrees.
    const double sweep = is2d ? 2.0 * kPi : 2.0 * kPi - static_cast<double>(sliceValues.size()) * gap;
    // Subtracting this angle turns the chosen position to the right, towards the legend. In 2D
    // with the values 10, 30, 60 and the position 25, the second slice spans 36 to 144 degrees and
    // turns by 90, ending up from -54 to 54.
    const double rotateAngle = rotationValue / total * sweep;

    double done = 0.0;
    for (std::size_t i = 0; i < sliceValues.size(); ++i) {
        double theta1 = done / total * sweep;
        const double theta2 = (done + sliceValues[i]) / total * sweep;
        // Taken before the gap shift below moves theta1; otherwise each later slice would lose the
        // gaps in front of it from its width.
        const double delta = theta2 - theta1;
        if (!is2d)
            theta1 += static_cast<double>(i) * gap;
        // A quarter disc gets 36 steps. The minimum of 1 keeps a zero value from dividing by zero
        // below and still gives it a polygon, so the indices stay aligned with the palette.
        const int steps =
            std::max(1, static_cast<int>(std::fabs(delta) * kArcStepsPerHalfTurn / kPi + kArcStepTolerance));

        Polygon slice;
        // The centre and steps + 1 arc points, with two numbers each.
        slice.reserve(2 * static_cast<std::size_t>(steps + 2));
        slice.push_back(centerX);
        slice.push_back(centerY);
        for (int j = 0; j <= steps; ++j) {
            // Multiplying before dividing by steps puts the last point at the slice's full angle
            // rather than at a sum of rounded steps.
            const double angle = theta1 + delta * j / steps - rotateAngle;
            slice.push_back(centerX + radius * std::cos(angle));
            slice.push_back(centerY + radius * std::sin(angle));
        }
        slices.push_back(std::move(slice));
        done += sliceValues[i];
    }
    return slices;
}

// ---- Drawing the chart ----

Polygon PieChart::Render(ElementRenderInfo* elementRenderInfo) const
{
    return RenderChart(elementRenderInfo, GetPresentationState());
}

Polygon PieChart::RenderChart(ElementRenderInfo* elementRenderInfo, const PresentationState& state) const
{
    const ElementRenderInfo& info = *elementRenderInfo;
    Polygon outline = GetBoundaryPolygon(info.X, info.Y, info.Width, info.Height);
    const PageElement* pageElement = info.ThePageElement;
    const Data* data = pageElement ? pageElement->GetData() : nullptr;
    // Without rows there is nothing to list, so the legend is skipped along with the slices.
    if (!data || data->GetRows().empty()) {
        renderWhiteDisc(info);
        return outline;
    }

    // The disc takes the smaller side and sits at the bottom-left of the box, which leaves the
    // rest of a wide box to the legend.
    const double radius = std::min(info.Width, info.Height) / 2.0;
    const std::vector<double> sliceValues = ComputeSliceValues(data);
    const std::vector<Polygon> slices =
        ComputeSlicePolygons(sliceValues, info.X + radius, info.Y + radius, radius,
                             ComputeRotationValue(sliceValues, state), info.Is2d);
    const std::vector<TalvermindColor> palette = CreatePalette();
    if (slices.empty()) {
        // Values that add up to nothing: a blank disc; the legend still lists the rows.
        renderWhiteDisc(info);
    }
    else if (info.Is2d) {
        std::vector<double> radiusLines;
        radiusLines.reserve(4 * slices.size());
        for (std::size_t i = 0; i < slices.size(); ++i) {
            const Polygon& slice = slices[i];
            RenderEngine::RenderPolygonWithColor(slice, palette[i]);
            // One line per slice, from the centre to its last arc point. In 2D that is also where
            // the next slice begins, so each border is drawn once.
            radiusLines.insert(radiusLines.end(), {slice[0], slice[1], slice[slice.size() - 2], slice.back()});
        }
        // Drawn after all fills, so that no neighbouring slice covers a line.
        RenderEngine::RenderLine(radiusLines);
    }
    else {
        renderSlices3d(info, slices, palette);
    }

    const double pixelScale = PrimaryWindow::GetPixelScale();
    // The element is known to be non-null here, since the data was obtained from it.
    const Polygon quad = ComputeLegendQuad(info.X, info.Y, info.Width, info.Height,
                                           pageElement->GetTextTextureWidth(), pageElement->GetTextTextureHeight(),
                                           state.IsPresenting, pixelScale);
    // An empty quad means there is no room for the legend beside the disc.
    if (!quad.empty()) {
        setCurrentColorOpaqueWhite();
        RenderEngine::RenderPolygonWithTexture(quad, false);
    }
    return outline;
}

void PieChart::renderWhiteDisc(const ElementRenderInfo& info) const
{
    const TalvermindColor white(0.0, 0.0, 1.0, 255);
    Polygon disc = GeometryToolbox::CreateCirclePolygon(info.Width, info.Height);
    // The circle is made from the size alone, so the element's position is added to each point.
    for (std::size_t i = 0; i + 1 < disc.size(); i += 2) {
        disc[i] += info.X;
        disc[i + 1] += info.Y;
    }
    if (info.Is2d)
        RenderEngine::RenderPolygonWithColor(disc, white);
    else
        // At the element's place in the scene, like its slices would be.
        RenderEngine::Render3dPolygonWithColor(atDepth(disc, 0.0), white, false);
}

void PieChart::renderSlices3d(const ElementRenderInfo& info, const std::vector<Polygon>& slices,
                              const std::vector<TalvermindColor>& palette) const
{
    // The mean of both scales, as for the base shape's extrusion: twice the reference size in both
    // directions gives a depth of 20.
    const double depth =
        kExtrusionDepth * (info.Width / GetReferenceWidth() + info.Height / GetReferenceHeight()) / 2.0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const Polygon& slice = slices[i];
        const TalvermindColor& color = palette[i];
        RenderEngine::Render3dPolygonWithColor(atDepth(slice, 0.0), color, false);
        const std::size_t count = slice.size() / 2;
        for (std::size_t k = 0; k < count; ++k) {
            // Vertex 0 is the centre and pairs with the last arc point, so the walls cover both
            // straight cuts as well as the arc.
            const std::size_t p = (k == 0) ? count - 1 : k - 1;
            const double xk = slice[2 * k], yk = slice[2 * k + 1];
            const double xp = slice[2 * p], yp = slice[2 * p + 1];
            RenderEngine::Render3dPolygonWithColor({xk, yk, -depth, xp, yp, -depth, xp, yp, 0.0, xk, yk, 0.0}, color,
                                                   true);
        }
        RenderEngine::Render3dPolygonWithColor(atDepth(slice, -depth), color, false);
    }
}

// Places the legend texture right of the disc, in page pixels with y up. For a 300 by 200 box,
// scale 1 and a texture of 80 by 100, the quad outside a presentation runs from x + 205 to x + 280
// and from y + 100 to y + 200. An empty result tells RenderChart to draw no legend.
Polygon PieChart::ComputeLegendQuad(double x, double y, double width, double height, int textureWidth,
                                    int textureHeight, bool isPresenting, double pixelScale)
{
    const double radius = std::min(width, height) / 2.0;
    if (!(width > 2.0 * radius + kLegendRoomRight * pixelScale))
        return Polygon();
    const double left = x + 2.0 * radius + kLegendQuadMarginLeft * pixelScale;
    // The texture begins beside the disc, whose diameter is the smaller side, and is cut at the
    // element's right edge.
    const double right = x + std::min(textureWidth + std::min(width, height), width);
    double top = y + height;
    double bottom = std::max(y + height - textureHeight, y);
    if (isPresenting) {
        // Moves the quad down so that its top lies 40 scaled pixels above the disc's centre, next
        // to the slice turned to the right. In the 300 by 200 box the offset is 60 and the top y +
        // 140. Both edges stop at the element's bottom.
        const double offsetY = ComputeTextTextureOffsetY(width, height, true, pixelScale);
        top = std::max(top - offsetY, y);
        bottom = std::max(bottom - offsetY, y);
        // Less than one pixel of height is left above the element's bottom.
        if (top < y + 1.0)
            return Polygon();
    }
    return {left, bottom, right, bottom, right, top, left, top};
}

// ---- The legend ----

std::vector<PieChart::LegendLine> PieChart::ComputeLegendLines(const Data* data, const PresentationState& state,
                                                               double pixelScale)
{
    std::vector<LegendLine> lines;
    const std::vector<double> sliceValues = ComputeSliceValues(data);
    // This covers null data as well, so data can be dereferenced below.
    if (sliceValues.empty())
        return lines;
    const double total = sumOf(sliceValues);
    const auto& rows = data->GetRows();
    const int sliceCount = static_cast<int>(sliceValues.size());

    std::vector<int> listed;
    // Positions are pixels in the legend image, measured from its top-left corner with y down.
    double x = kLegendEditorStart * pixelScale;
    double y = kLegendEditorStart * pixelScale;
    if (!state.IsPresenting) {
        for (int k = 0; k < sliceCount; ++k)
            listed.push_back(k);
    }
    else {
        x = kLegendPresentingStartX * pixelScale;
        y = 0.0;
        const CurrentRows current = ComputeCurrentRows(state, sliceCount);
        if (state.IsStopped) {
            listed.push_back(current.Stop);
        }
        else {
            listed.push_back(current.From);
            // A transition between equal rows lists the row once.
            if (current.To != current.From)
                listed.push_back(current.To);
        }
    }

    for (int k : listed) {
        LegendLine line;
        line.SliceIndex = k;
        line.X = x;
        line.Y = y;
        // The name changes only when the last slice really collects several rows; with exactly
        // SliceColorCount rows it keeps its own row's name.
        const bool isOther = k == SliceColorCount - 1 && rows.size() > static_cast<std::size_t>(SliceColorCount);
        // A value of 30 out of 120 becomes "25.00 %"; an unusable total gives 0 for each line
        // instead of a division by zero.
        const double percentage = hasSlices(total) ? sliceValues[static_cast<std::size_t>(k)] / total * 100.0 : 0.0;
        line.Text = (isOther ? std::string(kOtherRowsName) : rows[static_cast<std::size_t>(k)]->Name) + " " +
                    formatPercentage(percentage) + " %";
        // The size counts UTF-8 bytes, so accented letters weigh more than plain ones. With a
        // two-digit percentage, a plain name of 12 letters reaches 12 + 8 = 20 and switches to the
        // small font.
        line.IsSmallFont = line.Text.size() >= kSmallFontTextBytes;
        lines.push_back(std::move(line));
        y += kLegendLineHeight * pixelScale;
    }
    return lines;
}

QImage PieChart::CreateDataTexture(PageElement* pageElement) const
{
    if (pageElement == nullptr)
        return QImage();
    return CreateLegendBitmap(pageElement->GetTextTextureWidth(), pageElement->GetTextTextureHeight(),
                              pageElement->GetData(), GetPresentationState());
}

QImage PieChart::CreateEditorDataTexture(PageElement* pageElement) const
{
    if (pageElement == nullptr)
        return QImage();
    // A default state replaces the current one, so a running presentation does not choose the rows
    // of this image.
    return CreateLegendBitmap(pageElement->GetTextTextureWidth(), pageElement->GetTextTextureHeight(),
                              pageElement->GetData(), PresentationState());
}

QImage PieChart::CreateLegendBitmap(int width, int height, const Data* data, const PresentationState& state)
{
    // At least one pixel each way, because QImage is null at size zero and could not be painted.
    // The transparent fill lets the page show between the squares and texts.
    QImage bitmap(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    const double pixelScale = PrimaryWindow::GetPixelScale();
    const std::vector<LegendLine> lines = ComputeLegendLines(data, state, pixelScale);
    if (lines.empty())
        return bitmap;

    const std::vector<TalvermindColor> palette = CreatePalette();
    const double fontSize = PrimaryWindow::GetFontSize();
    const QFont normalFont = legendFont(fontSize, bitmap);
    const QFont smallFont = legendFont(fontSize * kSmallFontFactor, bitmap);
    // Cut to whole pixels: a scale of 1.33 gives 53.
    const int side = static_cast<int>(kLegendSquareSide * pixelScale);

    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QColor(255, 255, 255, 255));
    for (const LegendLine& line : lines) {
        // The same palette index as in RenderChart gives the square its slice's colour.
        painter.fillRect(QRect(static_cast<int>(line.X), static_cast<int>(line.Y), side, side),
                         toQColor(palette[static_cast<std::size_t>(line.SliceIndex)]));
        const std::u16string wide = InterfaceToolbox::Utf8ToWideString(line.Text);
        const QString text = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
        painter.setFont(line.IsSmallFont ? smallFont : normalFont);
        const QPointF at(line.X + kLegendTextOffsetX * pixelScale, line.Y + kLegendTextOffsetY * pixelScale);
        // The rectangle is as large as the whole image, so it does not limit the text; what runs
        // past the image's edge is cut off there.
        painter.drawText(QRectF(at, QSizeF(bitmap.width(), bitmap.height())),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    // The painter must release the image before it is returned.
    painter.end();
    return bitmap;
}

// ---- Text-texture offsets ----

double PieChart::GetTextTextureOffsetX(double width, double height) const
{
    // The disc's diameter, so the text begins where the disc ends.
    return std::min(width, height);
}

double PieChart::GetTextTextureOffsetY(double width, double height) const
{
    // Uses the same calculation as ComputeLegendQuad, so that the offset reported here and the
    // drawn quad agree.
    return ComputeTextTextureOffsetY(width, height, InteractionEngine::IsPresentingOrIsVideoRendering(),
                                     PrimaryWindow::GetPixelScale());
}

double PieChart::ComputeTextTextureOffsetY(double width, double height, bool isPresenting, double pixelScale)
{
    if (!isPresenting)
        return 0.0;
    // A smaller side of 200 at scale 1 gives 100 - 40 = 60. Below 80 scaled pixels the difference
    // would turn negative, and the offset stays 0.
    return std::max(0.0, std::min(width, height) / 2.0 - 40.0 * pixelScale);
}
