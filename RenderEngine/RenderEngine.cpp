#include "RenderEngine/RenderEngine.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "InterfaceEngine/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderEngineEditorLink.h"
#include "RenderEngine/RenderTessellation.h"

#include <cmath>

ElementRenderInfo* RenderEngine::TheElementRenderInfo = nullptr;
HyperConnectionBranch* RenderEngine::CurrentBranch = nullptr;
DragConnector* RenderEngine::TheDragConnector = nullptr;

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
constexpr double kArrowSize = 20.0;
constexpr double kArrowTolerance = 1e-8;

// The text-texture coordinate of a vertex of the current element.
void CALLBACK vertexCallbackTexture(void* vertexData)
{
    auto* vertex = static_cast<VertexCoordinates*>(vertexData);
    if (RenderEngine::TheElementRenderInfo) {
        const auto [u, t] = RenderTessellation::TextTextureCoordinate(*RenderEngine::TheElementRenderInfo,
                                                                      vertex->Coordinates);
        glTexCoord2d(u, t);
    }
    glVertex3dv(vertex->Coordinates);
}

// The label-texture coordinate of a vertex of the current branch's label.
void CALLBACK labelVertexCallbackTexture(void* vertexData)
{
    auto* vertex = static_cast<VertexCoordinates*>(vertexData);
    const HyperConnectionBranch* branch = RenderEngine::CurrentBranch;
    if (branch) {
        const double x = vertex->Coordinates[0];
        const double y = vertex->Coordinates[1];
        glTexCoord2d((x - branch->GetLabelX()) / branch->GetLabelTextureWidth(),
                     (branch->GetLabelY() + branch->GetLabelHeight() - y) / branch->GetLabelTextureHeight());
    }
    glVertex3dv(vertex->Coordinates);
}

void setColor(const TalvermindColor& color)
{
    glColor4ub(color.R, color.G, color.B, color.A);
}

void setOpaqueWhite()
{
    glColor4ub(255, 255, 255, 255);
}

// The connection colour of the page: black with black borders, else white.
void setConnectionColor(const Page* page)
{
    if (page->GetIsBlackBordersAndConnections())
        glColor4ub(0, 0, 0, 255);
    else
        setOpaqueWhite();
}

// S, the branch's curve points from the last to the first, its source point.
void renderBranchStrip(const HyperConnectionBranch& branch, HyperConnection::Point start)
{
    const std::vector<double>& curve = branch.GetMidPointsCurve();
    const HyperConnection::Point source = branch.GetSourceConnectionPoint();
    glBegin(GL_LINE_STRIP);
    glVertex3d(start.first, start.second, 0.0);
    for (std::size_t i = curve.size() / 2; i-- > 0;)
        glVertex3d(curve[2 * i], curve[2 * i + 1], 0.0);
    glVertex3d(source.first, source.second, 0.0);
    glEnd();
}

// The branch of this connection, or null.
const HyperConnectionBranch* findBranch(const HyperConnection& connection, const HyperConnectionBranch* branch)
{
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
    const ElementRenderInfo* info = TheElementRenderInfo;
    if (!info || !info->ThePageElement)
        return;
    PageElement* pageElement = info->ThePageElement;
    if (isFolderSolidPart) {
        glDisable(GL_TEXTURE_2D);
        const TalvermindBrush* brush = pageElement->GetFormat() ? pageElement->GetFormat()->Background.get()
                                                                : nullptr;
        if (brush && brush->FirstColor)
            glColor4ub(brush->FirstColor->R, brush->FirstColor->G, brush->FirstColor->B, 255);
    }
    else {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, pageElement->TextTexture);
    }

    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 2);
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2) {
        if (info->Is2d)
            vertices.push_back({{polygon[i], polygon[i + 1], 0.0}});
        else
            vertices.push_back(RenderTessellation::PagePointTo3d(*pageElement, polygon[i], polygon[i + 1], 0.0));
    }
    RenderTessellation::Tessellate(vertices, &vertexCallbackTexture);
    glDisable(GL_TEXTURE_2D);
}

