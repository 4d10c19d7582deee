/*
 * Exercises the rows of a Data source and the settings of a Navigation, mostly inside a Book that
 * owns both and whose dirty flag tells whether a call counted as a change. The tests add rows, tie
 * charts and movements to them, then remove or move rows and read the outcome back through two
 * small helpers. Where the flag is checked, it is first cleared with SetIsDirty(false, true), so
 * that the setup cannot be mistaken for the effect under test.
 */
#include "BaseEngine/Data.h"
#include "BaseEngine/Book.h"
#include "BaseEngine/ModelTestShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace modeltest;

namespace
{
// Joins the names in their present order without a separator, so one-letter names make an order
// readable as "CAD".
std::string rowNames(const Data& data)
{
    std::string names;
    for (const auto& row : data.GetRows())
        names += row->Name;
    return names;
}

// Read beside rowNames, this shows that an index travels with its row instead of following the
// position.
std::vector<int> creationIndexes(const Data& data)
{
    std::vector<int> indexes;
    for (const auto& row : data.GetRows())
        indexes.push_back(row->CreationIndex);
    return indexes;
}
}

TEST(DataTest, RowsKeepTheirCreationIndex)
{
    Book book;
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->AddRow("A", 1);
    data->AddRow("B", 2);
    data->AddRow("C", 3);
    EXPECT_EQ(creationIndexes(*data), (std::vector<int>{0, 1, 2}));

    // The movement refers to C by creation index 2. Once B is gone C sits at position 1, so a
    // lookup by position would find the wrong row.
    Navigation* namingC = book.AddNavigation(std::make_unique<Navigation>(&book));
    namingC->SetDataRowIndex(2);
    EXPECT_TRUE(data->RemoveRow(1));
    DataRow* d = data->AddRow("D", 4);
    // Two rows remain at this point, yet D gets 3: numbering by row count would give 2 and collide
    // with C.
    EXPECT_EQ(d->CreationIndex, 3);
    EXPECT_EQ(data->FindRowByCreationIndex(namingC->GetDataRowIndex())->Name, "C");

    // The argument is a position: in A, C, D the row at 1 is C, which changes places with A.
    data->MoveRowUp(1);
    EXPECT_EQ(rowNames(*data), "CAD");
    EXPECT_EQ(creationIndexes(*data), (std::vector<int>{2, 0, 3}));
    data->MoveRowDown(1);
    EXPECT_EQ(rowNames(*data), "CDA");
    EXPECT_EQ(data->GetRow(1)->Value, 4);
}

TEST(DataTest, OutOfRangeRowOperationsChangeNothing)
{
    Book book;
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->AddRow("A", 1);
    data->AddRow("B", 2);
    book.SetIsDirty(false, true);
    // Positions 0 and 1 exist, so -1 and 2 are the nearest misses. Below, MoveRowUp(0) and
    // MoveRowDown(1) name real rows that have nowhere to go.
    EXPECT_FALSE(data->RemoveRow(-1));
    EXPECT_FALSE(data->RemoveRow(2));
    data->MoveRowUp(0);
    data->MoveRowUp(7);
    data->MoveRowDown(1);
    data->MoveRowDown(-1);
    EXPECT_EQ(data->GetRow(2), nullptr);
    EXPECT_EQ(data->GetRow(-1), nullptr);
    EXPECT_EQ(rowNames(*data), "AB");
    EXPECT_FALSE(book.GetIsDirty());
}

