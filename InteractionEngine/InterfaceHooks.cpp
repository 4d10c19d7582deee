/*
 * Gives the engine's callback slots their storage and empties them again. The slots are static
 * std::function objects, so the whole program shares one set, and they start out empty until
 * something assigns them.
 */
#include "InteractionEngine/InterfaceHooks.h"

std::function<void()> InterfaceHooks::OnSelectedChanged;
std::function<void()> InterfaceHooks::SelectAndFocusText;
std::function<void()> InterfaceHooks::HideDragAndDropElementButton;
// This hook and ActivateHiddenRenderWindow return a value, which InterfaceHooks::Call drops. A
// caller that needs the result has to test the hook itself, because invoking an empty
// std::function throws std::bad_function_call.
std::function<Element*()> InterfaceHooks::GetDragAndDropElement;
std::function<void(bool)> InterfaceHooks::SetBlackOrWhiteBordersAndConnections;
std::function<void()> InterfaceHooks::RefillDataList;
std::function<void()> InterfaceHooks::RefillPageList;
std::function<void()> InterfaceHooks::RefillMovementList;
std::function<void(Page*)> InterfaceHooks::SelectPageTile;
std::function<void(const std::string&)> InterfaceHooks::OnFileNameTextChanged;
std::function<void()> InterfaceHooks::OnCursorChanged;
std::function<bool(int width, int height)> InterfaceHooks::ActivateHiddenRenderWindow;
std::function<void()> InterfaceHooks::DeactivateHiddenRenderWindow;

// The list is kept by hand: a new hook left out here would keep its callable, and whatever that
// captured, after Clear.
void InterfaceHooks::Clear()
{
    OnSelectedChanged = nullptr;
    SelectAndFocusText = nullptr;
    HideDragAndDropElementButton = nullptr;
    GetDragAndDropElement = nullptr;
    SetBlackOrWhiteBordersAndConnections = nullptr;
    RefillDataList = nullptr;
    RefillPageList = nullptr;
    RefillMovementList = nullptr;
    SelectPageTile = nullptr;
    OnFileNameTextChanged = nullptr;
    OnCursorChanged = nullptr;
    ActivateHiddenRenderWindow = nullptr;
    DeactivateHiddenRenderWindow = nullptr;
}
