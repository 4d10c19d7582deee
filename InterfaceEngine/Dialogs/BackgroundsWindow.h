#pragma once
// "Page backgrounds": the current page's editor and 2D background and its 3D
// background, each the default or a colour chosen from the palette.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <QtGui/QImage>

#include <memory>
#include <vector>

class GoodLabel;
class GoodRadioButton;
class TalvermindColor;
struct ButtonInfo;

class BackgroundsWindow : public InterfaceWindow
{
public:
    BackgroundsWindow();
    ~BackgroundsWindow() override;

    void Show();
    // Stores both choices in the current page and closes.
    void OnOkButtonClick();
    // Each swatch is shown exactly when its row's "Select color" is checked.
    void OnRadioButtonClicked();
    // A swatch click opens the palette for its row.
    void OnEditorAnd2dColorButtonClick();
    void OnThreedColorButtonClick();
    // The palette's answer: the row's swatch shows a clone of the colour.
    void OnEditorAnd2dColorSelected(TalvermindColor* color);
    void OnThreedColorSelected(TalvermindColor* color);

    // The shown colour of a row of a page without its own colour.
    static std::unique_ptr<TalvermindColor> DefaultEditorAnd2dColor();
    static std::unique_ptr<TalvermindColor> DefaultThreedColor();

    GoodRadioButton* GetEditorAnd2dDefaultRadioButton() const { return editorAnd2dDefaultRadioButton_.get(); }
    GoodRadioButton* GetEditorAnd2dColorRadioButton() const { return editorAnd2dColorRadioButton_.get(); }
    GoodRadioButton* GetThreedDefaultRadioButton() const { return threedDefaultRadioButton_.get(); }
    GoodRadioButton* GetThreedColorRadioButton() const { return threedColorRadioButton_.get(); }
    ButtonInfo* GetEditorAnd2dColorButton() const { return editorAnd2dColorButton_; }
    ButtonInfo* GetThreedColorButton() const { return threedColorButton_; }

private:
    // One row's swatch: the button and what it shows.
    struct Swatch
    {
        ButtonInfo* Button = nullptr;
        std::unique_ptr<TalvermindColor> Color;
        std::unique_ptr<QImage> Icon;
    };
    void setSwatchColor(Swatch& swatch, std::unique_ptr<TalvermindColor> color);
    void openPalette(bool isEditorAnd2d);

    std::unique_ptr<GoodLabel> editorAnd2dLabel_;
    std::unique_ptr<GoodLabel> threedLabel_;
    std::unique_ptr<GoodRadioButton> editorAnd2dDefaultRadioButton_;
    std::unique_ptr<GoodRadioButton> editorAnd2dColorRadioButton_;
    std::unique_ptr<GoodRadioButton> threedDefaultRadioButton_;
    std::unique_ptr<GoodRadioButton> threedColorRadioButton_;
    ButtonInfo* editorAnd2dColorButton_ = nullptr;
    ButtonInfo* threedColorButton_ = nullptr;
    std::vector<double> colorSquarePolygon_;
    Swatch editorAnd2dSwatch_;
    Swatch threedSwatch_;
};

void onBackgroundWindowOkButtonClick(ButtonInfo* buttonInfo);
void onEditorAnd2dColorButtonClick(ButtonInfo* buttonInfo);
void onThreedColorButtonClick(ButtonInfo* buttonInfo);
void onEditorAnd2dColorSelected(TalvermindColor* color, InterfaceWindow* parentWindow);
void onThreedColorSelected(TalvermindColor* color, InterfaceWindow* parentWindow);
