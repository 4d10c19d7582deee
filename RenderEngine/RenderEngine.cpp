/*
 * Draws a page in the editor view through OpenGL and supplies the fill, outline, line and label
 * primitives that elements draw themselves with. RenderPage sets the projection, then either
 * reuses geometry kept between frames, rebuilding it when its key no longer matches, or draws
 * elements, labels and connections directly, optionally in a RenderBatch. Primitives gather
 * vertices and pass them to RenderTessellation or RenderBatch, so the same drawing code serves
 * drawing, recording and measuring. Texture callbacks receive just a vertex, so the current
 * element and branch reach them through static pointers that must be set before the primitives
 * run.
 */
#include "RenderEngine/RenderEngine.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/DataRow.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "ElementEngine/StandardLibrary/PieChart.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderEngineEditorLink.h"
#include "RenderEngine/RenderBatch.h"
#include "RenderEngine/RenderPageGeometry.h"
#include "RenderEngine/RenderTessellation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

ElementRenderInfo* RenderEngine::TheElementRenderInfo = nullptr;
HyperConnectionBranch* RenderEngine::CurrentBranch = nullptr;
DragConnector* RenderEngine::TheDragConnector = nullptr;

// The bounds of the editor's orthographic view in page units. RenderPage(Page*) reads them at each
// call, while the overload with explicit bounds does not look at them.
double RenderEngine::orthoLeft_ = 0.0;
double RenderEngine::orthoRight_ = 0.0;
double RenderEngine::orthoBottom_ = 0.0;
double RenderEngine::orthoTop_ = 0.0;
double RenderEngine::orthoLeftPresentation_ = 0.0;
double RenderEngine::orthoRightPresentation_ = 0.0;
double RenderEngine::orthoBottomPresentation_ = 0.0;
double RenderEngine::orthoTopPresentation_ = 0.0;
double RenderEngine::orthoRotatePresentation_ = 0.0;
double RenderEngine::lookAtEyeX_ = 0.0;
double RenderEngine::lookAtEyeY_ = 0.0;
double RenderEngine::lookAtEyeZ_ = 0.0;
double RenderEngine::lookAtCenterX_ = 0.0;
double RenderEngine::lookAtCenterY_ = 0.0;
double RenderEngine::lookAtCenterZ_ = 0.0;

namespace
{
constexpr float kMarkWidth = 4.0f;
constexpr float kConnectionWidth = 2.0f;
constexpr float kHighlightedConnectionWidth = 4.0f;
constexpr float kPreviewConnectionWidth = 6.0f;
// Length of an arrow head from tip to base, multiplied by the pixel scale before use. The base is
// twice as wide as the head is long.
constexpr double kArrowSize = 20.0;
// How far two coordinates may differ and still count as equal when arrowHead decides whether a
// line arrives horizontally or vertically.
constexpr double kArrowTolerance = 1e-8;

// The text-texture coordinate of a vertex of the current element.
DrawVertex vertexCallbackTexture(const VertexCoordinates& vertex)
{
    // Without a current element the vertex keeps the result of DrawVertex::Plain, so this callback
    // can run even when TheElementRenderInfo is null.
    DrawVertex result = DrawVertex::Plain(vertex);
    if (RenderEngine::TheElementRenderInfo)
        std::tie(result.U, result.T) =
            RenderTessellation::TextTextureCoordinate(*RenderEngine::TheElementRenderInfo, vertex.Coordinates);
    return result;
}

// The label-texture coordinate of a vertex of the current branch's label.
DrawVertex labelVertexCallbackTexture(const VertexCoordinates& vertex)
{
    const HyperConnectionBranch* branch = RenderEngine::CurrentBranch;
    if (!branch)
        return DrawVertex::Plain(vertex);
    // The box starts at the label's y + height edge and has the size of the texture, not of the
    // label, because the two sizes are separate values of the branch.
    return DrawVertex::InBox(vertex, branch->GetLabelX(), branch->GetLabelY() + branch->GetLabelHeight(),
                             branch->GetLabelTextureWidth(), branch->GetLabelTextureHeight());
}

void setColor(const TalvermindColor& color)
{
    RenderBatch::SetColor(color.R, color.G, color.B, color.A);
}

void setOpaqueWhite()
{
    RenderBatch::SetColor(255, 255, 255, 255);
}

// A running hash of 64-bit words (FNV-1a over words).
class Signature
{
public:
    // The xor followed by the multiplication makes the result depend on the order of the values,
    // not just on which ones are added. Unsigned overflow wraps, so long sequences are well
    // defined.
    void Add(std::uint64_t value) { hash_ = (hash_ ^ value) * 1099511628211ULL; }
    void Add(const void* pointer) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))); }
    void Add(double value)
    {
        // The bits are hashed rather than a rounded value, so the smallest change of a coordinate
        // gives a different word. As a consequence 0.0 and -0.0 count as different.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void Add(bool value) { Add(static_cast<std::uint64_t>(value ? 1 : 2)); }
    // Going through 32 unsigned bits keeps a negative value from being sign-extended: -1 is added
    // as 0xffffffff.
    void Add(int value) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value))); }
    void Add(const TalvermindColor* color)
    {
        // Null gets a word with bit 32 set. Four components of one byte each fill only bits 0 to
        // 31, so no such colour shares that word.
        if (!color)
            Add(static_cast<std::uint64_t>(0x1ffffffffULL));
        else
            Add(static_cast<std::uint64_t>(color->R) | static_cast<std::uint64_t>(color->G) << 8 |
                static_cast<std::uint64_t>(color->B) << 16 | static_cast<std::uint64_t>(color->A) << 24);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 1469598103934665603ULL;
};