void RenderEngine::Render3dPolygonWithColor(const std::vector<double>& polygon, const TalvermindColor& color,
                                            bool semiTransparent)
{
    const ElementRenderInfo* info = TheElementRenderInfo;
    if (!info || !info->ThePageElement)
        return;
    const GLubyte alpha =
        semiTransparent ? static_cast<GLubyte>(static_cast<int>(color.A * 0.8f)) : static_cast<GLubyte>(color.A);
    glColor4ub(color.R, color.G, color.B, alpha);

    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 3);
    for (std::size_t i = 0; i + 2 < polygon.size(); i += 3)
        vertices.push_back(
            RenderTessellation::PagePointTo3d(*info->ThePageElement, polygon[i], polygon[i + 1], polygon[i + 2]));
    RenderTessellation::Tessellate(vertices, nullptr);
}

void RenderEngine::RenderPolygonWithColor(const Polygon& polygon, const TalvermindColor& color)
{
    setColor(color);
    RenderTessellation::TessellatePlane(polygon);
}

void RenderEngine::RenderPolygonOutline(const Polygon& polygon, const TalvermindColor& color, float width)
{
    glColor3ub(color.R, color.G, color.B);
    glLineWidth(width);
    glBegin(GL_LINE_LOOP);
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
        glVertex3d(polygon[i], polygon[i + 1], 0.0);
    glEnd();
    setOpaqueWhite();
}

void RenderEngine::RenderLine(const std::vector<double>& points)
{
    glColor3ub(255, 255, 255);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i + 3 < points.size(); i += 4) {
        glVertex3d(points[i], points[i + 1], 0.0);
        glVertex3d(points[i + 2], points[i + 3], 0.0);
    }
    glEnd();
}

void RenderEngine::RenderLabelWithTexture(HyperConnectionBranch* branch)
{
    if (!branch || branch->GetLabelText().empty())
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, branch->LabelTexture);
    const double x = branch->GetLabelX();
    const double y = branch->GetLabelY();
    const double width = branch->GetLabelWidth();
    const double height = branch->GetLabelHeight();
    std::vector<VertexCoordinates> vertices = {
        {{x, y, 0.0}}, {{x + width, y, 0.0}}, {{x + width, y + height, 0.0}}, {{x, y + height, 0.0}}};
    RenderTessellation::Tessellate(vertices, &labelVertexCallbackTexture);
    glDisable(GL_TEXTURE_2D);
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

std::unique_ptr<TalvermindColor> RenderEngine::CreateDefaultBackgroundColor()
{
    return std::make_unique<TalvermindColor>(0.56, 0.72, 0.24, 255);
}

// ---- The editor view ----

void RenderEngine::RenderPage(Page* page)
{
    std::unique_ptr<TalvermindColor> defaultColor;
    const TalvermindColor* background = page ? page->GetEditorAnd2dBackgroundColor() : nullptr;
    if (!background) {
        defaultColor = CreateDefaultBackgroundColor();
        background = defaultColor.get();
    }
    RenderPage(page, orthoLeft_, orthoRight_, orthoBottom_, orthoTop_, nullptr, true, background->R,
               background->G, background->B, 1.0f);
}

void RenderEngine::RenderPage(Page* page, double orthoLeft, double orthoRight, double orthoBottom, double orthoTop,
                              OpenGlContext* openGlContext, bool swapBuffers, float bgR, float bgG, float bgB,
                              float bgA)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(orthoLeft, orthoRight, orthoBottom, orthoTop, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(bgR / 255.0f, bgG / 255.0f, bgB / 255.0f, bgA);
    glClear(GL_COLOR_BUFFER_BIT);

    if (page) {
        renderElements(page);
        renderLabels(page);
        renderConnections(page);
        renderDragConnectors(page);
    }
    finishFrame(openGlContext, swapBuffers);
}

