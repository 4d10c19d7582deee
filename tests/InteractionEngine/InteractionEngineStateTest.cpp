// The engine's state: tools and cursor kinds, the Shift hint, the title-bar
// caption, books without pages, switching documents, the drag handles'
// placement and the frame step's modes.
#include "EngineTestSupport.h"

#include "BaseEngine/BookFile.h"
#include "BaseEngine/DragConnector.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Presentation.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InteractionEngine/OutputWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/ProcessMemory.h"
#include "support/GlTestContext.h"

#include <algorithm>
#include <functional>
#include <cstdint>

using enginetest::EngineTest;

namespace
{
// Callers rely on the index order of this list: 0 is the right handle, 1 up, 2 left and 3 down.
// The placement test below pins that order down, and the visibility vectors in the other tests are
// read the same way.
const std::vector<std::unique_ptr<DragConnector>>& handles()
{
    return InteractionEngine::GetDragConnectors();
}

// Collects the flags in handle order so that a test can compare the whole state at once: {true,
// false, false, false} means that the right handle alone shows. It does not refresh anything, so
// UpdateDragConnectors or Render has to run first for the result to reflect the current selection
// and tool.
std::vector<bool> handleVisibility()
{
    std::vector<bool> visible;
    for (const auto& handle : handles())
        visible.push_back(handle->IsVisible());
    return visible;
}
}

// ---- Tools ----

TEST_F(EngineTest, EachToolShowsItsCursorKind)
{
    struct Case
    {
        InteractionTool tool;
        InteractionCursor cursor;
    };
    // DEFAULT comes last on purpose of the check: NORMAL then has to be restored after PAN and
    // INSERT, and cannot pass just because it was the starting cursor.
    const Case cases[] = {
        {InteractionTool::PAN_AND_ZOOM, InteractionCursor::PAN},
        {InteractionTool::ADD, InteractionCursor::INSERT},
        {InteractionTool::FREE_ADD_AND_CONNECT, InteractionCursor::INSERT},
        {InteractionTool::HIERARCHICAL_ADD_AND_CONNECT, InteractionCursor::INSERT},
        {InteractionTool::DEFAULT, InteractionCursor::NORMAL},
    };
    for (const Case& c : cases)
    {
        InteractionEngine::SetInteractionTool(c.tool);
        EXPECT_EQ(InteractionEngine::GetInteractionTool(), c.tool);
        EXPECT_EQ(InteractionEngine::GetInteractionCursor(), c.cursor);
    }
}

// Both ends of the switch matter. Going to DEFAULT keeps the selection when it comes from
// PAN_AND_ZOOM but clears it when it comes from ADD, so a rule that looked at the new tool alone
// would fail one of the rows.
TEST_F(EngineTest, OnlyARealToolChangeOtherThanDefaultAndPanClearsTheSelection)
{
    struct Case
    {
        InteractionTool from, to;
        bool keepsSelection;
    };
    const Case cases[] = {
        {InteractionTool::DEFAULT, InteractionTool::PAN_AND_ZOOM, true},
        {InteractionTool::PAN_AND_ZOOM, InteractionTool::DEFAULT, true},
        {InteractionTool::DEFAULT, InteractionTool::DEFAULT, true},
        {InteractionTool::ADD, InteractionTool::ADD, true},
        {InteractionTool::DEFAULT, InteractionTool::ADD, false},
        {InteractionTool::PAN_AND_ZOOM, InteractionTool::HIERARCHICAL_ADD_AND_CONNECT, false},
        {InteractionTool::ADD, InteractionTool::DEFAULT, false},
    };
    Page* page = CurrentPage();
    PageElement* a = AddSquare(page, 0, 0, 100, 100);
    PageElement* b = AddSquare(page, 300, 0, 100, 100);
    // One row switches to HIERARCHICAL_ADD_AND_CONNECT, which would bring up the Shift hint.
    // Muting it keeps the message box out of a test about selection.
    PrimaryWindow::SetNoSHiftHint(true);
    for (const Case& c : cases)
    {
        // The starting tool is set before the elements are selected, because this switch can
        // itself clear a selection. Selecting first would mix its effect with that of the switch
        // under test.
        InteractionEngine::SetInteractionTool(c.from);
        a->SetIsSelected(true);
        b->SetIsSelected(true);
        InteractionEngine::SetInteractionTool(c.to);
        EXPECT_EQ(a->IsSelected(), c.keepsSelection) << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
        EXPECT_EQ(b->IsSelected(), c.keepsSelection);
        // The page's list has to agree with the flags of the elements. Rows that keep the
        // selection leave both elements selected for the next row, which selects them again; the
        // list must still hold 2 entries then, not 4.
        EXPECT_EQ(page->GetSelectedPageElements().size(), c.keepsSelection ? 2u : 0u);
    }
}

