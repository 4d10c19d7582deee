// The title-bar menu: the worked geometry at th 50 and th 37, opening and
// closing the drop-downs, the borders item and its caption, the web-page
// questions, and commands that open windows of their own.
#include "ShellTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>

#include <algorithm>
#include <functional>

#include "BaseEngine/Page.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/MainWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"

using shelltest::ShellTest;

namespace
{
// One row of expected pixel values for a single DPI. The vectors run in parallel: entry i of
// TitleLefts and TitleWidths describes title i, while DropDownLefts is read with id - 1 because
// menu ids start at 1.
struct MenuGeometry
{
    // Handed to the fixture through the Dpi() override, so the whole window is built at this
    // scale; every other field is an expected result. In the table 192 goes with a title bar of 50
    // and 144 with one of 37.
    double Dpi;
    int TitleBarHeight;
    std::vector<int> TitleLefts;
    std::vector<int> TitleWidths;
    int LabelLeft;
    int LabelWidth;
    std::vector<int> DropDownLefts;
    // A minimum, not an exact width: the test accepts a wider drop-down.
    int DropDownWidth;
    int DropDownTop;
    int ItemHeight;
    // Distance from the top of one item to the top of the next, so the gap between items is
    // ItemPitch - ItemHeight: 52 - 50 = 2 at the larger scale, 38 - 37 = 1 at the smaller.
    int ItemPitch;
};

class MenuGeometryTest : public ShellTest, public ::testing::WithParamInterface<MenuGeometry>
{
protected:
    double Dpi() const override { return GetParam().Dpi; }
};

// Runs once per table row. The title bar height is asserted first, since all the other numbers of
// the row hold only for that height; a wrong height stops the test there instead of producing a
// long list of failures.
TEST_P(MenuGeometryTest, TitlesLabelDropDownsAndItemsAreWhereTheLayoutPutsThem)
{
    const MenuGeometry& expected = GetParam();
    ASSERT_EQ(PrimaryWindow::GetTitlebarHeight(), expected.TitleBarHeight);
    const auto& titles = TheMenu::GetTitleButtons();
    ASSERT_EQ(titles.size(), 5u);
    for (std::size_t i = 0; i < titles.size(); ++i)
    {
        // Checked in main-window coordinates. At th 50 the first title ends at 350 + 121 = 471 and
        // the second starts at 486, which leaves 15 pixels between them.
        EXPECT_EQ(InMainWindow(titles[i]),
                  QRect(expected.TitleLefts[i], 0, expected.TitleWidths[i], expected.TitleBarHeight))
            << "title " << i;
        EXPECT_EQ(titles[i]->Group, 1);
    }
    ButtonInfo* label = TheMenu::GetFileNameTextButtonInfo();
    EXPECT_EQ(InMainWindow(label), QRect(expected.LabelLeft, 0, expected.LabelWidth, expected.TitleBarHeight));
    EXPECT_EQ(InteractionEngine::GetFileNameLabelWidth(), expected.LabelWidth);

    for (int id = 1; id <= 5; ++id)
    {
        MenuInfo* menu = TheMenu::GetExpandedMenu(id);
        ASSERT_NE(menu, nullptr);
        // Each menu has to be shown before its position is read, and showing the next one replaces
        // the one before. The position is a screen position, so the main window's own origin is
        // subtracted to compare it with window-relative numbers.
        TheMenu::ShowExpandedMenu(id);
        const QPoint origin = PrimaryWindow::GetHwnd()->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(menu->Hwnd->pos() - origin, QPoint(expected.DropDownLefts[id - 1], expected.DropDownTop)) << id;
        // The layout's width, or wider where a caption needs it (MenuCaptionTest).
        EXPECT_GE(menu->Hwnd->width(), expected.DropDownWidth);
    }
    // The File items: th high, one pitch apart, the first at y 10, x 10.
    const std::vector<ButtonInfo*> items = ButtonCreator::GetGroup(2);
    // Group 2 holds the items of all the drop-downs together, so the File items are picked out by
    // their parent window. They keep the group's order, which the position check below relies on.
    std::vector<ButtonInfo*> fileItems;
    for (ButtonInfo* item : items)
        if (item->ParentHwnd == TheMenu::GetExpandedMenu(TheMenu::FILE_MENU)->Hwnd)
            fileItems.push_back(item);
    ASSERT_EQ(fileItems.size(), 7u);
    // Item i has its top at 10 + i * pitch. For the third item that is 10 + 2 * 52 = 114 at th 50
    // and 10 + 2 * 38 = 86 at th 37.
    for (std::size_t i = 0; i < fileItems.size(); ++i)
        EXPECT_EQ(fileItems[i]->Hwnd->geometry().topLeft(), QPoint(10, 10 + static_cast<int>(i) * expected.ItemPitch));
    EXPECT_EQ(fileItems[0]->Height, expected.ItemHeight);
}

// The last two drop-downs start left of their titles. At th 50 the fifth title starts at 953 but
// its drop-down at 670, so at the layout's width it ends at 670 + 400 = 1070, near the title's
// right edge at 1074. The drop-down top is a little less than the title bar height (45 against 50,
// 34 against 37), so the two overlap slightly.
INSTANTIATE_TEST_SUITE_P(
    TitleBarHeights, MenuGeometryTest,
    ::testing::Values(MenuGeometry{192.0, 50, {350, 486, 622, 758, 953}, {121, 121, 121, 180, 121}, 1104, 600,
                                   {350, 490, 625, 535, 670}, 400, 45, 50, 52},
                      MenuGeometry{144.0, 37, {259, 359, 459, 559, 703}, {89, 89, 89, 133, 89}, 814, 444,
                                   {259, 362, 462, 395, 495}, 296, 34, 37, 38}));

// Every drop-down item is as wide as the longest caption of its drop-down
// needs (the borders item with either of its captions), never narrower than
// the layout's 7.58 th; the drop-down grows with its items, keeping its
// place and its margins.
class MenuCaptionTest : public ShellTest, public ::testing::WithParamInterface<double>
{
protected:
    double Dpi() const override { return GetParam(); }
};

// Recomputes the width each drop-down should have from the fonts in use and compares it with the
// real items, so no pixel widths are written down that would depend on the installed fonts.
TEST_P(MenuCaptionTest, EveryCaptionFitsItsItemWithTheLeftMarginOnBothSides)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    // Integer arithmetic, so the result is rounded down: 758 * 50 / 100 = 379 at th 50, and 758 *
    // 37 / 100 = 280 at th 37.
    const int layoutItemWidth = 758 * th / 100;
    // What is left of a drop-down of 8 th after the left margin of 10 and the item. At th 50 this
    // is 400 - 10 - 379 = 11, at th 37 it is 296 - 10 - 280 = 6. It stays the same when the items
    // grow.
    const int rightMargin = 8 * th - 10 - layoutItemWidth;
    for (int id = 1; id <= 5; ++id)
    {
        MenuInfo* menu = TheMenu::GetExpandedMenu(id);
        ASSERT_NE(menu, nullptr);
        int widest = 0;
        std::vector<ButtonInfo*> items;
        for (ButtonInfo* item : ButtonCreator::GetGroup(2))
            if (item->ParentHwnd == menu->Hwnd)
                items.push_back(item);
        ASSERT_FALSE(items.empty());
        for (ButtonInfo* item : items)
        {
            ASSERT_NE(item->Font, nullptr);
            const QFontMetrics metrics(*item->Font);
            // The borders item changes its caption while the program runs, but its width has to
            // suit both. Both texts are therefore measured, whichever one is showing now.
            std::vector<std::string> captions{item->Text};
            if (item == TheMenu::GetBlackOrWhiteBordersAndConnectionsButton())
                captions = {TheMenu::BlackBordersText, TheMenu::DefaultBordersText};
            for (const std::string& caption : captions)
            {
                // "&&" is shown as one ampersand.
                const QString shown =
                    QString::fromStdString(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
                // The left margin is counted twice so that the text has the same free space on its
                // right as on its left.
                const int needed = 2 * item->TextLeftMargin + metrics.horizontalAdvance(shown);
                widest = std::max(widest, needed);
                EXPECT_LE(needed, item->Width) << caption << " at th " << th;
            }
        }
        // One width for the whole drop-down: the layout's width unless some caption needs more. It
        // can only be known after all items were measured, hence the second loop over them.
        const int width = std::max(layoutItemWidth, widest);
        for (ButtonInfo* item : items)
        {
            EXPECT_EQ(item->Width, width) << item->Text;
            EXPECT_EQ(item->Hwnd->width(), width) << item->Text;
            EXPECT_EQ(item->Hwnd->x(), 10) << item->Text;
        }
        // With short captions this gives 10 + 379 + 11 = 400 at th 50, the layout's 8 th; with a
        // longer caption the window grows by as much as the items do.
        EXPECT_EQ(menu->Hwnd->width(), 10 + width + rightMargin) << "menu " << id;
    }
}

// The third scale, 96, has no row in the geometry table. It can be tested here because the
// expected widths are computed from the title bar height.
INSTANTIATE_TEST_SUITE_P(Dpis, MenuCaptionTest, ::testing::Values(192.0, 144.0, 96.0));

TEST_F(ShellTest, TitleClickOpensItsDropDownAndAnyLeftReleaseClosesIt)
{
    // Title buttons are indexed from 0 while menu ids start at 1, so button 0 belongs to FILE_MENU
    // and button 2 to VIEW_MENU.
    Click(TheMenu::GetTitleButtons()[0]);
    EXPECT_EQ(TheMenu::GetSelectedExpandedMenuId(), TheMenu::FILE_MENU);
    EXPECT_TRUE(TheMenu::GetExpandedMenu(TheMenu::FILE_MENU)->Hwnd->isVisible());
    // Clicking the open menu's title leaves it open.
    Click(TheMenu::GetTitleButtons()[0]);
    EXPECT_EQ(TheMenu::GetSelectedExpandedMenuId(), TheMenu::FILE_MENU);
    // Another title swaps the drop-downs.
    Click(TheMenu::GetTitleButtons()[2]);
    EXPECT_EQ(TheMenu::GetSelectedExpandedMenuId(), TheMenu::VIEW_MENU);
    EXPECT_FALSE(TheMenu::GetExpandedMenu(TheMenu::FILE_MENU)->Hwnd->isVisible());
    // A left release on the window's own surface closes it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 500), QPointF(5, 500), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Sent straight to the main window, without a press before it: the release alone has to close
    // the menu. A selected id of 0 stands for no open menu.
    QApplication::sendEvent(PrimaryWindow::GetHwnd(), &release);
    EXPECT_EQ(TheMenu::GetSelectedExpandedMenuId(), 0);
    EXPECT_FALSE(TheMenu::GetExpandedMenu(TheMenu::VIEW_MENU)->Hwnd->isVisible());
}

TEST_F(ShellTest, AnItemClosesItsDropDownBeforeItsCommandRuns)
{
    // Starts at -1, which is no menu id, so a command that never ran is told apart from one that
    // ran with the menu closed (0).
    int openMenuDuringCommand = -1;
    ShellSlots::ShowExportToImage = [&] { openMenuDuringCommand = TheMenu::GetSelectedExpandedMenuId(); };
    Click(TheMenu::GetTitleButtons()[2]);
    ButtonInfo* exportItem = nullptr;
    for (ButtonInfo* item : ButtonCreator::GetGroup(2))
        if (item->Text == "Export to image ___ [F6]")
            exportItem = item;
    ASSERT_NE(exportItem, nullptr);
    Click(exportItem);
    EXPECT_EQ(openMenuDuringCommand, 0);
}

TEST_F(ShellTest, BordersItemTogglesThePageAndTheCaptionFollowsThePage)
{
    Page* page = InteractionEngine::GetPage();
    ASSERT_NE(page, nullptr);
    // Sets a known starting state, so the first caption offers black borders. The caption names
    // what a click would do, not what the page shows now.
    page->SetIsBlackBordersAndConnections(false);
    ButtonInfo* item = TheMenu::GetBlackOrWhiteBordersAndConnectionsButton();
    EXPECT_EQ(item->Text, "Black borders and connections");
    Click(item);
    EXPECT_TRUE(page->GetIsBlackBordersAndConnections());
    EXPECT_EQ(item->Text, "Default color borders && connections");

    // Another page without black borders: switching to it sets the caption back.
    auto other = std::make_unique<Page>(CurrentBook());
    // The book takes ownership of the page, and the raw pointer it returns is what the test goes
    // on using; the unique_ptr is empty after the move.
    Page* otherPage = CurrentBook()->AddPage(std::move(other));
    InteractionEngine::SetPage(otherPage);
    EXPECT_EQ(item->Text, "Black borders and connections");
    // Going back to the first page must bring back its caption without a click, which shows that
    // the caption is taken from the page's state and not merely flipped.
    InteractionEngine::SetPage(page);
    EXPECT_EQ(item->Text, "Default color borders && connections");
}

TEST_F(ShellTest, WebPageQuestionsOpenTheConfiguredHttpsPagesOnlyOnOk)
{
    // One question and its outcome: the handler to call, the text it must ask, the answer to give,
    // and the addresses that must have been opened afterwards (none for Cancel).
    struct Case
    {
        void (*handler)(ButtonInfo*);
        const char* text;
        int answer;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {OnHelpWebPageMenuClick, MenuCommandTexts::HelpWebPageText, MessageBox::ID_CANCEL, {}},
        {OnHelpWebPageMenuClick, MenuCommandTexts::HelpWebPageText, MessageBox::ID_OK,
         {WebPage::DefaultHelpWebPage}},
        {OnWebsiteMenuClick, MenuCommandTexts::WebsiteText, MessageBox::ID_OK, {WebPage::DefaultWebsite}},
    };
    for (const Case& c : cases)
    {
        // Both records are emptied on each round, so the counts below belong to this case alone.
        // The answer must be set before the handler is called, because the handler asks its
        // question within that call.
        Boxes.clear();
        OpenedPages.clear();
        Answer = c.answer;
        c.handler(nullptr);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.text);
        EXPECT_EQ(Boxes[0].Caption, "Web page opening");
        // Only the button bits are compared, so the icon bits of the type have no part in this
        // check.
        EXPECT_EQ(Boxes[0].Type & MessageBox::BUTTONS_MASK, MessageBox::OK_CANCEL);
        EXPECT_EQ(OpenedPages, c.opened);
    }
}

