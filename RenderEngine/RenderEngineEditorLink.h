#pragma once
// What the editor view reads from the interaction engine: the cursor kind and
// the preview connection's floating target.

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