TEST_F(EngineTest, ShiftHintIsShownOncePerRunAndADeclineIsStored)
{
    // Answer is the reply that the message boxes of the test get, and Boxes records each box
    // shown. It is set before the first switch because the box is answered inside
    // SetInteractionTool.
    Answer = MessageBox::ID_NO;
    InteractionEngine::SetInteractionTool(InteractionTool::ADD);
    EXPECT_TRUE(Boxes.empty()) << "ADD is not an add-and-connect tool";

    InteractionEngine::SetInteractionTool(InteractionTool::FREE_ADD_AND_CONNECT);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "SHIFT key");
    EXPECT_EQ(Boxes[0].Text, "When adding new elements with add and connect tools, SHIFT key in the keyboard is "
                             "your friend.\r\n\r\n Do you want to show this message next time?");
    // The mask leaves the button bits of Type, so other flags in the same value do not affect the
    // comparison.
    EXPECT_EQ(Boxes[0].Type & MessageBox::BUTTONS_MASK, static_cast<unsigned>(MessageBox::YES_NO));
    // A decline has to reach two places: the flag in PrimaryWindow, which holds for the current
    // run, and the stored setting, from which a later run takes it.
    EXPECT_TRUE(PrimaryWindow::GetNoShiftHint());
    EXPECT_TRUE(Settings::IsSetToOne(Settings::NoShiftHint));

    // Both calls change the tool to a different add-and-connect tool, so the count staying at 1
    // shows that the hint is muted and not that the switch was ignored as a repeat.
    InteractionEngine::SetInteractionTool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT);
    InteractionEngine::SetInteractionTool(InteractionTool::FREE_ADD_AND_CONNECT);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(EngineTest, ShiftHintAnsweredYesIsNotStoredButStillShownOnlyOnce)
{
    Answer = MessageBox::ID_YES;
    InteractionEngine::SetInteractionTool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT);
    ASSERT_EQ(Boxes.size(), 1u);
    // Yes leaves the setting absent instead of writing a zero, so has_value is the right check
    // here; a stored 0 would fail it.
    EXPECT_FALSE(Settings::ReadValue(Settings::NoShiftHint).has_value());
    // The detour through DEFAULT makes the next call a real tool change. Setting the same tool
    // twice in a row could leave the count at 1 without testing the once-per-run rule.
    InteractionEngine::SetInteractionTool(InteractionTool::DEFAULT);
    InteractionEngine::SetInteractionTool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(EngineTest, ShiftHintIsNeverShownWhenDeclinedBefore)
{
    // The order counts: the value is stored first, and ReadStoredSettings then carries it into the
    // running program, as at a start. The hint must stay away from the first add-and-connect
    // switch on, not from the second.
    ASSERT_TRUE(Settings::WriteValue(Settings::NoShiftHint, 1));
    PrimaryWindow::ReadStoredSettings();
    InteractionEngine::SetInteractionTool(InteractionTool::FREE_ADD_AND_CONNECT);
    EXPECT_TRUE(Boxes.empty());
}

// ---- Caption ----

TEST_F(EngineTest, CaptionShowsTheFileNameWithTheUnsavedMark)
{
    struct Case
    {
        std::string fileName;
        bool dirty;
        // The width that the measuring function reports for this case, whatever text it is given.
        // That lets a row sit exactly on the limit without depending on a font.
        int measuredWidth;
        std::string expected;
    };
    const int labelWidth = 600;
    // An empty name gives one text for both dirty states. Otherwise the part after the last slash
    // is shown, and a name without a slash is shown whole. With a label of 600 the limit is 596: a
    // width of 595 still fits, while 596 is already too long. The unsaved mark survives even when
    // the name itself is replaced.
    const Case cases[] = {
        {"", false, 0, "No file name (*not saved*)"},
        {"", true, 0, "No file name (*not saved*)"},
        {"/home/user/diagrams/plan.tbx", false, 100, "plan.tbx"},
        {"/home/user/diagrams/plan.tbx", true, 100, "plan.tbx  *changes not saved*"},
        {"plan.tbx", true, 100, "plan.tbx  *changes not saved*"},
        {"/tmp/Überblick größer.tbx", false, 100, "Überblick größer.tbx"},
        // The text must stay narrower than the label less 4.
        {"/d/long-name.tbx", false, labelWidth - 5, "long-name.tbx"},
        {"/d/long-name.tbx", false, labelWidth - 4, "Too long file name"},
        {"/d/long-name.tbx", true, labelWidth + 100, "Too long file name *changes not saved*"},
    };
    for (const Case& c : cases)
    {
        Book book;
        book.SetFileName(c.fileName);
        // The flag is set after the name because a new name marks the book dirty; in the other
        // order the clean rows would be tested as dirty ones.
        book.SetIsDirty(c.dirty, true);
        std::string measured;
        const auto measure = [&](const std::string& text) {
            measured = text;
            return c.measuredWidth;
        };
        EXPECT_EQ(InteractionEngine::MakeFileNameText(&book, measure, labelWidth), c.expected) << c.fileName;
    }
}

