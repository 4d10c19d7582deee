/*
 * Builds the title-bar menu at sizes scaled from the title-bar height, and opens and closes its
 * drop-downs. Initialize tears down an earlier menu, then makes the titles, the label, the
 * drop-down windows and their items, fits the widths, and last installs the release filter and the
 * hooks that bring in new captions. A title's handler ends in ShowExpandedMenu, which records the
 * open drop-down in selectedExpandedMenu_; a left release leads to HideSelectedExpandedMenu. The
 * state is static, with QPointers beside the raw pointers so that Destroy can tell which windows
 * still exist.
 */
#include "InterfaceEngine/Shell/TheMenu.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "Platform/ApplicationFilters.h"
#include "Platform/WindowManagerHints.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>

// Indexed by menu id. Ids start at 1, so slot 0 stays null. The entries are held by pointer, so a
// MenuInfo keeps its address when the vector grows.
std::vector<std::unique_ptr<MenuInfo>> TheMenu::expandedMenus_;
// Points into expandedMenus_ without owning; null while no drop-down is open.
MenuInfo* TheMenu::selectedExpandedMenu_ = nullptr;
ButtonInfo* TheMenu::saveButton_ = nullptr;
ButtonInfo* TheMenu::saveAsButton_ = nullptr;
ButtonInfo* TheMenu::blackOrWhiteBordersAndConnectionsButton_ = nullptr;
ButtonInfo* TheMenu::fileNameButtonInfo_ = nullptr;
std::vector<ButtonInfo*> TheMenu::titleButtons_;
// The parent of the drop-downs and the origin of their places. ownerWidget() holds the same widget
// and turns null when it is deleted, which this raw pointer does not.
QWidget* TheMenu::owner_ = nullptr;

namespace
{
// A drop-down: a frameless window above its owner, filled with the menu
// colour and outlined with the text colour. It remembers its place relative
// to the owner's top-left corner and goes there each time it is shown.
//
// As menus are, it is the program's own to place and stack: the window
// manager does not manage it, so it shows exactly where it is put, above
// the main window (also where the manager keeps that floating, as i3 does),
// with no taskbar entry and no focus of its own.
class ExpandedMenuWindow : public QWidget
{
public:
    // The owner is the Qt parent and so deletes the drop-down with itself, although the flags make
    // it a window of its own, placed in screen coordinates.
    ExpandedMenuWindow(QWidget* owner, int id, QPoint place)
        : QWidget(owner, WindowManagerHints::UnmanagedPopupFlags()), place_(place)
    {
        setObjectName(QStringLiteral("ExpandedMenuWindow%1").arg(id));
        setWindowTitle(objectName());
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Qt does not clear the background first, so paintEvent has to cover the whole rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QPoint Place() const { return place_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), *Brushes::Brush3);
        painter.setPen(QPen(Colors::Color1, 1));
        // A one-pixel pen draws the right and bottom edges at x + width and y + height, hence the
        // - 1: in a window 400 wide the edges fall on columns 0 and 399.
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }

private:
    QPoint place_;
};

// Any left-button release anywhere in the program closes the open drop-down
// (before the released-on button runs its command).
class ReleaseFilter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is tested first because the cast to QMouseEvent holds only for mouse events.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            TheMenu::HideSelectedExpandedMenu();
        // False lets the release travel on to the widget under the pointer; true would swallow the
        // click, and no button would get it.
        return false;
    }
};

// Function-local statics, made on first use. A QPointer becomes null by itself when its object is
// deleted elsewhere, so Destroy can test it before deleting.
QPointer<ReleaseFilter>& releaseFilter()
{
    static QPointer<ReleaseFilter> filter;
    return filter;
}

QPointer<QWidget>& ownerWidget()
{
    static QPointer<QWidget> widget;
    return widget;
}

QPointer<QWidget>& titleBarWidget()
{
    static QPointer<QWidget> widget;
    return widget;
}

// The drop-down items' left edge in their drop-down.
constexpr int kItemLeft = 10;

// A caption as the items draw it: "&&" shows one ampersand, a single "&"
// only underlines the next character.
QString shownCaption(const std::string& caption)
{
    const QString text = QString::fromStdString(caption);
    QString shown;
    for (int i = 0; i < text.size(); ++i)
    {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}
} // namespace

