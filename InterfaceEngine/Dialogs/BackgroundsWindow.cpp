/*
 * Edits the two backgrounds of the current page through two rows, each with a pair of radio
 * buttons and a colour swatch. Show reads the page's colours, where null means the default, and
 * builds the rows from them. A colour chosen in the palette changes only the swatch; the page is
 * written when OnOkButtonClick runs, so closing the window another way leaves it as it was. The
 * free functions at the end are the callbacks of the buttons and the palette: they find the dialog
 * again and forward to its method.
 */
#include "InterfaceEngine/Dialogs/BackgroundsWindow.h"

#include "BaseEngine/Page.h"
#include "BaseEngine/TalvermindColor.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Dialogs/SelectColorWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

BackgroundsWindow::BackgroundsWindow() = default;

BackgroundsWindow::~BackgroundsWindow()
{
    // The swatch buttons may outlive this object by a moment: they show nothing of it.
    for (Swatch* swatch : {&editorAnd2dSwatch_, &threedSwatch_})
    {
        // Button stays null until Show has created the swatches, so a dialog that was never shown
        // has nothing to clear.
        if (swatch->Button)
        {
            // The button holds raw pointers to objects owned by the swatch members, which are
            // destroyed right after this body.
            swatch->Button->IconImage = nullptr;
            swatch->Button->ColorSelectionColor = nullptr;
        }
    }
}

// A starting colour for the swatch, not a mark of the default: a row left on "Default background"
// stores null in the page. If the user checks "Select color" and presses Ok without opening the
// palette, this colour is what gets stored.
std::unique_ptr<TalvermindColor> BackgroundsWindow::DefaultEditorAnd2dColor()
{
    return std::make_unique<TalvermindColor>(0.56, 0.72, 0.24, 255);
}

std::unique_ptr<TalvermindColor> BackgroundsWindow::DefaultThreedColor()
{
    return std::make_unique<TalvermindColor>(0.0, 0.0, 0.0, 255);
}

