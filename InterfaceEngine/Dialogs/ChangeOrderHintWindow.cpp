/*
 * Edits the selected element's order hint, one signed number: the sign tells sooner (negative)
 * from later (positive), the size is the strength, and 0 means no hint. Show splits the stored
 * number into a radio button and a combo entry, and OnOkButtonClick joins them again through
 * EncodeHint. The combos list 1 to 10, so an entry's index is always its strength less one.
 */
#include "InterfaceEngine/Dialogs/ChangeOrderHintWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"

#include <QtWidgets/QAbstractButton>

ChangeOrderHintWindow::ChangeOrderHintWindow() = default;
ChangeOrderHintWindow::~ChangeOrderHintWindow() = default;

// Adds one to turn a combo index into a strength: soonerIndex 2 gives -3, laterIndex 9 gives 10.
// isSooner is tested first and wins if both flags are set; the index of the other side is ignored.
int ChangeOrderHintWindow::EncodeHint(bool isSooner, bool isLater, int soonerIndex, int laterIndex)
{
    if (isSooner)
        return -(soonerIndex + 1);
    if (isLater)
        return laterIndex + 1;
    return 0;
}

void ChangeOrderHintWindow::Show()
{
    using S = DialogSupport;
    PageElement* element = S::GetSelectedElement();
    // Without a selected element the dialog opens on "No hint".
    const int hint = element ? element->GetChangeOrderHint() : 0;
    SetBottomLeft();
    InterfaceWindow::Show(550, S::Pick(410, 350), "ChangeOrderHintWindow", "Change order hint", nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();

    noHintRadioButton_ = std::make_unique<GoodRadioButton>();
    noHintRadioButton_->Show(window, 70, 50, 145, 50, true, "No hint");
    soonerRadioButton_ = std::make_unique<GoodRadioButton>();
    soonerRadioButton_->Show(window, 70, S::Pick(120, 100), S::Pick(224, 145), 50, false, "Sooner, strength:");
    soonerStrengthComboBox_ = std::make_unique<GoodComboBox>();
    soonerStrengthComboBox_->Show(window, S::Pick(297, 220), S::Pick(127, 110), 120, 200, true);
    S::FillNumbers(*soonerStrengthComboBox_, 1, 10);
    laterRadioButton_ = std::make_unique<GoodRadioButton>();
    laterRadioButton_->Show(window, 70, S::Pick(190, 150), S::Pick(197, 127), 50, false, "Later, strength:");
    laterStrengthComboBox_ = std::make_unique<GoodComboBox>();
    laterStrengthComboBox_->Show(window, S::Pick(270, 200), S::Pick(197, 160), 120, 200, true);
    S::FillNumbers(*laterStrengthComboBox_, 1, 10);
    ButtonCreator::CreateSimpleButton(window, 175, S::Pick(280, 220), 200, onChangeOrderHintOkButtonClick, "Ok",
                                      false);

    // Hints outside -10..10 (from a document) select the nearest strength.
    const auto strengthIndex = [](int strength) { return std::min(std::max(strength, 1), 10) - 1; };
    // A hint of -4 selects index 3, the entry " 4", and the other combo starts at index 0. A hint
    // of 25 selects index 9, so pressing Ok then stores 10 in its place.
    soonerStrengthComboBox_->SetCurSel(hint < 0 ? strengthIndex(-hint) : 0);
    laterStrengthComboBox_->SetCurSel(hint > 0 ? strengthIndex(hint) : 0);
    GoodRadioButton* checked =
        hint == 0 ? noHintRadioButton_.get() : (hint < 0 ? soonerRadioButton_.get() : laterRadioButton_.get());
    checked->SetChecked();
    checked->GetHwnd()->setFocus();
    // Called by hand because the signals are connected only below; without it the combos would not
    // match the first choice.
    OnRadioButtonClicked();

    for (GoodRadioButton* radio : {noHintRadioButton_.get(), soonerRadioButton_.get(), laterRadioButton_.get()})
    {
        QObject::connect(static_cast<QAbstractButton*>(radio->GetHwnd()), &QAbstractButton::toggled, window,
                         [this](bool) { OnRadioButtonClicked(); });
    }
}

void ChangeOrderHintWindow::OnRadioButtonClicked()
{
    // This combo is the last control Show creates, so once it exists the others used here exist
    // too.
    if (!laterStrengthComboBox_)
        return;
    soonerStrengthComboBox_->GetHwnd()->setEnabled(soonerRadioButton_->GetIsSelected());
    laterStrengthComboBox_->GetHwnd()->setEnabled(laterRadioButton_->GetIsSelected());
}

void ChangeOrderHintWindow::OnOkButtonClick()
{
    if (PageElement* element = DialogSupport::GetSelectedElement())
    {
        // Both indexes are passed whichever button is checked; EncodeHint picks the one that
        // counts.
        element->SetChangeOrderHint(EncodeHint(soonerRadioButton_->GetIsSelected(), laterRadioButton_->GetIsSelected(),
                                               soonerStrengthComboBox_->GetCurSel(),
                                               laterStrengthComboBox_->GetCurSel()));
    }
    Close();
}

void onChangeOrderHintOkButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<ChangeOrderHintWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}
