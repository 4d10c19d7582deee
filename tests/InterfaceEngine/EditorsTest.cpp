// The page, movement and data-source editors.
#include "tests/InterfaceEngine/DialogTestSupport.h"

#include "InterfaceEngine/Panel/EditDataWindow.h"
#include "InterfaceEngine/Panel/EditNavigationWindow.h"
#include "InterfaceEngine/Panel/EditPageWindow.h"
#include "InterfaceEngine/Panel/ListItem.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodListView.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"

#include <QtCore/QLocale>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <clocale>

using dialogtest::DialogTest;

namespace
{
// Sets the entry on the Qt combo box inside, so its change signals fire as they would for a user's
// choice, then runs the pending events so that queued reactions are done before the test goes on.
// Choosing the entry that is already current emits no index change.
void choose(GoodComboBox* combo, int index)
{
    combo->GetComboBox()->setCurrentIndex(index);
    QCoreApplication::processEvents();
}

// Reads the count from the wrapper and the texts from the Qt combo box inside it. The texts come
// back untrimmed, which is why the expected values below keep their leading space, as in " None".
std::vector<std::string> entries(GoodComboBox* combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo->GetCount(); ++i)
        texts.push_back(combo->GetComboBox()->itemText(i).toStdString());
    return texts;
}

// Replaces the box's text the way the user does: select all, then type.
void typeInto(GoodTextBox* box, const std::string& text)
{
    // The cast is unchecked: the wrapper's window has to be a QLineEdit here.
    auto* edit = static_cast<QLineEdit*>(box->GetHwnd());
    edit->setFocus();
    edit->selectAll();
    // Deleting is a step of its own because an empty text sends no keys at all; without it, typing
    // "" would leave the old text in place.
    QTest::keyClick(edit, Qt::Key_Delete);
    // The text goes in key by key, so the box's typing limit applies as it does for the user: 25
    // characters typed into a box limited to 20 leave the first 20.
    QTest::keyClicks(edit, QString::fromStdString(text));
}

// A tile of a list: a button whose picture the editors draw again.
class TileTest : public DialogTest
{
protected:
    // The base set-up has to come first, because it initializes the button groups and images
    // before a button is created here. The panel is the button's parent and is not shown.
    void SetUp() override
    {
        DialogTest::SetUp();
        panel_ = std::make_unique<QWidget>();
        ButtonInfo* button = ButtonCreator::CreateButton(panel_.get(), 0, 0, 80, 170, nullptr, 14, true, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                                         0, 0, "", 0, 0, false, Qt::white, false, nullptr, "", false,
                                                         false, false, false);
        tile = std::make_unique<ListItem>(button, nullptr, nullptr);
    }
    // The tile refers to a button that lives in the panel, so it goes before the panel. Left to
    // the destructor the order would be the reverse, since the panel is declared after the tile.
    // The base tear-down follows and closes the dialogs still open.
    void TearDown() override
    {
        tile.reset();
        panel_.reset();
        DialogTest::TearDown();
    }

    std::unique_ptr<ListItem> tile;

private:
    std::unique_ptr<QWidget> panel_;
};
} // namespace

// ---- Page editor ----

class EditPageTest : public TileTest
{
};

TEST_F(EditPageTest, OkRenamesThePageAndRedrawsItsTile)
{
    Page* page = CurrentPage();
    // Clears the flag that building the book may have set, so that finding it set at the end
    // proves the dialog did it.
    CurrentBook()->SetIsDirty(false, true);
    // The test does not delete the dialog: closing it queues its deletion, and the fixture's
    // tear-down closes windows that are still visible and runs the queued deletions.
    auto* dialog = new EditPageWindow();
    dialog->Show(page, tile.get());
    // The guarded pointer turns null when the window is deleted, so it can still be asked after
    // Ok, when the dialog pointer may no longer be valid.
    const QPointer<QWidget> window(dialog->GetHwnd());
    EXPECT_EQ(dialog->GetHwnd()->windowTitle(), "Edit page");
    EXPECT_EQ(dialog->GetNameTextBox()->GetText(), "First Page");
    typeInto(dialog->GetNameTextBox(), "Overview");
    Click(FindButton(dialog, "Ok"));
    EXPECT_EQ(page->GetName(), "Overview");
    EXPECT_EQ(page->GetNumber(), CurrentBook()->GetPages().front()->GetNumber());
    EXPECT_EQ(CurrentBook()->GetPages().front().get(), page);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
    EXPECT_FALSE(tile->Picture.isNull());
    // The button points at the tile's own picture instead of holding a copy, so the tile has to
    // stay at its address for as long as the button may draw.
    EXPECT_EQ(tile->TheButtonInfo->IconImage, &tile->Picture);
    EXPECT_FALSE(IsOpen(window));
}

