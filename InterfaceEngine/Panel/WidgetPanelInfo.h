#pragma once
// One panel of the bottom panel: its id, its controls in creation order
// (shown and hidden together) and its tile lists. A panel has no window of
// its own; its controls are children of the main window.
#include <memory>
#include <vector>

class ListSelector;
class QWidget;

struct WidgetPanelInfo
{
    int Id = 0;
    std::vector<QWidget*> ChildWindows;
    ListSelector* TheListSelector = nullptr;
    ListSelector* SecondListSelector = nullptr;
};
