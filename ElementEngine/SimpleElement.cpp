/*
 * Draws and measures shapes whose outline is a flat list of x, y pairs in a reference frame,
 * scaled on demand to an element's box. The constructor fills in missing connection positions and
 * a missing part, then tabulates the outline's running lengths, which GetPointOnBoundary searches
 * to turn a fraction of the perimeter into a point. The tables must match the outline, so
 * SetBounaryPolygon rebuilds them. Render fills the parts in order, then adds outlines in 2D or
 * the extrusion from Get3dPolygons in 3D. In 3D a folder is drawn as a single panel instead of its
 * parts.
 */
#include "ElementEngine/SimpleElement.h"

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/SvgToolbox.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Folder panels scale in width with the element's width over 800 and stop growing at 500. The
// panel height, the tab's lower edge and the text offset are page pixels that do not scale.
const double FOLDER_REFERENCE_WIDTH = 800.0;
const double FOLDER_TAB_WIDTH = 500.0;
const double FOLDER_PANEL_HEIGHT = 90.0;
const double FOLDER_TAB_BOTTOM = 60.0;
const double FOLDER_TEXT_OFFSET_Y = -30.0;
// Depth at the reference size; Get3dPolygons scales it with the element.
const double EXTRUSION_DEPTH = 20.0;
const float FOLDER_OUTLINE_WIDTH = 4.0f;
const float OUTLINE_WIDTH = 2.0f;

// The outline colour that separates shapes in 2D: black on black-border
// pages, else the colour of the page behind the shape.
std::unique_ptr<TalvermindColor> createOutlineColor(const PageElement* pageElement)
{
    // A missing element or page is allowed and ends at the render engine's default colour below.
    const Page* page = pageElement ? pageElement->GetPage() : nullptr;
    if (page && page->GetIsBlackBordersAndConnections())
        return std::make_unique<TalvermindColor>(0.0, 0.0, 0.0, 255);
    // The caller owns the result, so it gets a copy and the page keeps its own colour.
    if (page && page->GetEditorAnd2dBackgroundColor())
        return page->GetEditorAnd2dBackgroundColor()->Clone();
    return RenderEngine::CreateDefaultBackgroundColor();
}
} // namespace

// Converts the path to x, y pairs and leaves the rest to the other constructor, so that defaults
// and length tables are set up in one place.
SimpleElement::SimpleElement(std::string name, const std::string& svgPath, double referenceWidth,
                             double referenceHeight, std::vector<double> directionPercents,
                             std::vector<ElementPart> elementParts)
    : SimpleElement(std::move(name), SvgToolbox::ConvertSvgPathToPolygon(svgPath), referenceWidth,
                    referenceHeight, std::move(directionPercents), std::move(elementParts))
{
}

SimpleElement::SimpleElement(std::string name, Polygon polygon, double referenceWidth, double referenceHeight,
                             std::vector<double> directionPercents, std::vector<ElementPart> elementParts)
    : elementParts_(std::move(elementParts)),
      boundaryPolygon_(std::move(polygon)),
      directionPercents_(std::move(directionPercents)),
      referenceWidth_(referenceWidth),
      referenceHeight_(referenceHeight)
{
    Name = std::move(name);
    if (directionPercents_.empty())
        directionPercents_ = {0.0, 0.24, 0.26, 0.49, 0.51, 0.74, 0.76, 0.99};
    if (elementParts_.empty()) {
        ElementPart part;
        // Copied, not moved: the outline is still needed for the running lengths below.
        // ScaleNormal keeps its default of true, so this part scales exactly with the outline.
        part.Polygon = boundaryPolygon_;
        elementParts_.push_back(std::move(part));
    }
    computeRunningLengths();
}

