#include "RenderEngine/RenderTessellation.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementRenderInfo.h"

#include <algorithm>
#include <tuple>

namespace
{
// Half the height of a folder's flat 3D panel.
constexpr double kFolderPanelHalfHeight = 45.0;
constexpr double kFolderPanelHeight = 90.0;

void CALLBACK plainVertexCallback(void* vertexData)
{
    glVertex3dv(static_cast<VertexCoordinates*>(vertexData)->Coordinates);
}

bool isFolder(const PageElement& pageElement)
{
    return pageElement.TheElement && pageElement.TheElement->IsFolder();
}

// The left and bottom edges of the element's front plane in 3D (scene y and z
// of the page point (X, Y)).
std::pair<double, double> planeOrigin(const PageElement& pageElement)
{
    if (isFolder(pageElement)) {
        const double folderWidth = pageElement.TheElement->GetFolder3dWidth(pageElement.GetWidth());
        return {pageElement.Y3d - folderWidth / 2.0, pageElement.Z3d - kFolderPanelHalfHeight};
    }
    return {pageElement.Y3d - pageElement.GetWidth() / 2.0, pageElement.Z3d - pageElement.GetHeight() / 2.0};
}
} // namespace

void RenderTessellation::Tessellate(std::vector<VertexCoordinates>& vertices, VertexCallback vertexCallback)
{
    GLUtesselator* tessellator = gluNewTess();
    if (!tessellator)
        return;
    const VertexCallback callback = vertexCallback ? vertexCallback : &plainVertexCallback;
    gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&glBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(callback));
    gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&glEnd));
    gluBeginPolygon(tessellator);
    for (VertexCoordinates& vertex : vertices)
        gluTessVertex(tessellator, vertex.Coordinates, &vertex);
    gluEndPolygon(tessellator);
    gluDeleteTess(tessellator);
}

void RenderTessellation::TessellatePlane(const Polygon& polygon)
{
    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 2);
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
        vertices.push_back({{polygon[i], polygon[i + 1], 0.0}});
    Tessellate(vertices, nullptr);
}

VertexCoordinates RenderTessellation::PagePointTo3d(const PageElement& pageElement, double x, double y,
                                                    double depth)
{
    const auto [left, bottom] = planeOrigin(pageElement);
    return {{pageElement.X3d + depth, x - pageElement.GetX() + left, y - pageElement.GetY() + bottom}};
}

std::pair<double, double> RenderTessellation::ScenePointToPage(const PageElement& pageElement,
                                                               const double* coordinates)
{
    const auto [left, bottom] = planeOrigin(pageElement);
    return {coordinates[1] - left + pageElement.GetX(), coordinates[2] - bottom + pageElement.GetY()};
}

std::pair<double, double> RenderTessellation::TextTextureCoordinate(const ElementRenderInfo& info,
                                                                    const double* coordinates)
{
    const PageElement* pageElement = info.ThePageElement;
    if (!pageElement || !pageElement->TheElement)
        return {0.0, 0.0};
    const double scale = std::max(1, pageElement->GetTextTextureScale());
    const double textureWidth = std::max(1, pageElement->GetTextTextureWidth()) * scale;
    const double textureHeight = std::max(1, pageElement->GetTextTextureHeight()) * scale;
    double offsetX = pageElement->TheElement->GetTextTextureOffsetX(info.Width, info.Height);
    double offsetY = pageElement->TheElement->GetTextTextureOffsetY(info.Width, info.Height);
    double height = info.Height;

    double x = coordinates[0];
    double y = coordinates[1];
    if (!info.Is2d) {
        std::tie(x, y) = ScenePointToPage(*pageElement, coordinates);
        if (isFolder(*pageElement)) {
            // The panel shows the texture's tab strip, from its top-left corner.
            height = kFolderPanelHeight;
            offsetX = 0.0;
            offsetY = 0.0;
        }
    }
    return {(x - offsetX - info.X) / textureWidth, (info.Y + height - (y + offsetY)) / textureHeight};
}