// Everything the kept geometry of the page depends on that may change without
// the page being told (Page::ClearRenderedGeometry): the editor's marks, the
// elements' places, shapes, fills and textures, the display metrics. Cheap
// enough to compute every frame.
std::uint64_t editorStateSignature(const Page* page)
{
    // Walks the page in a fixed order and feeds each value to one hash; RenderPage puts the result
    // in the geometry key. A new property that affects the kept drawing and can change without a
    // new geometry version must be added here, or the old picture stays on screen.
    Signature signature;
    signature.Add(static_cast<std::uint64_t>(page->PageElements.size()));
    signature.Add(page->GetIsBlackBordersAndConnections());
    signature.Add(page->GetEditorAnd2dBackgroundColor());
    signature.Add(static_cast<const void*>(page->GetHoveredBranch()));
    signature.Add(static_cast<const void*>(page->GetSelectedBranch()));
    signature.Add(RenderEngineEditorLink::IsMoveCursor());
    signature.Add(PrimaryWindow::GetPixelScale());
    signature.Add(static_cast<double>(PrimaryWindow::GetFontSize()));
    signature.Add(static_cast<double>(PrimaryWindow::GetFontSizeLabel()));
    bool hasData = false;
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements) {
        const PageElement* element = pageElement.get();
        signature.Add(static_cast<const void*>(element));
        signature.Add(static_cast<const void*>(element->TheElement));
        signature.Add(element->GetX());
        signature.Add(element->GetY());
        signature.Add(element->GetWidth());
        signature.Add(element->GetHeight());
        signature.Add(element->IsSelected());
        signature.Add(element->IsHovered());
        signature.Add(static_cast<std::uint64_t>(element->TextTexture));
        signature.Add(element->GetTextTextureWidth());
        signature.Add(element->GetTextTextureHeight());
        signature.Add(element->GetTextTextureScale());
        signature.Add(element->GetHasImage());
        // The count goes in before the items, so that a value moving from the end of one list to
        // the start of the next does not leave the same sequence of words.
        signature.Add(static_cast<std::uint64_t>(element->GetInConnections().size()));
        // Fields the editor may set without telling the page.
        for (const HyperConnection* connection : element->GetInConnections()) {
            // The address is added before the null test, so a connection that becomes null, or
            // stops being null, also changes the signature.
            signature.Add(static_cast<const void*>(connection));
            if (!connection)
                continue;
            signature.Add(connection->ShowArrow);
            signature.Add(connection->IsPreview);
            signature.Add(static_cast<std::uint64_t>(connection->Branches.size()));
            for (const std::unique_ptr<HyperConnectionBranch>& branch : connection->Branches) {
                signature.Add(static_cast<const void*>(branch.get()));
                signature.Add(static_cast<const void*>(branch->Source));
                signature.Add(static_cast<int>(branch->TheLabelPosition));
                signature.Add(static_cast<std::uint64_t>(branch->LabelTexture));
            }
        }
        signature.Add(static_cast<std::uint64_t>(element->GetOutBranches().size()));
        const PageElementFormat* format = element->GetFormat();
        const TalvermindBrush* brush = format ? format->Background.get() : nullptr;
        signature.Add(static_cast<const void*>(brush));
        if (brush) {
            signature.Add(static_cast<int>(brush->TheGradientStyle));
            signature.Add(brush->FirstColor.get());
            signature.Add(brush->SecondColor.get());
        }
        if (const Data* data = element->GetData()) {
            hasData = true;
            signature.Add(static_cast<const void*>(data));
            signature.Add(static_cast<std::uint64_t>(data->GetRows().size()));
            // A missing row counts as 0.0, which keeps one word per row.
            for (const std::unique_ptr<DataRow>& row : data->GetRows())
                signature.Add(row ? row->Value : 0.0);
        }
    }
    // The chart's presentation state matters only if some element has data. Leaving it out
    // otherwise avoids rebuilding pages without data whenever that state changes.
    if (hasData) {
        const PieChart::PresentationState state = PieChart::GetPresentationState();
        signature.Add(state.IsPresenting);
        signature.Add(state.IsStopped);
        signature.Add(state.StopDataRowIndex);
        signature.Add(state.TransitionFromDataRowIndex);
        signature.Add(state.TransitionToDataRowIndex);
        signature.Add(state.TransitionPercent);
    }
    return signature.Value();
}