// The limit applies to typing and not to what the dialog loads: the 33-character name is shown
// whole, and an untouched Ok stores it back uncut.
TEST_F(EditPageTest, TypingStopsAtTwentyCharactersButALongerNameIsShownWhole)
{
    Page* page = CurrentPage();
    const std::string longName = "A name that is longer than twenty";
    page->SetName(longName);
    auto* dialog = new EditPageWindow();
    dialog->Show(page, tile.get());
    EXPECT_EQ(dialog->GetNameTextBox()->GetText(), longName);
    Click(FindButton(dialog, "Ok"));
    EXPECT_EQ(page->GetName(), longName);

    // Ok closed the first dialog, so a new one is needed for the typing part.
    auto* again = new EditPageWindow();
    again->Show(page, tile.get());
    typeInto(again->GetNameTextBox(), std::string(25, 'x'));
    EXPECT_EQ(again->GetNameTextBox()->GetText(), std::string(20, 'x'));
}

// Covers both ways out with a changed text: the close box drops what was typed, while Ok stores
// even an empty name.
TEST_F(EditPageTest, AnEmptyNameIsAcceptedAndTheCloseBoxChangesNothing)
{
    Page* page = CurrentPage();
    auto* dialog = new EditPageWindow();
    dialog->Show(page, tile.get());
    typeInto(dialog->GetNameTextBox(), "Dropped");
    CloseBox(dialog->GetHwnd());
    EXPECT_EQ(page->GetName(), "First Page");

    // The second dialog starts from the page's unchanged name, so the empty result can come only
    // from clearing the box and pressing Ok.
    auto* again = new EditPageWindow();
    again->Show(page, tile.get());
    typeInto(again->GetNameTextBox(), "");
    Click(FindButton(again, "Ok"));
    EXPECT_EQ(page->GetName(), "");
}

// ---- Movement editor ----

class EditNavigationTest : public TileTest
{
};