void TheMenu::Initialize(QWidget* titleBar, QWidget* owner)
{
    // A second Initialize starts from nothing; otherwise the old titles would remain in
    // titleButtons_ and the old release filter would live on.
    Destroy();
    owner_ = owner;
    ownerWidget() = owner;
    titleBarWidget() = titleBar;
    // The sizes below are written for a title bar 50 pixels high and scale with th. At 50 the
    // titles start at 350, a normal title is 121 wide and the gap is 15.
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int left = 7 * th;
    const int width = 121 * th / 50;
    const int gap = 15 * th / 50;

    struct Title
    {
        int width;
        QImage* picture;
        QImage* hovered;
        ButtonClickCallBack handler;
    };
    const Title titles[] = {
        {width, Images::Image4, Images::Image5, OnFileMenuClick},
        {width, Images::Image6, Images::Image7, OnEditMenuClick},
        {width, Images::Image8, Images::Image9, OnViewMenuClick},
        {180 * th / 50, Images::Image12, Images::Image13, OnPresentationMenuClick},
        {width, Images::Image14, Images::Image15, OnHelpMenuClick},
    };
    // At a height of 50 the titles begin at 350, 486, 622, 758 and 953; the wider Presentation
    // title (180) pushes Help further right.
    int x = left;
    for (const Title& title : titles)
    {
        titleButtons_.push_back(ButtonCreator::CreateButton(
            titleBar, x, 0, title.width, th, title.handler, 1, false, nullptr, nullptr, nullptr, title.picture,
            title.hovered, nullptr, nullptr, 0, 0, 0, 0, "", 0, 0, false, Colors::Color1, false, nullptr, "", false,
            false, false, false));
        x += title.width + gap;
    }

    // The file-name label after Help and two gaps.
    const int labelLeft = x - gap + 2 * gap;
    const int labelWidth = 600 * th / 50;
    fileNameButtonInfo_ = ButtonCreator::CreateButton(
        titleBar, labelLeft, 0, labelWidth, th, nullptr, 1, false, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, 0, 0, 0, 0, NoFileNameText, 0, 0, true, Colors::Color1, false, Fonts::Font1Scaled, "",
        false, false, false, false);

    // The windows must exist before their items, since addButtonToExpandedMenu uses the menu
    // without a null check. Presentation and Help open left of their titles, so that the right
    // edges nearly meet: 535 + 400 = 935 against 758 + 180 = 938, before any widening.
    createExpandedMenu(FILE_MENU, 350, 390);
    createExpandedMenu(EDIT_MENU, 490, 440);
    createExpandedMenu(VIEW_MENU, 625, 440);
    createExpandedMenu(PRESENTATION_MENU, 535, 190);
    createExpandedMenu(HELP_MENU, 670, 390);

    // The order of the calls is the order of the rows from top to bottom. The save items and the
    // borders item are kept in members because they are reached again after the menu is built.
    addButtonToExpandedMenu(FILE_MENU, "New Talvermind book", OnNewMenuClick);
    addButtonToExpandedMenu(FILE_MENU, "Open Talvermind book", OnOpenMenuClick);
    saveButton_ = addButtonToExpandedMenu(FILE_MENU, "Save Talvermind book ___ [Ctrl+S]", OnSaveMenuClick);
    saveAsButton_ = addButtonToExpandedMenu(FILE_MENU, "Save Talvermind book as", OnSaveAsMenuClick);
    addButtonToExpandedMenu(FILE_MENU, "Summary", OnSummaryMenuClick);
    addButtonToExpandedMenu(FILE_MENU, "Open sample Talvermind book", OnOpenSampleMenuClick);
    addButtonToExpandedMenu(FILE_MENU, "Exit", OnExitMenuClick);

    addButtonToExpandedMenu(EDIT_MENU, "Copy ___ [Ctrl+C]", OnCopyMenuClick);
    addButtonToExpandedMenu(EDIT_MENU, "Paste ___ [Ctrl+V]", OnPasteMenuClick);
    addButtonToExpandedMenu(EDIT_MENU, "Delete ___ [Delete]", OnDeleteMenuClick);
    addButtonToExpandedMenu(EDIT_MENU, "Copy size ___ [Ctrl+E]", OnCopySizeClick);
    addButtonToExpandedMenu(EDIT_MENU, "Paste size ___ [Ctrl+Q]", OnPasteSizeClick);
    addButtonToExpandedMenu(EDIT_MENU, "Copy colors and format ___ [Ctrl+R]", OnCopyFormatClick);
    addButtonToExpandedMenu(EDIT_MENU, "Paste colors and format ___ [Ctrl+W]", OnPasteFormatClick);
    addButtonToExpandedMenu(EDIT_MENU, "Undo [not every action] ___ [Ctrl+Z]", OnUndoMenuClick);

    addButtonToExpandedMenu(VIEW_MENU, "Pan to top left", OnPanToTopLeftMenuClick);
    addButtonToExpandedMenu(VIEW_MENU, "Reset zoom to 100%", OnResetZoomMenuClick);
    addButtonToExpandedMenu(VIEW_MENU, "Zoom in", OnZoomInMenuClick);
    addButtonToExpandedMenu(VIEW_MENU, "Zoom out", OnZoomOutMenuClick);
    addButtonToExpandedMenu(VIEW_MENU, "Full screen ___ [F5]", OnFullScreenMenuClick);
    addButtonToExpandedMenu(VIEW_MENU, "Export to image ___ [F6]", OnExportToImageMenuClick);
    addButtonToExpandedMenu(VIEW_MENU, "Backgrounds", OnBackgroundsMenuClick);
    blackOrWhiteBordersAndConnectionsButton_ =
        addButtonToExpandedMenu(VIEW_MENU, BlackBordersText, OnBlackOrWhiteBordersAndConnectionsMenuClick);

    addButtonToExpandedMenu(PRESENTATION_MENU, "User-defined animate in 2D ___ [F4]",
                            OnUserDefinedNavigateIn2DMenuClick);
    addButtonToExpandedMenu(PRESENTATION_MENU, "Auto animate in 3D ___ [F3]", OnAutoAnimateIn3dMenuClick);
    addButtonToExpandedMenu(PRESENTATION_MENU, "Auto animate in 2D ___ [F2]", OnAutoAnimateIn2dMenuClick);

    addButtonToExpandedMenu(HELP_MENU, "Help web page ___ [F1]", OnHelpWebPageMenuClick);
    addButtonToExpandedMenu(HELP_MENU, "About Talvermind Zavu", OnAboutMenuClick);
    addButtonToExpandedMenu(HELP_MENU, "Credits", OnCreditsMenuClick);
    addButtonToExpandedMenu(HELP_MENU, "Website", OnWebsiteMenuClick);
    addButtonToExpandedMenu(HELP_MENU, "License agreement", OnLicenseAgreementMenuClick);
    addButtonToExpandedMenu(HELP_MENU, "Third party libraries", OnThirdPartyLibrariesMenuClick);
    // This comes after the last item, because the fit measures the items that exist and must
    // recognise the borders item by its member. The loop relies on the ids running without a hole
    // from FILE_MENU to HELP_MENU.
    for (int id = FILE_MENU; id <= HELP_MENU; ++id)
        fitExpandedMenuWidth(id);

    releaseFilter() = new ReleaseFilter();
    ApplicationFilters::Add(ApplicationFilters::MENU_RELEASE, releaseFilter());
    InteractionEngine::SetFileNameLabelWidth(labelWidth);
    // The hooks capture nothing and go through the static setters, which look up the current
    // button at each call and do nothing when there is none.
    InterfaceHooks::OnFileNameTextChanged = [](const std::string& text) { SetFileNameText(text); };
    InterfaceHooks::SetBlackOrWhiteBordersAndConnections = [](bool isBlack) {
        SetBlackOrWhiteBordersAndConnections(isBlack);
    };
}