// Adds up the edge lengths of the reference outline and divides them by the perimeter. A rectangle
// of 100 by 50 that starts along a long side gives the lengths 100, 150, 250, 300 and the shares
// 1/3, 1/2, 5/6, 1. Must run again after each change of boundaryPolygon_, or positions would be
// looked up on the old outline.
void SimpleElement::computeRunningLengths()
{
    const std::size_t count = boundaryPolygon_.size() / 2;
    runningLengths_.assign(count, 0.0);
    double runningLength = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        // The last edge leads back to vertex 0, so the outline counts as closed without repeating
        // its first point.
        const std::size_t next = (k + 1) % count;
        runningLength += GeometryToolbox::PointPointDistance(boundaryPolygon_[2 * k], boundaryPolygon_[2 * k + 1],
                                                             boundaryPolygon_[2 * next],
                                                             boundaryPolygon_[2 * next + 1]);
        runningLengths_[k] = runningLength;
    }
    // A zero, infinite or NaN perimeter leaves the shares empty, which GetPointOnBoundary
    // recognises by their count.
    runningPercents_.clear();
    const double perimeter = count > 0 ? runningLengths_.back() : 0.0;
    if (perimeter > 0.0 && std::isfinite(perimeter))
        for (double length : runningLengths_)
            runningPercents_.push_back(length / perimeter);
}

// Keeps the number and order of the vertices, so vertex k here corresponds to vertex k of the
// reference outline. With x 10, width 200 and a reference width of 100, a reference x of 30 lands
// at 10 + 30 * 2 = 70. The reference sizes are divisors and must not be zero.
Polygon SimpleElement::GetBoundaryPolygon(double x, double y, double width, double height) const
{
    const double scaleX = width / referenceWidth_;
    const double scaleY = height / referenceHeight_;
    Polygon scaled(boundaryPolygon_.size());
    for (std::size_t i = 0; i < boundaryPolygon_.size(); ++i)
        scaled[i] = (i % 2 == 0) ? x + boundaryPolygon_[i] * scaleX : y + boundaryPolygon_[i] * scaleY;
    return scaled;
}

double SimpleElement::GetBoundaryArea(double width, double height) const
{
    // The outline's points as GetBoundaryPolygon scales them at the origin,
    // summed as GeometryToolbox::PolygonArea sums them, without the polygon.
    const std::size_t count = boundaryPolygon_.size() / 2;
    if (count == 0)
        return 0.0;
    const double scaleX = width / referenceWidth_;
    const double scaleY = height / referenceHeight_;
    // Adding 0.0 stands for the x and y that GetBoundaryPolygon adds, keeping the arithmetic the
    // same as for a box at the origin.
    auto pointX = [&](std::size_t k) { return 0.0 + boundaryPolygon_[2 * k] * scaleX; };
    auto pointY = [&](std::size_t k) { return 0.0 + boundaryPolygon_[2 * k + 1] * scaleY; };
    // Starting from the last vertex brings the closing edge into the sum. A box of 10 by 20 sums
    // to 400 in size, hence an area of 200; the sign depends on the winding and is dropped at the
    // end.
    double previousX = pointX(count - 1);
    double previousY = pointY(count - 1);
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double x = pointX(i);
        const double y = pointY(i);
        sum += y * previousX - x * previousY;
        previousX = x;
        previousY = y;
    }
    return std::fabs(sum) / 2.0;
}

