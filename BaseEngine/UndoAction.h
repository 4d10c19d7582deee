#pragma once

#include "BaseEngine/TalvermindBrush.h"

#include <memory>

class PageElement;

// The book's single undo step: an element's move or a change of its fill.
// Only these two are ever recorded; any other change of the book drops the step.
class UndoAction
{
public:
    UndoAction() = default;
    UndoAction(const UndoAction&) = delete;
    UndoAction& operator=(const UndoAction&) = delete;

    // No step: clears the flags and the element and frees the saved brush.
    void SetNull();
    // Records the element's present position, before it is moved.
    void SetMove(PageElement* pageElement);
    // Records a copy of the element's present fill, before it is changed.
    void SetChangeColor(PageElement* pageElement);
    // Drops the step when it concerns this element (the element is going away).
    void ForgetPageElement(const PageElement* pageElement);
    void ClearMemory();

    bool IsNull = true;
    bool IsMove = false;
    bool IsColor = false;
    double MoveFromX = 0.0;
    double MoveFromY = 0.0;
    PageElement* ThePageElement = nullptr;
    std::unique_ptr<TalvermindBrush> ChangeColorFrom;
};
