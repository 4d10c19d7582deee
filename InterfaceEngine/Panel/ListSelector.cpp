/*
 * Keeps a row of picture buttons of which a window of Capacity tiles, starting at startIndex_, is
 * on show. Scrolling moves startIndex_ and then hides, places and shows just the tiles affected,
 * while tiles outside the window stay hidden. Clicks and selections made in code both pass through
 * OnListItemButtonClick, which records SelectedItem and then runs the callback. Items and buttons
 * point at each other, so creation and destruction follow a fixed order. Reordering and removal
 * are built from swaps of neighbours, which keep list order and screen positions in step.
 */
#include "InterfaceEngine/Panel/ListSelector.h"

#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <utility>

ListSelector::ListSelector(ListItemType listItemType, int buttonGroup, ButtonClickCallBack selectedChangedCallBack,
                           int leftMargin, int capacity, QWidget* parent)
    : SelectedChangedCallBack(selectedChangedCallBack),
      buttonGroup_(buttonGroup),
      listItemType_(listItemType),
      geometry_(listItemType, PrimaryWindow::GetWidgetHeight(), PrimaryWindow::GetWidth(),
                PrimaryWindow::GetHeight(), leftMargin, capacity),
      parent_(parent ? parent : PrimaryWindow::GetHwnd())
{
    // The geometry supplies the starting speed; ChangeMoveSpeed can replace it later without
    // touching the geometry.
    moveSpeed_ = geometry_.MoveSpeed;
    const ListSelectorGeometry& g = geometry_;
    auto makeArrow = [&](int x, QImage* icon, int iconLeftMargin, ButtonClickCallBack callBack) {
        ButtonInfo* arrow = ButtonCreator::CreateButton(
            parent_, x, g.ArrowTop, g.ArrowWidth, g.ArrowHeight, callBack, buttonGroup_, false, nullptr, nullptr,
            nullptr, Images::Image52, Images::Image53, Images::Image54, icon, g.ArrowIconWidth, g.ArrowIconHeight,
            iconLeftMargin, g.ArrowIconTopMargin, "", 0, 0, false, Colors::Color1, true, nullptr, "", true, false,
            false, false);
        // Hidden also once the parent is shown.
        arrow->Hwnd->hide();
        arrow->ExactBackground = true;
        // The arrow handlers are free functions and reach the list through this pointer.
        arrow->TheListSelector = this;
        return arrow;
    };
    leftButton_ = makeArrow(g.LeftArrowX, Images::Image56, g.LeftArrowIconLeftMargin, OnMoveLeftButtonClick);
    rightButton_ = makeArrow(g.RightArrowX, Images::Image55, g.RightArrowIconLeftMargin, OnRightButtonClick);
}

// The arrow windows are children of parent_, which can outlive the list, and their records point
// back here. Deleting them with the list keeps a later click from reaching a destroyed object.
ListSelector::~ListSelector()
{
    Clear();
    delete leftButton_->Hwnd;
    delete rightButton_->Hwnd;
}

// The range is half open and cut off at the end of the list: with start 4, capacity 6 and 8 tiles,
// indices 4 to 7 qualify. It says nothing about whether the list itself is shown.
bool ListSelector::isVisibleIndex(int index) const
{
    return index >= startIndex_ && index < startIndex_ + geometry_.Capacity && index < count();
}

// Slots count from the first visible tile, so with start 4, tile 7 goes to slot 3. A tile outside
// the range keeps an outdated position until it is placed again.
void ListSelector::placeTile(int index)
{
    QWidget* window = listItems_[index]->TheButtonInfo->Hwnd;
    const int relative = index - startIndex_;
    window->move(geometry_.SlotX(relative), geometry_.SlotY(relative));
}

void ListSelector::showTile(int index, bool isVisible)
{
    if (index < 0 || index >= count())
        return;
    QWidget* window = listItems_[index]->TheButtonInfo->Hwnd;
    window->setVisible(isVisible);
    window->update();
}

void ListSelector::Show()
{
    leftButton_->Hwnd->show();
    rightButton_->Hwnd->show();
    for (int i = startIndex_; i < startIndex_ + geometry_.Capacity && i < count(); ++i)
    {
        // Placed before being shown, because the tile's position may date from another
        // startIndex_.
        placeTile(i);
        showTile(i, true);
    }
}

