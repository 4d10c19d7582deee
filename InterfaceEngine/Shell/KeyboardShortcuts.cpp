#include "InterfaceEngine/Shell/KeyboardShortcuts.h"

#include "InteractionEngine/InterfaceHooks.h"

#include <QtCore/Qt>

KeyboardShortcuts::MenuCommands KeyboardShortcuts::Commands;
std::function<void(InteractionTool)> KeyboardShortcuts::SelectToolButton;

namespace
{
constexpr double kArrowStep = 5.0;

void modifiersChanged(bool isControl, bool isShift, bool isLeftButtonDown)
{
    InputState state;
    state.IsControlKeyPressed = isControl;
    state.IsShiftKeyPressed = isShift;
    state.IsLeftMouseButtonPressed = isLeftButtonDown;
    InteractionEngine::SimulateMouseMove(state);
    InterfaceHooks::Call(InterfaceHooks::OnCursorChanged);
}

void run(const std::function<void()>& command)
{
    if (command)
        command();
}

void setTool(InteractionTool tool)
{
    if (KeyboardShortcuts::SelectToolButton)
        KeyboardShortcuts::SelectToolButton(tool);
    InteractionEngine::SetInteractionTool(tool);
    InterfaceHooks::Call(InterfaceHooks::OnCursorChanged);
}
}

bool KeyboardShortcuts::OnKeyPress(int key, bool isControl, bool isShift, bool isLeftButtonDown, bool isAutoRepeat)
{
    switch (key)
    {
    case Qt::Key_Shift:
        modifiersChanged(isControl, true, isLeftButtonDown);
        return true;
    case Qt::Key_Control:
        modifiersChanged(true, isShift, false);
        return true;
    case Qt::Key_Left:
        InteractionEngine::MoveSelected(-kArrowStep, 0.0);
        return true;
    case Qt::Key_Right:
        InteractionEngine::MoveSelected(kArrowStep, 0.0);
        return true;
    case Qt::Key_Up:
        InteractionEngine::MoveSelected(0.0, kArrowStep);
        return true;
    case Qt::Key_Down:
        InteractionEngine::MoveSelected(0.0, -kArrowStep);
        return true;
    default:
        break;
    }
    if (isAutoRepeat)
        return false;

    switch (key)
    {
    case Qt::Key_F1:
        run(Commands.OnHelpWebPageMenuClick);
        return true;
    case Qt::Key_F2:
        run(Commands.OnAutoAnimateIn2dMenuClick);
        return true;
    case Qt::Key_F3:
        run(Commands.OnAutoAnimateIn3dMenuClick);
        return true;
    case Qt::Key_F4:
        run(Commands.OnUserDefinedNavigateIn2DMenuClick);
        return true;
    case Qt::Key_F5:
        run(Commands.OnFullScreenMenuClick);
        return true;
    case Qt::Key_F6:
        run(Commands.OnExportToImageMenuClick);
        return true;
    default:
        break;
    }
    if (!isControl)
        return false;

    switch (key)
    {
    case Qt::Key_C:
        InteractionEngine::Copy();
        return true;
    case Qt::Key_V:
        InteractionEngine::Paste();
        return true;
    case Qt::Key_E:
        InteractionEngine::CopySize();
        return true;
    case Qt::Key_Q:
        InteractionEngine::PasteSize();
        return true;
    case Qt::Key_R:
        InteractionEngine::CopyFormat();
        return true;
    case Qt::Key_W:
        InteractionEngine::PasteFormat();
        return true;
    case Qt::Key_Z:
        InteractionEngine::Undo();
        return true;
    case Qt::Key_S:
        run(Commands.OnSaveMenuClick);
        return true;
    case Qt::Key_1:
        setTool(InteractionTool::DEFAULT);
        return true;
    case Qt::Key_2:
        setTool(InteractionTool::FREE_ADD_AND_CONNECT);
        return true;
    case Qt::Key_3:
        setTool(InteractionTool::HIERARCHICAL_ADD_AND_CONNECT);
        return true;
    case Qt::Key_4:
        setTool(InteractionTool::ADD);
        return true;
    case Qt::Key_5:
        setTool(InteractionTool::PAN_AND_ZOOM);
        return true;
    default:
        return false;
    }
}

bool KeyboardShortcuts::OnKeyRelease(int key, bool isControl, bool isShift, bool isAutoRepeat)
{
    // A held key's repeats arrive as release/press pairs: not a real release.
    if (isAutoRepeat)
        return false;
    switch (key)
    {
    case Qt::Key_Shift:
        modifiersChanged(isControl, false, false);
        return true;
    case Qt::Key_Control:
        modifiersChanged(false, isShift, false);
        return true;
    case Qt::Key_Delete:
        InteractionEngine::DeleteSelected();
        return true;
    default:
        return false;
    }
}

void KeyboardShortcuts::Clear()
{
    Commands = MenuCommands();
    SelectToolButton = nullptr;
}
