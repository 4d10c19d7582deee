/*
 * Lays out the toolbar's buttons and separators from left to right and connects them to their
 * commands. Positions come from two running counts, of buttons and of separators, so the order of
 * the add calls in Initialize is the order on screen. Clicks on the tools set the tool in
 * InteractionEngine, while the shortcut hook goes the other way and only marks the matching
 * button. Destroy resets the counts and pointers, and Initialize calls it first so that it can be
 * repeated.
 */
#include "InterfaceEngine/Shell/TheToolbar.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Images.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// The tool buttons are null before Initialize and after Destroy, so users of these public pointers
// have to test them.
ButtonInfo* TheToolbar::DefaultToolButton = nullptr;
ButtonInfo* TheToolbar::FreeAddAndConnectToolButton = nullptr;
ButtonInfo* TheToolbar::HierarchicalAddAndConnectToolButton = nullptr;
ButtonInfo* TheToolbar::AddToolButton = nullptr;
ButtonInfo* TheToolbar::PanAndZoomToolButton = nullptr;
// Together these two counts decide where the next element goes; addButton and addSeparator each
// advance their own.
int TheToolbar::numberOfButtons_ = 0;
int TheToolbar::numberOfSeparators_ = 0;
ButtonInfo* TheToolbar::saveButton_ = nullptr;
QWidget* TheToolbar::toolbar_ = nullptr;

namespace
{
// Whole parts of the fractions of the toolbar height, computed exactly.
int buttonSide(int tbh) { return 3 * tbh / 4; }
// Measured from the top of the main window, hence the added title-bar height: 80 and 50 give 7 +
// 50 = 57.
int buttonTop(int tbh, int th) { return 875 * tbh / 10000 + th; }
int leftMargin(int tbh) { return 3 * tbh / 8; }
int spaceAfterButton(int tbh) { return tbh / 8; }
int separatorSlot(int tbh) { return 13 * tbh / 40; }
int spaceAfterSeparator(int tbh) { return tbh / 10; }

// With a toolbar height of 80 a button takes 60 + 10 and a separator 26 + 8, after a margin of 30.
// The first button is at 30, the second at 100, the separator after four buttons at 310 and the
// fifth button at 344.
int nextLeft(int numberOfButtons, int numberOfSeparators)
{
    const int tbh = PrimaryWindow::GetToolbarHeight();
    return (buttonSide(tbh) + spaceAfterButton(tbh)) * numberOfButtons + leftMargin(tbh) +
           (separatorSlot(tbh) + spaceAfterSeparator(tbh)) * numberOfSeparators;
}

// Turns null when the toolbar widget is deleted, which the raw toolbar_ cannot show.
QPointer<QWidget>& toolbarWidget()
{
    static QPointer<QWidget> widget;
    return widget;
}
} // namespace

void TheToolbar::Initialize(QWidget* toolbar)
{
    Destroy();
    toolbar_ = toolbar;
    toolbarWidget() = toolbar;
    // Plain commands are in group 4 and not selectable; the five tools are selectable and share
    // group 5.
    addButton(Images::Image23, OnNewClick, "New Talvermind book", false, 4);
    addButton(Images::Image24, OnOpenClick, "Open Talvermind book", false, 4);
    saveButton_ = addButton(Images::Image25, OnSaveClick, "Save Talvermind book", false, 4);
    addButton(Images::Image26, OnHelpWebPageClick, "Help web page", false, 4);
    addSeparator();
    DefaultToolButton = addButton(Images::Image27, OnDefaultToolClick, "Default tool (Ctrl+1)", true, 5);
    ButtonCreator::SelectButton(DefaultToolButton);
    FreeAddAndConnectToolButton =
        addButton(Images::Image28, OnFreeAddAndConnectToolClick, "Free add and connect tool (Ctrl+2)", true, 5);
    HierarchicalAddAndConnectToolButton = addButton(Images::Image29, OnHierarchicalAddAndConnectToolClick,
                                                    "Hierarchical add and connect tool (Ctrl+3)", true, 5);
    AddToolButton = addButton(Images::Image30, OnAddToolClick, "Add tool (Ctrl+4)", true, 5);
    PanAndZoomToolButton = addButton(Images::Image34, OnPanAndZoomToolClick, "Pan and zoom tool (Ctrl+5)", true, 5);
    addSeparator();
    addButton(Images::Image100, OnPanToTopLeftClick, "Pan to top left", false, 4);
    addButton(Images::Image101, OnResetZoomClick, "Reset zoom to 100%", false, 4);
    addSeparator();
    addButton(Images::Image37, OnAutoAnimateIn2dClick, "Auto animate in 2D", false, 4);
    addButton(Images::Image67, OnAutoAnimateIn3dClick, "Auto animate in 3D", false, 4);

    // Ctrl+1 .. Ctrl+5 show the chosen tool here without running its handler.
    KeyboardShortcuts::SelectToolButton = [](InteractionTool tool) {
        // The tool's numeric value is the index, so this order must match the order of
        // InteractionTool. A value outside 0 to 4 or a missing button is ignored.
        ButtonInfo* buttons[] = {DefaultToolButton, FreeAddAndConnectToolButton, HierarchicalAddAndConnectToolButton,
                                 AddToolButton, PanAndZoomToolButton};
        const int index = static_cast<int>(tool);
        if (index >= 0 && index < 5 && buttons[index])
            ButtonCreator::SelectButton(buttons[index]);
    };
}

