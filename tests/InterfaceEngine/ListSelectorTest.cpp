// Tile lists: the slot, capacity and scroll arithmetic as a table free of
// windows, then the list's behaviour on real tile buttons: adding into a
// scrolled list, moving, removing (with the selection and its callback),
// clearing, and tiles destroyed with their buttons leaving their group.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "InterfaceEngine/Panel/ListSelector.h"
#include "InterfaceEngine/Panel/ListSelectorGeometry.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Images.h"

#include <memory>
#include <vector>

namespace
{
// Checks the tile list in two stages: ListSelectorGeometry as pure arithmetic on given sizes, then
// ListSelector with real buttons on a parent widget that is not shown. The second stage makes a
// list, fills it, shows it and clicks through the same free functions for arrows and tiles, then
// compares positions with the geometry of the first stage. Tiles are told apart by the address
// each carries as its value, which survives reordering. Button groups, the DPI setting and the
// callback counters are shared state, so the fixture or the test accounts for them.
struct GeometryCase
{
    const char* name;
    ListItemType type;
    int windowWidth;
    int capacity;
    int expectedCapacity;
    int expectedMoveSpeed;
};

// At WH 250 (192 DPI): left arrow at 320, slot 0 at 380; a 1645-pixel window
// leaves a usable width of 900 pixels, 7.9 columns of 104 + 10.
constexpr double kWidgetHeight = 250.0;
constexpr int kWindowHeight = 1040;
} // namespace

TEST(ListSelectorGeometryTest, CapacityAndMoveSpeed)
{
    // Capacity is whole columns times rows: 900 / 114 gives 7 columns, so 14 tiles in two rows or
    // 7 in one. The speed is one column less than is visible, here 6, so a column stays in view
    // after scrolling. At 1920 the usable width is 1920 - 745 = 1175, giving 10 columns, 20 tiles
    // and speed 9. With a single column that rule would give 0 and the arrows would do nothing,
    // hence the minimum of 1.
    const GeometryCase cases[] = {
        {"small list fitting 7.9 columns", ListItemType::Small, 1645, -1, 14, 6},
        {"narrow list fitting 7.9 columns", ListItemType::Narrow, 1645, -1, 7, 6},
        {"extra small list (28 pixels a column)", ListItemType::ExtraSmall, 1645, -1, 2 * (900 / 76), 900 / 76 - 1},
        {"gradient list of capacity 4", ListItemType::Small, 1920, 4, 4, 1},
        {"full-width small list", ListItemType::Small, 1920, -1, 20, 9},
        {"a list with room for one column scrolls by one", ListItemType::Narrow, 380 + 305 + 40 + 20 + 114, -1, 1, 1},
    };
    for (const GeometryCase& c : cases)
    {
        const ListSelectorGeometry g(c.type, kWidgetHeight, c.windowWidth, kWindowHeight, 0, c.capacity);
        EXPECT_EQ(g.Capacity, c.expectedCapacity) << c.name;
        EXPECT_EQ(g.MoveSpeed, c.expectedMoveSpeed) << c.name;
    }
}

TEST(ListSelectorGeometryTest, ArrowsAndSlots)
{
    const ListSelectorGeometry small(ListItemType::Small, kWidgetHeight, 1645, kWindowHeight, 0, -1);
    EXPECT_EQ(small.ArrowHeight, 180);
    EXPECT_EQ(small.ArrowWidth, 40);
    EXPECT_EQ(small.ArrowTop, kWindowHeight - 180 - 35);
    EXPECT_EQ(small.LeftArrowX, 320);
    EXPECT_EQ(small.ItemsLeft, 380);
    EXPECT_EQ(small.ItemsTop, 15 + kWindowHeight - 250);
    EXPECT_EQ(small.UsableWidth, 900);
    // Two rows: even indexes above, odd below in the same column.
    const int slotTable[4][3] = {{0, 380, 805}, {1, 380, 805 + 114}, {2, 494, 805}, {5, 608, 805 + 114}};
    // Index 5 in a two-row list: column 5 / 2 = 2 gives x 380 + 2 * 114 = 608, and the odd
    // remainder puts it in the lower row at 805 + 114 = 919.
    for (const auto& slot : slotTable)
    {
        EXPECT_EQ(small.SlotX(slot[0]), slot[1]) << slot[0];
        EXPECT_EQ(small.SlotY(slot[0]), slot[2]) << slot[0];
    }
    // The arrow follows the last whole column, not the window's edge: 7 columns end at 1178, and
    // 20 more pixels give 1198.
    EXPECT_EQ(small.RightArrowX, 380 + 7 * 114 + 20);
    EXPECT_EQ(small.FinalRight, small.RightArrowX + 40);
    const ListSelectorGeometry narrow(ListItemType::Narrow, kWidgetHeight, 1645, kWindowHeight, 0, -1);
    // One row: the index is the column itself, so tile 3 sits three columns along at the same
    // height as tile 0.
    EXPECT_EQ(narrow.SlotX(3), 380 + 3 * 114);
    EXPECT_EQ(narrow.SlotY(3), 805);
    EXPECT_EQ(narrow.TileHeight, 220);
    EXPECT_EQ(narrow.ImageWidth, 84);
    EXPECT_EQ(narrow.ImageHeight, 180);
    // The colour list starts 0.12 WH right of the gradient list's right arrow.
    const ListSelectorGeometry gradient(ListItemType::Small, kWidgetHeight, 1920, kWindowHeight, 0, 4);
    // A margin of 0 puts the left arrow at 320, so subtracting 320 turns the wanted absolute
    // position into a margin. The 30 is 0.12 of the widget height 250.
    const int colourMargin = gradient.FinalRight + 30 - 320;
    const ListSelectorGeometry colours(ListItemType::ExtraSmall, kWidgetHeight, 1920, kWindowHeight, colourMargin, -1);
    EXPECT_EQ(colours.LeftArrowX, gradient.FinalRight + 30);
}

