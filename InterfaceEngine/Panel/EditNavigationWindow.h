#pragma once
// "Edit movement": a user-defined movement's name, elements, highlighted data
// row, transition and stop times and note. "Select and show" and "Change to
// selection" act at once; OK stores the rest and redraws the movement's tile.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>
#include <string>
#include <vector>

class GoodComboBox;
class GoodLabel;
class GoodTextBox;
class ListItem;
class Navigation;
struct ButtonInfo;

class EditNavigationWindow : public InterfaceWindow
{
public:
    EditNavigationWindow();
    ~EditNavigationWindow() override;

    void Show(Navigation* navigation, ListItem* listItem);
    void OnOkButtonClick();
    void OnSelectAndShowButtonClick();
    void OnChangeToSelectionButtonClick();
    // Refuses the close request while a required data row is not chosen.
    bool InstanceWindowProcedure(QEvent* event) override;

    // The data-row entries of a movement: " None" and a space before each row
    // name of the data source of its one element, or " Not applicable".
    static std::vector<std::string> DataRowEntries(const Navigation& navigation);
    // The entry of the movement's row (by CreationIndex), else 0.
    static int DataRowEntry(const Navigation& navigation);
    // The movement frames one element whose shape needs data and whose data
    // source has rows: one of them must be chosen.
    static bool IsDataRowRequired(const Navigation& navigation);

    GoodTextBox* GetNameTextBox() const { return nameTextBox_.get(); }
    GoodComboBox* GetDataRowComboBox() const { return dataRowComboBox_.get(); }
    GoodComboBox* GetTransitionMinutesComboBox() const { return transitionMinutesComboBox_.get(); }
    GoodComboBox* GetTransitionSecondsComboBox() const { return transitionSecondsComboBox_.get(); }
    GoodComboBox* GetStopMinutesComboBox() const { return stopMinutesComboBox_.get(); }
    GoodComboBox* GetStopSecondsComboBox() const { return stopSecondsComboBox_.get(); }
    GoodTextBox* GetNoteTextBox() const { return noteTextBox_.get(); }

private:
    void fillDataRows(int selectedEntry);
    // True (after telling the user) when a required row is not chosen.
    bool isMissingRequiredRow();

    Navigation* navigation_ = nullptr;
    ListItem* listItem_ = nullptr;
    std::vector<std::unique_ptr<GoodLabel>> labels_;
    std::unique_ptr<GoodTextBox> nameTextBox_;
    std::unique_ptr<GoodComboBox> dataRowComboBox_;
    std::unique_ptr<GoodComboBox> transitionMinutesComboBox_;
    std::unique_ptr<GoodComboBox> transitionSecondsComboBox_;
    std::unique_ptr<GoodComboBox> stopMinutesComboBox_;
    std::unique_ptr<GoodComboBox> stopSecondsComboBox_;
    std::unique_ptr<GoodTextBox> noteTextBox_;
};

void onEditNavigationOkButtonClick(ButtonInfo* buttonInfo);
void onEditNavigationSelectAndShowButtonClick(ButtonInfo* buttonInfo);
void onEditNavigationChangeToSelectionButtonClick(ButtonInfo* buttonInfo);