void ListSelector::Hide()
{
    leftButton_->Hwnd->hide();
    rightButton_->Hwnd->hide();
    // Tiles outside the range need no call, as they were hidden on creation or by a scroll.
    for (int i = startIndex_; i < startIndex_ + geometry_.Capacity && i < count(); ++i)
        showTile(i, false);
}

QImage ListSelector::CreateElementPicture(const Element* element)
{
    if (element->TheIcon)
        return *element->TheIcon;
    // Fits the shape into 82 by 82, keeping its proportions. Aspect 0.5 gives 41 by 82; aspect 2
    // would give a width of 164, so the width is capped at 82 and the height becomes 41. A card
    // keeps the width found here but gets a height of 164.
    const double aspect = element->GetDefaultAspectRatio();
    double w = 82.0 * aspect;
    double h = 82.0;
    if (w > 82.0)
    {
        w = 82.0;
        h = 82.0 / aspect;
    }
    if (element->IsCard)
        h = 164.0;
    // Centres the shape on an 84 wide canvas: 82 by 41 lands at x = 1, y = 21.5. A card's canvas
    // is 168 high, so y = 2 leaves 2 above and 2 below its 164.
    const double x = (84.0 - w) / 2.0;
    const double y = element->IsCard ? 2.0 : (84.0 - h) / 2.0;
    TalvermindBrush brush(GradientStyle::LINEAR_UP, std::make_unique<TalvermindColor>(0.0888, 0.24, 0.72, 255),
                          std::make_unique<TalvermindColor>(0.0888, 0.0, 0.92, 255));
    const std::vector<Polygon> polygons = element->GetAllPolygons(x, y, w, h);
    return InterfaceToolbox::ConvertPolygonToBitmap(polygons, 84, element->IsCard ? 168 : 84, &brush);
}

void ListSelector::AddListItem(Element* element, bool isSelected)
{
    if (listItemType_ != ListItemType::Small || !element)
        return;
    AddListItem(CreateElementPicture(element), element, isSelected);
}

void ListSelector::AddListItem(const QImage& image, void* value, bool isSelected)
{
    const int n = count();
    const ListSelectorGeometry& g = geometry_;
    // A tile added beyond the visible range gets a slot past the end; it stays hidden and is
    // placed again when a scroll brings it in.
    const int relative = n - startIndex_;
    QImage* background = Images::Image94;
    QImage* hovered = Images::Image95;
    QImage* selected = Images::Image96;
    if (listItemType_ != ListItemType::Narrow)
    {
        // Outside Narrow lists the backgrounds alternate by index, even ones taking the upper set
        // and odd ones the lower.
        const bool isUpper = n % 2 == 0;
        background = isUpper ? Images::Image57 : Images::Image60;
        hovered = isUpper ? Images::Image58 : Images::Image61;
        selected = isUpper ? Images::Image59 : Images::Image62;
    }
    // The item exists before its button because the button is given the address of item->Picture.
    // Holding it by unique_ptr keeps that address fixed when listItems_ grows.
    auto item = std::make_unique<ListItem>(nullptr, value, this);
    item->Picture = image;
    ButtonInfo* button = ButtonCreator::CreateButton(
        parent_, g.SlotX(relative), g.SlotY(relative), g.TileWidth, g.TileHeight, OnListItemButtonClick, buttonGroup_,
        true, nullptr, nullptr, nullptr, background, hovered, selected, &item->Picture, g.ImageWidth, g.ImageHeight,
        g.ImageLeftMargin(), g.ImageTopMargin(), "", 0, 0, false, Colors::Color1, false, nullptr, "", true, false,
        false, false);
    button->Hwnd->hide();
    item->TheButtonInfo = button;
    button->TheListItem = item.get();
    if (listItemType_ != ListItemType::ExtraSmall)
        button->ExactBackground = true;
    // The flag is copied at creation, so changing the list's IsDragAndDrop later affects only
    // tiles added afterwards.
    if (listItemType_ == ListItemType::Small)
        button->IsDragAndDrop = IsDragAndDrop;
    // Must precede selectTile, which looks the tile up by index in listItems_.
    listItems_.push_back(std::move(item));
    if (isSelected)
        selectTile(n);
}

