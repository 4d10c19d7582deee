/*
 * Turns key events into commands through one table. OnKeyEvent first updates the record of keys
 * pressed here, then deals with Alt, then leaves text controls their keys, and passes the rest
 * through OnKeyDown or OnKeyUp to dispatch. Dispatch finds the first fitting row, stores the
 * modifier state for the Shift and Ctrl rows, and runs the action through CommandGuard.
 * OnKeyboardLost clears the record, so a key still held at that moment has no effect here when it
 * is released.
 */
#include "InterfaceEngine/Shell/KeyboardShortcuts.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Shell/ShellSlots.h"
#include "InterfaceEngine/Shell/TheToolbar.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/CommandGuard.h"
#include "Platform/PressedKeys.h"

#include <QtCore/Qt>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

namespace
{
using Row = KeyboardShortcuts::Row;

// The modifier and button state of the key event being dispatched.
struct KeyState
{
    bool IsControl = false;
    bool IsShift = false;
    bool IsLeftButtonDown = false;
};
// Written by dispatch just before an action runs and read by the Shift and Ctrl rows. It exists
// because a row's action takes no arguments.
KeyState current;

// The keys whose press the main window (or its editor view) had: only their
// releases act, and only their repeats.
PressedKeys& mainWindowKeys()
{
    static PressedKeys keys;
    return keys;
}

// The two flags are easy to swap: the first demands Ctrl, the second lets auto-repeats act.
Row press(int key, bool needsControl, bool actsOnRepeat, std::function<void()> action)
{
    return Row{key, false, needsControl, actsOnRepeat, std::move(action)};
}

// Release rows need no Ctrl and ignore repeats.
Row release(int key, std::function<void()> action)
{
    return Row{key, true, false, false, std::move(action)};
}

// Takes the address of the toolbar's button pointer and reads it at each key press, because the
// table is built only once and the button may be created or replaced later. With a null button the
// tool is still chosen, only no button is marked.
std::function<void()> selectTool(ButtonInfo* const* button, InteractionTool tool)
{
    return [button, tool] {
        if (*button)
            ButtonCreator::SelectButton(*button);
        InteractionEngine::SetInteractionTool(tool);
        InterfaceHooks::Call(InterfaceHooks::OnCursorChanged);
    };
}

// Captures the slot itself by reference, so a function put into it after the table was built is
// still found. The argument must therefore be a std::function that outlives the table; a temporary
// would leave a dangling reference.
std::function<void()> slot(const std::function<void()>& target)
{
    return [&target] { ShellSlots::Call(target); };
}

std::function<void()> move(double dx, double dy)
{
    return [dx, dy] { ShellSlots::Call(ShellSlots::MoveSelected, dx, dy); };
}

// Re-runs the last mouse move with this modifier state and shows the cursor
// it leads to.
void modifiersChanged(bool isControl, bool isShift, bool isLeftButtonDown)
{
    // No mouse position is given: the engine repeats the last move, and only the modifiers and the
    // button differ.
    InputState state;
    state.IsControlKeyPressed = isControl;
    state.IsShiftKeyPressed = isShift;
    state.IsLeftMouseButtonPressed = isLeftButtonDown;
    InteractionEngine::SimulateMouseMove(state);
    InterfaceHooks::Call(InterfaceHooks::OnCursorChanged);
}

// The Shift and Ctrl rows pass their own key's new state as a constant and take the other modifier
// from current. Pressing Shift with Ctrl held thus gives control true, shift true. Only the Shift
// press passes the left button on; the other three report it as up.
std::vector<Row> makeRows()
{
    // Up passes (0, 5) and Down (0, -5), so a positive y step stands for up.
    const double step = KeyboardShortcuts::ArrowStep;
    return {
        press(Qt::Key_Shift, false, true, [] { modifiersChanged(current.IsControl, true, current.IsLeftButtonDown); }),
        press(Qt::Key_Control, false, true, [] { modifiersChanged(true, current.IsShift, false); }),
        release(Qt::Key_Shift, [] { modifiersChanged(current.IsControl, false, false); }),
        release(Qt::Key_Control, [] { modifiersChanged(false, current.IsShift, false); }),
        press(Qt::Key_Left, false, true, move(-step, 0)),
        press(Qt::Key_Right, false, true, move(step, 0)),
        press(Qt::Key_Up, false, true, move(0, step)),
        press(Qt::Key_Down, false, true, move(0, -step)),
        press(Qt::Key_C, true, false, slot(ShellSlots::Copy)),
        press(Qt::Key_1, true, false, selectTool(&TheToolbar::DefaultToolButton, InteractionTool::DEFAULT)),
        press(Qt::Key_2, true, false,
              selectTool(&TheToolbar::FreeAddAndConnectToolButton, InteractionTool::FREE_ADD_AND_CONNECT)),
        press(Qt::Key_3, true, false,
              selectTool(&TheToolbar::HierarchicalAddAndConnectToolButton,
                         InteractionTool::HIERARCHICAL_ADD_AND_CONNECT)),
        press(Qt::Key_4, true, false, selectTool(&TheToolbar::AddToolButton, InteractionTool::ADD)),
        press(Qt::Key_5, true, false, selectTool(&TheToolbar::PanAndZoomToolButton, InteractionTool::PAN_AND_ZOOM)),
        press(Qt::Key_E, true, false, slot(ShellSlots::CopySize)),
        press(Qt::Key_Q, true, false, slot(ShellSlots::PasteSize)),
        press(Qt::Key_R, true, false, slot(ShellSlots::CopyFormat)),
        press(Qt::Key_W, true, false, slot(ShellSlots::PasteFormat)),
        press(Qt::Key_Z, true, false, slot(ShellSlots::Undo)),
        press(Qt::Key_V, true, false, slot(ShellSlots::Paste)),
        press(Qt::Key_S, true, false, [] { OnSaveMenuClick(nullptr); }),
        press(Qt::Key_F1, false, false, [] { OnHelpWebPageMenuClick(nullptr); }),
        press(Qt::Key_F2, false, false, [] { OnAutoAnimateIn2dMenuClick(nullptr); }),
        press(Qt::Key_F3, false, false, [] { OnAutoAnimateIn3dMenuClick(nullptr); }),
        press(Qt::Key_F4, false, false, [] { OnUserDefinedNavigateIn2DMenuClick(nullptr); }),
        press(Qt::Key_F5, false, false, [] { OnFullScreenMenuClick(nullptr); }),
        press(Qt::Key_F6, false, false, [] { OnExportToImageMenuClick(nullptr); }),
        release(Qt::Key_Delete, slot(ShellSlots::DeleteSelected)),
    };
}

// Returns true once a row has acted, whatever its action achieved. Ctrl+C held down acts on the
// first press; its repeats skip the row because ActsOnRepeat is false, and the call returns false.
// Left held down acts on each repeat.
bool dispatch(int key, bool isRelease, bool isAutoRepeat, const KeyState& state)
{
    for (const Row& row : KeyboardShortcuts::GetRows())
    {
        if (row.Key != key || row.OnRelease != isRelease)
            continue;
        // Ctrl is only ever required, never forbidden, and Shift is not checked: F5 works with
        // Ctrl too, and Ctrl+Shift+C copies like Ctrl+C.
        if (row.NeedsControl && !state.IsControl)
            continue;
        // A release never repeats; an auto-repeated press acts only on "first" rows.
        if (isAutoRepeat && (isRelease || !row.ActsOnRepeat))
            continue;
        // Has to be set before the action runs, or the Shift and Ctrl rows would see the state of
        // an earlier key.
        current = state;
        CommandGuard::Run(row.Action);
        return true;
    }
    return false;
}
} // namespace