// The level of detail for views of pixelSize page units per pixel: 0 at zoom
// 1 and above, else the n with 2^(n-1) < pixelSize <= 2^n.
int detailLevel(double pixelSize)
{
    // Written as a negated comparison so that NaN also gives level 0; infinity is caught by the
    // second test.
    if (!(pixelSize > 1.0) || !std::isfinite(pixelSize))
        return 0;
    // For a pixelSize of 3, log2 is about 1.58 and the level is 2, which covers sizes above 2 and
    // up to 4. The cap of 60 keeps the later power of two within an ordinary range.
    return std::min(60, static_cast<int>(std::ceil(std::log2(pixelSize))));
}

// Whether the element's texture holds only its text (no picture, chart or
// card picture area).
bool showsOnlyText(const PageElement& pageElement)
{
    return pageElement.TheElement && !pageElement.GetHasImage() && !pageElement.TheElement->RequiresData &&
           !pageElement.TheElement->IsCard;
}

// The branch of this connection, or null.
const HyperConnectionBranch* findBranch(const HyperConnection& connection, const HyperConnectionBranch* branch)
{
    // Only addresses are compared and the given branch is never read, so the page's hovered or
    // selected branch may belong to a different connection.
    if (!branch)
        return nullptr;
    for (const auto& candidate : connection.Branches)
        if (candidate.get() == branch)
            return branch;
    return nullptr;
}
} // namespace

// ---- Primitives ----

void RenderEngine::RenderPolygonWithTexture(const Polygon& polygon, bool isFolderSolidPart)
{
    // Fills a polygon of x, y pairs for the current element, either with its text texture or, for
    // the solid part of a folder, in the first background colour. Needs TheElementRenderInfo to be
    // set, as renderElements does around Render; without it nothing is drawn.
    const ElementRenderInfo* info = TheElementRenderInfo;
    if (!info || !info->ThePageElement)
        return;
    PageElement* pageElement = info->ThePageElement;
    if (isFolderSolidPart) {
        RenderBatch::DisableTexturing();
        const TalvermindBrush* brush = pageElement->GetFormat() ? pageElement->GetFormat()->Background.get()
                                                                : nullptr;
        // Without a first colour the current colour stays in force. The alpha is fixed at 255, so
        // the solid part ignores the alpha of the brush.
        if (brush && brush->FirstColor)
            RenderBatch::SetColor(brush->FirstColor->R, brush->FirstColor->G, brush->FirstColor->B, 255);
    }
    else if (info->Is2d && RenderBatch::GetSkippedTextHeight() > 0.0 && showsOnlyText(*pageElement) &&
             PrimaryWindow::GetFontSize() * std::max(1, pageElement->GetTextTextureScale()) <
                 RenderBatch::GetSkippedTextHeight()) {
        // Zoomed out, a text less than a pixel high is left out.
        return;
    }

    // Measuring promises to make no OpenGL call, so the texture is left alone then. In the other
    // modes it is prepared before TextTexture is read for the fill below.
    if (!isFolderSolidPart && !RenderBatch::IsMeasuring())
        pageElement->PrepareTexture();
    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 2);
    // Takes whole pairs only: a trailing single coordinate is ignored. In 3D each page point is
    // first placed in the scene at depth 0.
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2) {
        if (info->Is2d)
            vertices.push_back({{polygon[i], polygon[i + 1], 0.0}});
        else
            vertices.push_back(RenderTessellation::PagePointTo3d(*pageElement, polygon[i], polygon[i + 1], 0.0));
    }
    if (isFolderSolidPart)
        RenderTessellation::Fill(vertices, DrawVertex::Plain, false, 0);
    else
        RenderTessellation::Fill(vertices, vertexCallbackTexture, true, pageElement->TextTexture);
}

// The polygon holds x, y and depth triples relative to the current element, unlike the x, y pairs
// of the other polygon primitives. An incomplete last triple is dropped.
void RenderEngine::Render3dPolygonWithColor(const std::vector<double>& polygon, const TalvermindColor& color,
                                            bool semiTransparent)
{
    const ElementRenderInfo* info = TheElementRenderInfo;
    if (!info || !info->ThePageElement)
        return;
    // Semi-transparent faces keep 80 percent of the colour's own alpha, cut to a whole number: 255
    // becomes 204.
    const std::uint8_t alpha = semiTransparent ? static_cast<std::uint8_t>(static_cast<int>(color.A * 0.8f))
                                               : static_cast<std::uint8_t>(color.A);
    RenderBatch::SetColor(color.R, color.G, color.B, alpha);

    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 3);
    for (std::size_t i = 0; i + 2 < polygon.size(); i += 3)
        vertices.push_back(
            RenderTessellation::PagePointTo3d(*info->ThePageElement, polygon[i], polygon[i + 1], polygon[i + 2]));
    RenderTessellation::Fill(vertices, DrawVertex::Plain, false, 0);
}

