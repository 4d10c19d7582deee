// The bottom panel: its start state, the General panel following the
// selection, the text box reaching the element or label, the lists' limits,
// notices and deletion rules with the book kept in step, the picture chooser
// with the document round trip, and refills that keep the number of widgets.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRect>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/ElementGroup.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Panel/ListSelector.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace bookfiletest;

namespace
{
// Drives the panel without showing a window: tests call the button handlers directly, and then
// compare the engine's book, the list items and the visible controls. Message boxes are answered
// by the fixture and recorded as text and caption, so a notice can be checked like any other
// result. Changes run both ways, from a handler into the book and from a new book or selection
// back into the panel. The engine and the panel are static, so the fixture builds them for each
// test and takes them down again, and tests that replace the book must fetch pages and lists anew.
struct ShownBox
{
    std::string Text;
    std::string Caption;
};

// The parent widget is never shown, which is why the tests ask isVisibleTo(parent) and not
// isVisible: it tells whether a control would appear if the parent did.
class BottomPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Images::Initialize();
        ButtonCreator::Initialize();
        // The DPI comes before the fonts, since the font size is asked from PrimaryWindow in the
        // next step.
        PrimaryWindow::SetDpiForTesting(192, 1920, 1040);
        Fonts::Intialize(PrimaryWindow::GetInterfaceFontSize());
        // Replaces the real message box, which would wait for a user. The lambda holds this
        // fixture's address, so TearDown has to remove it.
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption, unsigned) {
            boxes_.push_back({text, caption});
            return answer_;
        });
        // The engine is ready before the panel is built, because the panel starts with the
        // engine's page in its page list.
        InteractionEngine::Initialize(1000, 600);
        parent_ = std::make_unique<QWidget>();
        parent_->resize(1920, 1040);
        TheWidget::Initialize(parent_.get());
    }

    void TearDown() override
    {
        // The panel goes before the parent widget it was built in, and before the engine whose
        // pages and elements its list items point to.
        TheWidget::Destroy();
        // This hook is static and may hold references to locals of the finished test, so it must
        // not outlive it.
        TheWidget::ChooseImageFile = nullptr;
        parent_.reset();
        InteractionEngine::ClearMemory();
        MessageBox::SetAnswerer({});
        PrimaryWindow::SetDpiForTesting(96);
    }

    // These look the object up on each call. A reference kept across SetBook would point into the
    // replaced book.
    Book& book() { return *InteractionEngine::GetBook(); }
    Page& page() { return *InteractionEngine::GetPage(); }
    // Valid for panels that have a list: the tests use 2 for elements, 3 for pages, 4 for
    // movements, 5 for data and 6 for colour styles.
    ListSelector& list(int id) { return *TheWidget::GetWidgetPanelInfo(id)->TheListSelector; }
    // Gives the positions of the General panel's visible child windows in ascending order, so a
    // whole state can be compared with one list of numbers. The result is empty while another
    // panel is up.
    std::vector<int> shownGeneralControls()
    {
        std::vector<int> shown;
        const auto& windows = TheWidget::GetWidgetPanelInfo(1)->ChildWindows;
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i]->isVisibleTo(parent_.get()))
                shown.push_back(static_cast<int>(i));
        return shown;
    }
    // Does by hand what selecting in the view would do. The old flags are cleared on the current
    // page only, so the elements passed in should belong to it. The panel is told last, when
    // flags, branch and the changed mark are all in place.
    void select(const std::vector<PageElement*>& elements, HyperConnectionBranch* branch = nullptr)
    {
        for (const auto& element : page().PageElements)
            element->SetIsSelected(false);
        for (PageElement* element : elements)
            element->SetIsSelected(true);
        page().SetSelectedBranch(branch);
        page().SetSelectedPageElementsChanged();
        TheWidget::OnSelectedChanged();
    }
    // Passes no button, so it suits handlers that act on the current selection and not on the
    // button pressed. List items need their own ButtonInfo and go through OnListItemButtonClick.
    void click(ButtonClickCallBack handler) { handler(nullptr); }
    // Joins caption and text as "Caption: text". An empty string means that no box came up since
    // boxes_ was last cleared.
    std::string lastBox() const { return boxes_.empty() ? std::string() : boxes_.back().Caption + ": " + boxes_.back().Text; }

    std::unique_ptr<QWidget> parent_;
    std::vector<ShownBox> boxes_;
    // Questions are confirmed unless a test changes this.
    int answer_ = MessageBox::ID_YES;
};