void RenderEngine::renderElements(Page* page)
{
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements) {
        if (!pageElement->TheElement)
            continue;
        ElementRenderInfo info;
        info.X = pageElement->GetX();
        info.Y = pageElement->GetY();
        info.Width = pageElement->GetWidth();
        info.Height = pageElement->GetHeight();
        info.Background = pageElement->GetFormat() ? pageElement->GetFormat()->Background.get() : nullptr;
        info.ThePageElement = pageElement.get();
        TheElementRenderInfo = &info;

        std::unique_ptr<TalvermindColor> markColor;
        if (pageElement->IsSelected() || pageElement->IsHovered()) {
            if (info.Background && info.Background->FirstColor)
                markColor = info.Background->FirstColor->ContrastColor();
            else
                markColor = std::make_unique<TalvermindColor>(0.0, 0.0, 1.0, 255);
        }

        setOpaqueWhite();
        const Polygon boundary = pageElement->TheElement->Render(&info);

        if (markColor) {
            const bool moveCursor = RenderEngineEditorLink::IsMoveCursor();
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

void RenderEngine::renderLabels(Page* page)
{
    setConnectionColor(page);
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements)
        for (HyperConnection* connection : pageElement->GetInConnections())
            for (const std::unique_ptr<HyperConnectionBranch>& branch : connection->Branches) {
                if (branch->GetSourceConnectionDirection() == ConnectionDirection::STRAIGHT)
                    continue;
                CurrentBranch = branch.get();
                RenderLabelWithTexture(branch.get());
            }
    CurrentBranch = nullptr;
}

void RenderEngine::renderConnections(Page* page)
{
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements)
        for (HyperConnection* connection : pageElement->GetInConnections())
            renderConnection(page, connection);
    if (PageElement* previewTarget = RenderEngineEditorLink::GetShownPreviewConnectionTarget())
        for (HyperConnection* connection : previewTarget->GetInConnections())
            renderConnection(page, connection);
}

void RenderEngine::renderConnection(Page* page, HyperConnection* connection)
{
    // A connection without branches has no line and no direction for an arrow.
    if (connection->Branches.empty())
        return;
    const HyperConnection::Point target = connection->GetTargetConnectionPoint();
    const bool several = connection->Branches.size() > 1;
    const HyperConnection::Point start = several ? connection->GetBranchingPoint() : target;
    HyperConnection::Point arrowSource = connection->GetBranchingPoint();

    const HyperConnectionBranch* hovered = findBranch(*connection, page->GetHoveredBranch());
    const HyperConnectionBranch* selected = findBranch(*connection, page->GetSelectedBranch());
    if (connection->IsPreview) {
        glLineWidth(kPreviewConnectionWidth);
        glColor4ub(0, 0, 255, 255);
    }
    else if (hovered || selected) {
        glLineWidth(kHighlightedConnectionWidth);
        glColor4ub(0, 0, 0, 255);
    }
    else {
        glLineWidth(kConnectionWidth);
        setConnectionColor(page);
    }

    for (const std::unique_ptr<HyperConnectionBranch>& branch : connection->Branches) {
        if (!several) {
            const std::vector<double>& curve = branch->GetMidPointsCurve();
            arrowSource = curve.size() >= 2 ? HyperConnection::Point{curve[curve.size() - 2], curve.back()}
                                            : branch->GetSourceConnectionPoint();
        }
        renderBranchStrip(*branch, start);
    }

    glLineWidth(kConnectionWidth);
    setConnectionColor(page);
    if (hovered) {
        glLineWidth(kHighlightedConnectionWidth);
        glColor4ub(0, 255, 0, 255);
        renderBranchStrip(*hovered, start);
    }
    if (selected) {
        glLineWidth(kHighlightedConnectionWidth);
        glColor4ub(255, 0, 0, 255);
        renderBranchStrip(*selected, start);
    }

    if (several) {
        glBegin(GL_LINES);
        glVertex3d(target.first, target.second, 0.0);
        glVertex3d(start.first, start.second, 0.0);
        glEnd();
    }

    if (connection->ShowArrow) {
        const double size = kArrowSize * PrimaryWindow::GetPixelScale();
        const double length =
            std::hypot(arrowSource.first - target.first, arrowSource.second - target.second);
        if (length > 0.0) {
            const double baseX = target.first + (arrowSource.first - target.first) * size / length;
            const double baseY = target.second + (arrowSource.second - target.second) * size / length;
            Polygon triangle;
            if (std::fabs(target.second - baseY) < kArrowTolerance)
                triangle = {target.first, target.second, baseX, baseY - size, baseX, baseY + size};
            else if (std::fabs(target.first - baseX) < kArrowTolerance)
                triangle = {target.first, target.second, baseX - size, baseY, baseX + size, baseY};
            if (!triangle.empty())
                RenderTessellation::TessellatePlane(triangle);
        }
    }
}

void RenderEngine::finishFrame(OpenGlContext* openGlContext, bool swapBuffers)
{
    OpenGlContext* context = openGlContext ? openGlContext : OpenGlContext::Current();
    if (swapBuffers && context && !context->IsOffscreen())
        context->SwapBuffers();
    else
        glFlush();
}