// May be called when nothing was built: the pointers are then null and the lists empty. The
// widgets are deleted before the lists are cleared, as the lists hold the pointers needed to find
// them.
void TheMenu::Destroy()
{
    if (releaseFilter())
        delete releaseFilter().data();
    releaseFilter() = nullptr;
    InterfaceHooks::OnFileNameTextChanged = nullptr;
    InterfaceHooks::SetBlackOrWhiteBordersAndConnections = nullptr;
    // Windows that went with their owner or title bar are not deleted again.
    if (ownerWidget())
        for (auto& menu : expandedMenus_)
            if (menu && menu->Hwnd)
                delete menu->Hwnd;
    if (titleBarWidget())
        for (ButtonInfo* button : titleButtons_)
            delete button->Hwnd;
    if (titleBarWidget() && fileNameButtonInfo_)
        delete fileNameButtonInfo_->Hwnd;
    expandedMenus_.clear();
    selectedExpandedMenu_ = nullptr;
    saveButton_ = nullptr;
    saveAsButton_ = nullptr;
    blackOrWhiteBordersAndConnectionsButton_ = nullptr;
    fileNameButtonInfo_ = nullptr;
    titleButtons_.clear();
    titleBarWidget() = nullptr;
    ownerWidget() = nullptr;
    owner_ = nullptr;
}