TEST_F(EngineTest, ChangesOfTheUnsavedFlagRefreshTheCaption)
{
    std::vector<std::string> captions;
    // The hook holds a reference to the local vector, so it has to be reset before the test
    // returns. A later caption change would otherwise write to a vector that no longer exists.
    InterfaceHooks::OnFileNameTextChanged = [&](const std::string& text) { captions.push_back(text); };
    // Wide enough that no name here is judged too long, which leaves the unsaved mark as the one
    // thing that changes the text.
    InteractionEngine::SetFileNameLabelWidth(100000);
    Book* book = InteractionEngine::GetBook();
    book->SetFileName("/work/docs/a.tbx"); // a new name marks the book dirty
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "a.tbx  *changes not saved*");
    // No caption update is requested here. The new text has to arrive through the hook as a
    // consequence of the flag change alone.
    book->SetIsDirty(false, true);
    EXPECT_EQ(captions.back(), "a.tbx");
    EXPECT_EQ(InteractionEngine::GetFileNameText(), "a.tbx");
    InterfaceHooks::OnFileNameTextChanged = nullptr;
    InteractionEngine::SetFileNameLabelWidth(0);
}

TEST_F(EngineTest, AnOverlongFileNameIsMeasuredWithTheInterfaceFont)
{
    // The usable width is 196, which leaves 2.45 for each of the 80 letters W. A readable
    // interface font needs more than that, so the result does not hang on the exact font metrics.
    InteractionEngine::SetFileNameLabelWidth(200);
    InteractionEngine::GetBook()->SetFileName("/d/" + std::string(80, 'W') + ".tbx");
    // Clearing the flag keeps the unsaved mark out of the expected text, since the new name has
    // just made the book dirty.
    InteractionEngine::GetBook()->SetIsDirty(false, true);
    InteractionEngine::UpdateFileNameText();
    EXPECT_EQ(InteractionEngine::GetFileNameText(), "Too long file name");
    InteractionEngine::SetFileNameLabelWidth(0);
}

// ---- Books without pages ----

TEST_F(EngineTest, ABookWithoutPagesHasNoCurrentPageAndEveryStepCopes)
{
    InteractionEngine::SetBook(MakeBook(0));
    EXPECT_EQ(CurrentPage(), nullptr);
    EXPECT_TRUE(InteractionEngine::GetBook()->GetPages().empty());

    // Many of the calls from here on have no expectation of their own. What they check is that
    // each one gets through with a null current page instead of dereferencing it.
    InteractionEngine::Render();
    InteractionEngine::UpdateDragConnectors();
    for (const auto& handle : handles())
        EXPECT_FALSE(handle->IsVisible());
    // With no page there is no content to pan to, so the origin has to stay at 0 and not take a
    // value computed from empty bounds.
    InteractionEngine::PanToTopLeft();
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), 0.0);
    InteractionEngine::FocusTo({});
    InteractionEngine::OnMouseWheel(0, 0, 120);
    // The zoom does not depend on a page: one wheel step of 120 takes it from 1 to 1.1. The small
    // tolerance allows for floating-point rounding.
    EXPECT_NEAR(InteractionEngine::GetZoom(), 1.1, 1e-12);
    // FREE_ADD_AND_CONNECT in the loop below would otherwise ask about the Shift key.
    PrimaryWindow::SetNoSHiftHint(true);
    for (InteractionTool tool : {InteractionTool::ADD, InteractionTool::FREE_ADD_AND_CONNECT,
                                 InteractionTool::PAN_AND_ZOOM, InteractionTool::DEFAULT})
        InteractionEngine::SetInteractionTool(tool);
    InteractionEngine::OnKeyDown('A', true, false);
    InteractionEngine::OnKeyUp('A', true, false);
    InteractionEngine::OnRightMouseDown(1, 2, InputState{});
    InteractionEngine::OnRightMouseUp(1, 2, InputState{});
    InteractionEngine::UpdateFileNameText();
    EXPECT_EQ(InteractionEngine::GetFileNameText(), "No file name (*not saved*)");
    // Null is a valid argument and leaves the engine without a current page.
    InteractionEngine::SetPage(nullptr);
    EXPECT_EQ(CurrentPage(), nullptr);
}