void RenderEngine::RenderPolygonWithColor(const Polygon& polygon, const TalvermindColor& color)
{
    setColor(color);
    RenderTessellation::TessellatePlane(polygon);
}

// Draws the closed outline in an opaque version of the colour, whatever its alpha. Afterwards the
// current colour is white but the line width stays at the given one, so later lines must set their
// own width.
void RenderEngine::RenderPolygonOutline(const Polygon& polygon, const TalvermindColor& color, float width)
{
    RenderBatch::SetColor(color.R, color.G, color.B, 255);
    RenderBatch::SetLineWidth(width);
    std::vector<DrawVertex> points;
    points.reserve(polygon.size() / 2);
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
        points.push_back({polygon[i], polygon[i + 1], 0.0, 0.0, 0.0});
    RenderBatch::Line(GL_LINE_LOOP, points);
    setOpaqueWhite();
}

// Every four numbers are one separate segment, x1, y1, x2, y2, so eight numbers give two lines
// that are not joined. A group of fewer than four at the end is ignored.
void RenderEngine::RenderLine(const std::vector<double>& points)
{
    RenderBatch::SetColor(255, 255, 255, 255);
    RenderBatch::SetLineWidth(1.0f);
    std::vector<DrawVertex> segments;
    segments.reserve(points.size() / 2);
    for (std::size_t i = 0; i + 3 < points.size(); i += 4) {
        segments.push_back({points[i], points[i + 1], 0.0, 0.0, 0.0});
        segments.push_back({points[i + 2], points[i + 3], 0.0, 0.0, 0.0});
    }
    RenderBatch::Line(GL_LINES, segments);
}

// Fills the label's rectangle with its texture. The texture coordinates come from CurrentBranch
// and not from the parameter, so the caller must set CurrentBranch to the same branch first, as
// renderLabels does.
void RenderEngine::RenderLabelWithTexture(HyperConnectionBranch* branch)
{
    if (!branch || branch->GetLabelText().empty())
        return;
    // Zoomed out, a label less than a pixel high is left out.
    if (branch->GetLabelHeight() < RenderBatch::GetSkippedTextHeight())
        return;
    // Measuring needs just the rectangle's corners, so no texture is made for it. Otherwise the
    // texture must be prepared before LabelTexture is read below.
    if (!RenderBatch::IsMeasuring())
        branch->PrepareLabelTexture();
    const double x = branch->GetLabelX();
    const double y = branch->GetLabelY();
    const double width = branch->GetLabelWidth();
    const double height = branch->GetLabelHeight();
    std::vector<VertexCoordinates> vertices = {
        {{x, y, 0.0}}, {{x + width, y, 0.0}}, {{x + width, y + height, 0.0}}, {{x, y + height, 0.0}}};
    RenderTessellation::Fill(vertices, labelVertexCallbackTexture, true, branch->LabelTexture);
}

// ---- Views ----

void RenderEngine::SetOrthoParams(double orthoLeft, double orthoRight, double orthoBottom, double orthoTop)
{
    orthoLeft_ = orthoLeft;
    orthoRight_ = orthoRight;
    orthoBottom_ = orthoBottom;
    orthoTop_ = orthoTop;
}

void RenderEngine::SetOrthoParamsPresentation(double orthoLeft, double orthoRight, double orthoBottom,
                                              double orthoTop, double rotate)
{
    orthoLeftPresentation_ = orthoLeft;
    orthoRightPresentation_ = orthoRight;
    orthoBottomPresentation_ = orthoBottom;
    orthoTopPresentation_ = orthoTop;
    orthoRotatePresentation_ = rotate;
}

void RenderEngine::SetLookAtParams(double lookAtEyeX, double lookAtEyeY, double lookAtEyeZ, double lookAtCenterX,
                                   double lookAtCenterY, double lookAtCenterZ)
{
    lookAtEyeX_ = lookAtEyeX;
    lookAtEyeY_ = lookAtEyeY;
    lookAtEyeZ_ = lookAtEyeZ;
    lookAtCenterX_ = lookAtCenterX;
    lookAtCenterY_ = lookAtCenterY;
    lookAtCenterZ_ = lookAtCenterZ;
}

// Returns a new colour owned by the caller. RenderPage uses it when there is no page or the page
// has no background colour.
std::unique_ptr<TalvermindColor> RenderEngine::CreateDefaultBackgroundColor()
{
    return std::make_unique<TalvermindColor>(0.56, 0.72, 0.24, 255);
}

// ---- Shared by the editor and presentation frames ----