// Both ends are included: range(0, 6) gives seven values. If first is greater than last the result
// is empty.
std::vector<int> range(int first, int last)
{
    std::vector<int> values;
    for (int i = first; i <= last; ++i)
        values.push_back(i);
    return values;
}
} // namespace

// Pins down the state right after initialisation, before any click. The panel's selected items and
// the engine's current element and page must be the same objects, not merely equal ones.
TEST_F(BottomPanelTest, StartsWithTheElementsPanelAndTheDefaultChoices)
{
    EXPECT_EQ(TheWidget::GetSelectedWidgetPanel()->Id, 2);
    EXPECT_TRUE(TheWidget::GetSelectorButton(2)->IsSelected);
    const auto& shapes = StandardElementLibrary::Instance().ElementGroups.front()->Elements;
    ASSERT_EQ(list(2).GetListItems().size(), shapes.size());
    EXPECT_EQ(list(2).SelectedItem->Value, shapes.front().get());
    EXPECT_EQ(InteractionEngine::GetSelectedElement(), shapes.front().get());
    EXPECT_EQ(list(3).GetListItems().size(), 1u);
    EXPECT_EQ(list(3).SelectedItem->Value, InteractionEngine::GetPage());

    WidgetPanelInfo* colours = TheWidget::GetWidgetPanelInfo(6);
    EXPECT_EQ(colours->TheListSelector->GetListItems().size(), 8u);
    // Eight styles with room for four at a time, so this list has to scroll.
    EXPECT_EQ(colours->TheListSelector->GetCapacity(), 4);
    // List items carry untyped pointers, so the cast is right only for what this list was filled
    // with: brushes here, colours in the second list.
    auto* style = static_cast<TalvermindBrush*>(colours->TheListSelector->SelectedItem->Value);
    EXPECT_EQ(style->TheGradientStyle, GradientStyle::LINEAR_DOWN);
    ListSelector& colourList = *colours->SecondListSelector;
    ASSERT_EQ(colourList.GetListItems().size(), 90u);
    EXPECT_EQ(colourList.IndexOf(colourList.SelectedItem), 44);
    auto* colour = static_cast<TalvermindColor*>(colourList.SelectedItem->Value);
    EXPECT_NEAR(colour->Hue, 0.17, 1e-9);
    EXPECT_NEAR(colour->Saturation, 0.24, 1e-9);
    EXPECT_NEAR(colour->Brightness, 0.72, 1e-9);
}

// Each case names the child windows that must be visible for one kind of selection. The cases run
// one after another on the same panel, so they also check that controls of the previous selection
// disappear.
TEST_F(BottomPanelTest, TheGeneralPanelFollowsTheSelection)
{
    PageElement* a = AddElement(page(), "Square", 0, 0, 100, 100, "first");
    PageElement* b = AddElement(page(), "Square", 300, 0, 100, 100, "second");
    PageElement* pictured = AddElement(page(), "Square", 600, 0, 100, 100, "pictured");
    // Three arbitrary bytes are enough, because the panel asks whether there is an image and does
    // not need to show it.
    pictured->SetImage({1, 2, 3});
    HyperConnection* connection = Connect({a}, b, false);
    HyperConnectionBranch* branch = connection->Branches.front().get();
    branch->SetLabelText("label", false);

    TheWidget::ShowWidgetPanel(1);
    struct Case
    {
        const char* name;
        std::vector<PageElement*> elements;
        HyperConnectionBranch* branch;
        std::vector<int> shown;
        bool whiteBox;
        std::string text;
    };
    std::vector<int> oneElement = range(0, 7);
    // Number 12 is left out: it appears just for an element that has a picture, which is the one
    // difference between oneElement and withPicture.
    for (int i : {11, 13, 14, 15, 16})
        oneElement.push_back(i);
    std::vector<int> withPicture = range(0, 7);
    for (int i = 11; i <= 16; ++i)
        withPicture.push_back(i);
    const Case cases[] = {
        {"nothing", {}, nullptr, range(0, 6), false, ""},
        {"one element", {a}, nullptr, oneElement, true, "first"},
        {"one element with a picture", {pictured}, nullptr, withPicture, true, "pictured"},
        {"two elements", {a, b}, nullptr, range(0, 6), false, ""},
        {"a branch", {}, branch, range(3, 10), true, "label"},
        {"an element and a branch count as the element", {b}, branch, oneElement, true, "second"},
    };
    for (const Case& c : cases)
    {
        select(c.elements, c.branch);
        EXPECT_EQ(shownGeneralControls(), c.shown) << c.name;
        // The white box behind the text exists exactly when there is one text to edit, an
        // element's or a label's.
        EXPECT_EQ(PrimaryWindow::GetTextWhiteBox() != nullptr, c.whiteBox) << c.name;
        if (!c.text.empty())
        {
            EXPECT_EQ(TheWidget::GetTextBox()->GetText(), c.text) << c.name;
        }
    }
    // The last case had an element selected as well, so the branch is selected alone before its
    // arrow button is read.
    select({}, branch);
    EXPECT_FALSE(TheWidget::GetShowArrowButton()->IsSelected) << "the connection shows no arrow";

    // Another panel: selection changes wait until General comes back.
    TheWidget::ShowWidgetPanel(3);
    // Leaving the General panel also removes the white box, even though nothing was deselected.
    EXPECT_EQ(PrimaryWindow::GetTextWhiteBox(), nullptr);
    select({a});
    EXPECT_TRUE(shownGeneralControls().empty());
    TheWidget::ShowWidgetPanel(1);
    EXPECT_EQ(shownGeneralControls(), oneElement);
    EXPECT_EQ(TheWidget::GetTextBox()->GetText(), "first");
}