TEST_F(EngineTest, APageOfAnotherBookIsNeverMadeCurrent)
{
    auto other = MakeBook(1);
    Page* current = CurrentPage();
    // The page belongs to a book that this test owns and frees on return. Had the engine accepted
    // it, its current page would dangle from then on.
    InteractionEngine::SetPage(other->GetPages().front().get());
    EXPECT_EQ(CurrentPage(), current);
}

TEST_F(EngineTest, SetPageDeselectsThePreviousPage)
{
    Book* book = InteractionEngine::GetBook();
    auto second = std::make_unique<Page>(book);
    // AddPage takes ownership and returns the plain pointer, which is the one to use afterwards
    // because the unique_ptr is empty after the move.
    Page* secondPage = book->AddPage(std::move(second));
    Page* first = CurrentPage();
    PageElement* a = AddSquare(first, 0, 0, 100, 100);
    a->SetIsSelected(true);
    // Setting the current page again comes first, while the selection is still there to lose. It
    // separates a real page change from a repeated call.
    InteractionEngine::SetPage(first);
    EXPECT_TRUE(a->IsSelected()) << "the same page again changes nothing";
    InteractionEngine::SetPage(secondPage);
    EXPECT_EQ(CurrentPage(), secondPage);
    EXPECT_FALSE(a->IsSelected());
}

// ---- Switching documents ----

TEST_F(EngineTest, SwitchingBooksMakesTheFirstPageCurrentAndPansToItsTopLeft)
{
    auto book = MakeBook(3);
    // Both plain pointers are taken before the book is moved into the engine. Moving a unique_ptr
    // passes on ownership and leaves the objects where they are, so the pointers can still be
    // compared afterwards.
    Page* first = book->GetPages().front().get();
    AddSquare(first, 500.0, 200.0, 100.0, 100.0);
    Book* raw = book.get();
    InteractionEngine::SetBook(std::move(book));
    EXPECT_EQ(InteractionEngine::GetBook(), raw);
    EXPECT_EQ(CurrentPage(), first);
    // The view leaves a margin of 20 around the content. The left edge at 500 gives 500 - 20 =
    // 480. The top edge is at 200 + 100 = 300, so the top of the view is 320; the origin is the
    // lower edge of the view, which lies ViewHeight below that.
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginX(), 480.0);
    EXPECT_DOUBLE_EQ(InteractionEngine::GetOriginY(), 320.0 - ViewHeight);
    // A null book changes nothing.
    InteractionEngine::SetBook(nullptr);
    EXPECT_EQ(InteractionEngine::GetBook(), raw);
}

TEST_F(EngineTest, ReplacingTheBookHandsTheMemoryItFreedBack)
{
    // A large book leaves hundreds of MB free in the allocator when it is
    // replaced; each replacement hands them back. Nothing replaced, nothing
    // to hand back.
    struct Case
    {
        const char* Name;
        bool WithBook;
        std::uint64_t Returns;
    };
    for (const Case& c : {Case{"a new book replaces the current one", true, 1},
                          Case{"a null book changes nothing", false, 0}})
    {
        // The counter keeps adding up, and other book switches raise it too, so each case measures
        // the difference from its own start.
        const std::uint64_t before = ProcessMemory::GetReturnCount();
        InteractionEngine::SetBook(c.WithBook ? MakeBook(1) : nullptr);
        EXPECT_EQ(ProcessMemory::GetReturnCount() - before, c.Returns) << c.Name;
    }
}

TEST_F(EngineTest, SwitchingBooksDetachesThePreviewConnectionBeforeTheOldBookIsFreed)
{
    Page* page = CurrentPage();
    PageElement* source = AddSquare(page, 0, 0, 100, 100);
    PageElement* target = AddSquare(page, 300, 0, 100, 100);
    source->SetIsSelected(true);
    InteractionEngine::UpdateDragConnectors();
    // Makes sure that the handles really point into the old book before the switch. Otherwise the
    // null checks at the end could pass without anything having been cleared.
    ASSERT_EQ(handles()[0]->GetPageElement(), source);
    handles()[0]->SetIsSelected(true);
    handles()[1]->SetIsHovered(true);

    // A connection being pulled from source onto target, as the drag does.
    HyperConnection* preview = InteractionEngine::GetPreviewConnection();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsPreview);
    // This links both ways: the preview refers to the two elements, and source and target list its
    // branch and connection in turn. Either side would be left with dangling pointers if the other
    // were freed without detaching first.
    preview->ConnectSourceToTarget(source, target);
    ASSERT_EQ(preview->Branches.size(), 1u);
    ASSERT_EQ(source->GetOutBranches().size(), 1u);
    ASSERT_EQ(target->GetInConnections().size(), 1u);

    // From here on page, source and target point to freed memory and must not be read. The preview
    // is fetched again below instead of reusing the old pointer, as the switch may have replaced
    // it.
    InteractionEngine::SetBook(MakeBook(1));
    // The old book with source and target is gone; nothing the engine keeps
    // refers to it (the address sanitizer build checks the reads as well).
    HyperConnection* fresh = InteractionEngine::GetPreviewConnection();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsPreview);
    EXPECT_EQ(fresh->Target, nullptr);
    EXPECT_TRUE(fresh->Branches.empty());
    // An empty preview is not enough: it must also be hidden, or the next frame would try to draw
    // a connection without ends.
    EXPECT_FALSE(InteractionEngine::GetIsPreviewConnectionVisible());
    for (const auto& handle : handles())
    {
        EXPECT_EQ(handle->GetPageElement(), nullptr);
        EXPECT_FALSE(handle->IsVisible());
        EXPECT_FALSE(handle->IsSelected());
        EXPECT_FALSE(handle->IsHovered());
    }
    // One frame after the switch walks through the state the engine kept, so a leftover reference
    // to the old book would be read here.
    InteractionEngine::Render();
}