ElementRenderInfo RenderEngine::elementRenderInfo(PageElement* pageElement)
{
    // Copies the element's place and size, but Background and ThePageElement point into the
    // element. The result is therefore meant for immediate use and must not outlive the element or
    // its format.
    ElementRenderInfo info;
    info.X = pageElement->GetX();
    info.Y = pageElement->GetY();
    info.Width = pageElement->GetWidth();
    info.Height = pageElement->GetHeight();
    info.Background = pageElement->GetFormat() ? pageElement->GetFormat()->Background.get() : nullptr;
    info.ThePageElement = pageElement;
    return info;
}

// Collects the branches whose source direction is not STRAIGHT, in page order. Branches without
// label text are included too; RenderLabelWithTexture skips those. The pointers stay owned by
// their connections.
std::vector<HyperConnectionBranch*> RenderEngine::labelledBranches(Page* page)
{
    std::vector<HyperConnectionBranch*> branches;
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements)
        for (HyperConnection* connection : pageElement->GetInConnections())
            for (const std::unique_ptr<HyperConnectionBranch>& branch : connection->Branches)
                if (branch->GetSourceConnectionDirection() != ConnectionDirection::STRAIGHT)
                    branches.push_back(branch.get());
    return branches;
}

void RenderEngine::setConnectionColor(const Page* page)
{
    if (page->GetIsBlackBordersAndConnections())
        RenderBatch::SetColor(0, 0, 0, 255);
    else
        setOpaqueWhite();
}

// A single branch runs straight to the target. Several branches meet at the branching point, and
// renderConnection then draws the shared piece from there to the target.
HyperConnection::Point RenderEngine::branchesStart(const HyperConnection& connection)
{
    return connection.Branches.size() > 1 ? connection.GetBranchingPoint() : connection.GetTargetConnectionPoint();
}

// Returns the triangle as tip, then the two base corners, or an empty polygon when no head can be
// placed. With a pixel scale of 1, a target at (0, 0) and a line arriving from (100, 0), the base
// centre is (20, 0) and the corners are (20, -20) and (20, 20).
Polygon RenderEngine::arrowHead(const HyperConnection& connection)
{
    const HyperConnection::Point target = connection.GetTargetConnectionPoint();
    HyperConnection::Point arrowSource = connection.GetBranchingPoint();
    // The direction must be that of the last piece of line before the target. For a single branch
    // that piece starts at the last point of its curve, or at the source when the curve is empty;
    // for several it starts at the branching point.
    if (connection.Branches.size() == 1) {
        const HyperConnectionBranch& branch = *connection.Branches.front();
        const std::vector<double>& curve = branch.GetMidPointsCurve();
        arrowSource = curve.size() >= 2 ? HyperConnection::Point{curve[curve.size() - 2], curve.back()}
                                        : branch.GetSourceConnectionPoint();
    }
    const double size = kArrowSize * PrimaryWindow::GetPixelScale();
    const double length = std::hypot(arrowSource.first - target.first, arrowSource.second - target.second);
    // Rejects a line of no length, which has no direction and would divide by zero below; the
    // negated form rejects NaN too.
    if (!(length > 0.0))
        return {};
    const double baseX = target.first + (arrowSource.first - target.first) * size / length;
    const double baseY = target.second + (arrowSource.second - target.second) * size / length;
    // Equal y values mean a horizontal arrival, so the base is spread vertically; the next test
    // does the reverse for a vertical one. A slanted arrival matches neither and gets no head.
    if (std::fabs(target.second - baseY) < kArrowTolerance)
        return {target.first, target.second, baseX, baseY - size, baseX, baseY + size};
    if (std::fabs(target.first - baseX) < kArrowTolerance)
        return {target.first, target.second, baseX - size, baseY, baseX + size, baseY};
    return {};
}

void RenderEngine::renderBranchLine(const HyperConnectionBranch& branch, HyperConnection::Point start)
{
    // The curve is stored from source to target while the line is drawn from the target's side, so
    // its points are taken in reverse. A curve of a, b gives start, b, a, source; an empty curve
    // gives one straight segment.
    const std::vector<double>& curve = branch.GetMidPointsCurve();
    const HyperConnection::Point source = branch.GetSourceConnectionPoint();
    std::vector<DrawVertex> points;
    points.reserve(curve.size() / 2 + 2);
    points.push_back({start.first, start.second, 0.0, 0.0, 0.0});
    // Testing before decrementing lets the unsigned index reach 0 without wrapping, and an empty
    // curve skips the loop.
    for (std::size_t i = curve.size() / 2; i-- > 0;)
        points.push_back({curve[2 * i], curve[2 * i + 1], 0.0, 0.0, 0.0});
    points.push_back({source.first, source.second, 0.0, 0.0, 0.0});
    RenderBatch::Line(GL_LINE_STRIP, points);
}

// ---- The editor view ----

namespace
{
// The editor gives back the textures of a page it has not shown for a while;
// it looks at most every few seconds.
constexpr std::chrono::seconds kUnshownTime(30);
constexpr std::chrono::seconds kReleaseInterval(5);
std::chrono::steady_clock::time_point lastRelease{};
} // namespace

