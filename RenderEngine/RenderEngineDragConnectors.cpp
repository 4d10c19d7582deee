// The connection drag handles of the editor view.
#include "RenderEngine/RenderEngine.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "BaseEngine/Page.h"
#include "BaseEngine/TalvermindColor.h"
#include "RenderEngine/RenderEngineEditorLink.h"
#include "RenderEngine/RenderTessellation.h"

#if ZAVU_RENDER_USES_INTERACTION_ENGINE
#include "BaseEngine/DragConnector.h"
#include "InteractionEngine/InteractionEngine.h"

namespace
{
// One texel per page unit from the handle's top-left corner.
void CALLBACK vertexCallbackTextureDrag(void* vertexData)
{
    auto* vertex = static_cast<VertexCoordinates*>(vertexData);
    if (const DragConnector* connector = RenderEngine::TheDragConnector) {
        const double x = vertex->Coordinates[0];
        const double y = vertex->Coordinates[1];
        glTexCoord2d((x - connector->GetX()) / connector->GetTextTextureWidth(),
                     (connector->GetY() + connector->GetHeight() - y) / connector->GetTextTextureHeight());
    }
    glVertex3dv(vertex->Coordinates);
}
} // namespace

void RenderEngine::renderDragPolygonWithTexture(const Polygon& polygon, DragConnector* dragConnector)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, dragConnector->TextTexture);
    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 2);
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
        vertices.push_back({{polygon[i], polygon[i + 1], 0.0}});
    RenderTessellation::Tessellate(vertices, &vertexCallbackTextureDrag);
    glDisable(GL_TEXTURE_2D);
}

void RenderEngine::renderDragConnectors(Page* page)
{
    std::unique_ptr<TalvermindColor> defaultColor;
    const TalvermindColor* outlineColor = page->GetEditorAnd2dBackgroundColor();
    if (!outlineColor) {
        defaultColor = CreateDefaultBackgroundColor();
        outlineColor = defaultColor.get();
    }
    for (const std::unique_ptr<DragConnector>& connector : InteractionEngine::GetDragConnectors()) {
        if (!connector || !connector->IsVisible())
            continue;
        const Polygon polygon = connector->GetMovedPolygon();
        TheDragConnector = connector.get();
        glColor4ub(255, 255, 255, 255);
        renderDragPolygonWithTexture(polygon, connector.get());
        RenderPolygonOutline(polygon, *outlineColor, 2.0f);
    }
    TheDragConnector = nullptr;
}
#else
void RenderEngine::renderDragPolygonWithTexture(const Polygon&, DragConnector*) {}

void RenderEngine::renderDragConnectors(Page*) {}
#endif