TEST(ListSelectorGeometryTest, ScrollSteps)
{
    struct ScrollCase
    {
        const char* name;
        // start, count and capacity are in tiles, moveSpeed in columns; step is the number of
        // tiles per column, 2 for two rows and 1 for one.
        int start, count, capacity, moveSpeed, step;
        int right, left;
    };
    // Scrolling right adds moveSpeed * step but stops at count - capacity: from 44 it would reach
    // 56 and is held at 60 - 14 = 46. Scrolling left subtracts the same amount, 44 - 12 = 32, and
    // stops at 0. When fewer tiles exist than fit, 5 - 7 is negative and the start stays 0.
    const ScrollCase cases[] = {
        {"gradient list from the start", 0, 8, 4, 2, 2, 4, 0},
        {"gradient list at its end", 4, 8, 4, 2, 2, 4, 0},
        {"palette of 60 scrolls 6 columns", 0, 60, 14, 6, 2, 12, 0},
        {"palette near its end stops when the last tile shows", 44, 60, 14, 6, 2, 46, 32},
        {"narrow list stops at its last tile", 0, 10, 7, 6, 1, 3, 0},
        {"a short list does not scroll", 0, 5, 7, 6, 1, 0, 0},
    };
    for (const ScrollCase& c : cases)
    {
        EXPECT_EQ(ListSelectorGeometry::ScrolledRight(c.start, c.count, c.capacity, c.moveSpeed, c.step), c.right)
            << c.name;
        EXPECT_EQ(ListSelectorGeometry::ScrolledLeft(c.start, c.capacity, c.moveSpeed, c.step), c.left) << c.name;
    }
}

namespace
{
// Kept outside the fixture because the selection callback is a plain function without access to
// it; SetUp resets both.
int callBacks = 0;
ButtonInfo* lastSelected = nullptr;
void countSelection(ButtonInfo* button)
{
    ++callBacks;
    lastSelected = button;
}

class ListSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Images::Initialize();
        ButtonCreator::Initialize();
        PrimaryWindow::SetDpiForTesting(192, 1645, kWindowHeight);
        parent_ = std::make_unique<QWidget>();
        parent_->resize(1645, kWindowHeight);
        callBacks = 0;
        lastSelected = nullptr;
    }
    void TearDown() override
    {
        // Lists are locals of the test bodies and are gone by now, so the parent outlives the
        // lists whose buttons it holds. The DPI is put back for other tests in the process.
        parent_.reset();
        PrimaryWindow::SetDpiForTesting(96);
    }

    // A capacity of -1 lets the geometry fit as many columns as the width allows.
    std::unique_ptr<ListSelector> makeList(ListItemType type, int capacity, int group = 14)
    {
        return std::make_unique<ListSelector>(type, group, countSelection, 0, capacity, parent_.get());
    }
    // Gives tile i the address of values_[i] and selects the first. Numbering restarts at 0 on
    // each call, and count may not exceed the 64 values.
    void fill(ListSelector& list, int count)
    {
        for (int i = 0; i < count; ++i)
            list.AddListItem(QImage(10, 10, QImage::Format_ARGB32), &values_[i], i == 0);
    }
    std::vector<int> visibleTiles(const ListSelector& list) const
    {
        std::vector<int> visible;
        // isVisible would be false for all tiles, as the parent itself is not shown; isVisibleTo
        // asks whether a tile would appear if the parent did.
        for (size_t i = 0; i < list.GetListItems().size(); ++i)
            if (list.GetListItems()[i]->TheButtonInfo->Hwnd->isVisibleTo(parent_.get()))
                visible.push_back(static_cast<int>(i));
        return visible;
    }
    // Pointer distance gives the index the tile was filled with, wherever it stands now; the
    // integers themselves are not read.
    int valueIndex(const ListItem* item) const { return static_cast<int*>(item->Value) - values_; }

    std::unique_ptr<QWidget> parent_;
    int values_[64] = {};
};
} // namespace