TEST_F(EngineTest, OpenedDocumentsAreHandedToTheEngine)
{
    auto written = MakeBook(2);
    const std::string document = BookFile::WriteDocument(*written);
    Book* previous = InteractionEngine::GetBook();
    // One byte more than the document, for the closing zero written below; copying the range from
    // begin to end does not include it.
    auto buffer = std::make_unique<char[]>(document.size() + 1);
    std::copy(document.begin(), document.end(), buffer.get());
    buffer[document.size()] = '\0';
    // The buffer is handed over with its ownership, so the test must not touch it afterwards.
    BookFile::OpenBuffer(std::move(buffer));
    // An empty list means that opening reported no problem to the user.
    EXPECT_TRUE(Boxes.empty());
    ASSERT_NE(InteractionEngine::GetBook(), previous);
    ASSERT_EQ(InteractionEngine::GetBook()->GetPages().size(), 2u);
    EXPECT_EQ(CurrentPage(), InteractionEngine::GetBook()->GetPages().front().get());
    EXPECT_EQ(CurrentPage()->GetName(), "P1");
    // A document that has just been opened equals its stored form, so it must not count as changed
    // although its pages were built during loading.
    EXPECT_FALSE(InteractionEngine::GetBook()->GetIsDirty());
}

// ---- Drag handles ----

TEST_F(EngineTest, HandlesSitFiveUnitsOutsideTheMiddleOfEachSide)
{
    ASSERT_EQ(handles().size(), 4u);
    // The glyphs point right, up, left and down, in the same order as the expected positions
    // below.
    const char* glyphs[] = {"\u2BC8", "\u2BC5", "\u2BC7", "\u2BC6"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(handles()[i]->GetText(), glyphs[i]);
        EXPECT_DOUBLE_EQ(handles()[i]->GetWidth(), 32.0);
        EXPECT_DOUBLE_EQ(handles()[i]->GetHeight(), 32.0);
    }
    PageElement* e = AddSquare(CurrentPage(), 100.0, 200.0, 120.0, 60.0);
    e->SetIsSelected(true);
    // Render refreshes the handles by itself, so no separate UpdateDragConnectors call is needed
    // before reading their positions.
    InteractionEngine::Render();
    struct Expected
    {
        double x, y;
    };
    // Positions are lower-left corners with y growing upwards. The right handle sits at x = 225
    // and y = 214, which puts its centre at 214 + 16 = 230, the middle of the side. The left and
    // down handles also subtract their own size of 32: the down handle starts at y = 163 and ends
    // at 195, 5 below the element.
    const Expected expected[] = {
        {100 + 120 + 5, 200 + 30 - 16}, // right
        {100 + 60 - 16, 200 + 60 + 5},  // up
        {100 - 32 - 5, 200 + 30 - 16},  // left
        {100 + 60 - 16, 200 - 32 - 5},  // down
    };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(handles()[i]->GetX(), expected[i].x) << i;
        EXPECT_DOUBLE_EQ(handles()[i]->GetY(), expected[i].y) << i;
        EXPECT_TRUE(handles()[i]->IsVisible());
        EXPECT_EQ(handles()[i]->GetPageElement(), e);
    }
}