// No browser could be started: OK on the question is answered with an error
// that gives the address; Cancel still opens nothing and says nothing more.
TEST_F(ShellTest, WebPageThatNoBrowserOpensIsReportedWithItsAddress)
{
    // Stands in for a browser that fails to start: it notes the address it was asked to open and
    // returns false. The note shows that the attempt was made before the error was reported.
    WebPage::SetOpener([this](const std::string& address) {
        OpenedPages.push_back(address);
        return false;
    });
    struct Case
    {
        void (*handler)(ButtonInfo*);
        int answer;
        std::string address; // empty: nothing is opened
    };
    const Case cases[] = {
        {OnHelpWebPageMenuClick, MessageBox::ID_OK, WebPage::DefaultHelpWebPage},
        {OnWebsiteMenuClick, MessageBox::ID_OK, WebPage::DefaultWebsite},
        {OnHelpWebPageMenuClick, MessageBox::ID_CANCEL, ""},
    };
    for (const Case& c : cases)
    {
        Boxes.clear();
        OpenedPages.clear();
        Answer = c.answer;
        c.handler(nullptr);
        // After Cancel there is just the question itself, with no attempt and no error box. The
        // rest of the loop body is about OK, where a second box must follow.
        if (c.address.empty())
        {
            EXPECT_EQ(Boxes.size(), 1u);
            EXPECT_TRUE(OpenedPages.empty());
            continue;
        }
        EXPECT_EQ(OpenedPages, std::vector<std::string>{c.address});
        // Box 0 is the question and box 1 the error, so the count is asserted before box 1 is
        // read.
        ASSERT_EQ(Boxes.size(), 2u) << c.address;
        EXPECT_EQ(Boxes[1].Caption, "Error");
        EXPECT_EQ(Boxes[1].Text,
                  "Unable to open the web page in a web browser. Its address is:\r\n\r\n" + c.address);
        EXPECT_EQ(Boxes[1].Type & MessageBox::ICON_MASK, MessageBox::ICON_ERROR);
        EXPECT_EQ(Boxes[1].Owner, PrimaryWindow::GetHwnd());
    }
}