// Marks the button and then runs the click handler, so a selection made in code also updates
// SelectedItem and reaches the callback.
void ListSelector::selectTile(int index)
{
    ButtonInfo* button = listItems_[index]->TheButtonInfo;
    ButtonCreator::SelectButton(button);
    OnListItemButtonClick(button);
}

void ListSelector::MoveRight()
{
    const int capacity = geometry_.Capacity;
    if (startIndex_ + capacity >= count())
        return;
    const int oldStart = startIndex_;
    const int step = geometry_.Step();
    // If start goes from 0 to 2 with capacity 6, tiles 0 and 1 are hidden, 2 to 7 are placed, and
    // 6 and 7 are shown. Showing comes last so that new tiles appear in their final slots.
    startIndex_ = ListSelectorGeometry::ScrolledRight(startIndex_, count(), capacity, moveSpeed_, step);
    for (int i = oldStart; i < startIndex_ && i < count(); ++i)
        showTile(i, false);
    for (int i = startIndex_; i < startIndex_ + capacity && i < count(); ++i)
        placeTile(i);
    // The loop covers a full scroll of step times speed. The visibility test drops the tiles
    // beyond the range when the actual scroll was shorter.
    for (int i = oldStart + capacity; i < oldStart + capacity + step * moveSpeed_ && i < count(); ++i)
        if (isVisibleIndex(i))
            showTile(i, true);
}

void ListSelector::MoveLeft()
{
    if (startIndex_ == 0)
        return;
    const int capacity = geometry_.Capacity;
    const int oldStart = startIndex_;
    // The mirror of MoveRight: going from start 2 to 0 with capacity 6 hides 6 and 7, places 0 to
    // 5 and then shows 0 and 1.
    startIndex_ = ListSelectorGeometry::ScrolledLeft(startIndex_, capacity, moveSpeed_, geometry_.Step());
    for (int i = startIndex_ + capacity; i < oldStart + capacity && i < count(); ++i)
        showTile(i, false);
    for (int i = startIndex_; i < startIndex_ + capacity && i < count(); ++i)
        placeTile(i);
    for (int i = startIndex_; i < oldStart && i < count(); ++i)
        showTile(i, true);
}

void ListSelector::MoveToRightEnd()
{
    while (startIndex_ + geometry_.Capacity < count())
    {
        const int before = startIndex_;
        MoveRight();
        // Ends the loop if a scroll makes no progress, which would otherwise repeat forever.
        if (startIndex_ == before)
            break;
    }
}

int ListSelector::IndexOf(const ListItem* item) const
{
    for (int i = 0; i < count(); ++i)
        if (listItems_[i].get() == item)
            return i;
    return -1;
}

ListItem* ListSelector::FindByValue(const void* value) const
{
    for (const auto& item : listItems_)
        if (item->Value == value)
            return item.get();
    return nullptr;
}

// Exchanges window positions together with list entries, so index order and screen order still
// agree. SelectedItem points at an item, not an index, and so follows its tile. Both windows need
// current positions for the exchange to be right.
void ListSelector::swapTiles(int a, int b)
{
    QWidget* windowA = listItems_[a]->TheButtonInfo->Hwnd;
    QWidget* windowB = listItems_[b]->TheButtonInfo->Hwnd;
    const QPoint positionA = windowA->pos();
    windowA->move(windowB->pos());
    windowB->move(positionA);
    std::swap(listItems_[a], listItems_[b]);
    windowA->update();
    windowB->update();
}

bool ListSelector::MoveSelectedItemLeft()
{
    if (!SelectedItem)
        return false;
    const int index = IndexOf(SelectedItem);
    // The lower bound of 1 excludes tile 0, which has no left neighbour, and also the -1 of an
    // item not found.
    if (index < std::max(1, startIndex_) || index >= startIndex_ + geometry_.Capacity)
        return false;
    // At the left edge the neighbour is hidden and may hold an old position. Scrolling first
    // places and shows it, so the swap exchanges two real slots.
    if (index == startIndex_)
        MoveLeft();
    swapTiles(index, index - 1);
    return true;
}

