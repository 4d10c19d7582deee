/*
 * Builds a dialog for editing one data source and keeps its list on screen in step with the data.
 * The button callbacks look up their dialog and forward to its handlers, which work on the data
 * pointer that Show stored. Line n of the list stands for row n of the data, so a selected line
 * number serves directly as a row index and each change must reach both sides. A new row passes
 * through CheckNewRow, which uses ParseValue, before it is added. Row changes take effect at once,
 * while the name is stored only by the OK handler.
 */
#include "InterfaceEngine/Panel/EditDataWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Data.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Panel/ObjectTile.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"
#include "InterfaceEngine/Toolkit/GoodListView.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <charconv>

// The constructor and destructor are defined here because the header only forward-declares the
// control classes, and destroying their unique_ptr members needs the complete types.
EditDataWindow::EditDataWindow() = default;
EditDataWindow::~EditDataWindow() = default;

// Checks the characters by hand first, then lets from_chars convert the text. On false, *value is
// left as it was.
bool EditDataWindow::ParseValue(const std::string& valueText, double* value)
{
    const std::size_t start = !valueText.empty() && valueText[0] == '-' ? 1 : 0;
    const std::size_t length = valueText.size() - start;
    // Refuses both an empty text and a lone "-".
    if (length == 0)
        return false;
    int points = 0;
    for (std::size_t i = start; i < valueText.size(); ++i)
    {
        const char c = valueText[i];
        if (c == '.')
        {
            // With start at 1 for a negative number, "-.5" is refused just like ".5", and "5."
            // fails on the last position; "-0.5" passes.
            if (++points > 1 || i == start || i == valueText.size() - 1)
                return false;
        }
        else if (c < '0' || c > '9')
        {
            return false;
        }
    }
    // The conversion starts at the minus, not at start, since from_chars reads the sign itself. It
    // ignores the locale, and a number too large for a double comes back as an error.
    double parsed = 0.0;
    const char* first = valueText.data();
    const char* last = first + valueText.size();
    const auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::fixed);
    if (error != std::errc() || end != last)
        return false;
    // "-0" is zero.
    *value = parsed + 0.0;
    return true;
}

// The buffer holds any finite double: the largest has 309 digits before the point, and the sign,
// the point and six decimals bring that to 317 characters.
std::string EditDataWindow::ValueText(double value)
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Returns at the first check that fails, so the user sees one message at a time. The row limit
// comes first: with 10 rows present, the name and value are not looked at.
EditDataWindow::RowCheck EditDataWindow::CheckNewRow(int rowCount, const std::string& name,
                                                     const std::string& valueText)
{
    RowCheck check;
    if (rowCount >= 10)
        return {"You can have at most 10 rows in each data source. This would be 11.", "No 11", 0.0};
    if (name.empty())
        return {"Please enter a a name for the row", "", 0.0};
    if (InterfaceToolbox::Utf8WideStringLength(name) > 20)
        return {"Name of the row can be at most 20 characters", "", 0.0};
    if (InterfaceToolbox::Utf8WideStringLength(valueText) > 20)
        return {"Value of the row can be at most 20 characters", "", 0.0};
    if (!ParseValue(valueText, &check.Value))
        return {"Please enter a valid number for value", "", 0.0};
    // The length limit does not bound the value: "99999999999" has only 11 characters but is
    // refused here. Exactly 1,000,000,000 is accepted, as is its negative.
    if (check.Value > 1e9)
        return {"Value should be at most 1,000,000,000", "", 0.0};
    if (check.Value < -1e9)
        return {"Value should be at least -1,000,000,000", "", 0.0};
    return check;
}

