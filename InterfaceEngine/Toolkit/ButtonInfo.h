#pragma once
// The record behind every owner-drawn button: how it is painted in its normal,
// hovered and selected states, what it shows (icon, caption, tooltip), how it
// behaves (radio group, check box, press button, drag-and-drop tile) and what
// a click calls. The record belongs to its button window and is deleted with
// it; the brushes, pictures and fonts it names are shared and never freed here.
#include <QtGui/QColor>

#include <string>

class QBrush;
class QFont;
class QImage;
class QWidget;
class ListItem;
class ListSelector;
class TalvermindColor;
struct ButtonInfo;

// What a click calls: a free function given the clicked button's record
// (menu and toolbar handlers are also called with null by the shortcuts).
using ButtonClickCallBack = void (*)(ButtonInfo*);

struct ButtonInfo
{
    // The painted size (the window's size at creation).
    int Width = 0;
    int Height = 0;
    // Fill of each state when the state has no picture; null for none.
    QBrush* BackgroundBrush = nullptr;
    QBrush* HoveredBrush = nullptr;
    QBrush* SelectedBrush = nullptr;
    // Picture of each state, stretched over the button; not owned.
    QImage* BackgroundImage = nullptr;
    QImage* HoveredImage = nullptr;
    QImage* SelectedImage = nullptr;
    // The mouse is over the button (or a simple button has the focus).
    bool IsHovered = false;
    // Drawn selected: radio choice, checked box, press button held down.
    bool IsSelected = false;
    ButtonClickCallBack ClickCallBack = nullptr;
    // Caption (UTF-8; "&&" shows one "&"); empty for none.
    std::string Text;
    QColor TextColor;
    bool IsTextCenter = false;
    // Offset of the caption's box from the top-left corner (may be negative).
    int TextLeftMargin = 0;
    int TextTopMargin = 0;
    // Drawn over the state picture; not owned.
    QImage* IconImage = nullptr;
    // Radio behaviour within Group.
    bool IsSelectable = false;
    int Group = 0;
    // The button's window.
    QWidget* Hwnd = nullptr;
    // Tooltip text (UTF-8); empty for none.
    std::string Tooltip;
    // Drawn selected only while the left button is held down on it.
    bool IsPressButton = false;
    // The icon box; 0 means the default (10-pixel margins, the rest of the button).
    int IconWidth = 0;
    int IconHeight = 0;
    int IconLeftMargin = 0;
    int IconTopMargin = 0;
    // The tile's list item, else null.
    ListItem* TheListItem = nullptr;
    // The list of an arrow button, else null.
    ListSelector* TheListSelector = nullptr;
    // Caption font; null means Fonts::Font1.
    QFont* Font = nullptr;
    // Pictures are scaled with bilinear filtering and exact pixel centres.
    bool ExactBackground = false;
    // The parent (or owner, for a pop-up) given at creation.
    QWidget* ParentHwnd = nullptr;
    // Each click toggles IsSelected.
    bool IsCheckBox = false;
    // A framed text button made by CreateSimpleButton; hovered look while focused.
    bool IsSimpleButton = false;
    // The colour of a colour swatch, else null.
    TalvermindColor* ColorSelectionColor = nullptr;
    // A palette tile that can be dragged onto the page.
    bool IsDragAndDrop = false;
    // The left button went down on this drag-and-drop tile.
    bool IsDragAndDropStarted = false;
};
