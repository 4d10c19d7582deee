#pragma once
// "Change order hint": whether the automatic animation reaches the selected
// element sooner or later than its place gives, and how strongly.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodComboBox;
class GoodRadioButton;
struct ButtonInfo;

class ChangeOrderHintWindow : public InterfaceWindow
{
public:
    ChangeOrderHintWindow();
    ~ChangeOrderHintWindow() override;

    void Show();
    // Stores the hint in the element (looked up again) and closes.
    void OnOkButtonClick();
    // Each strength combo is enabled exactly when its radio button is checked.
    void OnRadioButtonClicked();

    // The stored hint for a choice: 0 none, -strength sooner, +strength later.
    static int EncodeHint(bool isSooner, bool isLater, int soonerIndex, int laterIndex);

    GoodRadioButton* GetNoHintRadioButton() const { return noHintRadioButton_.get(); }
    GoodRadioButton* GetSoonerRadioButton() const { return soonerRadioButton_.get(); }
    GoodRadioButton* GetLaterRadioButton() const { return laterRadioButton_.get(); }
    GoodComboBox* GetSoonerStrengthComboBox() const { return soonerStrengthComboBox_.get(); }
    GoodComboBox* GetLaterStrengthComboBox() const { return laterStrengthComboBox_.get(); }

private:
    std::unique_ptr<GoodRadioButton> noHintRadioButton_;
    std::unique_ptr<GoodRadioButton> soonerRadioButton_;
    std::unique_ptr<GoodRadioButton> laterRadioButton_;
    std::unique_ptr<GoodComboBox> soonerStrengthComboBox_;
    std::unique_ptr<GoodComboBox> laterStrengthComboBox_;
};

void onChangeOrderHintOkButtonClick(ButtonInfo* buttonInfo);