// Works on the editor's static functions without opening a dialog. They compute the choices from
// the movement's present elements and rows, so the test changes those step by step and asks again
// after each change.
TEST_F(EditNavigationTest, RowChoicesFollowTheElementsAndRowsTheMovementStillHas)
{
    PageElement* pie = AddElement("Pie chart", "", 0.0);
    PageElement* square = AddElement("Square", "S", 200.0);
    Data* data = AddData({"A", "B", "C"}, pie);
    // The creation indices are taken before rows are removed, because they identify a row after
    // its position has shifted or the row itself is gone.
    const int creationOfB = data->GetRow(1)->CreationIndex;
    const int creationOfC = data->GetRow(2)->CreationIndex;

    Navigation* navigation = AddNavigation({pie, square});
    // With two elements there is no single data source to pick a row from, so the list has one
    // placeholder entry and no row is demanded.
    EXPECT_EQ(EditNavigationWindow::DataRowEntries(*navigation), (std::vector<std::string>{" Not applicable"}));
    EXPECT_FALSE(EditNavigationWindow::IsDataRowRequired(*navigation));

    // The square goes from the page: the movement frames the pie alone.
    navigation->ForgetPageElement(square);
    // The movement stores the row's creation index, not its position in the data source.
    navigation->SetDataRowIndex(creationOfC);
    EXPECT_EQ(EditNavigationWindow::DataRowEntries(*navigation),
              (std::vector<std::string>{" None", " A", " B", " C"}));
    // The entry is the row's position plus one, because " None" takes entry 0: C is at position 2
    // and so gives 3. Once B is removed, C is at position 1 and gives 2.
    EXPECT_EQ(EditNavigationWindow::DataRowEntry(*navigation), 3);
    EXPECT_TRUE(EditNavigationWindow::IsDataRowRequired(*navigation));

    // Row B goes: C is now the second entry, still found by its creation index.
    ASSERT_TRUE(data->RemoveRow(1));
    EXPECT_EQ(EditNavigationWindow::DataRowEntries(*navigation), (std::vector<std::string>{" None", " A", " C"}));
    EXPECT_EQ(EditNavigationWindow::DataRowEntry(*navigation), 2);
    // B's creation index no longer matches a row, so the choice falls back to entry 0, " None",
    // instead of landing on whichever row took B's place.
    navigation->SetDataRowIndex(creationOfB);
    EXPECT_EQ(EditNavigationWindow::DataRowEntry(*navigation), 0);

    // No rows left: only " None", and no row is required.
    navigation->SetDataRowIndex(-1);
    // Removes from the front until nothing is left; the assertion ends the test if a removal
    // fails, which would otherwise make this loop endless.
    while (!data->GetRows().empty())
        ASSERT_TRUE(data->RemoveRow(0));
    EXPECT_EQ(EditNavigationWindow::DataRowEntries(*navigation), (std::vector<std::string>{" None"}));
    EXPECT_FALSE(EditNavigationWindow::IsDataRowRequired(*navigation));

    // Its last element goes too.
    navigation->ForgetPageElement(pie);
    EXPECT_EQ(EditNavigationWindow::DataRowEntries(*navigation), (std::vector<std::string>{" Not applicable"}));
    EXPECT_EQ(EditNavigationWindow::DataRowEntry(*navigation), 0);
}

// The check runs on both ways of closing: with " None" chosen, Ok and the close box each show the
// message, leave the dialog open and keep the movement's old row.
TEST_F(EditNavigationTest, ARequiredRowCannotBeLeftOutByOkOrByTheCloseBox)
{
    PageElement* pie = AddElement("Pie chart", "", 0.0);
    Data* data = AddData({"A", "B"}, pie);
    Navigation* navigation = AddNavigation({pie});
    navigation->SetDataRowIndex(data->GetRow(1)->CreationIndex);

    auto* dialog = new EditNavigationWindow();
    dialog->Show(navigation, tile.get());
    const QPointer<QWidget> window(dialog->GetHwnd());
    EXPECT_EQ(dialog->GetHwnd()->windowTitle(), "Edit movement");
    EXPECT_EQ(entries(dialog->GetDataRowComboBox()), (std::vector<std::string>{" None", " A", " B"}));
    // Row B is at position 1, so with " None" in front it is preselected as entry 2.
    EXPECT_EQ(dialog->GetDataRowComboBox()->GetCurSel(), 2);

    choose(dialog->GetDataRowComboBox(), 0);
    Click(FindButton(dialog, "Ok"));
    // Asserted rather than expected, because reading the first box from an empty list would be out
    // of range.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Please select a data source row.");
    EXPECT_EQ(Boxes[0].Caption, "Attention");
    EXPECT_TRUE(IsOpen(window));
    CloseBox(dialog->GetHwnd());
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(IsOpen(window));
    EXPECT_EQ(navigation->GetDataRowIndex(), data->GetRow(1)->CreationIndex);

    // Entry 1 is row A, at position 0. With a real row chosen, the same Ok button now closes the
    // dialog and stores that row's creation index.
    choose(dialog->GetDataRowComboBox(), 1);
    Click(FindButton(dialog, "Ok"));
    EXPECT_FALSE(IsOpen(window));
    EXPECT_EQ(navigation->GetDataRowIndex(), data->GetRow(0)->CreationIndex);
}