TEST_F(EngineTest, HandlesShowOnlyForOneSelectedElementWithTheDefaultTool)
{
    Page* page = CurrentPage();
    PageElement* a = AddSquare(page, 0, 0, 100, 100);
    PageElement* b = AddSquare(page, 300, 0, 100, 100);
    InteractionEngine::UpdateDragConnectors();
    EXPECT_EQ(handleVisibility(), std::vector<bool>(4, false));

    a->SetIsSelected(true);
    b->SetIsSelected(true);
    InteractionEngine::UpdateDragConnectors();
    EXPECT_EQ(handleVisibility(), std::vector<bool>(4, false));
    // With two elements selected there is no single owner, so the handles hold no element at all
    // instead of one of the two.
    EXPECT_EQ(handles()[0]->GetPageElement(), nullptr);

    // Dropping one element from the selection is enough to bring the handles back, without a new
    // click on the remaining one.
    b->SetIsSelected(false);
    InteractionEngine::UpdateDragConnectors();
    EXPECT_EQ(handleVisibility(), std::vector<bool>(4, true));

    InteractionEngine::SetInteractionTool(InteractionTool::PAN_AND_ZOOM); // keeps the selection
    // If the switch had cleared the selection, the handles would be hidden for that reason and the
    // check of the tool would prove nothing.
    ASSERT_TRUE(a->IsSelected());
    InteractionEngine::UpdateDragConnectors();
    EXPECT_EQ(handleVisibility(), std::vector<bool>(4, false));
}

// A side counts as used whether a connection leaves or enters there. In the first row one leaves
// on the right and one enters at the top, which hides entries 0 and 1. STRAIGHT claims no side, so
// all four handles stay.
TEST_F(EngineTest, HandlesOfSidesInUseAreHidden)
{
    struct Case
    {
        ConnectionDirection outgoingSide;
        ConnectionDirection incomingSide;
        std::vector<bool> visible; // right, up, left, down
    };
    const Case cases[] = {
        {ConnectionDirection::RIGHT, ConnectionDirection::TOP, {false, false, true, true}},
        {ConnectionDirection::LEFT, ConnectionDirection::BOTTOM, {true, true, false, false}},
        {ConnectionDirection::STRAIGHT, ConnectionDirection::STRAIGHT, {true, true, true, true}},
    };
    Page* page = CurrentPage();
    PageElement* e = AddSquare(page, 400, 400, 100, 100);
    PageElement* other = AddSquare(page, 0, 0, 100, 100);
    // The element in the braces is the source. This connection therefore leaves e, and the next
    // one arrives at it.
    HyperConnection* outgoing = other->AddConnectionFrom({e}, true);
    HyperConnection* incoming = e->AddConnectionFrom({other}, true);
    ASSERT_NE(outgoing, nullptr);
    ASSERT_NE(incoming, nullptr);
    e->SetIsSelected(true);
    for (const Case& c : cases)
    {
        // The side at the source is kept on the branch, while the side at the target is kept on
        // the connection, so the two ends are set through different objects.
        outgoing->Branches.front()->SetSourceConnectionDirection(c.outgoingSide);
        incoming->SetTargetConnectionDirection(c.incomingSide);
        InteractionEngine::UpdateDragConnectors();
        EXPECT_EQ(handleVisibility(), c.visible);
    }
}