// left and height are given for a title bar 50 pixels high and scaled here; the width is eight
// title-bar heights. An id used twice would replace the MenuInfo but leave the earlier window with
// its owner.
void TheMenu::createExpandedMenu(int id, int left, int height)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    // The top is nine tenths of the title-bar height, rounded up, so the drop-down overlaps the
    // bar's lower edge: 45 for a height of 50, 30 for 33.
    const QPoint place(left * th / 50, (9 * th + 9) / 10);
    auto* window = new ExpandedMenuWindow(owner_, id, place);
    window->resize(8 * th, height * th / 50);
    if (static_cast<int>(expandedMenus_.size()) <= id)
        expandedMenus_.resize(id + 1);
    expandedMenus_[id] = std::make_unique<MenuInfo>();
    expandedMenus_[id]->Hwnd = window;
}

// The menu must have been created already. Each call takes the next row, counted by
// NumberOfButtons: at a title-bar height of 50 the gap is 2, so the rows start at 10, 62, 114 and
// so on. The window height does not grow with the rows; a new item needs enough height in
// createExpandedMenu's call.
ButtonInfo* TheMenu::addButtonToExpandedMenu(int expandedMenuId, const std::string& text,
                                             void (*handler)(ButtonInfo*))
{
    MenuInfo* menu = GetExpandedMenu(expandedMenuId);
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int width = 758 * th / 100;
    const int gap = 4 * th / 100;
    const int top = (th + gap) * menu->NumberOfButtons + 10;
    ++menu->NumberOfButtons;
    return ButtonCreator::CreateButton(menu->Hwnd, kItemLeft, top, width, th, handler, 2, false, Brushes::Brush3,
                                       nullptr, nullptr, nullptr, Images::Image16, nullptr, nullptr, 0, 0, 0, 0, text,
                                       5, 0, false, Colors::Color1, false, Fonts::Font1Scaled, "", false, false,
                                       false, false);
}

// Meant to run once for each drop-down, because the right margin is taken from the width
// createExpandedMenu gave. After a widening, a second run would count the extra width as margin.
void TheMenu::fitExpandedMenuWidth(int id)
{
    MenuInfo* menu = GetExpandedMenu(id);
    if (!menu)
        return;
    const int th = PrimaryWindow::GetTitlebarHeight();
    // Must stay the same formula as the item width in addButtonToExpandedMenu. At a title-bar
    // height of 50 it is 379, which leaves a margin of 400 - 10 - 379 = 11.
    const int layoutItemWidth = 758 * th / 100;
    // The layout's space right of the items, kept.
    const int rightMargin = menu->Hwnd->width() - kItemLeft - layoutItemWidth;
    std::vector<ButtonInfo*> items;
    // Group 2 holds the items of all the drop-downs, so the parent window picks out those of this
    // one.
    for (ButtonInfo* item : ButtonCreator::GetGroup(2))
        if (item->ParentHwnd == menu->Hwnd)
            items.push_back(item);

    int width = layoutItemWidth;
    for (ButtonInfo* item : items)
    {
        const QFontMetrics metrics(item->Font ? *item->Font : QFont());
        // The borders item shows either caption.
        std::vector<std::string> captions{item->Text};
        // Both captions are measured now, so SetBlackOrWhiteBordersAndConnections can swap them
        // later without a new fit.
        if (item == blackOrWhiteBordersAndConnectionsButton_)
            captions = {BlackBordersText, DefaultBordersText};
        // The caption's left margin on both sides.
        for (const std::string& caption : captions)
            width = std::max(width, 2 * item->TextLeftMargin + metrics.horizontalAdvance(shownCaption(caption)));
    }
    for (ButtonInfo* item : items)
    {
        // The button's record and its widget each hold a width, and both must change together.
        item->Width = width;
        item->Hwnd->resize(width, item->Height);
    }
    // With items widened from 379 to 420 and a margin of 11, the window becomes 10 + 420 + 11 =
    // 441 wide.
    menu->Hwnd->resize(kItemLeft + width + rightMargin, menu->Hwnd->height());
}