// Stamps the shown page and, if the last look is long enough ago, releases the textures of the
// book's other pages that have gone unshown for kUnshownTime. It runs only when a page is drawn,
// so a release can come later than the 30 seconds: a look at 28 seconds frees nothing and the next
// comes at 33 or after.
void RenderEngine::ReleaseTexturesOfUnshownPages(Page* shown, std::chrono::steady_clock::time_point now)
{
    if (!shown)
        return;
    // The stamp is set before the early return, so the page counts as shown now even in frames
    // that skip the look.
    shown->SetLastShown(now);
    const Book* book = shown->GetBook();
    // A time earlier than the last look does not count as too soon, so a caller passing an older
    // time does not block releases.
    if (!book || (now >= lastRelease && now - lastRelease < kReleaseInterval))
        return;
    lastRelease = now;
    for (const std::unique_ptr<Page>& other : book->GetPages())
        if (other.get() != shown && now - other->GetLastShown() >= kUnshownTime)
            other->ReleaseTextures();
}

void RenderEngine::RenderPage(Page* page)
{
    ReleaseTexturesOfUnshownPages(page, std::chrono::steady_clock::now());
    // Declared outside the condition because background may point into it and is read in the call
    // below.
    std::unique_ptr<TalvermindColor> defaultColor;
    const TalvermindColor* background = page ? page->GetEditorAnd2dBackgroundColor() : nullptr;
    if (!background) {
        defaultColor = CreateDefaultBackgroundColor();
        background = defaultColor.get();
    }
    // Passing no context makes finishFrame use the current one.
    RenderPage(page, orthoLeft_, orthoRight_, orthoBottom_, orthoTop_, nullptr, true, background->R,
               background->G, background->B, 1.0f);
}

// Draws one frame of the page for the given bounds. The colour channels bgR, bgG and bgB run from
// 0 to 255, but bgA from 0 to 1. A null page gives just the cleared background, and the frame is
// still finished.
void RenderEngine::RenderPage(Page* page, double orthoLeft, double orthoRight, double orthoBottom, double orthoTop,
                              OpenGlContext* openGlContext, bool swapBuffers, float bgR, float bgG, float bgB,
                              float bgA)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(orthoLeft, orthoRight, orthoBottom, orthoTop, -1.0, 1.0);
    // The model-view matrix is selected but not reset: a transformation set by the caller stays in
    // effect, and is what the identity test below looks for.
    glMatrixMode(GL_MODELVIEW);
    // Textures drawn after the frame has begun cost the software rasteriser
    // a pass over what the frame holds so far, each: they are drawn first.
    const auto clear = [&] {
        glClearColor(bgR / 255.0f, bgG / 255.0f, bgB / 255.0f, bgA);
        glClear(GL_COLOR_BUFFER_BIT);
    };

    if (!page)
        clear();
    if (page) {
        // Recorded and drawn with few switches between fills and lines when
        // the page is drawn straight (page units in the orthographic view).
        GLdouble modelView[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // RenderBatch drops and reorders items by their page coordinates, which is valid only if
        // no other transformation applies. The viewport test also prevents a division by zero in
        // pixelSize.
        const bool batch = RenderBatch::IsEnabled() && std::equal(modelView, modelView + 16, identity) &&
                           viewport[2] > 0 && viewport[3] > 0;
        // The coarser of the two axes counts: 1600 page units across 800 pixels and 600 across 600
        // give 2. Taking absolute values allows bounds that run downwards or from right to left.
        const double pixelSize = batch ? std::max(std::fabs(orthoRight - orthoLeft) / viewport[2],
                                                  std::fabs(orthoTop - orthoBottom) / viewport[3])
                                       : 1.0;
        const OpenGlContext* current = OpenGlContext::Current();
        if (batch && current && std::isfinite(pixelSize) && RenderPageGeometry::CanKeepFor(current->GetSerial())) {
            // The page's elements, labels and connections are kept between
            // frames and built again only when something they show changed.
            PageGeometryKey key;
            // Together these fields decide whether kept geometry still fits. The exact view is not
            // among them, so scrolling, or zooming within one level of detail, needs no rebuild.
            key.ContextSerial = current->GetSerial();
            key.ThePage = page;
            key.Version = page->GetGeometryVersion();
            key.Signature = editorStateSignature(page);
            key.DetailLevel = detailLevel(pixelSize);
            if (!RenderPageGeometry::Matches(key)) {
                // Built for the largest pixel size of the level, so that it serves every zoom in
                // that level: a pixelSize of 3 is level 2 and is compiled for 4.
                RenderBatch::BeginCompile(key.DetailLevel > 0 ? std::ldexp(1.0, key.DetailLevel) : 1.0,
                                          key.DetailLevel);
                try {
                    renderElements(page);
                    renderLabels(page);
                    renderPageConnections(page);
                }
                catch (...) {
                    // Recording has to stop before the exception leaves; otherwise the next frame
                    // would start a batch while this one still records, and nested batches are not
                    // supported.
                    RenderBatch::End();
                    throw;
                }
                RenderBatch::EndCompile(key);
                RenderTessellation::AdvanceFrame();
            }
            // Clearing waits until the geometry is built, because building may prepare textures
            // and those have to come before the frame begins.
            clear();
            // While nothing changes, the frame drawn last is copied.
            PageFrameKey frame;
            frame.Geometry = key;
            frame.Left = orthoLeft;
            frame.Right = orthoRight;
            frame.Bottom = orthoBottom;
            frame.Top = orthoTop;
            frame.Background[0] = bgR;
            frame.Background[1] = bgG;
            frame.Background[2] = bgB;
            frame.Background[3] = bgA;
            // Read after the build, so that texture changes made there already count in this
            // frame's key.
            frame.TextureChanges = GlTextures::GetChangeCount();
            // When only some of it changed, those places are drawn over it.
            if (!RenderPageGeometry::DrawKeptFrame(frame)) {
                if (!RenderPageGeometry::DrawKeptFrameChanges(frame))
                    RenderPageGeometry::Draw(orthoLeft, orthoRight, orthoBottom, orthoTop);
                // The frame is kept before previews and drag connectors are drawn, so what follows
                // the mouse does not end up in the copy reused by later frames.
                RenderPageGeometry::KeepFrame(frame);
            }
            // What follows the mouse is drawn each frame.
            RenderBatch::Begin(orthoLeft, orthoRight, orthoBottom, orthoTop, pixelSize);
            struct BatchEnd
            {
                ~BatchEnd() { RenderBatch::End(); }
            } batchEnd;
            renderPreviewConnections(page);
            renderDragConnectors(page);
        }
        else {
            // Prepares all textures ahead of the clear; the calls made again while drawing then
            // come after that work is done.
            prepareTextures(page);
            clear();
            if (batch)
                RenderBatch::Begin(orthoLeft, orthoRight, orthoBottom, orthoTop, pixelSize);
            // The batch ends (drawing what it holds) however this block is left.
            struct BatchEnd
            {
                ~BatchEnd() { RenderBatch::End(); }
            } batchEnd;
            renderElements(page);
            renderLabels(page);
            renderConnections(page);
            renderDragConnectors(page);
            RenderTessellation::AdvanceFrame();
        }
    }
    finishFrame(openGlContext, swapBuffers);
}

