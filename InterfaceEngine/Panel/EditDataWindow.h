#pragma once
// "Edit data source": a data source's name and rows. Rows are added, removed
// and moved at once; OK stores the name and redraws the source's tile.
//
// Values are read and shown in the C locale whatever the user's locale: the
// point is the decimal separator, a leading minus is allowed.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>
#include <string>
#include <vector>

class Data;
class GoodLabel;
class GoodListView;
class GoodTextBox;
class ListItem;
struct ButtonInfo;

class EditDataWindow : public InterfaceWindow
{
public:
    EditDataWindow();
    ~EditDataWindow() override;

    // The caller turns the bottom band off and the top band on first.
    void Show(Data* data, ListItem* listItem);
    void OnOkButtonClick();
    void OnAddButtonClick();
    void OnRemoveButtonClick();
    void OnMoveUpButtonClick();
    void OnMoveDownButtonClick();

    // The checks of a new row, in order; an empty Text means the row may be
    // added with Value.
    struct RowCheck
    {
        std::string Text;
        std::string Caption;
        double Value = 0.0;
    };
    static RowCheck CheckNewRow(int rowCount, const std::string& name, const std::string& valueText);
    // The value rule: an optional minus, then digits with at most one point
    // that is neither first nor last; false for anything else.
    static bool ParseValue(const std::string& valueText, double* value);
    // Fixed point with six digits after the point: 12.5 gives "12.500000".
    static std::string ValueText(double value);

    GoodTextBox* GetNameTextBox() const { return nameTextBox_.get(); }
    GoodTextBox* GetAddRowNameTextBox() const { return addRowNameTextBox_.get(); }
    GoodTextBox* GetAddRowValueTextBox() const { return addRowValueTextBox_.get(); }
    GoodListView* GetRowsListView() const { return rowsListView_.get(); }

private:
    // The one selected line, or -1 for none or several.
    int singleSelectedLine() const;
    void selectLine(int line);
    void writeLine(int line);

    Data* data_ = nullptr;
    ListItem* listItem_ = nullptr;
    std::vector<std::unique_ptr<GoodLabel>> labels_;
    std::unique_ptr<GoodTextBox> nameTextBox_;
    std::unique_ptr<GoodTextBox> addRowNameTextBox_;
    std::unique_ptr<GoodTextBox> addRowValueTextBox_;
    std::unique_ptr<GoodListView> rowsListView_;
};

void onEditDataOkButtonClick(ButtonInfo* buttonInfo);
void onEditDataAddButtonClick(ButtonInfo* buttonInfo);
void onEditDataRemoveButtonClick(ButtonInfo* buttonInfo);
void onEditDataMoveUpButtonClick(ButtonInfo* buttonInfo);
void onEditDataMoveDownButtonClick(ButtonInfo* buttonInfo);
