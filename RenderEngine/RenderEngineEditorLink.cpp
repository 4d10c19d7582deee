#include "RenderEngine/RenderEngineEditorLink.h"

#if ZAVU_RENDER_USES_INTERACTION_ENGINE
#include "InteractionEngine/InteractionEngine.h"
#endif

bool RenderEngineEditorLink::IsMoveCursor()
{
#if ZAVU_RENDER_USES_INTERACTION_ENGINE
    return InteractionEngine::GetInteractionCursor() == InteractionCursor::MOVE;
#else
    return false;
#endif
}

PageElement* RenderEngineEditorLink::GetShownPreviewConnectionTarget()
{
#if ZAVU_RENDER_USES_INTERACTION_ENGINE
    return InteractionEngine::GetIsPreviewConnectionVisible() ? InteractionEngine::GetPreviewConnectionTarget()
                                                              : nullptr;
#else
    return nullptr;
#endif
}