TEST_F(BottomPanelTest, TypingReachesTheOneSelectedElementOrTheBranchLabel)
{
    PageElement* a = AddElement(page(), "Square", 0, 0, 100, 100, "ab");
    PageElement* b = AddElement(page(), "Square", 300, 0, 100, 100, "target");
    HyperConnectionBranch* branch = Connect({a}, b)->Branches.front().get();
    TheWidget::ShowWidgetPanel(1);
    // One text box serves all selections, so this pointer stays usable while the test switches
    // between elements and the branch.
    auto* edit = static_cast<QPlainTextEdit*>(TheWidget::GetTextBox()->GetHwnd());
    // Sends the text as one key press and release. Events sent this way arrive at once and need no
    // focus, so the unshown box takes them and the result can be checked on the next line. A text
    // of two UTF-16 units can also go in as a single key.
    auto type = [edit](const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    };
    select({a});
    book().SetIsDirty(false, true);
    // Selecting put the element's text in the box without touching the element.
    EXPECT_FALSE(book().GetIsDirty());
    // Typed text goes in at the cursor, so the cursor is moved first: at the start of "ab" the
    // result would be "cab" and not "abc".
    edit->moveCursor(QTextCursor::End);
    type("c");
    EXPECT_EQ(a->GetText(), "abc");
    select({}, branch);
    edit->moveCursor(QTextCursor::End);
    type("x");
    EXPECT_EQ(branch->GetLabelText(), "x");
    // The element selected before keeps its text, which shows that typing follows the current
    // selection.
    EXPECT_EQ(a->GetText(), "abc");
    // At most 100 characters; a character outside the basic plane counts 2.
    select({b});
    // With 99 characters in place the pair would make 101 and is refused whole, not cut in half.
    // The "z" makes exactly 100 and fits. The element then receives the full text of the box, not
    // just the typed letter.
    TheWidget::GetTextBox()->SetText(std::string(99, 'a'));
    edit->moveCursor(QTextCursor::End);
    type(QString::fromUtf8("\xF0\x9D\x84\x9E"));
    EXPECT_EQ(TheWidget::GetTextBox()->GetText(), std::string(99, 'a')) << "the pair does not fit";
    type("z");
    EXPECT_EQ(b->GetText(), std::string(99, 'a') + "z");
}