const std::vector<KeyboardShortcuts::Row>& KeyboardShortcuts::GetRows()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const std::vector<Row> rows = makeRows();
    return rows;
}

bool KeyboardShortcuts::OnKeyDown(int key, bool isAutoRepeat, bool isControl, bool isShift, bool isLeftButtonDown)
{
    return dispatch(key, false, isAutoRepeat, KeyState{isControl, isShift, isLeftButtonDown});
}

bool KeyboardShortcuts::OnKeyUp(int key, bool isAutoRepeat, bool isControl, bool isShift)
{
    // A release does not carry the mouse button; it is reported as up.
    return dispatch(key, true, isAutoRepeat, KeyState{isControl, isShift, false});
}

void KeyboardShortcuts::OnKeyboardLost()
{
    mainWindowKeys().Clear();
}

bool KeyboardShortcuts::IsTextControl(const QWidget* widget)
{
    // A text box's viewport or a combo box's edit field counts as its box.
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
    {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
            qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
            return true;
        // A combo box settles the matter at once: a list without an edit field takes no typing, so
        // shortcuts stay active while it has the focus.
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            return combo->isEditable();
    }
    // Also the answer for a null receiver, so keys sent to the window itself reach the table.
    return false;
}

bool KeyboardShortcuts::OnKeyEvent(const QKeyEvent& event, const QWidget* receiver)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool isControl = modifiers.testFlag(Qt::ControlModifier);
    const bool isRelease = event.type() == QEvent::KeyRelease;
    // A key whose press went to another window (a dialog that closed while
    // it was held) does nothing here.
    if (isRelease ? !mainWindowKeys().Release(event) : !mainWindowKeys().Press(event))
        return false;
    // Ctrl+Alt combinations pass this test and go on to the table, where Alt is not looked at.
    if (modifiers.testFlag(Qt::AltModifier) && !isControl)
    {
        // Alt+F4 closes the main window through its close request (which asks
        // about unsaved changes), whichever control has the focus.
        QWidget* window = PrimaryWindow::GetHwnd();
        // Only a fresh press of F4 closes the window. Other Alt keys, repeats and releases end
        // here without reaching a row.
        if (isRelease || event.isAutoRepeat() || event.key() != Qt::Key_F4 || !window)
            return false;
        CommandGuard::Run([window] { window->close(); });
        return true;
    }
    if (IsTextControl(receiver))
        return false;
    const bool isShift = modifiers.testFlag(Qt::ShiftModifier);
    if (isRelease)
        return OnKeyUp(event.key(), event.isAutoRepeat(), isControl, isShift);
    // A key event does not carry the mouse buttons, so the left one is read from the application's
    // current state.
    return OnKeyDown(event.key(), event.isAutoRepeat(), isControl, isShift,
                     QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
}
