// The connection drag handles of the editor view.
#include "RenderEngine/RenderEngine.h"

#include "BaseEngine/Page.h"
#include "BaseEngine/TalvermindColor.h"
#include "RenderEngine/RenderBatch.h"
#include "RenderEngine/RenderTessellation.h"

#include "BaseEngine/DragConnector.h"
#include "InteractionEngine/InteractionEngine.h"

namespace
{
// One texel per page unit from the handle's top-left corner.
DrawVertex vertexCallbackTextureDrag(const VertexCoordinates& vertex)
{
    // The tessellation callback receives only a vertex, so the handle being drawn reaches it
    // through this static pointer.
    const DragConnector* connector = RenderEngine::TheDragConnector;
    if (!connector)
        return DrawVertex::Plain(vertex);
    // Y plus height is the top edge: with X 10, Y 20 and height 30 the box starts at (10, 50).
    return DrawVertex::InBox(vertex, connector->GetX(), connector->GetY() + connector->GetHeight(),
                             connector->GetTextTextureWidth(), connector->GetTextTextureHeight());
}
} // namespace

// TheDragConnector must already point to the same handle, since the callback places the texture by
// it while the texture itself comes from the parameter.
void RenderEngine::renderDragPolygonWithTexture(const Polygon& polygon, DragConnector* dragConnector)
{
    RenderTessellation::FillPlane(polygon, vertexCallbackTextureDrag, true, dragConnector->TextTexture);
}

void RenderEngine::renderDragConnectors(Page* page)
{
    // Owns the fallback colour until the loop ends, because outlineColor is only a raw pointer to
    // it.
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
        RenderBatch::SetColor(255, 255, 255, 255);
        renderDragPolygonWithTexture(polygon, connector.get());
        RenderPolygonOutline(polygon, *outlineColor, 2.0f);
    }
    // The pointer is borrowed from the interaction engine's list, so it must not outlive this
    // pass.
    TheDragConnector = nullptr;
}