TEST_F(ShellTest, WebPageSettingThatIsNotHttpsIsNeverOpened)
{
    struct Case
    {
        const char* address;
        bool safe;
    };
    // Only the https address with a host and no user name is accepted. The others each differ in
    // one respect: plain http, a file, a script, a user and password before the host, and an empty
    // host.
    const Case cases[] = {
        {"https://example.org/help/", true},   {"http://example.org/help/", false},
        {"file:///etc/passwd", false},          {"javascript:alert(1)", false},
        {"https://user:pw@example.org/", false}, {"https:///nohost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebPage::IsSafeAddress(c.address), c.safe) << c.address;
    // Open applies the same rule itself: it returns false and the list of opened pages stays
    // empty, so a caller that does not check the address first is covered too.
    EXPECT_FALSE(WebPage::Open("file:///etc/passwd"));
    EXPECT_TRUE(OpenedPages.empty());
}

TEST_F(ShellTest, FullScreenWarnsThenOpensOnTheCurrentPage)
{
    // Page indexes start at 0, so -1 means that the slot was never called. The page added below is
    // the second of the book and must arrive as index 1.
    int shownPage = -1;
    ShellSlots::ShowFullScreen = [&](int index) { shownPage = index; };
    auto second = std::make_unique<Page>(CurrentBook());
    Page* page = CurrentBook()->AddPage(std::move(second));
    InteractionEngine::SetPage(page);
    Answer = MessageBox::ID_OK;
    OnFullScreenMenuClick(nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Use Esc key to exit full screen");
    EXPECT_EQ(Boxes[0].Caption, "Attention");
    EXPECT_EQ(shownPage, 1);
}

// With no current page (the current page was deleted) the menu item and F5
// say so instead of the Esc hint, and open nothing.
TEST_F(ShellTest, FullScreenWithNoCurrentPageSaysThereIsNone)
{
    bool opened = false;
    ShellSlots::ShowFullScreen = [&](int) { opened = true; };
    InteractionEngine::SetPage(nullptr);
    Answer = MessageBox::ID_OK;
    // Both ways into full screen are run through the same checks. The shortcut gets its key down
    // and its key up, and the two together must raise exactly one box.
    const std::function<void()> triggers[] = {
        [] { OnFullScreenMenuClick(nullptr); },
        [] {
            KeyboardShortcuts::OnKeyDown(Qt::Key_F5, false, false);
            KeyboardShortcuts::OnKeyUp(Qt::Key_F5, false, false);
        },
    };
    for (const auto& trigger : triggers)
    {
        Boxes.clear();
        trigger();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "There is no page to show in full screen.");
        EXPECT_EQ(Boxes[0].Caption, "Attention");
        EXPECT_EQ(Boxes[0].Owner, PrimaryWindow::GetHwnd());
        EXPECT_FALSE(opened);
    }
}

TEST_F(ShellTest, MinimiseCaptionIsLiftedToTheMiddle)
{
    // The margin depends on the title bar height and is negative, which moves the caption up. The
    // value for 50 appears again on the real button below, as this fixture's title bar is 50 high.
    EXPECT_EQ(MinimizeCaptionTopMargin(50), -23);
    EXPECT_EQ(MinimizeCaptionTopMargin(37), -16);
    const auto& group = ButtonCreator::GetGroup(3);
    ASSERT_EQ(group.size(), 2u);
    // Group 3 holds the minimise button and then the close button, each a square of the title
    // bar's height against the right edge of a window 1920 wide: left edges at 1820 and 1870.
    EXPECT_EQ(InMainWindow(group[0]), QRect(1920 - 100, 0, 50, 50));
    EXPECT_EQ(group[0]->TextTopMargin, -23);
    EXPECT_EQ(InMainWindow(group[1]), QRect(1920 - 50, 0, 50, 50));
    EXPECT_EQ(group[1]->Text, "X");
}

TEST_F(ShellTest, CommandThatThrowsReportsItsOwnMessageAndTheProgramGoesOn)
{
    // A throwaway 20 by 20 button whose only purpose is its command, which throws. The exception
    // must be caught on the way out of the click, or it would leave the test itself.
    ButtonInfo* button = ButtonCreator::CreateButton(
        PrimaryWindow::GetHwnd(), 0, 0, 20, 20, [](ButtonInfo*) { throw std::runtime_error("Disk on fire"); }, 0,
        false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "", 0, 0, false,
        Qt::white, false, nullptr, "", false, false, false, false);
    Book* before = CurrentBook();
    Click(button);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Disk on fire");
    EXPECT_EQ(Boxes[0].Caption, "Error");
    EXPECT_EQ(Boxes[0].Owner, PrimaryWindow::GetHwnd());
    // The same book object must still be current and no quit may be pending: a failed command
    // costs nothing but the message.
    EXPECT_EQ(CurrentBook(), before);
    EXPECT_FALSE(PrimaryWindow::IsQuitPosted());
}

TEST_F(ShellTest, TheWindowCoversAWorkAreaThatDoesNotStartAtTheOrigin)
{
    // The fixture's window is torn down first, and scale and metrics are set before the new one is
    // created, because the window takes its size from them.
    PrimaryWindow::Destroy();
    PrimaryWindow::SetPixelScale(192.0);
    // The arguments are left, top, right and bottom, not a size: the right edge is 64 + 1856 =
    // 1920 and the bottom 30 + 1010 = 1040, so the window must come out 1856 by 1010.
    PrimaryWindow::SetLayoutMetrics(64, 30, 64 + 1856, 30 + 1010);
    PrimaryWindow::CreateWindowAndInterface();
    EXPECT_EQ(PrimaryWindow::GetWidth(), 1856);
    EXPECT_EQ(PrimaryWindow::GetHeight(), 1010);
    EXPECT_EQ(PrimaryWindow::GetHwnd()->geometry(), QRect(64, 30, 1856, 1010));
    // The close button sits at the window's right edge, not the screen's.
    EXPECT_EQ(InMainWindow(ButtonCreator::GetGroup(3)[1]).right(), 1855);
}
} // namespace
