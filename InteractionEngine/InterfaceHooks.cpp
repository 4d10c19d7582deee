#include "InteractionEngine/InterfaceHooks.h"

std::function<void()> InterfaceHooks::OnSelectedChanged;
std::function<void()> InterfaceHooks::SelectAndFocusText;
std::function<void()> InterfaceHooks::HideDragAndDropElementButton;
std::function<Element*()> InterfaceHooks::GetDragAndDropElement;
std::function<void(bool)> InterfaceHooks::SetBlackOrWhiteBordersAndConnections;
std::function<void()> InterfaceHooks::RefillDataList;
std::function<void()> InterfaceHooks::RefillPageList;
std::function<void()> InterfaceHooks::RefillMovementList;
std::function<void(const std::string&)> InterfaceHooks::OnFileNameTextChanged;
std::function<void()> InterfaceHooks::OnCursorChanged;
std::function<void()> InterfaceHooks::HideSelectedExpandedMenu;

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
    OnFileNameTextChanged = nullptr;
    OnCursorChanged = nullptr;
    HideSelectedExpandedMenu = nullptr;
}