// Needs a non-null info, which is dereferenced at once. The result is the whole scaled outline,
// even for a 3D folder whose visible panel is smaller.
Polygon SimpleElement::Render(ElementRenderInfo* elementRenderInfo) const
{
    const ElementRenderInfo& info = *elementRenderInfo;
    const bool isFolder = IsFolder();
    // Stays null in 3D; the code that dereferences it below runs under the same Is2d test.
    std::unique_ptr<TalvermindColor> outlineColor;
    if (info.Is2d)
        outlineColor = createOutlineColor(info.ThePageElement);

    for (std::size_t i = 0; i < elementParts_.size(); ++i) {
        if (!info.Is2d && isFolder) {
            // The panel replaces all the parts together, so it is drawn at the first part and the
            // others are skipped.
            if (i == 0) {
                const Polygon panel = IsLeftFolder
                                          ? GetLeftFolderBoundaryPolygon(info.X, info.Y, info.Width, info.Height)
                                          : GetRightFolderBoundaryPolygon(info.X, info.Y, info.Width, info.Height);
                RenderEngine::RenderPolygonWithTexture(panel, false);
            }
            continue;
        }
        const Polygon polygon = elementParts_[i].GetScaledPolygon(info.X, info.Y, info.Width, info.Height,
                                                                  referenceWidth_, referenceHeight_);
        RenderEngine::RenderPolygonWithTexture(polygon, isFolder && i == 0);
        if (info.Is2d)
            RenderEngine::RenderPolygonOutline(polygon, *outlineColor,
                                               isFolder ? FOLDER_OUTLINE_WIDTH : OUTLINE_WIDTH);
    }

    // Without a fill or a first colour there is nothing to colour the extrusion with, and just the
    // textured front appears.
    if (!info.Is2d && info.Background && info.Background->FirstColor) {
        const std::vector<std::vector<double>> polygons = Get3dPolygons(info.X, info.Y, info.Width, info.Height);
        // The back faces close the list, one for each part that made one.
        const std::size_t faceCount = std::min(polygons.size(), isFolder ? std::size_t(1) : elementParts_.size());
        // A one-part rectangle gives 5 polygons: sides 0 to 3, then the back face at 4. Because
        // faceCount is capped at the list's size, this unsigned subtraction cannot wrap around,
        // even for an override of Get3dPolygons that returns an empty list.
        const std::size_t sideCount = polygons.size() - faceCount;
        for (std::size_t i = 0; i < polygons.size(); ++i)
            RenderEngine::Render3dPolygonWithColor(polygons[i], *info.Background->FirstColor, i < sideCount);
    }
    return GetBoundaryPolygon(info.X, info.Y, info.Width, info.Height);
}

const std::vector<double>& SimpleElement::GetDirectionPercents() const
{
    return directionPercents_;
}

// Finds the edge that holds the position and interpolates between its two scaled ends. On a
// rectangle with shares 1/3, 1/2, 5/6 and 1, position 0.4 falls on edge 1 and lies (0.4 - 1/3) /
// (1/6) = 0.4 of the way along it.
std::pair<double, double> SimpleElement::GetPointOnBoundary(double percentOnReference, double x, double y,
                                                            double width, double height) const
{
    const std::size_t count = boundaryPolygon_.size() / 2;
    if (count == 0 || runningLengths_.size() != count)
        return {x, y};
    // Only the two vertices of the edge found are scaled to the element's box
    // (as GetBoundaryPolygon scales them); the edge lengths are the reference
    // outline's, kept with it.
    const double scaleX = width / referenceWidth_;
    const double scaleY = height / referenceHeight_;
    auto scaled = [&](std::size_t k) {
        return std::pair<double, double>{x + boundaryPolygon_[2 * k] * scaleX, y + boundaryPolygon_[2 * k + 1] * scaleY};
    };
    // Written as a negated comparison below so that a NaN perimeter is caught along with zero;
    // both give the first vertex.
    const double perimeter = runningLengths_.back();
    if (!(perimeter > 0.0))
        return scaled(0);

    // The first edge whose end lies at or beyond the position, and the shares
    // of the perimeter at its start and its end.
    auto percentAt = [&](std::size_t k) {
        return runningPercents_.size() == count ? runningPercents_[k] : runningLengths_[k] / perimeter;
    };
    std::size_t k = 0;
    // The shares never decrease, as a binary search requires. Without them k stays 0 and the loop
    // below searches edge by edge.
    if (runningPercents_.size() == count)
        k = static_cast<std::size_t>(
            std::lower_bound(runningPercents_.begin(), runningPercents_.end(), percentOnReference) -
            runningPercents_.begin());
    // After the binary search this test already holds unless the position lies beyond the end or
    // is NaN. The negated form makes NaN run through to the first vertex too.
    while (k < count && !(percentOnReference <= percentAt(k)))
        ++k;
    // Beyond the whole outline: the first vertex, where the outline ends.
    if (k == count)
        return scaled(0);
    const double percentPrevious = k == 0 ? 0.0 : percentAt(k - 1);
    const double percentNow = percentAt(k);
    // A zero-length edge (the circle repeats its first point) has no
    // direction to walk along: its start is the point.
    const double span = percentNow - percentPrevious;
    const double t = span > 0.0 ? (percentOnReference - percentPrevious) / span : 0.0;
    const auto [ax, ay] = scaled(k);
    // The closing edge ends at vertex 0, hence the wrap; position 1 therefore meets position 0.
    const auto [bx, by] = scaled((k + 1) % count);
    return {ax + t * (bx - ax), ay + t * (by - ay)};
}