TEST_F(EditNavigationTest, OkStoresNameTimesNoteAndNoRowWhereNoneApplies)
{
    PageElement* first = AddElement("Square", "1", 0.0);
    PageElement* second = AddElement("Square", "2", 200.0);
    Navigation* navigation = AddNavigation({first, second});
    navigation->SetStopMinutes(1);
    navigation->SetStopSeconds(30);
    // A row index left from an earlier state: with two elements no row applies, so Ok has to
    // replace the 5 with -1.
    navigation->SetDataRowIndex(5);
    CurrentBook()->SetIsDirty(false, true);

    auto* dialog = new EditNavigationWindow();
    dialog->Show(navigation, tile.get());
    EXPECT_EQ(entries(dialog->GetDataRowComboBox()), (std::vector<std::string>{" Not applicable"}));
    // In the time lists the entry number equals the value, so 1 minute is entry 1 and 30 seconds
    // is entry 30. The choices below rely on this: entry 5 is stored as 5 seconds, and entry 2 as
    // 2 transition seconds.
    EXPECT_EQ(dialog->GetStopMinutesComboBox()->GetCurSel(), 1);
    EXPECT_EQ(dialog->GetStopSecondsComboBox()->GetCurSel(), 30);
    choose(dialog->GetStopMinutesComboBox(), 0);
    choose(dialog->GetStopSecondsComboBox(), 5);
    choose(dialog->GetTransitionSecondsComboBox(), 2);
    typeInto(dialog->GetNameTextBox(), "Intro");
    // The note has its own typing limit of 25 characters, so five of the thirty are dropped while
    // typing and Ok stores what the box holds.
    typeInto(dialog->GetNoteTextBox(), std::string(30, 'n'));
    EXPECT_EQ(dialog->GetNoteTextBox()->GetText(), std::string(25, 'n'));
    Click(FindButton(dialog, "Ok"));

    EXPECT_EQ(navigation->GetName(), "Intro");
    EXPECT_EQ(navigation->GetNote(), std::string(25, 'n'));
    EXPECT_EQ(navigation->GetStopMinutes(), 0);
    EXPECT_EQ(navigation->GetStopSeconds(), 5);
    EXPECT_EQ(navigation->GetTransitionSeconds(), 2);
    EXPECT_EQ(navigation->GetDataRowIndex(), -1);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
    EXPECT_FALSE(tile->Picture.isNull());
}