// Fills the window from data, which may be null: the name and the list then start empty and the
// row buttons do nothing. Both pointers are kept without ownership and used by later clicks, so
// they must stay valid while the window is open.
void EditDataWindow::Show(Data* data, ListItem* listItem)
{
    using S = DialogSupport;
    data_ = data;
    listItem_ = listItem;
    SetBottomLeft();
    whiteBoxes_.push_back(S::PickBox(S::Box(170, 30, 770, 80), S::Box(115, 30, 515, 70)));
    whiteBoxes_.push_back(S::PickBox(S::Box(210, 100, 810, 150), S::Box(140, 100, 540, 140)));
    whiteBoxes_.push_back(S::PickBox(S::Box(210, 170, 560, 220), S::Box(140, 170, 540, 210)));
    InterfaceWindow::Show(S::Pick(950, 900), 700, "EditDataWindow", "Edit data source", nullptr, 100);
    dialoglookup::Attach(this);
    QWidget* window = GetHwnd();

    const auto addLabel = [&](const std::string& text, int top, int width) {
        labels_.push_back(std::make_unique<GoodLabel>());
        labels_.back()->Show(window, 20, top, width, 50, true);
        labels_.back()->SetText(text);
    };
    const auto addTextBox = [&](int left, int top, int width) {
        auto box = std::make_unique<GoodTextBox>();
        box->Show(window, left, top, width, S::Pick(30, 20), true);
        return box;
    };

    addLabel("Data name:", 40, S::Pick(155, 100));
    nameTextBox_ = addTextBox(S::Pick(180, 125), 40, S::Pick(580, 380));
    nameTextBox_->SetText(data ? data->GetName() : std::string());
    nameTextBox_->SetTextLimit(20);
    ButtonCreator::CreateSimpleButton(window, S::Pick(790, 535), 30, 140, onEditDataOkButtonClick, "Ok", false);

    addLabel("New row name:", 110, S::Pick(195, 125));
    addRowNameTextBox_ = addTextBox(S::Pick(220, 150), 110, S::Pick(580, 380));
    addRowNameTextBox_->SetTextLimit(20);
    addLabel("New row value:", 180, S::Pick(195, 125));
    addRowValueTextBox_ = addTextBox(S::Pick(220, 150), 180, S::Pick(330, 380));
    addRowValueTextBox_->SetTextLimit(20);
    ButtonCreator::CreateSimpleButton(window, S::Pick(580, 560), 170, 200, onEditDataAddButtonClick, "Add new row",
                                      false);

    rowsListView_ = std::make_unique<GoodListView>();
    rowsListView_->Show(window, 20, 250, 850, 300, true);
    // Several lines can be selected at once, which is why the remove and move handlers go through
    // singleSelectedLine.
    rowsListView_->GetTreeWidget()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rowsListView_->AddColumn(0, "Name", 500);
    rowsListView_->AddColumn(1, "Value", 300);
    if (data)
    {
        for (const auto& row : data->GetRows())
        {
            // The current row count is the index of the line about to be appended, so the lines
            // follow the order of the data's rows.
            const int line = rowsListView_->NumberOfRows();
            rowsListView_->AddRow(line, row->Name);
            rowsListView_->SetText(line, 1, ValueText(row->Value));
        }
    }

    ButtonCreator::CreateSimpleButton(window, 20, 570, 200, onEditDataRemoveButtonClick, "Remove row", false);
    ButtonCreator::CreateSimpleButton(window, 240, 570, 200, onEditDataMoveUpButtonClick, "Move row up", false);
    ButtonCreator::CreateSimpleButton(window, 460, 570, 200, onEditDataMoveDownButtonClick, "Move row down", false);

    // Selecting the whole name lets the user's first keystroke replace it.
    if (auto* edit = qobject_cast<QLineEdit*>(nameTextBox_->GetHwnd()))
        edit->selectAll();
    nameTextBox_->GetHwnd()->setFocus();
}