double SimpleElement::GetDefaultAspectRatio() const
{
    return referenceWidth_ / referenceHeight_;
}

QImage SimpleElement::CreateDataTexture(PageElement*) const
{
    return QImage();
}

// Builds the extrusion as x, y, z triples between z = 0 and z = -depth. Each edge makes one side
// quad and each part one back face. The faces are held back until all sides are listed, because
// Render separates the two groups by position alone.
std::vector<std::vector<double>> SimpleElement::Get3dPolygons(double x, double y, double width,
                                                              double height) const
{
    // The mean of both scales sets the depth: at twice the reference width and the plain reference
    // height it is 20 * (2 + 1) / 2 = 30.
    const double depth = EXTRUSION_DEPTH * (width / referenceWidth_ + height / referenceHeight_) / 2.0;
    std::vector<std::vector<double>> result;
    std::vector<std::vector<double>> faces;
    for (const ElementPart& part : elementParts_) {
        Polygon base;
        // The left flag is tested first, as in Render, so that the panel's front and its extrusion
        // have the same shape.
        if (IsLeftFolder)
            base = GetLeftFolderBoundaryPolygon(x, y, width, height);
        else if (IsRightFolder)
            base = GetRightFolderBoundaryPolygon(x, y, width, height);
        else
            base = part.GetScaledPolygon(x, y, width, height, referenceWidth_, referenceHeight_);

        const std::size_t count = base.size() / 2;
        std::vector<double> face;
        face.reserve(count * 3);
        for (std::size_t k = 0; k < count; ++k) {
            // Each vertex is joined to the one before it, and vertex 0 to the last, which closes
            // the wall.
            const std::size_t j = (k == 0) ? count - 1 : k - 1;
            const double xk = base[2 * k];
            const double yk = base[2 * k + 1];
            const double xj = base[2 * j];
            const double yj = base[2 * j + 1];
            face.insert(face.end(), {xk, yk, -depth});
            // The corners go around the quad: two at the back, then the same two in reverse order
            // at the front.
            result.push_back({xk, yk, -depth, xj, yj, -depth, xj, yj, 0.0, xk, yk, 0.0});
        }
        faces.push_back(std::move(face));
        // The panel does not depend on the part, so a second pass would only repeat the same
        // polygons.
        if (IsFolder())
            break;
    }
    for (std::vector<double>& face : faces)
        result.push_back(std::move(face));
    return result;
}

// Gives the parts in drawing order and scaled as Render does in 2D; for folders too these are the
// parts, not the 3D panel.
std::vector<Polygon> SimpleElement::GetAllPolygons(double x, double y, double width, double height) const
{
    std::vector<Polygon> polygons;
    polygons.reserve(elementParts_.size());
    for (const ElementPart& part : elementParts_)
        polygons.push_back(part.GetScaledPolygon(x, y, width, height, referenceWidth_, referenceHeight_));
    return polygons;
}

double SimpleElement::GetTextTextureOffsetX(double width, double height) const
{
    // Width 800 gives 800 - 500 = 300, and width 1600 gives 1100 because the folder width stops at
    // 500.
    if (IsRightFolder)
        return width - GetFolder3dWidth(width);
    return 0.0;
}

double SimpleElement::GetTextTextureOffsetY(double width, double height) const
{
    return IsFolder() ? FOLDER_TEXT_OFFSET_Y : 0.0;
}