// The movement is checked while the dialog is still open and without pressing Ok, because this
// button writes to the movement directly.
TEST_F(EditNavigationTest, ChangeToSelectionTakesTheSelectionAtOnceAndResetsTheRow)
{
    PageElement* pie = AddElement("Pie chart", "", 0.0);
    PageElement* square = AddElement("Square", "S", 200.0);
    AddData({"A", "B"}, pie);
    Navigation* navigation = AddNavigation({square});

    auto* dialog = new EditNavigationWindow();
    dialog->Show(navigation, tile.get());
    // With nothing selected the button has nothing to take, so it answers with a message.
    SelectOnly({});
    Click(FindButton(dialog, "Change to selection"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Please select an element (or elements) first");
    EXPECT_EQ(Boxes[0].Caption, "Attention");

    SelectOnly({pie});
    Click(FindButton(dialog, "Change to selection"));
    EXPECT_EQ(navigation->GetPageElements(), (std::vector<PageElement*>{pie}));
    EXPECT_EQ(navigation->GetDataRowIndex(), -1);
    // The row list is filled again for the new element: the square had no data source, while the
    // pie brings rows A and B. The choice starts at " None", matching the row index of -1.
    EXPECT_EQ(entries(dialog->GetDataRowComboBox()), (std::vector<std::string>{" None", " A", " B"}));
    EXPECT_EQ(dialog->GetDataRowComboBox()->GetCurSel(), 0);
}

TEST_F(EditNavigationTest, MoreThanAHundredSelectedElementsAreRefused)
{
    std::vector<PageElement*> many;
    // 101 is the smallest number over the limit. The elements are 100 wide and placed 120 apart,
    // so they do not overlap.
    for (int i = 0; i < 101; ++i)
        many.push_back(AddElement("Square", "", 120.0 * i));
    Navigation* navigation = AddNavigation({many[0]});
    auto* dialog = new EditNavigationWindow();
    dialog->Show(navigation, tile.get());
    SelectOnly(many);
    Click(FindButton(dialog, "Change to selection"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Each user-defined movement can point to at most 100 elements. You have more than 100 "
                             "elements selected.");
    EXPECT_EQ(Boxes[0].Caption, "More than 100");
    // The selection is refused as a whole: the movement keeps its single old element instead of
    // taking the first hundred.
    EXPECT_EQ(navigation->GetPageElements(), (std::vector<PageElement*>{many[0]}));
}

TEST_F(EditNavigationTest, SelectAndShowMakesTheMovementsPageCurrentAndSelectsItsTileToo)
{
    Page* first = CurrentPage();
    PageElement* onFirst = AddElement("Square", "F", 0.0);
    auto second = std::make_unique<Page>(CurrentBook());
    second->SetName("Second");
    Page* other = CurrentBook()->AddPage(std::move(second));
    // New elements go to the current page, so the second page has to be current while A, B and C
    // are added. The first page is made current again afterwards, so that the button has a page
    // change to make.
    InteractionEngine::SetPage(other);
    PageElement* a = AddElement("Square", "A", 0.0);
    PageElement* b = AddElement("Square", "B", 300.0);
    // C is selected beforehand but is not part of the movement, so the test also shows that the
    // old selection on the target page is replaced, not added to.
    AddElement("Square", "C", 600.0)->SetIsSelected(true);
    InteractionEngine::SetPage(first);
    onFirst->SetIsSelected(true);

    std::vector<Page*> tilesSelected;
    // Stands in for the page list and records which page it is told to select, and how often.
    InterfaceHooks::SelectPageTile = [&](Page* page) { tilesSelected.push_back(page); };
    Navigation* navigation = AddNavigation({a, b});
    auto* dialog = new EditNavigationWindow();
    dialog->Show(navigation, tile.get());
    Click(FindButton(dialog, "Select and show"));
    EXPECT_EQ(CurrentPage(), other);
    EXPECT_EQ(other->GetSelectedPageElements(), (std::vector<PageElement*>{a, b}));
    EXPECT_FALSE(onFirst->IsSelected());
    // The page list shows the page the editor shows, so its buttons act on it.
    EXPECT_EQ(tilesSelected, (std::vector<Page*>{other}));

    // The elements are taken away while the dialog is open. The button looks at the movement's
    // present elements when clicked, so it now shows a message.
    navigation->SetPageElements({});
    Click(FindButton(dialog, "Select and show"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "No elements assigned to this movement");
}

// ---- Data source editor ----

TEST(EditDataCheckTest, NewRowsAreCheckedInOrderWithTheirMessages)
{
    // Each of these letters takes two bytes in UTF-8, so the name has 20 characters in 40 bytes.
    // It has to pass, which shows that the name limit counts characters and not bytes.
    const std::string twentyNonAscii = [] {
        std::string s;
        for (int i = 0; i < 20; ++i)
            s += "\xC3\xA4";
        return s;
    }();
    // The first case breaks several rules at once, with 10 rows, no name and "x" as the value, and
    // expects just the row limit's message, as that check comes first. Likewise the value of 21
    // digits is reported as too long, not as too large. The limits themselves are allowed:
    // 1000000000 passes and 1000000000.5 does not.
    const struct
    {
        // The number of rows before the new one is added: 10 here means the new row would be
        // number 11.
        int rows;
        std::string name, value, text, caption;
        // Compared just for accepted rows; the zeros in the refused cases are fillers.
        double parsed;
    } cases[] = {
        {10, "", "x", "You can have at most 10 rows in each data source. This would be 11.", "No 11", 0},
        {0, "", "5", "Please enter a a name for the row", "", 0},
        {0, std::string(21, 'n'), "5", "Name of the row can be at most 20 characters", "", 0},
        {0, twentyNonAscii, "5", "", "", 5},
        {0, "n", std::string(21, '1'), "Value of the row can be at most 20 characters", "", 0},
        {0, "n", "5", "", "", 5},
        {0, "n", "0.5", "", "", 0.5},
        {0, "n", "12.75", "", "", 12.75},
        {0, "n", "-12.75", "", "", -12.75},
        {0, "n", "-0", "", "", 0},
        {0, "n", ".5", "Please enter a valid number for value", "", 0},
        {0, "n", "5.", "Please enter a valid number for value", "", 0},
        {0, "n", "-.5", "Please enter a valid number for value", "", 0},
        {0, "n", "-", "Please enter a valid number for value", "", 0},
        {0, "n", "--5", "Please enter a valid number for value", "", 0},
        {0, "n", "5-", "Please enter a valid number for value", "", 0},
        {0, "n", "+5", "Please enter a valid number for value", "", 0},
        {0, "n", "1.2.3", "Please enter a valid number for value", "", 0},
        {0, "n", "1e5", "Please enter a valid number for value", "", 0},
        {0, "n", "1 5", "Please enter a valid number for value", "", 0},
        {0, "n", "0,5", "Please enter a valid number for value", "", 0},
        {0, "n", "", "Please enter a valid number for value", "", 0},
        {0, "n", "1000000000", "", "", 1e9},
        {0, "n", "1000000000.5", "Value should be at most 1,000,000,000", "", 0},
        {0, "n", "-1000000000", "", "", -1e9},
        {0, "n", "-1000000000.5", "Value should be at least -1,000,000,000", "", 0},
    };
    for (const auto& c : cases)
    {
        const EditDataWindow::RowCheck check = EditDataWindow::CheckNewRow(c.rows, c.name, c.value);
        EXPECT_EQ(check.Text, c.text) << "'" << c.value << "'";
        EXPECT_EQ(check.Caption, c.caption) << "'" << c.value << "'";
        // An empty text means the row was accepted, and then the parsed value counts. The caption
        // cannot tell this, since most refusals have an empty caption too.
        if (check.Text.empty())
        {
            EXPECT_EQ(check.Value, c.parsed) << "'" << c.value << "'";
        }
    }
}

TEST(EditDataCheckTest, NumbersAreReadAndShownWithAPointUnderACommaLocale)
{
    // Called with null, setlocale only reports the current locale. The result is copied into a
    // string because a later call may overwrite the memory it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call returns null and leaves the locale as it was, so skipping here needs no
    // restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (tools/setup.sh makes it)";
    const QLocale previousQt;
    // The C library and Qt keep separate locales, so both are switched; a parser or formatter
    // built on either one would then meet the decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // The results are gathered into variables first and checked after both locales are restored,
    // so the checks and their output do not run under the German settings.
    double value = 0.0;
    const bool parsed = EditDataWindow::ParseValue("0.5", &value);
    const std::string shown = EditDataWindow::ValueText(12.5);
    const std::string negative = EditDataWindow::ValueText(-0.25);
    const bool comma = EditDataWindow::ParseValue("0,5", &value);

    QLocale::setDefault(previousQt);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(parsed);
    EXPECT_FALSE(comma);
    // Six decimals with a point; formatting that followed the C locale would have given
    // "12,500000" here.
    EXPECT_EQ(shown, "12.500000");
    EXPECT_EQ(negative, "-0.250000");
    // Parsed again under the restored locale, which also sets the value afresh after the refused
    // "0,5".
    EXPECT_TRUE(EditDataWindow::ParseValue("0.5", &value));
    EXPECT_EQ(value, 0.5);
}

class EditDataTest : public TileTest
{
protected:
    // Gives the lines as the list shows them, as "name=value", so that a test can compare the
    // display separately from the data behind it.
    std::vector<std::string> lines(EditDataWindow* dialog)
    {
        std::vector<std::string> texts;
        GoodListView* list = dialog->GetRowsListView();
        for (int i = 0; i < list->NumberOfRows(); ++i)
            texts.push_back(list->GetText(i, 0) + "=" + list->GetText(i, 1));
        return texts;
    }
    // Replaces the whole selection, so an empty list of lines selects nothing. The line numbers
    // have to exist, because the tree returns null for a missing item.
    void selectLines(EditDataWindow* dialog, const std::vector<int>& selected)
    {
        QTreeWidget* tree = dialog->GetRowsListView()->GetTreeWidget();
        tree->clearSelection();
        for (int line : selected)
            tree->topLevelItem(line)->setSelected(true);
    }
    // Goes through the text boxes and the button as the user does. Both boxes are emptied before
    // typing, so text left by a refused row does not mix with the next one.
    void addRow(EditDataWindow* dialog, const std::string& name, const std::string& value)
    {
        typeInto(dialog->GetAddRowNameTextBox(), name);
        typeInto(dialog->GetAddRowValueTextBox(), value);
        Click(FindButton(dialog, "Add new row"));
    }
};

TEST_F(EditDataTest, RowsAreAddedAtOnceWithANoticeAtEightAndARefusalAtEleven)
{
    Data* data = AddData({"A"});
    // Set before the dialog opens, because the list is filled from the data at that point; the
    // helper gave this row the value 1.
    data->GetRows()[0]->Value = 12.5;
    CurrentBook()->SetIsDirty(false, true);
    auto* dialog = new EditDataWindow();
    dialog->Show(data, tile.get());
    EXPECT_EQ(dialog->GetHwnd()->windowTitle(), "Edit data source");
    EXPECT_EQ(lines(dialog), (std::vector<std::string>{"A=12.500000"}));

    addRow(dialog, "Minus", "-3.25");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(data->GetRows().size(), 2u);
    EXPECT_EQ(data->GetRow(1)->Value, -3.25);
    EXPECT_EQ(lines(dialog).back(), "Minus=-3.250000");
    EXPECT_EQ(dialog->GetAddRowNameTextBox()->GetText(), "");
    EXPECT_EQ(dialog->GetAddRowValueTextBox()->GetText(), "");

    addRow(dialog, "Bad", "1e5");
    // The refused row brings one message and leaves the data at two rows, so the next accepted row
    // is the third.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Please enter a valid number for value");
    EXPECT_EQ(data->GetRows().size(), 2u);

    // Six more rows bring the count from 2 to 8. The number of boxes rises by just one, so the
    // notice comes at the eighth row and not before.
    for (int i = 3; i <= 8; ++i)
        addRow(dialog, "R" + std::to_string(i), std::to_string(i));
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "You have 8 rows in this data source.\r\nYou can have at most 10 rows in each data "
                             "source.");
    EXPECT_EQ(Boxes[1].Caption, "Attention");
    // The ninth and tenth rows go in silently; the eleventh brings the third box and is not added,
    // so data and list both stay at 10.
    addRow(dialog, "R9", "9");
    addRow(dialog, "R10", "10");
    addRow(dialog, "R11", "11");
    ASSERT_EQ(Boxes.size(), 3u);
    EXPECT_EQ(Boxes[2].Caption, "No 11");
    EXPECT_EQ(data->GetRows().size(), 10u);
    EXPECT_EQ(dialog->GetRowsListView()->NumberOfRows(), 10);

    // Closed without OK: the rows stay, the name does not.
    typeInto(dialog->GetNameTextBox(), "Dropped");
    CloseBox(dialog->GetHwnd());
    EXPECT_EQ(data->GetRows().size(), 10u);
    EXPECT_EQ(data->GetName(), "Sales");
    // The flag was cleared at the start and Ok was not pressed, so it was the row changes
    // themselves that marked the book as changed.
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
}

TEST_F(EditDataTest, RemoveAndMoveActOnExactlyOneSelectedLine)
{
    Data* data = AddData({"A", "B", "C"});
    auto* dialog = new EditDataWindow();
    dialog->Show(data, tile.get());

    // With two lines selected it is unclear which row is meant, so the three buttons have to leave
    // the data alone.
    selectLines(dialog, {0, 1});
    Click(FindButton(dialog, "Remove row"));
    Click(FindButton(dialog, "Move row up"));
    Click(FindButton(dialog, "Move row down"));
    EXPECT_EQ(data->GetRows().size(), 3u);
    EXPECT_EQ(data->GetRow(0)->Name, "A");

    // The ends of the list: the first row cannot go further up, nor the last one further down, and
    // the order does not wrap round.
    selectLines(dialog, {0});
    Click(FindButton(dialog, "Move row up"));
    EXPECT_EQ(data->GetRow(0)->Name, "A");
    selectLines(dialog, {2});
    Click(FindButton(dialog, "Move row down"));
    EXPECT_EQ(data->GetRow(2)->Name, "C");

    Click(FindButton(dialog, "Move row up"));
    EXPECT_EQ(data->GetRow(1)->Name, "C");
    EXPECT_EQ(lines(dialog), (std::vector<std::string>{"A=1.000000", "C=3.000000", "B=2.000000"}));
    QTreeWidget* tree = dialog->GetRowsListView()->GetTreeWidget();
    ASSERT_EQ(tree->selectedItems().size(), 1);
    // The selection follows the moved row to its new line. The next click depends on it: it moves
    // C back down without selecting again.
    EXPECT_EQ(tree->indexOfTopLevelItem(tree->selectedItems()[0]), 1);

    Click(FindButton(dialog, "Move row down"));
    EXPECT_EQ(lines(dialog), (std::vector<std::string>{"A=1.000000", "B=2.000000", "C=3.000000"}));
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->indexOfTopLevelItem(tree->selectedItems()[0]), 2);

    // C is still the selected line after moving back to the end, so it is the row that goes.
    Click(FindButton(dialog, "Remove row"));
    EXPECT_EQ(lines(dialog), (std::vector<std::string>{"A=1.000000", "B=2.000000"}));
    EXPECT_EQ(data->GetRows().size(), 2u);
}

TEST_F(EditDataTest, ARowShownByAMovementIsNotRemoved)
{
    PageElement* pie = AddElement("Pie chart", "", 0.0);
    Data* data = AddData({"A", "B"}, pie);
    Navigation* navigation = AddNavigation({pie});
    // The movement refers to row B by its creation index; this reference is what makes the dialog
    // refuse the removal below.
    navigation->SetDataRowIndex(data->GetRow(1)->CreationIndex);
    auto* dialog = new EditDataWindow();
    dialog->Show(data, tile.get());
    selectLines(dialog, {1});
    Click(FindButton(dialog, "Remove row"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "This data source row is used in a user-defined movement. Cannot remove a data source "
                             "row that is used in a user-defined movement.");
    EXPECT_EQ(Boxes[0].Caption, "Data source row in use. Cannot remove.");
    // Both the data and the list are checked, since the refusal must not take the line out of the
    // display either.
    EXPECT_EQ(data->GetRows().size(), 2u);
    EXPECT_EQ(dialog->GetRowsListView()->NumberOfRows(), 2);
}

TEST_F(EditDataTest, OkStoresTheNameAndRedrawsTheTile)
{
    // A data source without rows, which shows that Ok stores the name and closes even when there
    // is nothing in the list.
    Data* data = AddData({});
    auto* dialog = new EditDataWindow();
    dialog->Show(data, tile.get());
    const QPointer<QWidget> window(dialog->GetHwnd());
    EXPECT_EQ(dialog->GetNameTextBox()->GetText(), "Sales");
    typeInto(dialog->GetNameTextBox(), "Costs");
    Click(FindButton(dialog, "Ok"));
    EXPECT_EQ(data->GetName(), "Costs");
    EXPECT_FALSE(tile->Picture.isNull());
    EXPECT_FALSE(IsOpen(window));
}
