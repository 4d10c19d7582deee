#include "InterfaceEngine/Shell/KeyboardShortcuts.h"

#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/ShellSlots.h"
#include "InterfaceEngine/Shell/TheToolbar.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/CommandGuard.h"

#include <QtCore/Qt>

namespace
{
using Row = KeyboardShortcuts::Row;

Row press(int key, bool needsControl, bool actsOnRepeat, std::function<void()> action)
{
    return Row{key, false, needsControl, actsOnRepeat, std::move(action)};
}

std::function<void()> selectTool(ButtonInfo* const* button, InteractionTool tool)
{
    return [button, tool] {
        ButtonCreator::SelectButton(*button);
        InteractionEngine::SetInteractionTool(tool);
    };
}

std::function<void()> slot(const std::function<void()>& target)
{
    return [&target] { ShellSlots::Call(target); };
}

std::function<void()> move(double dx, double dy)
{
    return [dx, dy] { ShellSlots::Call(ShellSlots::MoveSelected, dx, dy); };
}

std::vector<Row> makeRows()
{
    const double step = KeyboardShortcuts::ArrowStep;
    return {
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
        Row{Qt::Key_Delete, true, false, false, slot(ShellSlots::DeleteSelected)},
    };
}

bool dispatch(int key, bool isRelease, bool isAutoRepeat, bool isControl)
{
    for (const Row& row : KeyboardShortcuts::GetRows())
    {
        if (row.Key != key || row.OnRelease != isRelease)
            continue;
        if (row.NeedsControl && !isControl)
            continue;
        // A release never repeats; an auto-repeated press acts only on "first" rows.
        if (isAutoRepeat && (isRelease || !row.ActsOnRepeat))
            continue;
        CommandGuard::Run(row.Action);
        return true;
    }
    return false;
}
} // namespace

const std::vector<KeyboardShortcuts::Row>& KeyboardShortcuts::GetRows()
{
    static const std::vector<Row> rows = makeRows();
    return rows;
}

bool KeyboardShortcuts::OnKeyDown(int key, bool isAutoRepeat, bool isControl)
{
    return dispatch(key, false, isAutoRepeat, isControl);
}

bool KeyboardShortcuts::OnKeyUp(int key, bool isAutoRepeat, bool isControl)
{
    return dispatch(key, true, isAutoRepeat, isControl);
}
