/*
 * Lets the user pick the element that the selected one jumps to, or none. Show fills the combo and
 * jumpElements_ in the same pass, so a combo index is also an index into that vector, and
 * OnOkButtonClick relies on this to turn the choice back into an element. The radio buttons decide
 * whether the combo can be used and whether its choice counts.
 */
#include "InterfaceEngine/Dialogs/JumpElementWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"

#include <QtWidgets/QAbstractButton>

#include <algorithm>

JumpElementWindow::JumpElementWindow() = default;
JumpElementWindow::~JumpElementWindow() = default;

// Element 7 with the text "Start" gives " 7|Start"; the dots are added only when CutText reports a
// cut.
std::string JumpElementWindow::CandidateText(const PageElement& element)
{
    bool isCut = false;
    const std::string text = DialogSupport::CutText(element.GetText(), 20, &isCut);
    return " " + std::to_string(element.GetElementId()) + "|" + text + (isCut ? "..." : "");
}

void JumpElementWindow::Show()
{
    using S = DialogSupport;
    PageElement* element = S::GetSelectedElement();
    Page* page = InteractionEngine::GetPage();
    SetBottomLeft();
    InterfaceWindow::Show(S::Pick(900, 750), S::Pick(410, 390), "JumpElementWindow", "Element jump behaviour",
                          nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();

    notJumpRadioButton_ = std::make_unique<GoodRadioButton>();
    notJumpRadioButton_->Show(window, 20, 50, 300, 50, true, "Not a jump element");
    jumpsToRadioButton_ = std::make_unique<GoodRadioButton>();
    jumpsToRadioButton_->Show(window, 20, S::Pick(120, 100), S::Pick(145, 95), 50, false, "Jumps to:");
    jumpsToElementComboBox_ = std::make_unique<GoodComboBox>();
    jumpsToElementComboBox_->Show(window, S::Pick(170, 120), S::Pick(127, 112), S::Pick(690, 540), 200, true);
    ButtonCreator::CreateSimpleButton(window, S::Pick(350, 275), S::Pick(280, 260), 200,
                                      onJumpElementWindowOkButtonClick, "Ok", false);

    // A page with fewer than two elements has no other element to jump to.
    if (!page || page->PageElements.size() < 2)
        jumpsToRadioButton_->GetHwnd()->setEnabled(false);

    if (page)
    {
        for (const auto& candidate : page->PageElements)
        {
            // An element is not offered as its own target. Skipping it shifts the indexes: on a
            // page of 7, 8 and 9, editing 8 leaves 7 at index 0 and 9 at index 1.
            if (candidate.get() == element)
                continue;
            jumpElements_.push_back(candidate.get());
            jumpsToElementComboBox_->AddString(CandidateText(*candidate));
        }
    }
    PageElement* target = element ? element->GetJumpElement() : nullptr;
    if (!jumpElements_.empty())
    {
        // Without a target, or with one that is not among the candidates, the first entry is
        // preselected.
        const auto found = std::find(jumpElements_.begin(), jumpElements_.end(), target);
        jumpsToElementComboBox_->SetCurSel(found == jumpElements_.end()
                                               ? 0
                                               : static_cast<int>(found - jumpElements_.begin()));
    }
    if (target && jumpsToRadioButton_->GetHwnd()->isEnabled())
        jumpsToRadioButton_->SetChecked();
    else
        notJumpRadioButton_->SetChecked();
    // The signals are connected below, after the initial choice, so the combo's first state has to
    // be set by hand.
    OnRadioButtonClicked();

    for (GoodRadioButton* radio : {notJumpRadioButton_.get(), jumpsToRadioButton_.get()})
    {
        // The window is the connection's context, so the connection ends when the window is
        // destroyed.
        QObject::connect(static_cast<QAbstractButton*>(radio->GetHwnd()), &QAbstractButton::toggled, window,
                         [this](bool) { OnRadioButtonClicked(); });
    }
}

void JumpElementWindow::OnRadioButtonClicked()
{
    // The combo is created after both radio buttons, so once it exists they do too.
    if (jumpsToElementComboBox_)
        jumpsToElementComboBox_->GetHwnd()->setEnabled(jumpsToRadioButton_->GetIsSelected());
}

void JumpElementWindow::OnOkButtonClick()
{
    if (PageElement* element = DialogSupport::GetSelectedElement())
    {
        PageElement* target = nullptr;
        const int index = jumpsToElementComboBox_->GetCurSel();
        // A "Not a jump element" choice or an index outside the list leaves target null, which
        // clears the jump.
        if (jumpsToRadioButton_->GetIsSelected() && index >= 0 && index < static_cast<int>(jumpElements_.size()))
            target = jumpElements_[static_cast<std::size_t>(index)];
        element->SetJumpElement(target);
    }
    // These pointers are borrowed from the page, not owned, and are dropped before the window
    // closes.
    jumpElements_.clear();
    Close();
}

void onJumpElementWindowOkButtonClick(ButtonInfo* buttonInfo)
{
    // A button whose dialog is not found is ignored.
    if (auto* dialog = dialoglookup::FromButton<JumpElementWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}
