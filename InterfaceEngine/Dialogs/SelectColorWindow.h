#pragma once
// "Select color": a palette of 91 colour buttons over the window that opened
// it (which it keeps from input while open). A click reports the colour
// through the callback and closes the palette; the close box reports nothing.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <QtCore/QPoint>
#include <QtGui/QImage>

#include <memory>
#include <vector>

class TalvermindColor;
struct ButtonInfo;

// Receives the chosen colour, which belongs to the caller and lives only
// during the call (the receiver clones it), and the window that asked.
using ColorSelectedCallBack = void (*)(TalvermindColor* color, InterfaceWindow* parentWindow);

class SelectColorWindow : public InterfaceWindow
{
public:
    SelectColorWindow();
    ~SelectColorWindow() override;

    // Opens the palette owned by parentWindow's window.
    void Show(ColorSelectedCallBack colorSelectedCallBack, InterfaceWindow* parentWindow);
    // Closes the palette, then reports a copy of the colour.
    void OnColorButtonClick(TalvermindColor* color);

    // The 91 colours in palette order: white, black, four greys, the 84 hues
    // by saturation and brightness, and a last grey.
    static std::vector<std::unique_ptr<TalvermindColor>> PaletteColors();
    // The top-left corners of count buttons of side w, rows starting at x 20.
    static std::vector<QPoint> ButtonPositions(int w, int count);

    const std::vector<ButtonInfo*>& GetColorButtons() const { return colorButtons_; }

private:
    ColorSelectedCallBack colorSelectedCallBack_ = nullptr;
    InterfaceWindow* parentWindow_ = nullptr;
    std::vector<ButtonInfo*> colorButtons_;
    // What the buttons show: their colours and swatch pictures.
    std::vector<std::unique_ptr<TalvermindColor>> colors_;
    std::vector<std::unique_ptr<QImage>> icons_;
};

void onColorButtonClick(ButtonInfo* buttonInfo);
