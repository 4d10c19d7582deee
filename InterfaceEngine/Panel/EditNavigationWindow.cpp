/*
 * Edits one movement in a window that reads it once in Show and writes most of it back only in
 * OnOkButtonClick. The data row list ties the methods together: entry 0 means no row, and entry n
 * means the row at position n - 1 of the data source of the movement's single element. The
 * movement itself holds a row's CreationIndex, so DataRowEntry translates on the way in and
 * OnOkButtonClick on the way out. A new set of elements brings another list, so
 * OnChangeToSelectionButtonClick refills it. OK and the close event share one check, which keeps
 * the window open while a required row is missing.
 */
#include "InterfaceEngine/Panel/EditNavigationWindow.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Data.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Panel/ObjectTile.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLineEdit>

namespace
{
// The data source of the movement's one element, or null.
Data* singleElementData(const Navigation& navigation)
{
    // No elements, several elements, a null element and an element without data all give null, so
    // callers treat these cases alike as having no rows to offer.
    const std::vector<PageElement*>& elements = navigation.GetPageElements();
    return elements.size() == 1 && elements[0] ? elements[0]->GetData() : nullptr;
}
} // namespace

EditNavigationWindow::EditNavigationWindow() = default;
EditNavigationWindow::~EditNavigationWindow() = default;

// The leading " None" shifts each row by one: rows A and B give " None", " A", " B", so row 0 is
// entry 1. DataRowEntry and OnOkButtonClick depend on this offset and on the order of GetRows().
std::vector<std::string> EditNavigationWindow::DataRowEntries(const Navigation& navigation)
{
    const Data* data = singleElementData(navigation);
    if (!data)
        return {" Not applicable"};
    std::vector<std::string> entries = {" None"};
    for (const auto& row : data->GetRows())
        entries.push_back(" " + row->Name);
    return entries;
}

// Compares CreationIndex, not position. With rows whose CreationIndex is 4, 7 and 9 and a stored
// 7, the match is at i = 1 and the result is entry 2. A negative stored index, or one that no row
// carries any longer, falls back to entry 0.
int EditNavigationWindow::DataRowEntry(const Navigation& navigation)
{
    const Data* data = singleElementData(navigation);
    if (!data || navigation.GetDataRowIndex() < 0)
        return 0;
    const auto& rows = data->GetRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->CreationIndex == navigation.GetDataRowIndex())
            return static_cast<int>(i) + 1;
    return 0;
}

bool EditNavigationWindow::IsDataRowRequired(const Navigation& navigation)
{
    const Data* data = singleElementData(navigation);
    // Non-null data proves that the movement has exactly one non-null element, so index 0 exists
    // here.
    const PageElement* element = data ? navigation.GetPageElements()[0] : nullptr;
    return element && element->TheElement && element->TheElement->RequiresData && !data->GetRows().empty();
}

