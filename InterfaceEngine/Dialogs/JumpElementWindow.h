#pragma once
// "Element jump behaviour": whether the selected element jumps to another
// element of its page in an automatic animation, and to which one.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>
#include <string>
#include <vector>

class GoodComboBox;
class GoodRadioButton;
class PageElement;
struct ButtonInfo;

class JumpElementWindow : public InterfaceWindow
{
public:
    JumpElementWindow();
    ~JumpElementWindow() override;

    void Show();
    // Stores the target (or none) in the element (looked up again) and closes.
    void OnOkButtonClick();
    // The element combo is enabled exactly when "Jumps to:" is checked.
    void OnRadioButtonClicked();

    // A candidate's entry: a space, the element id, a bar and the first 20
    // UTF-16 units of its text, with "..." when the text is longer.
    static std::string CandidateText(const PageElement& element);

    GoodRadioButton* GetNotJumpRadioButton() const { return notJumpRadioButton_.get(); }
    GoodRadioButton* GetJumpsToRadioButton() const { return jumpsToRadioButton_.get(); }
    GoodComboBox* GetJumpsToElementComboBox() const { return jumpsToElementComboBox_.get(); }
    // The candidates in combo order (the page's elements without the edited one).
    const std::vector<PageElement*>& GetJumpElements() const { return jumpElements_; }

private:
    std::unique_ptr<GoodRadioButton> notJumpRadioButton_;
    std::unique_ptr<GoodRadioButton> jumpsToRadioButton_;
    std::unique_ptr<GoodComboBox> jumpsToElementComboBox_;
    std::vector<PageElement*> jumpElements_;
};

void onJumpElementWindowOkButtonClick(ButtonInfo* buttonInfo);
