#pragma once
// The licence agreement window: the program's end-user licence agreement,
// in a read-only box that scrolls and selects. Closed with its close box.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodMultiLineTextBox;

class LicenseAgreementWindow : public InterfaceWindow
{
public:
    LicenseAgreementWindow();
    ~LicenseAgreementWindow() override;

    void Show();

    GoodMultiLineTextBox* GetTextBox() const { return textBox_.get(); }

private:
    std::unique_ptr<GoodMultiLineTextBox> textBox_;
};
