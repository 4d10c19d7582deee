#pragma once
// "Element ID": shows the selected element's id (nothing to edit).
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodLabel;

class ShowElementIdWindow : public InterfaceWindow
{
public:
    ShowElementIdWindow();
    ~ShowElementIdWindow() override;

    // The caller turns the bottom band off and the top band on first.
    void Show();

    GoodLabel* GetLabel() const { return label_.get(); }

private:
    std::unique_ptr<GoodLabel> label_;
};
