/*
 * Static queries that read the interaction engine's state anew on each call and store nothing, so
 * a result can change between calls.
 */
#include "RenderEngine/RenderEngineEditorLink.h"

#include "InteractionEngine/InteractionEngine.h"

bool RenderEngineEditorLink::IsMoveCursor()
{
    return InteractionEngine::GetInteractionCursor() == InteractionCursor::MOVE;
}

PageElement* RenderEngineEditorLink::GetShownPreviewConnectionTarget()
{
    return InteractionEngine::GetIsPreviewConnectionVisible() ? InteractionEngine::GetPreviewConnectionTarget()
                                                              : nullptr;
}
