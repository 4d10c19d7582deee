#pragma once
// "Export to image options": the current page is exported as a PNG image on
// its current background or on a transparent one. Ok asks for the file name;
// a chosen name closes the dialog and starts the export, which reports its
// result itself; a cancelled save dialog leaves this dialog open.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodRadioButton;
struct ButtonInfo;

class ExportToImageWindow : public InterfaceWindow
{
public:
    ExportToImageWindow();
    ~ExportToImageWindow() override;

    void Show();
    void OnOkButtonClick();

    GoodRadioButton* GetCurrentRadioButton() const { return currentRadioButton_.get(); }
    GoodRadioButton* GetTransparentRadioButton() const { return transparentRadioButton_.get(); }

private:
    std::unique_ptr<GoodRadioButton> currentRadioButton_;
    std::unique_ptr<GoodRadioButton> transparentRadioButton_;
};

void onExportToImageOkButtonClick(ButtonInfo* buttonInfo);
