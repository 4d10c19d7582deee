/*
 * Creates the interface's buttons, paints them from their records and turns mouse and key input
 * into state changes and click callbacks. CreateButton builds a record, gives it to a new window
 * that owns it, and keeps a bare pointer in the group table, which radio selection walks later.
 * Events arrive through ButtonWindowProcedure, which changes the record's flags, asks for a
 * repaint and calls the click callback last. A window that goes must pass through removeFromGroup,
 * or the group and key tables would keep a pointer to a deleted record.
 */
#include "InterfaceEngine/Toolkit/ButtonCreator.h"

#include "Platform/PressedKeys.h"
#include "Platform/WindowManagerHints.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/ButtonWindow.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/CommandGuard.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/Images.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <unordered_map>

int ButtonCreator::numberOfButtons_ = 0;
std::unique_ptr<std::vector<std::vector<ButtonInfo*>>> ButtonCreator::groups_;
std::function<void(ButtonInfo*)> ButtonCreator::StartDragAndDrop;
std::function<void(ButtonInfo*, QPoint)> ButtonCreator::EndDragAndDrop;
std::function<bool()> ButtonCreator::IsDraggingElementButton;

namespace
{
const QColor kSimpleButtonHoverFrame(220, 175, 123);

bool isClickKey(int key)
{
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
    // listed.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// The click keys each button had the press of and not yet the release. A
// release alone (its press closed a box, and the focus came back here) is
// not a click.
std::unordered_map<const ButtonInfo*, PressedKeys>& clickKeyDown()
{
    // The key is the record's address, so an entry must go before its record does; otherwise a
    // later record at the same address would inherit the presses.
    static std::unordered_map<const ButtonInfo*, PressedKeys> buttons;
    return buttons;
}

void drawPicture(QPainter& painter, const QRect& box, const QImage& picture, bool exact)
{
    // The box can be empty: with default margins a button 20 pixels wide leaves 20 - 2 * 10 = 0
    // pixels for its icon.
    if (picture.isNull() || box.isEmpty())
        return;
    // An exact picture of another size is stretched by the painter itself, using the
    // smooth-transform hint that paintButton sets.
    if (exact || picture.size() == box.size())
    {
        painter.drawImage(box, picture);
        return;
    }
    // Shrinking by a large factor blurs less through an area-averaging scale
    // than through the painter's bilinear sampling.
    painter.drawImage(box.topLeft(), picture.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void drawFrame(QPainter& painter, const ButtonInfo& button, const QColor& color)
{
    painter.save();
    // Without antialiasing the one-pixel line stays sharp; restore() brings the hint back for
    // whatever is drawn next.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size, hence the - 1: on a
    // button 50 high the lines fall on rows 0 and 49.
    painter.drawRect(0, 0, button.Width - 1, button.Height - 1);
    painter.restore();
}

void paintButton(QWidget* hwnd, const ButtonInfo& button)
{
    QPainter painter(hwnd);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect box(0, 0, button.Width, button.Height);

    // One state is drawn: selected wins over hovered, and hovered over normal. Within a state the
    // picture wins over the brush, and a state that has neither does not fall back to the normal
    // background.
    if (button.IsSelected)
    {
        if (button.SelectedImage)
            drawPicture(painter, box, *button.SelectedImage, button.ExactBackground);
        else if (button.SelectedBrush)
            painter.fillRect(box, *button.SelectedBrush);
    }
    else if (button.IsHovered)
    {
        if (button.HoveredImage)
        {
            drawPicture(painter, box, *button.HoveredImage, button.ExactBackground);
            if (button.IsSimpleButton)
                drawFrame(painter, button, kSimpleButtonHoverFrame);
        }
        else if (button.HoveredBrush)
            painter.fillRect(box, *button.HoveredBrush);
    }
    else if (button.BackgroundImage)
    {
        drawPicture(painter, box, *button.BackgroundImage, button.ExactBackground);
        if (button.IsSimpleButton)
            drawFrame(painter, button, Qt::white);
    }
    else if (button.BackgroundBrush)
        painter.fillRect(box, *button.BackgroundBrush);

    if (button.IconImage)
    {
        int left = 0, top = 0, width = 0, height = 0;
        ButtonCreator::GetIconBox(button, left, top, width, height);
        drawPicture(painter, QRect(left, top, width, height), *button.IconImage, button.ExactBackground);
    }

    if (!button.Text.empty())
    {
        // The box runs from the margins to the right and bottom edges, so centring is within what
        // is left: with a width of 100 and a left margin of 20, the caption centres on x = 60, not
        // 50.
        const QRect textBox(button.TextLeftMargin, button.TextTopMargin, button.Width - button.TextLeftMargin,
                            button.Height - button.TextTopMargin);
        painter.setPen(button.TextColor);
        painter.setFont(button.Font ? *button.Font : (Fonts::Font1 ? *Fonts::Font1 : QFont()));
        int flags = Qt::TextShowMnemonic | (button.IsTextCenter ? Qt::AlignHCenter : Qt::AlignLeft);
        // A one-line caption is centred vertically. One with a line break starts at the top of its
        // box, without TextSingleLine, which would turn the break into a space.
        if (button.Text.find('\n') == std::string::npos)
            flags |= Qt::AlignVCenter | Qt::TextSingleLine;
        else
            flags |= Qt::AlignTop;
        painter.drawText(textBox, flags, QString::fromStdString(button.Text));
    }
}

bool hasHoverLook(const ButtonInfo& button)
{
    // paintButton draws no background for a hovered button that has neither of these, so mouse
    // movement must not mark such a button as hovered.
    return button.HoveredBrush || button.HoveredImage;
}

// A command that fails reports itself and leaves the program running.
void callClickCallBack(ButtonInfo* button)
{
    // A null callback makes the click do nothing. The pointer is copied first, and the record is
    // not read after the call, because the callback may have deleted it.
    if (ButtonClickCallBack callBack = button->ClickCallBack)
        CommandGuard::Run([callBack, button] { callBack(button); });
}

bool isInside(const ButtonInfo& button, const QPointF& position)
{
    // The right and bottom edges are outside: on a button 40 wide, x = 39.5 is inside and x = 40
    // is not.
    return position.x() >= 0 && position.y() >= 0 && position.x() < button.Width && position.y() < button.Height;
}
} // namespace

void ButtonCreator::Initialize()
{
    // Calling this again once buttons exist would replace the table and drop them from their
    // groups while their windows live on.
    groups_ = std::make_unique<std::vector<std::vector<ButtonInfo*>>>();
}

ButtonInfo* ButtonCreator::CreateButton(QWidget* parent, int left, int top, int width, int height,
                                        ButtonClickCallBack clickCallBack, int group, bool isSelectable,
                                        QBrush* backgroundBrush, QBrush* hoverBrush, QBrush* selectedBrush,
                                        QImage* backgroundImage, QImage* hoverImage, QImage* selectedImage,
                                        QImage* iconImage, int iconWidth, int iconHeight, int iconLeftMargin,
                                        int iconTopMargin, const std::string& text, int textLeftMargin,
                                        int textTopMargin, bool isTextCenter, const QColor& textColor,
                                        bool isPressButton, QFont* font, const std::string& tooltip,
                                        bool isHidden, bool isCheckBox, bool isTabStop, bool isPopup)
{
    // A negative group would index before the start of the table; it is refused before anything is
    // counted or created.
    if (group < 0)
        throw std::runtime_error("Error in creating a button window class");
    ++numberOfButtons_;
    if (!backgroundBrush)
        backgroundBrush = Brushes::Brush1;

    auto info = std::make_unique<ButtonInfo>();
    info->Width = width;
    info->Height = height;
    info->BackgroundBrush = backgroundBrush;
    info->HoveredBrush = hoverBrush;
    info->SelectedBrush = selectedBrush;
    info->BackgroundImage = backgroundImage;
    info->HoveredImage = hoverImage;
    info->SelectedImage = selectedImage;
    info->ClickCallBack = clickCallBack;
    info->Text = text;
    info->TextColor = textColor;
    info->IsTextCenter = isTextCenter;
    info->TextLeftMargin = textLeftMargin;
    info->TextTopMargin = textTopMargin;
    info->IconImage = iconImage;
    info->IsSelectable = isSelectable;
    info->Group = group;
    info->Tooltip = tooltip;
    info->IsPressButton = isPressButton;
    info->IconWidth = iconWidth;
    info->IconHeight = iconHeight;
    info->IconLeftMargin = iconLeftMargin;
    info->IconTopMargin = iconTopMargin;
    info->Font = font;
    info->ParentHwnd = parent;
    info->IsCheckBox = isCheckBox;
    // The window takes over info below, which leaves info empty; the record itself does not move,
    // so this pointer stays valid for as long as the window lives.
    ButtonInfo* record = info.get();

    // A pop-up is a frameless top-level window of the program's own to place
    // and stack (the window manager leaves it alone): a child widget would be
    // hidden by the native OpenGL view.
    const Qt::WindowFlags flags = isPopup ? WindowManagerHints::UnmanagedPopupFlags() : Qt::Widget;
    auto* window = new ButtonWindow(parent, flags, std::move(info));
    // Showing a pop-up must not take the activation away from the window the user is working in.
    if (isPopup)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setGeometry(left, top, width, height);
    // TabFocus lets the Tab key reach the button, while a mouse click leaves the focus where it
    // was.
    window->setFocusPolicy(isTabStop ? Qt::TabFocus : Qt::NoFocus);
    if (!tooltip.empty())
        window->setToolTip(QString::fromStdString(tooltip));
    record->Hwnd = window;

    if (!groups_)
        Initialize();
    // The table grows to fit the highest group used: with 3 groups present, a button for group 5
    // makes it 6 long and leaves groups 3 and 4 empty.
    if (static_cast<int>(groups_->size()) <= group)
        groups_->resize(group + 1);
    (*groups_)[group].push_back(record);

    // Hidden explicitly, or it would show with a parent shown later.
    if (isHidden)
        window->hide();
    else
        window->show();
    return record;
}

ButtonInfo* ButtonCreator::CreateSimpleButton(QWidget* parent, int left, int top, int width,
                                              ButtonClickCallBack clickCallBack, const std::string& text,
                                              bool isHidden)
{
    const bool small = PrimaryWindow::UseSmallFontForForms();
    // The pictures give the normal and hovered looks; the two brushes show only where the picture
    // pointer is null. Being a tab stop is what lets Enter and Space work: focus marks the button
    // as hovered, which the key release requires.
    ButtonInfo* button = CreateButton(parent, left, top, width, small ? 40 : 50, clickCallBack, 0, false,
                                      Brushes::Brush2, Brushes::Brush3, nullptr, Images::Image92, Images::Image93,
                                      nullptr, nullptr, 0, 0, 0, 0, text, 0, 0, true, Colors::Color1, false,
                                      small ? Fonts::Font4 : Fonts::Font1, "", isHidden, false, true, false);
    button->IsSimpleButton = true;
    return button;
}

void ButtonCreator::SelectButton(ButtonInfo* button)
{
    if (!button)
        return;
    // The button itself may be cleared in this loop too; it is set again afterwards, so choosing
    // the one already selected leaves it selected.
    for (ButtonInfo* other : GetGroup(button->Group))
        if (other->IsSelected)
        {
            other->IsSelected = false;
            redraw(other);
        }
    button->IsSelected = true;
    redraw(button);
}

ButtonInfo* ButtonCreator::GetButtonInfo(const QWidget* hwnd)
{
    // The cast gives null both for a null pointer and for a widget of another class, so callers
    // may pass either.
    auto* window = dynamic_cast<const ButtonWindow*>(hwnd);
    return window ? window->GetButtonInfo() : nullptr;
}

// Returns the live list, not a copy. Creating or destroying a button while looping over it can
// invalidate the reference or the iterators, so copy the list first if the loop may do that.
const std::vector<ButtonInfo*>& ButtonCreator::GetGroup(int group)
{
    static const std::vector<ButtonInfo*> empty;
    if (!groups_ || group < 0 || group >= static_cast<int>(groups_->size()))
        return empty;
    return (*groups_)[group];
}

int ButtonCreator::GetNumberOfGroups()
{
    return groups_ ? static_cast<int>(groups_->size()) : 0;
}

void ButtonCreator::GetIconBox(const ButtonInfo& button, int& left, int& top, int& width, int& height)
{
    // Margins come first because the default size depends on them. A 50 by 40 button with all four
    // fields 0 gets left 10, top 10, width 30, height 20; with a left margin of 4 the width
    // becomes 50 - 8 = 42. A margin of exactly 0 cannot be asked for.
    left = button.IconLeftMargin != 0 ? button.IconLeftMargin : 10;
    top = button.IconTopMargin != 0 ? button.IconTopMargin : 10;
    width = button.IconWidth != 0 ? button.IconWidth : button.Width - 2 * left;
    height = button.IconHeight != 0 ? button.IconHeight : button.Height - 2 * top;
}

void ButtonCreator::removeFromGroup(ButtonInfo* button)
{
    // The button goes.
    clickKeyDown().erase(button);
    if (!groups_ || !button || button->Group >= static_cast<int>(groups_->size()))
        return;
    auto& group = (*groups_)[button->Group];
    // The remaining buttons keep their creation order, which GetGroup promises.
    group.erase(std::remove(group.begin(), group.end(), button), group.end());
}

void ButtonCreator::redraw(ButtonInfo* button)
{
    // update() only queues a paint, so several changes during one event end in a single repaint.
    if (button->Hwnd)
        button->Hwnd->update();
}

bool ButtonCreator::ButtonWindowProcedure(QWidget* hwnd, QEvent* event)
{
    // Everything below relies on the record; without one the event goes on to the widget's default
    // handling.
    ButtonInfo* button = GetButtonInfo(hwnd);
    if (!button)
        return false;

    switch (event->type())
    {
    case QEvent::Paint:
        paintButton(hwnd, *button);
        return true;

    case QEvent::MouseMove:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool inside = isInside(*button, mouse->position());
        // While the left button is held the window keeps the mouse, so leaving
        // is seen here rather than as a leave event.
        if (!inside)
        {
            // Dragging off a press button ends its pressed look. Coming back does not restore it,
            // though a release inside still counts as a click.
            if (button->IsPressButton && button->IsSelected)
            {
                button->IsSelected = false;
                redraw(button);
            }
            // A simple button is left to the Leave case, which keeps its hovered look while it has
            // the focus.
            if (button->IsHovered && !button->IsSimpleButton)
            {
                button->IsHovered = false;
                redraw(button);
            }
        }
        else if (!button->IsHovered && hasHoverLook(*button))
        {
            button->IsHovered = true;
            // Paints the hovered look at once instead of waiting for the event loop, as redraw()
            // would.
            hwnd->repaint();
        }
        // Any move with the left button down starts the drag, even one still inside the tile.
        // IsDraggingElementButton then keeps later moves from starting it again.
        if (button->IsDragAndDrop && button->IsDragAndDropStarted && (mouse->buttons() & Qt::LeftButton) &&
            !(IsDraggingElementButton && IsDraggingElementButton()))
        {
            if (StartDragAndDrop)
                StartDragAndDrop(button);
        }
        return true;
    }

    case QEvent::Leave:
        if (button->IsPressButton && button->IsSelected)
        {
            button->IsSelected = false;
            redraw(button);
        }
        // A simple button with the focus stays hovered after the mouse leaves, since hover is also
        // its focus mark and the condition for a key click.
        if (button->IsHovered && !(button->IsSimpleButton && hwnd->hasFocus()))
        {
            button->IsHovered = false;
            redraw(button);
        }
        return true;

    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a quick pair as a double click; without this case that press
    // would show no pressed look and start no drag.
    case QEvent::MouseButtonDblClick:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other mouse buttons are swallowed here and do not reach the parent.
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (button->IsPressButton)
        {
            button->IsSelected = true;
            redraw(button);
        }
        if (button->IsDragAndDrop)
            button->IsDragAndDropStarted = true;
        return true;
    }

    case QEvent::MouseButtonRelease:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        const bool inside = isInside(*button, mouse->position());
        // This comes before the inside test because a drop usually ends away from the tile.
        if (button->IsDragAndDrop)
        {
            // The flag is set by the press alone, so EndDragAndDrop is also called after a plain
            // click with no movement.
            const bool wasDragging = button->IsDragAndDropStarted;
            button->IsDragAndDropStarted = false;
            // Where the button came up, not where the cursor is by the
            // time the release is handled.
            if (wasDragging && EndDragAndDrop)
                EndDragAndDrop(button, mouse->globalPosition().toPoint());
        }
        // A release away from the button is not a click.
        if (!inside)
            return true;
        // The flags change before the callback runs, so a handler for a check box or radio button
        // already reads the new state. If several kinds are set, press button wins over check box,
        // and check box over radio.
        if (button->IsPressButton)
            button->IsSelected = false;
        else if (button->IsCheckBox)
            button->IsSelected = !button->IsSelected;
        else if (button->IsSelectable)
        {
            for (ButtonInfo* other : GetGroup(button->Group))
                if (other->IsSelected && other != button)
                {
                    other->IsSelected = false;
                    redraw(other);
                }
            button->IsSelected = true;
        }
        redraw(button);
        // The callback comes last: it may close the window that owns the button.
        callClickCallBack(button);
        return true;
    }

    case QEvent::KeyPress:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        // The first press creates the button's entry. The event is still reported as unhandled, so
        // the widget's default key handling sees it too.
        if (isClickKey(key->key()))
            clickKeyDown()[button].Press(*key);
        return false;
    }

    case QEvent::KeyRelease:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isClickKey(key->key()))
            return false;
        const auto pressed = clickKeyDown().find(button);
        // Release() runs before hover is looked at, so the key is taken off the record even when
        // the release turns out not to be a click.
        const bool wasPressedHere = pressed != clickKeyDown().end() && pressed->second.Release(*key);
        // Only a hovered button is clicked by key. A simple button gets that from the focus;
        // another kind needs the mouse over it.
        if (wasPressedHere && button->IsHovered)
        {
            callClickCallBack(button);
            return true;
        }
        return false;
    }

    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A press made before the focus moved must not pair with a release that arrives after it
        // comes back.
        clickKeyDown().erase(button);
        if (button->IsSimpleButton)
        {
            // Here hover follows the focus alone: losing it clears the look even with the mouse
            // still over the button, until the next mouse move.
            button->IsHovered = event->type() == QEvent::FocusIn;
            redraw(button);
        }
        return false;

    default:
        return false;
    }
}