// The notice appears when the count reaches 80 and not again at 81 or 100. The hundredth page is
// accepted silently, and the attempt at page 101 adds nothing and explains why.
TEST_F(BottomPanelTest, PageListLimitsAndNotices)
{
    struct Case
    {
        int pagesBefore;
        int pagesAfter;
        std::string box;
    };
    const Case cases[] = {
        {79, 80,
         "Attention: You have 80 pages in this Talvermind book.\r\nYou can have at most 100 pages in each Talvermind "
         "book."},
        {80, 81, ""},
        {99, 100, ""},
        {100, 100, "No 101: You can have at most 100 pages in each Talvermind book. This would be 101."},
    };
    for (const Case& c : cases)
    {
        auto fresh = std::make_unique<Book>();
        for (int i = 0; i < c.pagesBefore; ++i)
            AddPage(*fresh, "p");
        InteractionEngine::SetBook(std::move(fresh));
        // Cleared after the book is set, so what lastBox returns can only come from the click.
        boxes_.clear();
        click(OnAddPageClicked);
        // Book and list are counted separately: a refused page must not leave an item in the list,
        // and an added one must show up in both.
        EXPECT_EQ(static_cast<int>(book().GetPages().size()), c.pagesAfter) << c.pagesBefore;
        EXPECT_EQ(static_cast<int>(list(3).GetListItems().size()), c.pagesAfter) << c.pagesBefore;
        EXPECT_EQ(lastBox(), c.box) << c.pagesBefore;
        if (c.pagesAfter > c.pagesBefore)
        {
            EXPECT_EQ(InteractionEngine::GetPage(), book().GetPages().back().get()) << "the new page is current";
            EXPECT_EQ(book().GetPages().back()->GetName(), "No Name Yet");
        }
    }
}

TEST_F(BottomPanelTest, DataAndMovementLimitsAndNotices)
{
    auto fresh = std::make_unique<Book>();
    Page* first = AddPage(*fresh, "p");
    // 79 sources are put in directly, so the first click makes the eightieth and triggers the
    // notice. Twenty more clicks reach 100, and the one after that is refused.
    for (int i = 0; i < 79; ++i)
        fresh->AddData(std::make_unique<Data>(fresh.get()));
    InteractionEngine::SetBook(std::move(fresh));
    EXPECT_EQ(list(5).GetListItems().size(), 79u);
    click(OnAddDataClicked);
    EXPECT_EQ(lastBox(), "Attention: You have 80 data sources in this Talvermind book.\r\nYou can have at most 100 "
                         "data sources in each Talvermind book.");
    for (int i = 0; i < 20; ++i)
        click(OnAddDataClicked);
    EXPECT_EQ(book().GetData().size(), 100u);
    click(OnAddDataClicked);
    EXPECT_EQ(lastBox(), "No 101: You can have at most 100 data sources in each Talvermind book. This would be 101.");
    EXPECT_EQ(book().GetData().size(), 100u);
    EXPECT_EQ(list(5).GetListItems().size(), 100u);

    // Movements need a selection of at most 100 elements.
    boxes_.clear();
    click(OnAddNavigationClicked);
    EXPECT_EQ(lastBox(), "Attention: Please select an element (or elements) first");
    // One element more than allowed, so the refusal is tested at its edge; dropping a single
    // element below gives exactly 100, which is accepted.
    std::vector<PageElement*> elements;
    for (int i = 0; i < 101; ++i)
        elements.push_back(AddElement(*first, "Square", i * 200.0, 0, 100, 100, "e"));
    select(elements);
    click(OnAddNavigationClicked);
    EXPECT_EQ(lastBox(), "More than 100: Each user-defined movement can point to at most 100 elements. You have "
                         "more than 100 elements selected.");
    elements.pop_back();
    select(elements);
    int editorsOpened = 0;
    // Stands in for opening the editor. It checks that the movement already has its elements and
    // its list item when the editor is called. It refers to a local counter and is therefore
    // removed right after the click.
    TheWidget::OpenNavigationEditor = [&editorsOpened](Navigation* navigation, ListItem* item) {
        ++editorsOpened;
        EXPECT_EQ(navigation->GetPageElements().size(), 100u);
        EXPECT_EQ(item->Value, navigation);
    };
    click(OnAddNavigationClicked);
    TheWidget::OpenNavigationEditor = nullptr;
    EXPECT_EQ(editorsOpened, 1);
    // A single movement in the book means that the two refused clicks left none behind.
    EXPECT_EQ(book().GetNavigations().size(), 1u);
    EXPECT_EQ(list(4).GetListItems().size(), 1u);
}