// Hiding the handle of each used side would leave none here, and no new connection could be
// dragged from the element. The right handle is the fallback although its side is in use as well.
TEST_F(EngineTest, AnElementConnectedOnAllFourSidesStillShowsTheRightHandle)
{
    Page* page = CurrentPage();
    PageElement* e = AddSquare(page, 400, 400, 100, 100);
    std::vector<HyperConnection*> connections;
    const ConnectionDirection sides[] = {ConnectionDirection::LEFT, ConnectionDirection::RIGHT,
                                         ConnectionDirection::TOP, ConnectionDirection::BOTTOM};
    // Four separate elements, at x = 0, 150, 300 and 450, each give e an incoming connection of
    // its own, so that each can take a different side.
    for (int i = 0; i < 4; ++i)
    {
        PageElement* other = AddSquare(page, 150.0 * i, 0, 50, 50);
        connections.push_back(e->AddConnectionFrom({other}, true));
    }
    e->SetIsSelected(true);
    for (int i = 0; i < 4; ++i)
        connections[i]->SetTargetConnectionDirection(sides[i]);
    InteractionEngine::UpdateDragConnectors();
    EXPECT_EQ(handleVisibility(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(EngineTest, ThePreviewConnectionHidesNoHandle)
{
    Page* page = CurrentPage();
    PageElement* e = AddSquare(page, 400, 400, 100, 100);
    PageElement* other = AddSquare(page, 0, 0, 100, 100);
    HyperConnection* preview = InteractionEngine::GetPreviewConnection();
    preview->ConnectSourceToTarget(e, other);
    // An ordinary connection leaving on the right would hide handle 0, as in the test of used
    // sides. The preview exists while a handle is being dragged, so counting it would make handles
    // vanish in the middle of the drag.
    preview->Branches.front()->SetSourceConnectionDirection(ConnectionDirection::RIGHT);
    e->SetIsSelected(true);
    InteractionEngine::UpdateDragConnectors();
    EXPECT_EQ(handleVisibility(), std::vector<bool>(4, true));
}

// ---- Frame modes ----

TEST_F(EngineTest, NoEditorFrameStepWhileAVideoIsGenerated)
{
    PageElement* e = AddSquare(CurrentPage(), 100, 100, 100, 100);
    e->SetIsSelected(true);
    // No presentation and no hidden window are passed, so the flag alone has to switch the
    // editor's frame step off.
    InteractionEngine::SetIsVideoRendering(true, nullptr, nullptr);
    EXPECT_TRUE(InteractionEngine::GetIsVideoRendering());
    EXPECT_TRUE(InteractionEngine::IsPresentingOrIsVideoRendering());
    InteractionEngine::Render();
    // This is the first frame since the element was selected, so the handle would have become
    // visible here if the editor step had run.
    EXPECT_FALSE(handles()[0]->IsVisible()) << "the handles are not updated while a video is generated";

    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    EXPECT_FALSE(InteractionEngine::IsPresentingOrIsVideoRendering());
    EXPECT_EQ(InteractionEngine::GetPresentation(), nullptr);
    EXPECT_EQ(InteractionEngine::GetHiddenRenderWindow(), nullptr);
    // Selection and tool are unchanged since the last frame. The handle appears now because the
    // mode has ended.
    InteractionEngine::Render();
    EXPECT_TRUE(handles()[0]->IsVisible());
}

namespace
{
// An output window that records its frame steps.
class RecordingOutputWindow : public OutputWindow
{
public:
    // The presentation is borrowed and not owned, so it has to outlive the window. Null stands for
    // a window without one, as the full-screen window in the tests below.
    explicit RecordingOutputWindow(Presentation* presentation = nullptr) : presentation_(presentation) {}
    void RenderFrame() override { ++Frames; }
    Presentation* GetPresentation() const override { return presentation_; }
    // As a real window: runs OnClose, then drops its link with the engine.
    void Close() override
    {
        ++Closes;
        // The callback runs while the engine is still linked to the window, so a test can look at
        // the state as it is at the moment of closing.
        if (OnClose)
            OnClose();
        // Each link is dropped just when it points to this window, so closing one window leaves
        // another open one in place.
        if (InteractionEngine::GetPresentationWindow() == this)
            InteractionEngine::SetPresentationWindow(nullptr);
        if (InteractionEngine::GetFullScreenWindow() == this)
            InteractionEngine::SetFullScreenWindow(nullptr);
    }
    int Frames = 0;
    int Closes = 0;
    std::function<void()> OnClose;

private:
    Presentation* presentation_;
};
}

TEST_F(EngineTest, AnOpenOutputWindowTakesTheFrameStepInPlaceOfTheEditor)
{
    PageElement* e = AddSquare(CurrentPage(), 100, 100, 100, 100);
    e->SetIsSelected(true);
    // Declared before the windows, so the presentations are destroyed after the window that keeps
    // a pointer to one of them.
    Presentation played;
    Presentation video;
    RecordingOutputWindow presentationWindow(&played);
    RecordingOutputWindow fullScreenWindow;

    // Both open: the presentation window has the step and gives the presentation.
    InteractionEngine::SetIsVideoRendering(true, &video, nullptr);
    InteractionEngine::SetPresentationWindow(&presentationWindow);
    InteractionEngine::SetFullScreenWindow(&fullScreenWindow);
    InteractionEngine::Render();
    EXPECT_EQ(presentationWindow.Frames, 1);
    EXPECT_EQ(fullScreenWindow.Frames, 0);
    EXPECT_TRUE(InteractionEngine::IsPresenting());
    EXPECT_EQ(InteractionEngine::GetPresentation(), &played);

    // With the presentation window unlinked, the step passes to the full-screen window. The first
    // window's count stays at 1 because it is no longer called.
    InteractionEngine::SetPresentationWindow(nullptr);
    InteractionEngine::Render();
    EXPECT_EQ(presentationWindow.Frames, 1);
    EXPECT_EQ(fullScreenWindow.Frames, 1);
    EXPECT_FALSE(InteractionEngine::IsPresenting());
    EXPECT_EQ(InteractionEngine::GetPresentation(), &video) << "the video's while no presentation window is open";
    EXPECT_FALSE(handles()[0]->IsVisible()) << "the editor is not drawn while a window has the step";

    // Both windows are locals of this test, so the engine must let go of them before they are
    // destroyed.
    InteractionEngine::SetFullScreenWindow(nullptr);
    InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    EXPECT_EQ(InteractionEngine::GetPresentation(), nullptr);
    InteractionEngine::Render();
    EXPECT_EQ(fullScreenWindow.Frames, 1);
    EXPECT_TRUE(handles()[0]->IsVisible()) << "the editor has the step again";
}

// A presentation or full-screen page still open when its book goes (another
// book opened, New, the end of the program) closes first, while what it
// shows still exists: its next frame would read the freed book.
TEST_F(EngineTest, AnOutputWindowShowingTheBookClosesBeforeTheBookGoes)
{
    struct Case
    {
        const char* Name;
        bool IsPresentation;
        std::function<void()> BookGoes;
    };
    // The two ways a book goes are each tried with both kinds of window: being replaced through
    // SetBook, and being released through ClearMemory.
    const std::vector<Case> cases = {
        {"presentation, another book", true, [] { InteractionEngine::SetBook(MakeBook(1)); }},
        {"full screen, another book", false, [] { InteractionEngine::SetBook(MakeBook(2)); }},
        {"presentation, the end", true, [] { InteractionEngine::ClearMemory(); }},
        {"full screen, the end", false, [] { InteractionEngine::ClearMemory(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each round starts from a freshly initialized engine, since a case that ends in
        // ClearMemory leaves no book for the next one to show.
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        PageElement* shown = AddSquare(CurrentPage(), 100, 100, 100, 100);
        shown->SetText("shown");
        const Book* book = InteractionEngine::GetBook();
        RecordingOutputWindow window;
        std::string seen;
        window.OnClose = [&] {
            // What the window shows is still there.
            if (InteractionEngine::GetBook() == book)
                seen = shown->GetText();
        };
        if (c.IsPresentation)
            InteractionEngine::SetPresentationWindow(&window);
        else
            InteractionEngine::SetFullScreenWindow(&window);

        c.BookGoes();
        // Exactly one close is expected: 0 would leave the window open on a freed book, and 2
        // would run its closing steps twice.
        EXPECT_EQ(window.Closes, 1);
        EXPECT_EQ(seen, "shown") << "the window closed after its book was freed";
        EXPECT_EQ(InteractionEngine::GetPresentationWindow(), nullptr);
        EXPECT_EQ(InteractionEngine::GetFullScreenWindow(), nullptr);
        // The frame step is the editor's again.
        InteractionEngine::Render();
        // The count is still 0 after the Render call above, so that frame did not go to the closed
        // window.
        EXPECT_EQ(window.Frames, 0);
    }
}

TEST_F(EngineTest, TheFloatingPreviewTargetWaitsForTheOpenGlContext)
{
    // Without a context nothing is made that would need a texture.
    if (!OpenGlContext::HasCurrent())
    {
        EXPECT_EQ(InteractionEngine::GetPreviewConnectionTarget(), nullptr);
        // Announcing the context while none is current must have no effect: the target stays null
        // and the handles keep texture 0.
        InteractionEngine::OnOpenGlContextReady();
        EXPECT_EQ(InteractionEngine::GetPreviewConnectionTarget(), nullptr);
        for (const auto& handle : handles())
            EXPECT_EQ(handle->TextTexture, 0u);
    }

    // The context is created after the block above, because that block needs the state in which no
    // context is current.
    REQUIRE_GL_CONTEXT(context, 64, 64);
    InteractionEngine::OnOpenGlContextReady();
    PageElement* target = InteractionEngine::GetPreviewConnectionTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target->TextTexture, 0u);
    // The target belongs to no page, so it is not part of the content of a book. It starts with no
    // size and no text.
    EXPECT_EQ(target->GetPage(), nullptr);
    EXPECT_DOUBLE_EQ(target->GetWidth(), 0.0);
    EXPECT_DOUBLE_EQ(target->GetHeight(), 0.0);
    EXPECT_TRUE(target->GetText().empty());
    // The pointers are compared, so the target has to use the library's shared element and not a
    // copy that looks the same.
    EXPECT_EQ(target->TheElement, StandardElementLibrary::Instance().GetElementByName("Square"));
    const TalvermindBrush* brush = target->GetFormat()->Background.get();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->TheGradientStyle, GradientStyle::LINEAR_DOWN);
    EXPECT_DOUBLE_EQ(brush->FirstColor->Brightness, 0.48);
    EXPECT_DOUBLE_EQ(brush->SecondColor->Brightness, 0.68);
    EXPECT_EQ(target->GetFormat()->TheAlignment, PageElementAlignment::CENTER);
    for (const auto& handle : handles())
    {
        EXPECT_TRUE(handle->IsTextureGenerated());
        // The handles already existed before the context did, so their textures have to be made up
        // for in the same call.
        EXPECT_NE(handle->TextTexture, 0u);
    }
    // A second call keeps the same target.
    InteractionEngine::OnOpenGlContextReady();
    EXPECT_EQ(InteractionEngine::GetPreviewConnectionTarget(), target);
    // Releases the engine's objects while the context is still there, since OpenGL textures can be
    // deleted only with their context current.
    InteractionEngine::ClearMemory();
}
