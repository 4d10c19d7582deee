#pragma once
// Owner-drawn buttons: every clickable thing of the interface is a button
// window of the program's own, painted from its ButtonInfo record. Buttons
// belong to numbered groups; a selectable button behaves like a radio button
// inside its group, and selecting one by code never calls its handler.
//
// Groups in use: 0 simple buttons, swatches, the drag button; 1 menu titles and
// the file-name label; 2 drop-down items; 3 minimise and close; 4 toolbar
// commands; 5 the toolbar's tools (selectable); 6 toolbar separators and panel
// selectors; 7 to 22 the panels and lists.
#include "InterfaceEngine/Toolkit/ButtonInfo.h"

#include <QtCore/QPoint>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

class ButtonCreator
{
public:
    ButtonCreator() = delete;

    // Creates the empty group table; called once at start-up before any button.
    static void Initialize();

    // Creates a button window under parent (the owner of a pop-up, whose left
    // and top are then screen pixels) and returns its record, which the window
    // owns. A null background brush becomes Brushes::Brush1. Callers set
    // ExactBackground, TheListItem, TheListSelector, ColorSelectionColor,
    // IsDragAndDrop and an initial IsSelected on the record themselves.
    static ButtonInfo* CreateButton(QWidget* parent, int left, int top, int width, int height,
                                    ButtonClickCallBack clickCallBack, int group, bool isSelectable,
                                    QBrush* backgroundBrush, QBrush* hoverBrush, QBrush* selectedBrush,
                                    QImage* backgroundImage, QImage* hoverImage, QImage* selectedImage,
                                    QImage* iconImage, int iconWidth, int iconHeight, int iconLeftMargin,
                                    int iconTopMargin, const std::string& text, int textLeftMargin,
                                    int textTopMargin, bool isTextCenter, const QColor& textColor,
                                    bool isPressButton, QFont* font, const std::string& tooltip,
                                    bool isHidden, bool isCheckBox, bool isTabStop, bool isPopup);

    // A framed dialog text button of group 0, 50 pixels high (40 with the small
    // form font), taking part in Tab navigation.
    static ButtonInfo* CreateSimpleButton(QWidget* parent, int left, int top, int width,
                                          ButtonClickCallBack clickCallBack, const std::string& text,
                                          bool isHidden);

    // Makes the button the selected one of its group without calling its
    // callback (keyboard tool shortcuts and lists).
    static void SelectButton(ButtonInfo* button);

    // Handles one event of a button window: painting and input. Returns true
    // when the event was handled (the window then goes no further with it).
    static bool ButtonWindowProcedure(QWidget* hwnd, QEvent* event);

    // The record attached to a button window, or null for any other widget.
    static ButtonInfo* GetButtonInfo(const QWidget* hwnd);

    // The buttons of a group in creation order (empty for an unused group).
    static const std::vector<ButtonInfo*>& GetGroup(int group);
    static int GetNumberOfGroups();
    static int GetNumberOfButtons() { return numberOfButtons_; }

    // The icon box of a button: its explicit fields, or 10-pixel margins and
    // the rest of the button.
    static void GetIconBox(const ButtonInfo& button, int& left, int& top, int& width, int& height);

    // Palette drag-and-drop: set by the windows that carry it out.
    // The left button moved off a drag-and-drop tile it went down on: show the
    // floating drag button with the tile's shape and mark the drag in progress.
    static std::function<void(ButtonInfo*)> StartDragAndDrop;
    // The left button came up on a drag-and-drop tile, at that point of the
    // screen: drop on the editor view when the point is over it, and end the
    // drag.
    static std::function<void(ButtonInfo*, QPoint)> EndDragAndDrop;
    // A palette drag is in progress.
    static std::function<bool()> IsDraggingElementButton;

private:
    friend class ButtonWindow;
    static void removeFromGroup(ButtonInfo* button);
    static void redraw(ButtonInfo* button);

    static int numberOfButtons_;
    static std::unique_ptr<std::vector<std::vector<ButtonInfo*>>> groups_;
};
