#pragma once
// The third party libraries window: the notices and licence texts of the open-source libraries the program uses,
// in a read-only box that scrolls and selects. Closed with its close box.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodMultiLineTextBox;

class ThirdPartyLibrariesWindow : public InterfaceWindow
{
public:
    ThirdPartyLibrariesWindow();
    ~ThirdPartyLibrariesWindow() override;

    void Show();

    GoodMultiLineTextBox* GetTextBox() const { return textBox_.get(); }

private:
    std::unique_ptr<GoodMultiLineTextBox> textBox_;
};
