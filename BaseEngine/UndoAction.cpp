/*
 * Holds one undo step at a time, so each recording replaces the one before. It takes its state
 * before the element is changed and keeps plain pointers to elements it does not own, which is why
 * ForgetPageElement has to run before a recorded element is destroyed. Input that cannot be
 * recorded ends in SetNull, dropping the earlier step too.
 */
#include "BaseEngine/UndoAction.h"

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"

#include <algorithm>

void UndoAction::SetNull()
{
    IsNull = true;
    IsMove = false;
    IsColor = false;
    ThePageElement = nullptr;
    OtherPlaces.clear();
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
    OtherPlaces.clear();
    // An element without a page is recorded alone, with OtherPlaces empty.
    if (const Page* page = pageElement->GetPage())
        for (const auto& other : page->PageElements)
            if (other.get() != pageElement)
                OtherPlaces.push_back({other.get(), other->GetX(), other->GetY()});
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
    // A clone, since the element's own brush may be altered or freed by the change.
    ChangeColorFrom = pageElement->GetFormat()->Background->Clone();
    OtherPlaces.clear();
    IsMove = false;
    IsColor = true;
    IsNull = false;
}

void UndoAction::ForgetPageElement(const PageElement* pageElement)
{
    if (!pageElement)
        return;
    if (ThePageElement == pageElement)
    {
        SetNull();
        return;
    }
    OtherPlaces.erase(std::remove_if(OtherPlaces.begin(), OtherPlaces.end(),
                                     [pageElement](const Place& place) { return place.Element == pageElement; }),
                      OtherPlaces.end());
}

void UndoAction::ClearMemory()
{
    SetNull();
}