// Returns the box around everything the page itself draws, without previews and drag connectors,
// by running the normal drawing code in measuring mode. A null page, or a call while a batch
// records, gives the box as constructed.
SceneBox RenderEngine::FindDrawnBox(Page* page)
{
    SceneBox box;
    if (!page)
        return box;
    struct MeasureEnd
    {
        ~MeasureEnd() { RenderBatch::EndMeasure(); }
    };
    // An element's outlines and marks lie on its own edges: its drawing counts
    // by its points. Labels and connections reach as far as their lines do.
    if (RenderBatch::BeginMeasure(&box, false)) {
        // Created only after BeginMeasure succeeded, so EndMeasure is called once per started
        // measurement, also if drawing throws.
        MeasureEnd end;
        renderElements(page);
    }
    // A separate pass because the line width counts here: a connection of width 2 extends the box
    // by 1 around each of its points.
    if (RenderBatch::BeginMeasure(&box, true)) {
        MeasureEnd end;
        renderLabels(page);
        renderPageConnections(page);
    }
    return box;
}

void RenderEngine::prepareTextures(Page* page)
{
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements)
        if (pageElement->TheElement)
            pageElement->PrepareTexture();
    for (HyperConnectionBranch* branch : labelledBranches(page))
        branch->PrepareLabelTexture();
}

// Draws the elements in page order, so later ones cover earlier ones, each followed by its own
// selection or hover mark. Elements without TheElement are skipped.
void RenderEngine::renderElements(Page* page)
{
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements) {
        if (!pageElement->TheElement)
            continue;
        ElementRenderInfo info = elementRenderInfo(pageElement.get());
        // Render calls back into the primitives, which find the element through this pointer. It
        // refers to a local variable, so it is cleared at the end of the pass.
        TheElementRenderInfo = &info;

        std::unique_ptr<TalvermindColor> markColor;
        // The mark colour contrasts with the element's first background colour, with a fixed
        // colour when there is none. A null markColor means that no mark is drawn.
        if (pageElement->IsSelected() || pageElement->IsHovered()) {
            if (info.Background && info.Background->FirstColor)
                markColor = info.Background->FirstColor->ContrastColor();
            else
                markColor = std::make_unique<TalvermindColor>(0.0, 0.0, 1.0, 255);
        }

        // Each element starts from white, whatever colour the previous one left behind.
        setOpaqueWhite();
        const Polygon boundary = pageElement->TheElement->Render(&info);

        if (markColor) {
            const bool moveCursor = RenderEngineEditorLink::IsMoveCursor();
            // A hovered element under the move cursor shows its outline even if it is selected.
            // Otherwise selection wins and marks the bounding rectangle, and an element that is
            // just hovered gets its outline.
            if (pageElement->IsHovered() && moveCursor) {
                RenderPolygonOutline(boundary, *markColor, kMarkWidth);
            }
            else if (pageElement->IsSelected()) {
                const TalvermindColor red(0.0, 1.0, 1.0, 255);
                const Polygon rectangle = {info.X,
                                           info.Y,
                                           info.X + info.Width,
                                           info.Y,
                                           info.X + info.Width,
                                           info.Y + info.Height,
                                           info.X,
                                           info.Y + info.Height};
                RenderPolygonOutline(rectangle, red, kMarkWidth);
            }
            else {
                RenderPolygonOutline(boundary, *markColor, kMarkWidth);
            }
        }
        TheElementRenderInfo = nullptr;
    }
}

