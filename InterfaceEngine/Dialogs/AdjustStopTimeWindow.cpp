/*
 * Lets the user give the selected element its own stop time or return it to the animation's
 * default. Show builds the controls, copies the element's values into them and only then connects
 * the change signal. Ok comes in through a free function that finds the dialog from the button,
 * and the choice is written to the element that is selected at that moment. No element pointer is
 * kept between the two steps.
 */
#include "InterfaceEngine/Dialogs/AdjustStopTimeWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"

#include <QtWidgets/QComboBox>

AdjustStopTimeWindow::AdjustStopTimeWindow() = default;
AdjustStopTimeWindow::~AdjustStopTimeWindow() = default;

void AdjustStopTimeWindow::Show()
{
    using S = DialogSupport;
    PageElement* element = S::GetSelectedElement();
    SetBottomLeft();
    InterfaceWindow::Show(S::Pick(650, 520), S::Pick(410, 350), "AdjustStopTimeWindow", "Adjust stop time",
                          nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();

    titleLabel_ = std::make_unique<GoodLabel>();
    titleLabel_->Show(window, 20, 30, 600, 95, true);
    titleLabel_->SetText("Adjust element stop time for auto animation:\nOnly effective on first occurrence in "
                         "animation.");

    useDefaultComboBox_ = std::make_unique<GoodComboBox>();
    useDefaultComboBox_->Show(window, 20, S::Pick(130, 110), 400, 200, true);
    useDefaultComboBox_->AddString(" Use animation default value");
    useDefaultComboBox_->AddString(" Use the value below");

    timeLabel_ = std::make_unique<GoodLabel>();
    timeLabel_->Show(window, 20, S::Pick(210, 170), S::Pick(315, 200), 50, true);
    timeLabel_->SetText("Stop time (Minute:Second):");

    stopMinutesComboBox_ = std::make_unique<GoodComboBox>();
    stopMinutesComboBox_->Show(window, S::Pick(340, 225), S::Pick(206, 166), 120, 200, true);
    S::FillNumbers(*stopMinutesComboBox_, 0, 59);
    stopSecondsComboBox_ = std::make_unique<GoodComboBox>();
    stopSecondsComboBox_->Show(window, S::Pick(480, 365), S::Pick(206, 166), 120, 200, true);
    S::FillNumbers(*stopSecondsComboBox_, 0, 59);

    ButtonCreator::CreateSimpleButton(window, S::Pick(225, 160), S::Pick(280, 240), 200,
                                      onAdjustStopTimeOkButtonClick, "Ok", false);

    // With no element selected the dialog still opens; the combos then keep whatever selection
    // they were filled with.
    if (element)
    {
        stopMinutesComboBox_->SetCurSel(element->GetAnimationStopMinutes());
        stopSecondsComboBox_->SetCurSel(element->GetAnimationStopSeconds());
        useDefaultComboBox_->SetCurSel(element->IsUseAnimationDefaultStopTime() ? 0 : 1);
    }
    // The signal is not connected yet, so the selections made above did not reach the handler;
    // this call sets the first enabled state.
    OnUseDefaultChanged();
    // The window is the connection's context object, so the lambda, which captures this, is
    // disconnected when the window is destroyed.
    QObject::connect(useDefaultComboBox_->GetComboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged),
                     window, [this](int) { OnUseDefaultChanged(); });
}

void AdjustStopTimeWindow::OnUseDefaultChanged()
{
    // Index 0 is the default entry and index 1 the own time, in the order the strings were added.
    const bool isOwnTime = useDefaultComboBox_->GetCurSel() > 0;
    stopMinutesComboBox_->GetHwnd()->setEnabled(isOwnTime);
    stopSecondsComboBox_->GetHwnd()->setEnabled(isOwnTime);
}

void AdjustStopTimeWindow::OnOkButtonClick()
{
    // The selection may have become empty since Show; then nothing is stored and the dialog just
    // closes.
    if (PageElement* element = DialogSupport::GetSelectedElement())
    {
        // The combo indexes are passed on as the numbers themselves, which holds because the lists
        // start at 0: index 2 and index 30 store 2:30. Choosing the default passes 0:03 along with
        // the flag.
        if (useDefaultComboBox_->GetCurSel() != 0)
            element->SetAnimationStopTime(false, stopMinutesComboBox_->GetCurSel(), stopSecondsComboBox_->GetCurSel());
        else
            element->SetAnimationStopTime(true, 0, 3);
    }
    Close();
}

void onAdjustStopTimeOkButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<AdjustStopTimeWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}
