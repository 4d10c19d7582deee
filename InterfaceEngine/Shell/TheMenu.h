#pragma once
// The title-bar menu: five picture titles (File, Edit, View, Presentation,
// Help), each opening a drop-down of text items, and the file-name label.
// Only one drop-down is open at a time; any left-button release anywhere in
// the program closes it (one application-wide event filter). The drop-downs
// are frameless top-level tool windows owned by the main window, so they show
// above the OpenGL view.
#include "InterfaceEngine/Shell/MenuInfo.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;
struct ButtonInfo;

class TheMenu
{
public:
    TheMenu() = delete;

    // Menu ids.
    static constexpr int FILE_MENU = 1;
    static constexpr int EDIT_MENU = 2;
    static constexpr int VIEW_MENU = 3;
    static constexpr int PRESENTATION_MENU = 4;
    static constexpr int HELP_MENU = 5;

    static constexpr const char* NoFileNameText = "No file name (not saved)";
    static constexpr const char* BlackBordersText = "Black borders and connections";
    static constexpr const char* DefaultBordersText = "Default color borders && connections";

    // Builds the titles, the label, the five drop-downs and their items as
    // children of titleBar (the title bar at the top of the main window, whose
    // top-left corner is the main window's); owner owns the drop-downs.
    static void Initialize(QWidget* titleBar, QWidget* owner);
    // Forgets every button and drop-down (they go with their windows).
    static void Destroy();

    static void ShowExpandedMenu(int id);
    static void HideSelectedExpandedMenu();
    // The open drop-down's id, 0 for none.
    static int GetSelectedExpandedMenuId();
    static MenuInfo* GetExpandedMenu(int id);

    static void SetFileNameText(const std::string& text);
    static ButtonInfo* GetFileNameTextButtonInfo() { return fileNameButtonInfo_; }
    // The borders item offers black (true) or the default colours (false).
    static void SetBlackOrWhiteBordersAndConnections(bool isBlack);

    // The title buttons in menu order (File first) and the named items.
    static const std::vector<ButtonInfo*>& GetTitleButtons() { return titleButtons_; }
    static ButtonInfo* GetSaveButton() { return saveButton_; }
    static ButtonInfo* GetSaveAsButton() { return saveAsButton_; }
    static ButtonInfo* GetBlackOrWhiteBordersAndConnectionsButton() { return blackOrWhiteBordersAndConnectionsButton_; }

private:
    static void createExpandedMenu(int id, int left, int height);
    // Widens the drop-down's items (all alike) to the longest caption they
    // show, and the drop-down with them; never narrower than the layout's.
    static void fitExpandedMenuWidth(int id);
    static ButtonInfo* addButtonToExpandedMenu(int expandedMenuId, const std::string& text,
                                               void (*handler)(ButtonInfo*));

    static std::vector<std::unique_ptr<MenuInfo>> expandedMenus_;
    static MenuInfo* selectedExpandedMenu_;
    static ButtonInfo* saveButton_;
    static ButtonInfo* saveAsButton_;
    static ButtonInfo* blackOrWhiteBordersAndConnectionsButton_;
    static ButtonInfo* fileNameButtonInfo_;
    static std::vector<ButtonInfo*> titleButtons_;
    static QWidget* owner_;
};

// Title handlers: each opens its drop-down.
void OnFileMenuClick(ButtonInfo* button);
void OnEditMenuClick(ButtonInfo* button);
void OnViewMenuClick(ButtonInfo* button);
void OnPresentationMenuClick(ButtonInfo* button);
void OnHelpMenuClick(ButtonInfo* button);