TEST(DataTest, AHighlightedRowOfAOneElementMovementIsNotRemoved)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* chart = AddElement(*page, Pie(), 0, 0);
    PageElement* otherChart = AddElement(*page, Pie(), 200, 0);
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->AddRow("A", 1);
    data->AddRow("B", 2);
    // The link is set on both sides, source to chart and chart to source; otherChart gets neither.
    data->PageElements = {chart};
    chart->SetData(data);
    Navigation* navigation = book.AddNavigation(std::make_unique<Navigation>(&book));
    navigation->SetPageElements({chart});
    navigation->SetDataRowIndex(1);

    struct Case
    {
        const char* name;
        std::vector<PageElement*> shown;
        int highlighted;
        bool removable;
    };
    // The first case holds the row; each later one breaks a single condition: the highlighted
    // index, the lone element, or the element's source.
    const Case cases[] = {
        {"the highlighted row of the one chart", {chart}, 1, false},
        {"another row", {chart}, 0, true},
        {"two elements shown", {chart, otherChart}, 1, true},
        {"a chart of another source", {otherChart}, 1, true},
    };
    for (const Case& c : cases)
    {
        navigation->SetPageElements(c.shown);
        navigation->SetDataRowIndex(c.highlighted);
        EXPECT_EQ(data->IsRowUsedByNavigation(1), !c.removable) << c.name;
    }

    // The loop ended on otherChart, so the blocking state has to be restored before removal is
    // tried.
    navigation->SetPageElements({chart});
    navigation->SetDataRowIndex(1);
    book.SetIsDirty(false, true);
    EXPECT_FALSE(data->RemoveRow(1));
    EXPECT_EQ(rowNames(*data), "AB");
    EXPECT_FALSE(book.GetIsDirty());

    navigation->SetPageElements({chart, otherChart});
    EXPECT_TRUE(data->RemoveRow(1));
    EXPECT_EQ(rowNames(*data), "A");
}

TEST(DataTest, RowChangesRedrawTheChartsThatShowTheSource)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* chart = AddElement(*page, Pie(), 0, 0, 300, 200);
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->PageElements = {chart};
    chart->SetData(data);
    data->AddRow("A", 1);
    EXPECT_EQ(chart->GetData(), data);
    EXPECT_EQ(chart->GetWidth(), 300);

    // Has a book but no charts, so updating it has nothing to redraw and must leave the flag down.
    Data unused(&book);
    book.SetIsDirty(false, true);
    unused.UpdatePageElements();
    EXPECT_FALSE(book.GetIsDirty());
}

TEST(DataTest, ASourceWithoutABookMarksNothing)
{
    // With a null book there is no flag to raise, and naming, adding and removing must still work.
    Data data(nullptr);
    data.SetName("Loose");
    data.AddRow("A", 1);
    EXPECT_TRUE(data.RemoveRow(0));
    EXPECT_EQ(data.GetName(), "Loose");
}

TEST(NavigationTest, ANewMovementIsEmpty)
{
    Navigation navigation(nullptr);
    // Creation indexes count from 0, so -1 matches no row.
    EXPECT_EQ(navigation.GetDataRowIndex(), -1);
    EXPECT_EQ(navigation.GetNumber(), 0);
    EXPECT_EQ(navigation.GetStopMicroSeconds(), 0);
    EXPECT_EQ(navigation.GetTransitionMicroSeconds(), 0);
    EXPECT_TRUE(navigation.GetIs2d());
    EXPECT_TRUE(navigation.GetPageElements().empty());
}

TEST(NavigationTest, DurationsInMicroseconds)
{
    struct Case
    {
        int minutes, seconds;
        std::int64_t expected;
    };
    // 1 minute 30 is 90 seconds, or 90000000. In the last case 6000000 seconds still fit an int,
    // but their microseconds do not, so the widening must come before that multiplication.
    const Case cases[] = {
        {0, 0, 0},
        {1, 30, 90000000},
        {0, 3, 3000000},
        {100000, 0, 6000000000000LL}, // beyond 32 bits
    };
    Navigation navigation(nullptr);
    for (const Case& c : cases)
    {
        navigation.SetStopMinutes(c.minutes);
        navigation.SetStopSeconds(c.seconds);
        navigation.SetTransitionMinutes(c.minutes);
        navigation.SetTransitionSeconds(c.seconds);
        EXPECT_EQ(navigation.GetStopMicroSeconds(), c.expected);
        EXPECT_EQ(navigation.GetTransitionMicroSeconds(), c.expected);
    }
}

TEST(NavigationTest, ForgettingAnElementTakesItOutWithoutMarking)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* a = AddElement(*page, Square(), 0, 0);
    PageElement* b = AddElement(*page, Square(), 100, 0);
    Navigation* navigation = book.AddNavigation(std::make_unique<Navigation>(&book));
    // Listing a twice shows that one call removes every occurrence: the second call finds nothing
    // and b alone is left.
    navigation->SetPageElements({a, b, a});
    book.SetIsDirty(false, true);
    EXPECT_TRUE(navigation->ForgetPageElement(a));
    EXPECT_FALSE(navigation->ForgetPageElement(a));
    EXPECT_EQ(navigation->GetPageElements(), (std::vector<PageElement*>{b}));
    EXPECT_FALSE(book.GetIsDirty());
}