// Both pointers are kept for the button handlers and are not owned, so the movement and its tile
// must outlive the window's use of them. A null movement is accepted: the texts stay empty, the
// row list has no entries, and OK then just closes.
void EditNavigationWindow::Show(Navigation* navigation, ListItem* listItem)
{
    using S = DialogSupport;
    navigation_ = navigation;
    listItem_ = listItem;
    SetBottomLeft();
    whiteBoxes_.push_back(S::PickBox(S::Box(230, 30, 830, 80), S::Box(150, 30, 550, 70)));
    whiteBoxes_.push_back(S::PickBox(S::Box(100, 380, 850, 430), S::Box(70, 380, 620, 420)));
    InterfaceWindow::Show(S::Pick(900, 700), 600, "EditNavigationWindow", "Edit movement", nullptr, 100);
    dialoglookup::Attach(this);
    // The window handle is read only after the base class Show, because every control below is
    // created as its child.
    QWidget* window = GetHwnd();

    const auto addLabel = [&](const std::string& text, int left, int top, int width) {
        // labels_ owns the labels, which have to live on after this function returns.
        labels_.push_back(std::make_unique<GoodLabel>());
        labels_.back()->Show(window, left, top, width, 50, true);
        labels_.back()->SetText(text);
    };

    addLabel("Movement name:", 20, 40, 200);
    nameTextBox_ = std::make_unique<GoodTextBox>();
    nameTextBox_->Show(window, S::Pick(240, 160), 40, S::Pick(580, 380), S::Pick(30, 20), true);
    nameTextBox_->SetText(navigation ? navigation->GetName() : std::string());
    nameTextBox_->SetTextLimit(20);

    addLabel("Elements:", 20, 110, S::Pick(125, 85));
    ButtonCreator::CreateSimpleButton(window, S::Pick(150, 110), 100, 250, onEditNavigationSelectAndShowButtonClick,
                                      "Select and show", false);
    ButtonCreator::CreateSimpleButton(window, S::Pick(430, 390), 100, 270,
                                      onEditNavigationChangeToSelectionButtonClick, "Change to selection", false);

    addLabel("Data source row:", 20, 180, S::Pick(200, 125));
    dataRowComboBox_ = std::make_unique<GoodComboBox>();
    dataRowComboBox_->Show(window, S::Pick(230, 150), 176, 400, 200, true);
    // navigation_ is already set at this point, and fillDataRows reads its entries from there.
    fillDataRows(navigation ? DataRowEntry(*navigation) : 0);

    addLabel("Transition time (Minute:Second):", 20, 250, 400);
    transitionMinutesComboBox_ = std::make_unique<GoodComboBox>();
    transitionMinutesComboBox_->Show(window, S::Pick(400, 255), 246, 120, 200, true);
    transitionSecondsComboBox_ = std::make_unique<GoodComboBox>();
    transitionSecondsComboBox_->Show(window, S::Pick(540, 395), 246, 120, 200, true);

    addLabel("Stop time (Minute:Second):", 20, 320, 400);
    stopMinutesComboBox_ = std::make_unique<GoodComboBox>();
    stopMinutesComboBox_->Show(window, S::Pick(340, 220), 316, 120, 200, true);
    stopSecondsComboBox_ = std::make_unique<GoodComboBox>();
    stopSecondsComboBox_->Show(window, S::Pick(480, 360), 316, 120, 200, true);

    // The entry index doubles as the number, which works because the range starts at 0: a stop
    // time of 5 seconds selects entry 5, and OnOkButtonClick stores the index unchanged. Starting
    // the range elsewhere would shift each loaded and saved time. The lists are filled before a
    // selection is made in them.
    for (GoodComboBox* combo : {transitionMinutesComboBox_.get(), transitionSecondsComboBox_.get(),
                                stopMinutesComboBox_.get(), stopSecondsComboBox_.get()})
        S::FillNumbers(*combo, 0, 59);
    if (navigation)
    {
        transitionMinutesComboBox_->SetCurSel(navigation->GetTransitionMinutes());
        transitionSecondsComboBox_->SetCurSel(navigation->GetTransitionSeconds());
        stopMinutesComboBox_->SetCurSel(navigation->GetStopMinutes());
        stopSecondsComboBox_->SetCurSel(navigation->GetStopSeconds());
    }

    addLabel("Note:", 20, 390, 200);
    noteTextBox_ = std::make_unique<GoodTextBox>();
    noteTextBox_->Show(window, S::Pick(110, 80), 390, S::Pick(730, 530), S::Pick(30, 20), true);
    noteTextBox_->SetText(navigation ? navigation->GetNote() : std::string());
    noteTextBox_->SetTextLimit(25);

    ButtonCreator::CreateSimpleButton(window, S::Pick(350, 250), 460, 200, onEditNavigationOkButtonClick, "Ok",
                                      false);

    // With the whole name selected and focused, typing replaces it at once. The cast gives null if
    // the control is not a QLineEdit, and then only the focus is set.
    if (auto* edit = qobject_cast<QLineEdit*>(nameTextBox_->GetHwnd()))
        edit->selectAll();
    nameTextBox_->GetHwnd()->setFocus();
}

// Emptying the list first lets this run again after the elements change without piling up old
// entries. The selection is set last because it refers to an entry that must already exist.
void EditNavigationWindow::fillDataRows(int selectedEntry)
{
    dataRowComboBox_->ResetContent();
    if (!navigation_)
        return;
    for (const std::string& entry : DataRowEntries(*navigation_))
        dataRowComboBox_->AddString(entry);
    dataRowComboBox_->SetCurSel(selectedEntry);
}

bool EditNavigationWindow::isMissingRequiredRow()
{
    // Entry 0 and a negative "nothing selected" both count as not chosen. The message appears only
    // after all three tests, so callers can use this as a plain condition, but each failing call
    // shows it again.
    if (!navigation_ || dataRowComboBox_->GetCurSel() > 0 || !IsDataRowRequired(*navigation_))
        return false;
    MessageBox::FancyMessageBox(GetHwnd(), "Please select a data source row.", "Attention", MessageBox::OK);
    return true;
}

