#pragma once
// A tile list: a horizontally scrolling strip of picture tiles in the bottom
// panel, framed by a left and a right arrow button. Every tile is a
// selectable owner-drawn button standing for one object; exactly one tile is
// selected (none only in an empty list), and selecting one reports it to the
// list's callback. The arithmetic lives in ListSelectorGeometry.
//
// Tiles removed from the list or dropped by Clear() are destroyed at once:
// their button windows go (and leave their button group) with their items.
#include "InterfaceEngine/Panel/ListItem.h"
#include "InterfaceEngine/Panel/ListSelectorGeometry.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"

#include <memory>
#include <vector>

class Element;
class QWidget;

class ListSelector
{
public:
    // The arrows are created hidden as children of parent (the main window
    // when null). capacity -1: as many tiles as fit.
    ListSelector(ListItemType listItemType, int buttonGroup, ButtonClickCallBack selectedChangedCallBack,
                 int leftMargin, int capacity, QWidget* parent = nullptr);
    ~ListSelector();
    ListSelector(const ListSelector&) = delete;
    ListSelector& operator=(const ListSelector&) = delete;

    // Shows or hides both arrows and the tiles of the visible range.
    void Show();
    void Hide();

    // A palette tile for a shape kind (Small lists only; otherwise nothing).
    void AddListItem(Element* element, bool isSelected);
    // Appends a tile showing the picture and standing for the value; the tile
    // stays hidden until Show() or a scroll reveals it.
    void AddListItem(const QImage& image, void* value, bool isSelected);

    void MoveRight();
    void MoveLeft();
    void ChangeMoveSpeed(int moveSpeed) { moveSpeed_ = moveSpeed; }
    // Exchange the selected tile with its neighbour (nothing when it is not
    // visible or has no neighbour on that side). True when it moved.
    bool MoveSelectedItemLeft();
    bool MoveSelectedItemRight();
    // Removes and destroys the selected tile, selecting a neighbour first.
    bool RemoveSelectedItem();
    bool IsRemoveSelectedItemPossible() const;
    void MoveToRightEnd();
    void SetCanBeEmpty() { canBeEmpty_ = true; }
    // Destroys every tile; no selection, scrolled to the start.
    void Clear();
    int GetFinalRight() const { return geometry_.FinalRight; }
    void SetAllDragAndDropToNotStarted();

    // The tile's picture for a shape kind (the palette and the drag button).
    static QImage CreateElementPicture(const Element* element);

    // ---- Inspection ----
    const std::vector<std::unique_ptr<ListItem>>& GetListItems() const { return listItems_; }
    int GetStartIndex() const { return startIndex_; }
    int GetCapacity() const { return geometry_.Capacity; }
    int GetMoveSpeed() const { return moveSpeed_; }
    const ListSelectorGeometry& GetGeometry() const { return geometry_; }
    ButtonInfo* GetLeftButton() const { return leftButton_; }
    ButtonInfo* GetRightButton() const { return rightButton_; }
    int IndexOf(const ListItem* item) const;
    // The tile standing for the value, or null.
    ListItem* FindByValue(const void* value) const;

    ListItem* SelectedItem = nullptr;
    ButtonClickCallBack SelectedChangedCallBack = nullptr;
    bool IsDragAndDrop = false;

private:
    int count() const { return static_cast<int>(listItems_.size()); }
    bool isVisibleIndex(int index) const;
    void placeTile(int index);
    void showTile(int index, bool isVisible);
    void swapTiles(int a, int b);
    void selectTile(int index);
    void destroyTile(std::unique_ptr<ListItem> item);

    std::vector<std::unique_ptr<ListItem>> listItems_;
    int startIndex_ = 0;
    ButtonInfo* leftButton_ = nullptr;
    ButtonInfo* rightButton_ = nullptr;
    int buttonGroup_;
    ListItemType listItemType_;
    ListSelectorGeometry geometry_;
    int moveSpeed_ = 1;
    bool canBeEmpty_ = false;
    QWidget* parent_;
};

// Click handlers of the tiles and arrows.
void OnListItemButtonClick(ButtonInfo* buttonInfo);
void OnMoveLeftButtonClick(ButtonInfo* buttonInfo);
void OnRightButtonClick(ButtonInfo* buttonInfo);