TEST_F(ListSelectorTest, GradientListScrollsByTwoColumns)
{
    auto list = makeList(ListItemType::Small, 4, 20);
    // Four tiles in two rows are two columns, for which the default speed is 1. Raised to 2, a
    // click moves 2 * 2 = 4 tiles, a full page.
    list->ChangeMoveSpeed(2);
    fill(*list, 8);
    list->Show();
    EXPECT_EQ(visibleTiles(*list), (std::vector<int>{0, 1, 2, 3}));
    OnRightButtonClick(list->GetRightButton());
    EXPECT_EQ(visibleTiles(*list), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(list->GetListItems()[4]->TheButtonInfo->Hwnd->pos(),
              QPoint(list->GetGeometry().SlotX(0), list->GetGeometry().SlotY(0)));
    OnRightButtonClick(list->GetRightButton());
    // The second click changes nothing: 8 tiles less a capacity of 4 make 4 the last possible
    // start.
    EXPECT_EQ(list->GetStartIndex(), 4);
    OnMoveLeftButtonClick(list->GetLeftButton());
    EXPECT_EQ(visibleTiles(*list), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ListSelectorTest, AddingToAScrolledListPlacesTheTileAfterTheLastVisibleOne)
{
    auto list = makeList(ListItemType::Narrow, 4);
    list->SetCanBeEmpty();
    fill(*list, 6);
    list->Show();
    list->MoveToRightEnd();
    ASSERT_EQ(list->GetStartIndex(), 2);
    OnListItemButtonClick(list->GetListItems()[5]->TheButtonInfo);
    ASSERT_TRUE(list->RemoveSelectedItem());
    list->AddListItem(QImage(10, 10, QImage::Format_ARGB32), &values_[40], true);
    list->Show();
    const ListItem* added = list->GetListItems().back().get();
    // The new tile has index 5, but slots count from the first visible tile: 5 - 2 = 3. Placed by
    // its plain index it would lie beyond the four visible slots.
    EXPECT_EQ(added->TheButtonInfo->Hwnd->pos(), QPoint(list->GetGeometry().SlotX(3), list->GetGeometry().SlotY(3)));
    EXPECT_EQ(visibleTiles(*list), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(list->SelectedItem, added);
}

TEST_F(ListSelectorTest, MovingTheSelectedTile)
{
    auto list = makeList(ListItemType::Narrow, 3);
    fill(*list, 5);
    list->Show();
    // The first tile does not move left; the last does not move right.
    EXPECT_FALSE(list->MoveSelectedItemLeft());
    list->MoveToRightEnd();
    OnListItemButtonClick(list->GetListItems()[4]->TheButtonInfo);
    EXPECT_FALSE(list->MoveSelectedItemRight());
    // The first visible tile moved left scrolls the list first.
    OnListItemButtonClick(list->GetListItems()[2]->TheButtonInfo);
    // Five tiles with three visible put the end at start 2, so tile 2 is the leftmost one in view
    // and has no visible slot to its left.
    ASSERT_EQ(list->GetStartIndex(), 2);
    EXPECT_TRUE(list->MoveSelectedItemLeft());
    // The scroll uses the normal speed, 3 - 1 = 2, and so goes from 2 to 0; the tile then takes
    // index 1 and the one it passed takes index 2.
    EXPECT_EQ(list->GetStartIndex(), 0);
    EXPECT_EQ(valueIndex(list->GetListItems()[1].get()), 2);
    EXPECT_EQ(valueIndex(list->GetListItems()[2].get()), 1);
    EXPECT_EQ(list->GetListItems()[1]->TheButtonInfo->Hwnd->pos().x(), list->GetGeometry().SlotX(1));
    // A selected tile scrolled out of view moves nowhere and cannot be removed.
    OnListItemButtonClick(list->GetListItems()[0]->TheButtonInfo);
    // Selection survives scrolling: tile 0 stays selected while tiles 2 to 4 are shown, and the
    // list refuses to act on what the user cannot see.
    list->MoveToRightEnd();
    EXPECT_FALSE(list->MoveSelectedItemRight());
    EXPECT_FALSE(list->IsRemoveSelectedItemPossible());
    EXPECT_FALSE(list->RemoveSelectedItem());
    EXPECT_EQ(list->GetListItems().size(), 5u);
}

TEST_F(ListSelectorTest, RemovingSelectsANeighbourOnceAndTheLastTileMayGoOnlyWhenAllowed)
{
    auto pages = makeList(ListItemType::Narrow, -1, 14);
    fill(*pages, 1);
    EXPECT_FALSE(pages->RemoveSelectedItem());
    auto movements = makeList(ListItemType::Narrow, -1, 16);
    movements->SetCanBeEmpty();
    fill(*movements, 1);
    movements->Show();
    EXPECT_TRUE(movements->RemoveSelectedItem());
    EXPECT_TRUE(movements->GetListItems().empty());
    EXPECT_EQ(movements->SelectedItem, nullptr);

    auto list = makeList(ListItemType::Narrow, -1, 18);
    fill(*list, 4);
    list->Show();
    OnListItemButtonClick(list->GetListItems()[3]->TheButtonInfo);
    // Reset after the click, which may call back itself, so that the count covers the removal
    // alone.
    callBacks = 0;
    EXPECT_TRUE(list->RemoveSelectedItem());
    EXPECT_EQ(callBacks, 1);
    // The last tile has no right neighbour, so the selection falls to the left one, index 2.
    EXPECT_EQ(list->SelectedItem, list->GetListItems()[2].get());
    EXPECT_EQ(lastSelected, list->GetListItems()[2]->TheButtonInfo);
    // A middle tile: its right neighbour takes its place and the selection.
    OnListItemButtonClick(list->GetListItems()[0]->TheButtonInfo);
    EXPECT_TRUE(list->RemoveSelectedItem());
    EXPECT_EQ(valueIndex(list->SelectedItem), 1);
    EXPECT_EQ(list->SelectedItem->TheButtonInfo->Hwnd->pos().x(), list->GetGeometry().SlotX(0));
    EXPECT_TRUE(list->SelectedItem->TheButtonInfo->IsSelected);
}

TEST_F(ListSelectorTest, RemovingTheOnlyVisibleTileScrollsLeft)
{
    auto list = makeList(ListItemType::Narrow, 1);
    list->SetCanBeEmpty();
    fill(*list, 3);
    list->Show();
    list->MoveToRightEnd();
    ASSERT_EQ(list->GetStartIndex(), 2);
    OnListItemButtonClick(list->GetListItems()[2]->TheButtonInfo);
    EXPECT_TRUE(list->RemoveSelectedItem());
    // Staying at 2 with two tiles left would show an empty list; one step left brings tile 1 into
    // the single slot, and it takes the selection.
    EXPECT_EQ(list->GetStartIndex(), 1);
    EXPECT_EQ(visibleTiles(*list), (std::vector<int>{1}));
    EXPECT_EQ(valueIndex(list->SelectedItem), 1);
}

TEST_F(ListSelectorTest, ClearDestroysTheTilesAndTheirGroupEntries)
{
    const int groupBefore = static_cast<int>(ButtonCreator::GetGroup(16).size());
    auto list = makeList(ListItemType::Narrow, -1, 16);
    // Taken before any tile exists, so it holds the arrows and whatever else the list creates
    // once.
    const int childrenWithArrows = static_cast<int>(parent_->findChildren<QWidget*>().size());
    // Repeated so that leftovers would add up, 10 more per round. The first round also clears a
    // list that has never been filled.
    for (int round = 0; round < 5; ++round)
    {
        list->Hide();
        list->Clear();
        EXPECT_EQ(list->SelectedItem, nullptr);
        fill(*list, 10);
        list->Show();
    }
    EXPECT_EQ(visibleTiles(*list).front(), 0);
    EXPECT_EQ(list->GetListItems()[0]->TheButtonInfo->Hwnd->pos().x(), list->GetGeometry().SlotX(0));
    EXPECT_EQ(static_cast<int>(parent_->findChildren<QWidget*>().size()), childrenWithArrows + 10);
    // The list's own two arrow buttons join the group along with its 10 tiles; Clear removes the
    // tiles' entries, and the arrows' entries go when the list is destroyed.
    EXPECT_EQ(static_cast<int>(ButtonCreator::GetGroup(16).size()), groupBefore + 2 + 10);
    list->Clear();
    EXPECT_EQ(static_cast<int>(parent_->findChildren<QWidget*>().size()), childrenWithArrows);
    EXPECT_EQ(static_cast<int>(ButtonCreator::GetGroup(16).size()), groupBefore + 2);
    list.reset();
    EXPECT_EQ(static_cast<int>(ButtonCreator::GetGroup(16).size()), groupBefore);
}