void EditNavigationWindow::OnOkButtonClick()
{
    if (!navigation_)
    {
        Close();
        return;
    }
    // Checked before the first setter, so a refused OK leaves the movement untouched.
    if (isMissingRequiredRow())
        return;
    const int entry = dataRowComboBox_->GetCurSel();
    // -1 stands for no row. Otherwise the entry is turned back into a position and then into that
    // row's CreationIndex: with CreationIndex values 4, 7 and 9, entry 2 gives position 1 and
    // stores 7. The bounds test covers " Not applicable", where data is null, and a list longer
    // than the present rows.
    int dataRowIndex = -1;
    const Data* data = singleElementData(*navigation_);
    if (entry >= 1 && data && entry - 1 < static_cast<int>(data->GetRows().size()))
        dataRowIndex = data->GetRows()[static_cast<std::size_t>(entry - 1)]->CreationIndex;
    navigation_->SetDataRowIndex(dataRowIndex);
    navigation_->SetName(nameTextBox_->GetText());
    navigation_->SetTransitionMinutes(transitionMinutesComboBox_->GetCurSel());
    navigation_->SetTransitionSeconds(transitionSecondsComboBox_->GetCurSel());
    navigation_->SetStopMinutes(stopMinutesComboBox_->GetCurSel());
    navigation_->SetStopSeconds(stopSecondsComboBox_->GetCurSel());
    navigation_->SetNote(noteTextBox_->GetText());
    // Comes after SetName, since the tile is redrawn with the name read back from the movement.
    ObjectTile::Redraw(listItem_, navigation_->GetNumber(), navigation_->GetName());
    // A close event raised here meets the same row check in InstanceWindowProcedure, which passes
    // because the selection has not changed.
    Close();
}

void EditNavigationWindow::OnSelectAndShowButtonClick()
{
    if (!navigation_)
        return;
    const std::vector<PageElement*>& elements = navigation_->GetPageElements();
    if (elements.empty() || !elements[0]->GetPage())
    {
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), "No elements assigned to this movement", "Attention",
                                    MessageBox::OK);
        return;
    }
    // The first element's page stands for the whole movement; the pages of the other elements are
    // not looked at.
    Page* page = elements[0]->GetPage();
    // The old selection on the page is cleared first, so that afterwards just the movement's
    // elements are selected there.
    for (auto& element : page->PageElements)
        element->SetIsSelected(false);
    for (PageElement* element : elements)
        element->SetIsSelected(true);
    // Has to be worked out before SetPage, after which the current page would be expected to equal
    // this one and the tile hook would be skipped.
    const bool isOtherPage = page != InteractionEngine::GetPage();
    InteractionEngine::SetPage(page);
    InteractionEngine::FocusTo(elements);
    // The page list follows the page shown, so that its buttons act on it.
    if (isOtherPage)
        InterfaceHooks::Call(InterfaceHooks::SelectPageTile, page);
    // Reported once, after all the selection flags and the page are final, so listeners don't see
    // a half-changed selection.
    InterfaceHooks::Call(InterfaceHooks::OnSelectedChanged);
}

void EditNavigationWindow::OnChangeToSelectionButtonClick()
{
    Page* page = InteractionEngine::GetPage();
    if (!navigation_ || !page)
        return;
    const std::vector<PageElement*>& selected = page->GetSelectedPageElements();
    // Exactly 100 elements pass; 101 are refused. On either refusal the movement keeps its former
    // elements and row.
    if (selected.size() > 100)
    {
        MessageBox::FancyMessageBox(GetHwnd(),
                                    "Each user-defined movement can point to at most 100 elements. You have more "
                                    "than 100 elements selected.",
                                    "More than 100", MessageBox::OK);
        return;
    }
    if (selected.empty())
    {
        MessageBox::FancyMessageBox(GetHwnd(), "Please select an element (or elements) first", "Attention",
                                    MessageBox::OK);
        return;
    }
    // The movement gets its own vector of pointers, so later changes to the page's selection list
    // don't alter it. The elements themselves are not copied.
    navigation_->SetPageElements(std::vector<PageElement*>(selected.begin(), selected.end()));
    // The stored row belonged to the former elements' data source, so it is dropped, and the list
    // restarts at entry 0. If the new element requires a row, OK and closing are refused until one
    // is picked.
    navigation_->SetDataRowIndex(-1);
    fillDataRows(0);
}

bool EditNavigationWindow::InstanceWindowProcedure(QEvent* event)
{
    // The visibility test lets a hidden window close without a prompt. The row check stands last
    // because it can open a message box, which must not happen for other events.
    if (event->type() == QEvent::Close && GetHwnd() && GetHwnd()->isVisible() && isMissingRequiredRow())
    {
        // Ignoring the event keeps the Qt window open, and returning here keeps the base class
        // from handling the close.
        event->ignore();
        return true;
    }
    return InterfaceWindow::InstanceWindowProcedure(event);
}

// The callback receives just the button's record, so the dialog is looked up from it. A failed
// lookup makes the click do nothing. The dialog is not used again after its handler, which may
// have closed it.
void onEditNavigationOkButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditNavigationWindow>(buttonInfo))
        dialog->OnOkButtonClick();
}

void onEditNavigationSelectAndShowButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditNavigationWindow>(buttonInfo))
        dialog->OnSelectAndShowButtonClick();
}

void onEditNavigationChangeToSelectionButtonClick(ButtonInfo* buttonInfo)
{
    if (auto* dialog = dialoglookup::FromButton<EditNavigationWindow>(buttonInfo))
        dialog->OnChangeToSelectionButtonClick();
}