void TheToolbar::Destroy()
{
    // Cleared first, so that the shortcuts no longer reach the buttons that are about to go.
    KeyboardShortcuts::SelectToolButton = nullptr;
    if (toolbarWidget())
        for (QObject* child : toolbarWidget()->children())
            if (ButtonCreator::GetButtonInfo(qobject_cast<QWidget*>(child)))
                delete child;
    toolbarWidget() = nullptr;
    toolbar_ = nullptr;
    // Without this reset the next Initialize would place its first button to the right of the old
    // layout.
    numberOfButtons_ = 0;
    numberOfSeparators_ = 0;
    saveButton_ = nullptr;
    DefaultToolButton = nullptr;
    FreeAddAndConnectToolButton = nullptr;
    HierarchicalAddAndConnectToolButton = nullptr;
    AddToolButton = nullptr;
    PanAndZoomToolButton = nullptr;
}

ButtonInfo* TheToolbar::addButton(QImage* icon, void (*handler)(ButtonInfo*), const char* tooltip, bool isSelectable,
                                  int group)
{
    const int tbh = PrimaryWindow::GetToolbarHeight();
    const int th = PrimaryWindow::GetTitlebarHeight();
    // The place is computed before the count goes up, since it depends on the elements already
    // there.
    const int left = nextLeft(numberOfButtons_, numberOfSeparators_);
    ++numberOfButtons_;
    const int side = buttonSide(tbh);
    // Half the height for the icon and an eighth for its margin centre it in the button: at 80, 10
    // + 40 + 10 = 60, the button's side.
    const int iconSide = tbh / 2;
    const int iconMargin = tbh / 8;
    // The band starts at th in the main window.
    const int bandTop = toolbar_ && toolbar_->parentWidget() ? toolbar_->y() : th;
    return ButtonCreator::CreateButton(toolbar_, left, buttonTop(tbh, th) - bandTop, side, side, handler, group,
                                       isSelectable, nullptr, nullptr, nullptr, Images::Image19, Images::Image20,
                                       Images::Image21, icon, iconSide, iconSide, iconMargin, iconMargin, "", 0, 0,
                                       false, Colors::Color1, false, nullptr, tooltip, false, false, false, false);
}

// A separator is a button without a handler, in group 6, so it is created like the others.
ButtonInfo* TheToolbar::addSeparator()
{
    const int tbh = PrimaryWindow::GetToolbarHeight();
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int left = nextLeft(numberOfButtons_, numberOfSeparators_);
    ++numberOfSeparators_;
    const int height = 19 * tbh / 20;
    // This ratio makes the picture as wide as separatorSlot: at 80 the height is 76 and the width
    // 13 * 76 / 38 = 26. Changing one means changing the other.
    const int width = 13 * height / 38;
    const int bandTop = toolbar_ && toolbar_->parentWidget() ? toolbar_->y() : th;
    ButtonInfo* separator = ButtonCreator::CreateButton(
        toolbar_, left, th - bandTop, width, height, nullptr, 6, false, nullptr, nullptr, nullptr, Images::Image22,
        nullptr, nullptr, nullptr, 0, 0, 0, 0, "", 0, 0, false, Colors::Color1, false, nullptr, "", false, false,
        false, false);
    separator->ExactBackground = true;
    return separator;
}

// The command buttons here and below pass on to the menu's handlers, so both places run the same
// command.
void OnHelpWebPageClick(ButtonInfo* button) { OnHelpWebPageMenuClick(button); }
// The tool handlers only tell InteractionEngine which tool is in use; marking the button is not
// done here.
void OnDefaultToolClick(ButtonInfo*) { InteractionEngine::SetInteractionTool(InteractionTool::DEFAULT); }
void OnFreeAddAndConnectToolClick(ButtonInfo*)
{
    InteractionEngine::SetInteractionTool(InteractionTool::FREE_ADD_AND_CONNECT);
}
void OnHierarchicalAddAndConnectToolClick(ButtonInfo*)
{
    InteractionEngine::SetInteractionTool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT);
}
void OnAddToolClick(ButtonInfo*) { InteractionEngine::SetInteractionTool(InteractionTool::ADD); }
void OnPanAndZoomToolClick(ButtonInfo*) { InteractionEngine::SetInteractionTool(InteractionTool::PAN_AND_ZOOM); }
void OnPanToTopLeftClick(ButtonInfo* button) { OnPanToTopLeftMenuClick(button); }
void OnResetZoomClick(ButtonInfo* button) { OnResetZoomMenuClick(button); }
void OnAutoAnimateIn2dClick(ButtonInfo* button) { OnAutoAnimateIn2dMenuClick(button); }
void OnAutoAnimateIn3dClick(ButtonInfo* button) { OnAutoAnimateIn3dMenuClick(button); }
