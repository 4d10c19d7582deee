#pragma once

#include "BaseEngine/TalvermindBrush.h"

#include <memory>
#include <vector>

class PageElement;

// The book's single undo step: an element's move or a change of its fill.
// Only these two are ever recorded; any other change of the book drops the step.
class UndoAction
{
public:
    // Where an element stood when the move step was recorded.
    struct Place
    {
        PageElement* Element = nullptr;
        double X = 0.0;
        double Y = 0.0;
    };

    UndoAction() = default;
    UndoAction(const UndoAction&) = delete;
    UndoAction& operator=(const UndoAction&) = delete;

    // No step: clears the flags and the element and frees the saved brush.
    void SetNull();
    // Records the element's present position, before it is moved, and the
    // places of the other elements of its page: a move also carries what the
    // element holds at the time (which the move itself can change), so undo
    // puts back exactly the elements that moved since, and no other.
    void SetMove(PageElement* pageElement);
    // Records a copy of the element's present fill, before it is changed.
    void SetChangeColor(PageElement* pageElement);
    // Drops the step when it concerns this element (the element is going away);
    // forgets the element's place otherwise.
    void ForgetPageElement(const PageElement* pageElement);
    void ClearMemory();

    bool IsNull = true;
    bool IsMove = false;
    bool IsColor = false;
    double MoveFromX = 0.0;
    double MoveFromY = 0.0;
    PageElement* ThePageElement = nullptr;
    std::unique_ptr<TalvermindBrush> ChangeColorFrom;
    // With a move: the other elements of the element's page where they stood.
    std::vector<Place> OtherPlaces;
};
