#include "BaseEngine/UndoAction.h"

#include "BaseEngine/PageElement.h"

void UndoAction::SetNull()
{
    IsNull = true;
    IsMove = false;
    IsColor = false;
    ThePageElement = nullptr;
    if (ChangeColorFrom)
        ChangeColorFrom->ClearMemory();
    ChangeColorFrom.reset();
}

void UndoAction::SetMove(PageElement* pageElement)
{
    if (!pageElement)
    {
        SetNull();
        return;
    }
    ThePageElement = pageElement;
    MoveFromX = pageElement->GetX();
    MoveFromY = pageElement->GetY();
    IsMove = true;
    IsColor = false;
    IsNull = false;
}

void UndoAction::SetChangeColor(PageElement* pageElement)
{
    // Without an element or a fill there is nothing to restore later.
    if (!pageElement || !pageElement->GetFormat() || !pageElement->GetFormat()->Background)
    {
        SetNull();
        return;
    }
    ThePageElement = pageElement;
    if (ChangeColorFrom)
        ChangeColorFrom->ClearMemory();
    ChangeColorFrom = pageElement->GetFormat()->Background->Clone();
    IsMove = false;
    IsColor = true;
    IsNull = false;
}

void UndoAction::ForgetPageElement(const PageElement* pageElement)
{
    if (pageElement && ThePageElement == pageElement)
        SetNull();
}

void UndoAction::ClearMemory()
{
    SetNull();
}