void BackgroundsWindow::Show()
{
    using S = DialogSupport;
    Page* page = InteractionEngine::GetPage();
    InterfaceWindow::Show(1200, 400, "BackgroundsWindow", "Page backgrounds", nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();
    // Corners as x, y pairs: (5,5), (93,5), (93,93), (5,93), an 88 by 88 square with a margin of 5
    // in the 98 by 98 picture. It must be filled before the swatches are made, because
    // setSwatchColor draws from it, and it is a member because later palette choices draw from it
    // again.
    colorSquarePolygon_ = {5, 5, 93, 5, 93, 93, 5, 93};

    // Without a page both colours are null, so both rows start on the default.
    const TalvermindColor* editorColor = page ? page->GetEditorAnd2dBackgroundColor() : nullptr;
    const TalvermindColor* threedColor = page ? page->GetThreedBackgroundColor() : nullptr;
    const bool isEditorDefault = editorColor == nullptr;
    const bool isThreedDefault = threedColor == nullptr;

    editorAnd2dLabel_ = std::make_unique<GoodLabel>();
    editorAnd2dLabel_->Show(window, 20, 60, S::Pick(170, 125), 50, true);
    editorAnd2dLabel_->SetText("Editor and 2D:");
    editorAnd2dDefaultRadioButton_ = std::make_unique<GoodRadioButton>();
    editorAnd2dDefaultRadioButton_->Show(window, S::Pick(220, 150), S::Pick(52, 45), S::Pick(240, 165), 50, true,
                                         "Default background");
    editorAnd2dColorRadioButton_ = std::make_unique<GoodRadioButton>();
    editorAnd2dColorRadioButton_->Show(window, S::Pick(520, 375), S::Pick(52, 45), S::Pick(165, 110), 50, false,
                                       "Select color");

    threedLabel_ = std::make_unique<GoodLabel>();
    threedLabel_->Show(window, 20, 150, 50, 50, true);
    threedLabel_->SetText("3D:");
    threedDefaultRadioButton_ = std::make_unique<GoodRadioButton>();
    threedDefaultRadioButton_->Show(window, S::Pick(100, 75), S::Pick(142, 135), S::Pick(240, 165), 50, true,
                                    "Default background");
    threedColorRadioButton_ = std::make_unique<GoodRadioButton>();
    threedColorRadioButton_->Show(window, S::Pick(400, 300), S::Pick(142, 135), S::Pick(165, 110), 50, false,
                                  "Select color");

    // Creates the button without a picture and lets setSwatchColor supply the first one, so the
    // first colour and later ones take the same path. A row that starts on the default gets a
    // hidden button.
    const auto makeSwatch = [&](Swatch& swatch, int left, int top, ButtonClickCallBack callBack, bool isHidden,
                                std::unique_ptr<TalvermindColor> color) {
        swatch.Button = ButtonCreator::CreateButton(window, left, top, 66, 66, callBack, 0, false, nullptr, nullptr,
                                                    nullptr, Images::Image57, Images::Image58, Images::Image59,
                                                    nullptr, 60, 60, 3, 3, "", 0, 0, false, Colors::Color1, false,
                                                    nullptr, "", isHidden, false, false, false);
        setSwatchColor(swatch, std::move(color));
    };
    // The swatch gets its own clone, so the page's colour object is not shared with the dialog.
    makeSwatch(editorAnd2dSwatch_, S::Pick(695, 495), S::Pick(45, 40), onEditorAnd2dColorButtonClick, isEditorDefault,
               editorColor ? editorColor->Clone() : DefaultEditorAnd2dColor());
    makeSwatch(threedSwatch_, S::Pick(575, 420), S::Pick(135, 130), onThreedColorButtonClick, isThreedDefault,
               threedColor ? threedColor->Clone() : DefaultThreedColor());
    editorAnd2dColorButton_ = editorAnd2dSwatch_.Button;
    threedColorButton_ = threedSwatch_.Button;

    ButtonCreator::CreateSimpleButton(window, 500, 250, 200, onBackgroundWindowOkButtonClick, "Ok", false);

    (isEditorDefault ? editorAnd2dDefaultRadioButton_ : editorAnd2dColorRadioButton_)->SetChecked();
    (isThreedDefault ? threedDefaultRadioButton_ : threedColorRadioButton_)->SetChecked();
    // Connected after the initial SetChecked calls, so those do not reach the handler; the first
    // visibility comes from isHidden above. The signal fires for a button switched off as well as
    // for one switched on, which does no harm since the handler works out both rows afresh. With
    // window as the context object, the connections end when the window is destroyed.
    for (GoodRadioButton* radio : {editorAnd2dDefaultRadioButton_.get(), editorAnd2dColorRadioButton_.get(),
                                   threedDefaultRadioButton_.get(), threedColorRadioButton_.get()})
    {
        QObject::connect(static_cast<QAbstractButton*>(radio->GetHwnd()), &QAbstractButton::toggled, window,
                         [this](bool) { OnRadioButtonClicked(); });
    }
}

// Needs swatch.Button to be set. After the swaps the locals hold the previous picture and colour,
// which are freed only when the function returns.
void BackgroundsWindow::setSwatchColor(Swatch& swatch, std::unique_ptr<TalvermindColor> color)
{
    // The new colour and picture go in before the old ones are freed.
    auto icon = std::make_unique<QImage>(InterfaceToolbox::ConvertPolygonToBitmap(colorSquarePolygon_, 98, 98,
                                                                                   color.get()));
    swatch.Button->IconImage = icon.get();
    swatch.Button->ColorSelectionColor = color.get();
    std::swap(swatch.Icon, icon);
    std::swap(swatch.Color, color);
    // repaint draws at once, so the button must already point at the new picture here.
    if (swatch.Button->Hwnd)
        swatch.Button->Hwnd->repaint();
}

void BackgroundsWindow::OnRadioButtonClicked()
{
    // The buttons exist only once Show has made them.
    if (!editorAnd2dSwatch_.Button || !threedSwatch_.Button)
        return;
    // Hiding a swatch keeps its colour: going to the default and back shows the same colour again.
    editorAnd2dSwatch_.Button->Hwnd->setVisible(editorAnd2dColorRadioButton_->GetIsSelected());
    threedSwatch_.Button->Hwnd->setVisible(threedColorRadioButton_->GetIsSelected());
}

void BackgroundsWindow::openPalette(bool isEditorAnd2d)
{
    // No pointer to the palette is kept. The row is carried by the choice of callback, and this
    // dialog is passed along so that the answer can find its way back.
    auto* palette = new SelectColorWindow();
    palette->UnsetShowBottomImage();
    palette->Show(isEditorAnd2d ? onEditorAnd2dColorSelected : onThreedColorSelected, this);
}

void BackgroundsWindow::OnEditorAnd2dColorButtonClick()
{
    openPalette(true);
}

void BackgroundsWindow::OnThreedColorButtonClick()
{
    openPalette(false);
}

void BackgroundsWindow::OnEditorAnd2dColorSelected(TalvermindColor* color)
{
    // A null colour leaves the swatch unchanged.
    if (color && editorAnd2dSwatch_.Button)
        setSwatchColor(editorAnd2dSwatch_, color->Clone());
}

void BackgroundsWindow::OnThreedColorSelected(TalvermindColor* color)
{
    if (color && threedSwatch_.Button)
        setSwatchColor(threedSwatch_, color->Clone());
}

void BackgroundsWindow::OnOkButtonClick()
{
    // The page is looked up again instead of being remembered from Show; without one the dialog
    // just closes.
    if (Page* page = InteractionEngine::GetPage())
    {
        // Null puts the row back on the default, otherwise the page gets a clone and the swatch
        // keeps its own. With the first row on the default and a colour chosen for 3D, the page
        // receives null here and a clone below.
        page->SetEditorAnd2dBackgroundColor(editorAnd2dDefaultRadioButton_->GetIsSelected()
                                                ? nullptr
                                                : editorAnd2dSwatch_.Color->Clone());
        page->SetThreedBackgroundColor(threedDefaultRadioButton_->GetIsSelected() ? nullptr
                                                                                  : threedSwatch_.Color->Clone());
    }
    Close();
}

void onBackgroundWindowOkButtonClick(ButtonInfo* buttonInfo)
{
    // FromButton gives null if the button's window belongs to no BackgroundsWindow, and the click
    // is then ignored.
    if (auto* dialog = dialoglookup::FromButton<BackgroundsWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}

void onEditorAnd2dColorButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<BackgroundsWindow>(buttonInfo))
        dialog->OnEditorAnd2dColorButtonClick();
}

void onThreedColorButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<BackgroundsWindow>(buttonInfo))
        dialog->OnThreedColorButtonClick();
}

void onEditorAnd2dColorSelected(TalvermindColor* color, InterfaceWindow* parentWindow)
{
    // The cast gives null for a missing parent or another kind of window, and the colour is then
    // dropped.
    if (auto* dialog = dynamic_cast<BackgroundsWindow*>(parentWindow))
        dialog->OnEditorAnd2dColorSelected(color);
}

void onThreedColorSelected(TalvermindColor* color, InterfaceWindow* parentWindow)
{
    if (auto* dialog = dynamic_cast<BackgroundsWindow*>(parentWindow))
        dialog->OnThreedColorSelected(color);
}
