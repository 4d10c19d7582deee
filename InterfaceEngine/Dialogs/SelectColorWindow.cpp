/*
 * Shows a grid of colour buttons and hands the clicked colour to a callback. Show builds the
 * palette, then the positions, then a swatch and a button for each colour, all sharing one index.
 * The buttons hold raw pointers into colors_ and icons_, so these must outlive their use; the
 * destructor clears the pointers for that reason.
 */
#include "InterfaceEngine/Dialogs/SelectColorWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

SelectColorWindow::SelectColorWindow() = default;

SelectColorWindow::~SelectColorWindow()
{
    // The buttons may outlive this object by a moment: they show nothing of it.
    for (ButtonInfo* button : colorButtons_)
    {
        button->IconImage = nullptr;
        button->ColorSelectionColor = nullptr;
    }
}

std::vector<std::unique_ptr<TalvermindColor>> SelectColorWindow::PaletteColors()
{
    std::vector<std::unique_ptr<TalvermindColor>> colors;
    colors.push_back(std::make_unique<TalvermindColor>(0.0, 0.0, 1.0, 255));
    colors.push_back(std::make_unique<TalvermindColor>(0.0, 0.0, 0.0, 255));
    // Brightness 0.24, 0.48, 0.72 and 0.96, the same four steps as the hues below.
    for (int i = 1; i <= 4; ++i)
        colors.push_back(std::make_unique<TalvermindColor>(0.0, 0.0, 0.24 * i, 255));
    // Seven hues by three saturations by four brightnesses make 84; brightness changes fastest, so
    // a hue fills 12 places in a row.
    for (double hue : {0.0, 0.34, 0.6, 0.17, 0.094, 0.56, 0.8})
        for (double saturation : {0.24, 0.72, 1.0})
            for (double brightness : {0.24, 0.48, 0.72, 0.96})
                colors.push_back(std::make_unique<TalvermindColor>(hue, saturation, brightness, 255));
    colors.push_back(std::make_unique<TalvermindColor>(0.0, 0.0, 0.29, 255));
    return colors;
}

std::vector<QPoint> SelectColorWindow::ButtonPositions(int w, int count)
{
    std::vector<QPoint> positions;
    // Starts one step to the left, so that the first pass lands on 20: with w 54, -40 plus 60.
    int left = 14 - w;
    int top = 40;
    for (int i = 0; i < count; ++i)
    {
        left += w + 6;
        // With w 54 a row runs from 20 to 680, 12 buttons, and the next would be at 740; with w 48
        // it holds 13.
        if (left > 700)
        {
            left = 20;
            top += w + 6;
        }
        positions.emplace_back(left, top);
    }
    return positions;
}

void SelectColorWindow::Show(ColorSelectedCallBack colorSelectedCallBack, InterfaceWindow* parentWindow)
{
    using S = DialogSupport;
    colorSelectedCallBack_ = colorSelectedCallBack;
    parentWindow_ = parentWindow;
    InterfaceWindow::Show(800, S::Pick(620, 470), "SelectColorWindow", "Select color",
                          parentWindow ? parentWindow->GetHwnd() : nullptr, 200);
    dialoglookup::Attach(this);

    const int w = S::Pick(54, 48);
    const double b = S::Pick(93, 43);
    const std::vector<double> square = {5, 5, b, 5, b, b, 5, b};
    colors_ = PaletteColors();
    const std::vector<QPoint> positions = ButtonPositions(w, static_cast<int>(colors_.size()));
    for (std::size_t i = 0; i < colors_.size(); ++i)
    {
        // Each image has its own allocation, so the pointer given to the button stays valid while
        // icons_ grows.
        icons_.push_back(std::make_unique<QImage>(
            InterfaceToolbox::ConvertPolygonToBitmap(square, w - 9, w - 7, colors_[i].get())));
        ButtonInfo* button = ButtonCreator::CreateButton(
            GetHwnd(), positions[i].x(), positions[i].y(), w, w, onColorButtonClick, 0, false, nullptr, nullptr,
            nullptr, Images::Image57, Images::Image58, Images::Image59, icons_.back().get(), w - 9, w - 7, 3, 6, "", 0,
            0, false, Colors::Color1, false, nullptr, "", false, false, false, false);
        // The click handler reads the colour back from here.
        button->ColorSelectionColor = colors_[i].get();
        colorButtons_.push_back(button);
    }
}

void SelectColorWindow::OnColorButtonClick(TalvermindColor* color)
{
    if (!color)
        return;
    // What the callback needs is copied before Close, including the colour, which belongs to the
    // palette; nothing after Close touches a member.
    const ColorSelectedCallBack callBack = colorSelectedCallBack_;
    InterfaceWindow* parentWindow = parentWindow_;
    const std::unique_ptr<TalvermindColor> copy = color->Clone();
    Close();
    // The copy lives until this function returns, so the receiver must not keep the pointer.
    if (callBack)
        callBack(copy.get(), parentWindow);
}

void onColorButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* palette = dialoglookup::FromButton<SelectColorWindow>(buttonInfo))
        palette->OnColorButtonClick(buttonInfo->ColorSelectionColor);
}
