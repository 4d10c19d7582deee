#pragma once
// What the editor view reads from the interaction engine: the cursor kind, the
// preview connection's floating target and the connection drag handles.
//
// The interaction engine is written beside the render engine; until its
// headers (InteractionEngine/InteractionEngine.h, BaseEngine/DragConnector.h)
// are in the tree, ZAVU_RENDER_USES_INTERACTION_ENGINE stays 0 and the editor
// view draws as if the cursor were NORMAL, no preview connection were shown
// and no drag handle were visible. RenderEngineEditorLink.cpp and
// RenderEngineDragConnectors.cpp read it.
#define ZAVU_RENDER_USES_INTERACTION_ENGINE 1

class PageElement;

class RenderEngineEditorLink
{
public:
    RenderEngineEditorLink() = delete;

    // The interaction cursor is MOVE.
    static bool IsMoveCursor();
    // The preview connection's floating target while the preview connection is
    // shown, else null.
    static PageElement* GetShownPreviewConnectionTarget();
};