// Follows one book through a refused, a declined and a confirmed deletion, then a move and an
// addition, comparing the order of the list with that of the book along the way.
TEST_F(BottomPanelTest, DeletingAPageThatAMovementShowsIsRefusedWithTheListInStep)
{
    auto fresh = std::make_unique<Book>();
    Page* first = AddPage(*fresh, "first");
    Page* second = AddPage(*fresh, "second");
    AddPage(*fresh, "third");
    PageElement* shown = AddElement(*second, "Square", 0, 0, 100, 100, "shown");
    auto navigation = std::make_unique<Navigation>(fresh.get());
    // The movement points to an element of the second page, which is what blocks that page's
    // deletion and leaves the first one free to go.
    navigation->SetPageElements({shown});
    fresh->AddNavigation(std::move(navigation));
    InteractionEngine::SetBook(std::move(fresh));
    TheWidget::ShowWidgetPanel(3);

    OnListItemButtonClick(list(3).GetListItems()[1]->TheButtonInfo);
    ASSERT_EQ(InteractionEngine::GetPage(), second);
    click(OnRemovePageClicked);
    // The answer is set to yes here, so the page stays because of the rule and not because a
    // question was declined.
    EXPECT_EQ(lastBox(),
              "Attention: This page cannot be deleted because a user-defined movement shows its elements.");
    EXPECT_EQ(book().GetPages().size(), 3u);
    EXPECT_EQ(list(3).GetListItems().size(), 3u);
    EXPECT_EQ(InteractionEngine::GetPage(), second);

    // The first page can go: its right neighbour becomes current first.
    OnListItemButtonClick(list(3).GetListItems()[0]->TheButtonInfo);
    answer_ = MessageBox::ID_NO;
    click(OnRemovePageClicked);
    EXPECT_EQ(lastBox(), "Warning: Are you sure you want to delete this page?");
    EXPECT_EQ(book().GetPages().size(), 3u);
    answer_ = MessageBox::ID_YES;
    click(OnRemovePageClicked);
    ASSERT_EQ(book().GetPages().size(), 2u);
    EXPECT_EQ(InteractionEngine::GetPage(), second);
    ASSERT_EQ(list(3).GetListItems().size(), 2u);
    // Equal counts would not reveal a wrong item removed, so each list item is matched with the
    // page at the same position.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(list(3).GetListItems()[i]->Value, book().GetPages()[i].get());
    (void)first;

    // Moving keeps the same order in both; a new page's number is never reused.
    click(OnMoveRightPageClicked);
    // The book was second, third; moving the current page right makes it third, second.
    EXPECT_EQ(book().GetPages()[1].get(), second);
    EXPECT_EQ(list(3).GetListItems()[1]->Value, second);
    click(OnAddPageClicked);
    // Three pages exist again, but the new one gets number 4: numbers 1 to 3 were given out before
    // the deletion, and the count of pages is not used.
    EXPECT_EQ(book().GetPages().back()->GetNumber(), 4);

    // With one page left the button does nothing.
    auto single = std::make_unique<Book>();
    AddPage(*single, "only");
    InteractionEngine::SetBook(std::move(single));
    boxes_.clear();
    click(OnRemovePageClicked);
    // The last page is protected before any question is asked, so not even the warning appears.
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(book().GetPages().size(), 1u);
}