bool SimpleElement::IsFolder() const
{
    return IsLeftFolder || IsRightFolder;
}

double SimpleElement::GetFolder3dWidth(double width) const
{
    // Width 400 gives 250; from width 800 upwards the result stays 500.
    return std::min(FOLDER_TAB_WIDTH, FOLDER_TAB_WIDTH * width / FOLDER_REFERENCE_WIDTH);
}

// The tab takes its width from the panel by the same rule the panel takes it from the element:
// width 800 makes a panel of 500 and a tab of 500 * 500 / 800 = 312.5. The vertices run clockwise
// from the bottom-left corner, with y up.
Polygon SimpleElement::GetLeftFolderBoundaryPolygon(double x, double y, double width, double height) const
{
    const double panelWidth = GetFolder3dWidth(width);
    const double tabWidth = GetFolder3dWidth(panelWidth);
    return {x,
            y,
            x,
            y + FOLDER_PANEL_HEIGHT,
            x + tabWidth,
            y + FOLDER_PANEL_HEIGHT,
            x + tabWidth,
            y + FOLDER_TAB_BOTTOM,
            x + panelWidth,
            y + FOLDER_TAB_BOTTOM,
            x + panelWidth,
            y};
}

// Mirrors the left panel with the tab at the right end: for width 800 the step up lies at 500 -
// 312.5 = 187.5. The start corner and the clockwise order are the same.
Polygon SimpleElement::GetRightFolderBoundaryPolygon(double x, double y, double width, double height) const
{
    const double panelWidth = GetFolder3dWidth(width);
    const double tabWidth = GetFolder3dWidth(panelWidth);
    return {x,
            y,
            x,
            y + FOLDER_TAB_BOTTOM,
            x + panelWidth - tabWidth,
            y + FOLDER_TAB_BOTTOM,
            x + panelWidth - tabWidth,
            y + FOLDER_PANEL_HEIGHT,
            x + panelWidth,
            y + FOLDER_PANEL_HEIGHT,
            x + panelWidth,
            y};
}

// Changes made through this reference show at the next Render, but leave the boundary outline and
// its running lengths as they are.
std::vector<ElementPart>& SimpleElement::GetElementParts()
{
    return elementParts_;
}

const std::vector<ElementPart>& SimpleElement::GetElementParts() const
{
    return elementParts_;
}

double SimpleElement::GetReferenceWidth() const
{
    return referenceWidth_;
}

double SimpleElement::GetReferenceHeight() const
{
    return referenceHeight_;
}

// Read-only, because an outline changed directly would no longer match its running lengths;
// SetBounaryPolygon is the way to change it.
const Polygon& SimpleElement::GetReferenceBoundaryPolygon() const
{
    return boundaryPolygon_;
}

void SimpleElement::SetBounaryPolygon(Polygon boundaryPolygon)
{
    boundaryPolygon_ = std::move(boundaryPolygon);
    computeRunningLengths();
}

// An empty list is stored as it is; the default positions come from the constructor alone.
void SimpleElement::SetDirectionPercents(std::vector<double> directionPercents)
{
    directionPercents_ = std::move(directionPercents);
}

std::unique_ptr<SimpleElement> SimpleElement::Clone(const std::string& name) const
{
    std::vector<ElementPart> parts;
    parts.reserve(elementParts_.size());
    for (const ElementPart& part : elementParts_)
        parts.push_back(part.Clone());
    // The constructor recomputes the running lengths, and replaces empty positions or parts by its
    // defaults.
    auto clone = std::make_unique<SimpleElement>(name, boundaryPolygon_, referenceWidth_, referenceHeight_,
                                                 directionPercents_, std::move(parts));
    // The constructor does not take these fields, so they are copied one by one; a further field
    // needs its own line here to survive cloning.
    clone->RequiresData = RequiresData;
    clone->TheIcon = TheIcon;
    clone->IsLeftFolder = IsLeftFolder;
    clone->IsRightFolder = IsRightFolder;
    clone->IsCard = IsCard;
    return clone;
}