// Labels take the page's connection colour, set once for all of them. CurrentBranch must follow
// the loop, since the texture callback reads it.
void RenderEngine::renderLabels(Page* page)
{
    setConnectionColor(page);
    for (HyperConnectionBranch* branch : labelledBranches(page)) {
        CurrentBranch = branch;
        RenderLabelWithTexture(branch);
    }
    CurrentBranch = nullptr;
}

// Previews are drawn after the page's own connections and so lie on top of them.
void RenderEngine::renderConnections(Page* page)
{
    renderPageConnections(page);
    renderPreviewConnections(page);
}

void RenderEngine::renderPageConnections(Page* page)
{
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements)
        for (HyperConnection* connection : pageElement->GetInConnections())
            renderConnection(page, connection);
}

void RenderEngine::renderPreviewConnections(Page* page)
{
    if (PageElement* previewTarget = RenderEngineEditorLink::GetShownPreviewConnectionTarget())
        for (HyperConnection* connection : previewTarget->GetInConnections())
            renderConnection(page, connection);
}

// Draws the branches, then the hovered and selected ones again on top, then the shared piece to
// the target and the arrow head. The colour and line width set last carry over to those final
// parts, so the order of the steps matters.
void RenderEngine::renderConnection(Page* page, HyperConnection* connection)
{
    // A connection without branches has no line and no direction for an arrow.
    if (connection->Branches.empty())
        return;
    const HyperConnection::Point target = connection->GetTargetConnectionPoint();
    const HyperConnection::Point start = branchesStart(*connection);

    const HyperConnectionBranch* hovered = findBranch(*connection, page->GetHoveredBranch());
    const HyperConnectionBranch* selected = findBranch(*connection, page->GetSelectedBranch());
    if (connection->IsPreview) {
        RenderBatch::SetLineWidth(kPreviewConnectionWidth);
        RenderBatch::SetColor(0, 0, 255, 255);
    }
    else if (hovered || selected) {
        RenderBatch::SetLineWidth(kHighlightedConnectionWidth);
        RenderBatch::SetColor(0, 0, 0, 255);
    }
    else {
        RenderBatch::SetLineWidth(kConnectionWidth);
        setConnectionColor(page);
    }

    for (const std::unique_ptr<HyperConnectionBranch>& branch : connection->Branches)
        renderBranchLine(*branch, start);

    // Resets to the normal look for the shared piece and arrow. They keep it unless a highlight
    // below changes it, also for a preview connection, whose blue applies to its branches.
    RenderBatch::SetLineWidth(kConnectionWidth);
    setConnectionColor(page);
    if (hovered) {
        RenderBatch::SetLineWidth(kHighlightedConnectionWidth);
        RenderBatch::SetColor(0, 255, 0, 255);
        renderBranchLine(*hovered, start);
    }
    // Drawn after the hovered branch, so a branch that is both ends up red, and so do the shared
    // piece and the arrow.
    if (selected) {
        RenderBatch::SetLineWidth(kHighlightedConnectionWidth);
        RenderBatch::SetColor(255, 0, 0, 255);
        renderBranchLine(*selected, start);
    }

    if (connection->Branches.size() > 1) {
        RenderBatch::Line(GL_LINES, {{target.first, target.second, 0.0, 0.0, 0.0},
                                     {start.first, start.second, 0.0, 0.0, 0.0}});
    }

    if (connection->ShowArrow) {
        const Polygon triangle = arrowHead(*connection);
        // Empty means arrowHead found no horizontal or vertical arrival, and the connection is
        // drawn without a head.
        if (!triangle.empty())
            RenderTessellation::TessellatePlane(triangle);
    }
}

void RenderEngine::finishFrame(OpenGlContext* openGlContext, bool swapBuffers)
{
    // Swaps the buffers of the given or current context if asked to. An offscreen context, a
    // missing one or a call without swapping gets glFlush instead, so that the commands are still
    // sent on.
    OpenGlContext* context = openGlContext ? openGlContext : OpenGlContext::Current();
    if (swapBuffers && context && !context->IsOffscreen())
        context->SwapBuffers();
    else
        glFlush();
}