// An element copied on a page that is then deleted stays in the clipboard
// without that page: whatever comes next (a paste, another copy, another
// document, the end of the program) touches nothing of the deleted page.
TEST_F(BottomPanelTest, AnElementCopiedOnADeletedPageOutlivesItInTheClipboard)
{
    // Turns page coordinates into view coordinates and sends move, press and release in the order
    // a real mouse would, so the engine knows the position before the button goes down.
    auto clickView = [](double pageX, double pageY) {
        const auto [x, y] = InteractionEngine::PageToView(pageX, pageY);
        InteractionEngine::OnMouseMove(x, y, {});
        InteractionEngine::OnLeftMouseDown(x, y, {});
        InteractionEngine::OnLeftMouseUp(x, y, {});
    };
    struct Case
    {
        const char* name;
        // Runs when the clipboard holds an element whose page has been deleted. The steps must
        // return void, because a failing ASSERT inside one leaves by a plain return and ends just
        // that step.
        std::function<void()> next;
    };
    const Case cases[] = {
        {"paste",
         [this] {
             InteractionEngine::Paste();
             ASSERT_EQ(page().PageElements.size(), 1u);
             const PageElement& pasted = *page().PageElements.front();
             EXPECT_EQ(pasted.GetPage(), &page());
             // Pasted as into another page: at the view's top left.
             EXPECT_DOUBLE_EQ(pasted.GetX(), InteractionEngine::GetOriginX() + 100);
         }},
        {"another copy",
         [&clickView] {
             InteractionEngine::SetInteractionTool(InteractionTool::ADD);
             clickView(500, 300);
             InteractionEngine::Copy();
             // The clipboard now holds the new element, and its page is the surviving one, so the
             // orphaned copy has been replaced.
             EXPECT_EQ(InteractionEngine::GetCopiedPageElement()->GetPage(), InteractionEngine::GetPage());
         }},
        {"another document",
         [] {
             auto other = std::make_unique<Book>();
             AddPage(*other, "other");
             InteractionEngine::SetBook(std::move(other));
         }},
        {"the end of the program", [] { InteractionEngine::ClearMemory(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Initialised again for each case, so that one starts with its own one-page book whatever
        // the previous step did. The step that clears the engine is the last, and TearDown then
        // clears it a second time.
        InteractionEngine::Initialize(1000, 600);
        auto fresh = std::make_unique<Book>();
        AddPage(*fresh, "first");
        InteractionEngine::SetBook(std::move(fresh));

        // Pages: a new page, an element added on it and copied, the page deleted.
        TheWidget::ShowWidgetPanel(3);
        click(OnAddPageClicked);
        Page* added = InteractionEngine::GetPage();
        ASSERT_EQ(added, book().GetPages().back().get());
        // The first click places an element with the add tool; the second, with the default tool
        // at the same spot, selects it so that Copy has something to take.
        InteractionEngine::SetInteractionTool(InteractionTool::ADD);
        clickView(300, 300);
        InteractionEngine::SetInteractionTool(InteractionTool::DEFAULT);
        clickView(300, 300);
        InteractionEngine::Copy();
        // The copy still refers to the page it came from. This is the pointer that deleting the
        // page has to clear, as the check for null further down shows.
        ASSERT_EQ(InteractionEngine::GetCopiedPageElement()->GetPage(), added);
        TheWidget::ShowWidgetPanel(3);
        answer_ = MessageBox::ID_YES;
        click(OnRemovePageClicked);
        ASSERT_EQ(book().GetPages().size(), 1u);
        ASSERT_NE(InteractionEngine::GetCopiedPageElement(), nullptr);
        EXPECT_EQ(InteractionEngine::GetCopiedPageElement()->GetPage(), nullptr);

        c.next();
    }
}

TEST_F(BottomPanelTest, SizesAndFillsReachTheEngine)
{
    click(OnLargeSizeButtonClicked);
    // Read back from the engine, because the handlers change the size for elements added later and
    // no element exists in this test.
    EXPECT_EQ(InteractionEngine::GetDefaultWidth(), 250.0);
    click(OnXLargeSizeButtonClicked);
    EXPECT_EQ(InteractionEngine::GetDefaultHeight(), 400.0);
    ListSelector& palette = list(2);
    OnListItemButtonClick(palette.GetListItems()[5]->TheButtonInfo);
    EXPECT_EQ(InteractionEngine::GetSelectedElement(), palette.GetListItems()[5]->Value);
}

// Takes one picture from a file through the chooser into the element, out as document text and
// back. The failing files come first and must leave the element without an image, so the final
// success cannot be left over from an earlier case.
TEST_F(BottomPanelTest, APictureGoesThroughTheChooserTheDocumentAndBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PageElement* element = AddElement(page(), "Square", 0, 0, 200, 300, "card");
    select({element});
    TheWidget::ShowWidgetPanel(1);

    // A PNG picture under a .jpg name is accepted by its content.
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    const QString pngAsJpg = folder.filePath("picture.jpg");
    ASSERT_TRUE(picture.save(pngAsJpg, "PNG"));
    const QString text = folder.filePath("text.png");
    {
        // The inner block closes the file at its end, so the bytes are on disk before the
        // chooser's result is read.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString big = folder.filePath("big.bmp");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must fail. The content is no picture
        // either, yet the message expected is the one about size, so size has to be checked before
        // the content.
        file.write(QByteArray(PageElement::MaximumImageSize + 1, 'x'));
    }
    struct Case
    {
        QString file;
        std::string box;
        bool hasImage;
    };
    // An empty path stands for a cancelled chooser and must bring no message at all.
    const Case cases[] = {
        {"", "", false},
        {text, "Error: Invalid image file.", false},
        {big, "Error: File size too big. Maximum 50 KB.", false},
        {folder.filePath("missing.png"), "Error: Error in reading the image file", false},
        {pngAsJpg, "Successful: Image applied successfully", true},
    };
    for (const Case& c : cases)
    {
        boxes_.clear();
        // Supplies the path without opening a file dialog. It refers to the current case, so it is
        // set anew in each round.
        TheWidget::ChooseImageFile = [&c] { return c.file.toStdString(); };
        click(OnSelectImageButtonClicked);
        EXPECT_EQ(lastBox(), c.box) << c.file.toStdString();
        EXPECT_EQ(element->GetHasImage(), c.hasImage) << c.file.toStdString();
    }
    EXPECT_TRUE(shownGeneralControls().back() == 16);
    EXPECT_TRUE(TheWidget::GetWidgetPanelInfo(1)->ChildWindows[12]->isVisibleTo(parent_.get()));

    // The document keeps the bytes as they were in the file.
    QFile file(pngAsJpg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Writing and reading happen in memory, so a difference found below comes from the document
    // format and not from a file.
    BookFile::ReadResult read = BookFile::ReadText(BookFile::WriteDocument(book()));
    ASSERT_TRUE(read) << read.Detail;
    const PageElement* again = read.TheBook->GetPages()[0]->PageElements[0].get();
    ASSERT_EQ(again->GetImageSize(), bytes.size());
    // The length is given explicitly because picture data may contain zero bytes, which would end
    // a plain C string early.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(again->GetImage()), again->GetImageSize()), bytes);
    // PNG keeps colours without loss, so the pixel can be compared exactly.
    EXPECT_EQ(again->DecodeImage().pixelColor(5, 5), QColor(10, 200, 30));

    click(OnRemoveImageButtonClicked);
    EXPECT_EQ(lastBox(), "Warning: Are you sure you want to remove the image for the selected element?");
    // The fixture's answer is yes, so the warning is followed by the removal, and control 12 is
    // hidden again without a new selection.
    EXPECT_FALSE(element->GetHasImage());
    EXPECT_FALSE(TheWidget::GetWidgetPanelInfo(1)->ChildWindows[12]->isVisibleTo(parent_.get()));
}

// Guards against widgets piling up when list items are rebuilt for a new book.
TEST_F(BottomPanelTest, RefillingWithEveryNewBookKeepsTheNumberOfWidgets)
{
    auto makeBook = [] {
        auto fresh = std::make_unique<Book>();
        for (int i = 0; i < 6; ++i)
            AddPage(*fresh, "page");
        for (int i = 0; i < 4; ++i)
            fresh->AddData(std::make_unique<Data>(fresh.get()));
        return fresh;
    };
    TheWidget::ShowWidgetPanel(3);
    InteractionEngine::SetBook(makeBook());
    // Counted after the first fill, so widgets created once for six pages and four data sources
    // belong to the baseline. The count covers the whole process. No event loop runs between the
    // refills, so items whose deletion was merely postponed would still raise it.
    const int widgets = static_cast<int>(QApplication::allWidgets().size());
    // The button group is counted on its own, since a destroyed button could still be listed there
    // without changing the number of widgets.
    const int pageGroup = static_cast<int>(ButtonCreator::GetGroup(14).size());
    for (int i = 0; i < 20; ++i)
        InteractionEngine::SetBook(makeBook());
    EXPECT_EQ(static_cast<int>(QApplication::allWidgets().size()), widgets);
    EXPECT_EQ(static_cast<int>(ButtonCreator::GetGroup(14).size()), pageGroup);
    EXPECT_EQ(list(3).GetListItems().size(), 6u);
    EXPECT_EQ(list(5).GetListItems().size(), 4u);
    EXPECT_EQ(InteractionEngine::GetPage(), book().GetPages().front().get());
    EXPECT_TRUE(list(3).GetListItems()[0]->TheButtonInfo->Hwnd->isVisibleTo(parent_.get()))
        << "the list of the panel that is up is shown again";
    // Panel 5 was refilled as well, but its new items must stay hidden while panel 3 is up.
    EXPECT_FALSE(list(5).GetListItems()[0]->TheButtonInfo->Hwnd->isVisibleTo(parent_.get()));
}
