#pragma once
// "Adjust stop time": the selected element's own stop time in an automatic
// animation, or the animation's default.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodComboBox;
class GoodLabel;
struct ButtonInfo;

class AdjustStopTimeWindow : public InterfaceWindow
{
public:
    AdjustStopTimeWindow();
    ~AdjustStopTimeWindow() override;

    // Builds the dialog for the first selected element of the current page.
    void Show();
    // Stores the choice in the element (looked up again) and closes.
    void OnOkButtonClick();
    // The time combos are enabled exactly when "Use the value below" is chosen.
    void OnUseDefaultChanged();

    GoodComboBox* GetUseDefaultComboBox() const { return useDefaultComboBox_.get(); }
    GoodComboBox* GetStopMinutesComboBox() const { return stopMinutesComboBox_.get(); }
    GoodComboBox* GetStopSecondsComboBox() const { return stopSecondsComboBox_.get(); }

private:
    std::unique_ptr<GoodLabel> titleLabel_;
    std::unique_ptr<GoodLabel> timeLabel_;
    std::unique_ptr<GoodComboBox> useDefaultComboBox_;
    std::unique_ptr<GoodComboBox> stopMinutesComboBox_;
    std::unique_ptr<GoodComboBox> stopSecondsComboBox_;
};

void onAdjustStopTimeOkButtonClick(ButtonInfo* buttonInfo);