// Adds the row to the data and then to the list. When a check fails, neither changes and the typed
// texts stay in their boxes for correction; they are emptied only after a row was added.
void EditDataWindow::OnAddButtonClick()
{
    if (!data_)
        return;
    const std::string name = addRowNameTextBox_->GetText();
    const RowCheck check =
        CheckNewRow(static_cast<int>(data_->GetRows().size()), name, addRowValueTextBox_->GetText());
    if (!check.Text.empty())
    {
        MessageBox::FancyMessageBox(GetHwnd(), check.Text, check.Caption, MessageBox::OK);
        return;
    }
    data_->AddRow(name, check.Value);
    const int line = rowsListView_->NumberOfRows();
    rowsListView_->AddRow(line, name);
    rowsListView_->SetText(line, 1, ValueText(check.Value));
    addRowNameTextBox_->SetText("");
    addRowValueTextBox_->SetText("");
    addRowNameTextBox_->GetHwnd()->setFocus();
    // The size is read after the addition, so the notice appears when the eighth row goes in, and
    // not for the ninth or tenth.
    if (data_->GetRows().size() == 8)
    {
        MessageBox::FancyMessageBox(GetHwnd(),
                                    "You have 8 rows in this data source.\r\nYou can have at most 10 rows in each "
                                    "data source.",
                                    "Attention", MessageBox::OK);
    }
}

int EditDataWindow::singleSelectedLine() const
{
    QTreeWidget* tree = rowsListView_->GetTreeWidget();
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.size() == 1 ? tree->indexOfTopLevelItem(selected[0]) : -1;
}

// Clears the old selection first, because the list would otherwise keep several lines selected. A
// line outside the list just leaves nothing selected.
void EditDataWindow::selectLine(int line)
{
    QTreeWidget* tree = rowsListView_->GetTreeWidget();
    tree->clearSelection();
    if (QTreeWidgetItem* item = tree->topLevelItem(line))
    {
        item->setSelected(true);
        // NoUpdate moves the keyboard position to the line without touching the selection set just
        // above.
        tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
}

// Copies a row's name and value from the data over the line's two cells, so a move needs no list
// items taken out or inserted.
void EditDataWindow::writeLine(int line)
{
    if (const DataRow* row = data_->GetRow(line))
    {
        rowsListView_->SetText(line, 0, row->Name);
        rowsListView_->SetText(line, 1, ValueText(row->Value));
    }
}

// The data decides first, as it can refuse to remove a row; the list line goes only after it
// agreed, which keeps line and row numbers matched.
void EditDataWindow::OnRemoveButtonClick()
{
    const int line = singleSelectedLine();
    if (!data_ || line < 0)
        return;
    if (!data_->RemoveRow(line))
    {
        MessageBox::FancyMessageBox(GetHwnd(),
                                    "This data source row is used in a user-defined movement. Cannot remove a data "
                                    "source row that is used in a user-defined movement.",
                                    "Data source row in use. Cannot remove.", MessageBox::OK);
        return;
    }
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete rowsListView_->GetTreeWidget()->takeTopLevelItem(line);
}

void EditDataWindow::OnMoveUpButtonClick()
{
    const int line = singleSelectedLine();
    // Covers the top line (0) as well as no single selection (-1).
    if (!data_ || line <= 0)
        return;
    data_->MoveRowUp(line);
    writeLine(line - 1);
    writeLine(line);
    selectLine(line - 1);
}

void EditDataWindow::OnMoveDownButtonClick()
{
    const int line = singleSelectedLine();
    if (!data_ || line < 0 || line >= rowsListView_->NumberOfRows() - 1)
        return;
    data_->MoveRowDown(line);
    writeLine(line + 1);
    writeLine(line);
    selectLine(line + 1);
}

// Stores the name before redrawing the tile, because the redraw reads it back from the data.
// Without a data source the window simply closes.
void EditDataWindow::OnOkButtonClick()
{
    if (data_)
    {
        data_->SetName(nameTextBox_->GetText());
        ObjectTile::Redraw(listItem_, data_->GetNumber(), data_->GetName());
    }
    Close();
}

// The button callbacks are free functions that receive only the button, so each finds its dialog
// from it and does nothing when the lookup gives null.
void onEditDataOkButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditDataWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}

void onEditDataAddButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditDataWindow>(buttonInfo))
        dialog->OnAddButtonClick();
}

void onEditDataRemoveButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditDataWindow>(buttonInfo))
        dialog->OnRemoveButtonClick();
}

void onEditDataMoveUpButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditDataWindow>(buttonInfo))
        dialog->OnMoveUpButtonClick();
}

void onEditDataMoveDownButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditDataWindow>(buttonInfo))
        dialog->OnMoveDownButtonClick();
}