bool ListSelector::MoveSelectedItemRight()
{
    if (!SelectedItem)
        return false;
    const int index = IndexOf(SelectedItem);
    if (index < startIndex_ || index >= count() - 1 || index >= startIndex_ + geometry_.Capacity)
        return false;
    // The same at the right edge: with start 0 and capacity 6, tile 5 scrolls the list before it
    // is swapped with tile 6.
    if (index + 1 == startIndex_ + geometry_.Capacity)
        MoveRight();
    swapTiles(index, index + 1);
    return true;
}

bool ListSelector::IsRemoveSelectedItemPossible() const
{
    if (!SelectedItem || listItems_.empty())
        return false;
    // The last remaining tile can go only after SetCanBeEmpty, which otherwise keeps a selection
    // in a filled list.
    if (count() == 1 && !canBeEmpty_)
        return false;
    return isVisibleIndex(IndexOf(SelectedItem));
}

bool ListSelector::RemoveSelectedItem()
{
    if (!IsRemoveSelectedItemPossible())
        return false;
    const int i = IndexOf(SelectedItem);
    // Carry the tile to the end; each following tile takes its predecessor's place.
    for (int j = i; j < count() - 1; ++j)
        swapTiles(j, j + 1);
    std::unique_ptr<ListItem> removed = std::move(listItems_.back());
    listItems_.pop_back();
    // Cleared before the tile is destroyed so that it doesn't dangle while the window goes.
    SelectedItem = nullptr;
    destroyTile(std::move(removed));
    // The tile that moved up into the last visible slot was hidden until now. With start 0,
    // capacity 6 and 7 tiles left, that is tile 5; with 5 left there is none.
    const int slidIn = startIndex_ + geometry_.Capacity - 1;
    if (slidIn < count())
    {
        placeTile(slidIn);
        showTile(slidIn, true);
    }
    // The follower now sits at index i and is selected; if the removed tile was last, its
    // predecessor is. Taking tile 2 of 3 away selects tile 1. The callback runs here, when the
    // removed tile is already gone.
    if (i < count())
        selectTile(i);
    else if (i > 0)
        selectTile(i - 1);
    // True when the removed tile was the only one in the visible range, which would leave the
    // strip blank. Scrolling back brings earlier tiles in; at start 0 the call does nothing.
    if (i == count() && startIndex_ == i)
        MoveLeft();
    if (listItems_.empty())
        SelectedItem = nullptr;
    return true;
}

void ListSelector::destroyTile(std::unique_ptr<ListItem> item)
{
    // The window takes its record out of the button group as it goes.
    QWidget* window = item->TheButtonInfo->Hwnd;
    // Unlinked first, so a click handler called during the teardown returns at its null check. The
    // item is freed only on return, after the window whose icon points at its picture.
    item->TheButtonInfo->TheListItem = nullptr;
    window->hide();
    delete window;
}

void ListSelector::Clear()
{
    // The tiles are moved out and the state is reset before the first window is deleted, so code
    // that runs meanwhile finds an empty, consistent list. The callback is not told that the
    // selection is gone.
    std::vector<std::unique_ptr<ListItem>> items = std::move(listItems_);
    listItems_.clear();
    startIndex_ = 0;
    SelectedItem = nullptr;
    for (auto& item : items)
        destroyTile(std::move(item));
}

void ListSelector::SetAllDragAndDropToNotStarted()
{
    for (const auto& item : listItems_)
        item->TheButtonInfo->IsDragAndDropStarted = false;
}

void OnListItemButtonClick(ButtonInfo* buttonInfo)
{
    if (!buttonInfo || !buttonInfo->TheListItem || !buttonInfo->TheListItem->TheListSelector)
        return;
    ListSelector* list = buttonInfo->TheListItem->TheListSelector;
    // Set before the callback runs, so the callback can read the new selection from the list.
    list->SelectedItem = buttonInfo->TheListItem;
    if (list->SelectedChangedCallBack)
        list->SelectedChangedCallBack(buttonInfo);
}

void OnMoveLeftButtonClick(ButtonInfo* buttonInfo)
{
    if (buttonInfo && buttonInfo->TheListSelector)
        buttonInfo->TheListSelector->MoveLeft();
}

void OnRightButtonClick(ButtonInfo* buttonInfo)
{
    if (buttonInfo && buttonInfo->TheListSelector)
        buttonInfo->TheListSelector->MoveRight();
}