// Gives null for 0, for negative or too large ids, and for every id after Destroy, when the vector
// is empty.
MenuInfo* TheMenu::GetExpandedMenu(int id)
{
    if (id <= 0 || id >= static_cast<int>(expandedMenus_.size()))
        return nullptr;
    return expandedMenus_[id].get();
}

int TheMenu::GetSelectedExpandedMenuId()
{
    // The second test matters when nothing is open: a null selection would otherwise match an
    // empty slot.
    for (int id = 1; id < static_cast<int>(expandedMenus_.size()); ++id)
        if (expandedMenus_[id].get() == selectedExpandedMenu_ && selectedExpandedMenu_)
            return id;
    return 0;
}

// The open drop-down is hidden before the id is looked up, so an unknown id just closes it.
void TheMenu::ShowExpandedMenu(int id)
{
    HideSelectedExpandedMenu();
    MenuInfo* menu = GetExpandedMenu(id);
    if (!menu)
        return;
    // The cast holds because createExpandedMenu puts an ExpandedMenuWindow into Hwnd.
    auto* window = static_cast<ExpandedMenuWindow*>(menu->Hwnd);
    // Worked out at each showing, so the drop-down follows a main window that has moved: an owner
    // at (100, 200) and a place of (350, 45) give (450, 245).
    const QPoint origin = owner_ ? owner_->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    window->move(origin + window->Place());
    window->show();
    window->raise();
    window->update();
    selectedExpandedMenu_ = menu;
}

// Clearing the selection makes repeated calls harmless; the filter calls this at every left
// release, mostly with nothing open.
void TheMenu::HideSelectedExpandedMenu()
{
    if (!selectedExpandedMenu_)
        return;
    selectedExpandedMenu_->Hwnd->hide();
    selectedExpandedMenu_ = nullptr;
}

void TheMenu::SetFileNameText(const std::string& text)
{
    if (!fileNameButtonInfo_)
        return;
    fileNameButtonInfo_->Text = text;
    // repaint draws the new name before returning, while update, used for the borders item, waits
    // for the event loop.
    fileNameButtonInfo_->Hwnd->repaint();
}

void TheMenu::SetBlackOrWhiteBordersAndConnections(bool isBlack)
{
    if (!blackOrWhiteBordersAndConnectionsButton_)
        return;
    blackOrWhiteBordersAndConnectionsButton_->Text = isBlack ? BlackBordersText : DefaultBordersText;
    blackOrWhiteBordersAndConnectionsButton_->Hwnd->update();
}

// Initialize hands these to the titles as click handlers. The release that triggers one has
// already closed the open drop-down through the filter.
void OnFileMenuClick(ButtonInfo*) { TheMenu::ShowExpandedMenu(TheMenu::FILE_MENU); }
void OnEditMenuClick(ButtonInfo*) { TheMenu::ShowExpandedMenu(TheMenu::EDIT_MENU); }
void OnViewMenuClick(ButtonInfo*) { TheMenu::ShowExpandedMenu(TheMenu::VIEW_MENU); }
void OnPresentationMenuClick(ButtonInfo*) { TheMenu::ShowExpandedMenu(TheMenu::PRESENTATION_MENU); }
void OnHelpMenuClick(ButtonInfo*) { TheMenu::ShowExpandedMenu(TheMenu::HELP_MENU); }
