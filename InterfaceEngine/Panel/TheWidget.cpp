// The bottom panel's frame: the selectors, switching panels, the row buttons
// that the panels are built from, the General panel's selection display, and
// the refilling of the object lists when a book is set.
#include "InterfaceEngine/Panel/TheWidget.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Panel/ListSelector.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

#include <QtCore/QRect>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <string>

// Indexed by panel id, so slot 0 stays null. A non-empty vector is also what IsInitialized tests.
std::vector<std::unique_ptr<WidgetPanelInfo>> TheWidget::widgetPanels_;
std::vector<std::unique_ptr<ListSelector>> TheWidget::listSelectors_;
std::vector<std::unique_ptr<TalvermindBrush>> TheWidget::gradientBrushes_;
std::vector<std::unique_ptr<TalvermindColor>> TheWidget::colors_;
// Entry i is the selector of panel i + 1.
std::vector<ButtonInfo*> TheWidget::selectorButtons_;
WidgetPanelInfo* TheWidget::selectedWidgetPanel_ = nullptr;
std::unique_ptr<GoodMultiLineTextBox> TheWidget::textBoxOwner_;
GoodMultiLineTextBox* TheWidget::goodMultiLineTextBox_ = nullptr;
ButtonInfo* TheWidget::showArrowButtonInfo_ = nullptr;
ButtonInfo* TheWidget::generalWidgetPanelSelectorButtonInfo_ = nullptr;
int TheWidget::multiLineLeft_ = 0;
int TheWidget::multiLineRight_ = 0;
QWidget* TheWidget::parent_ = nullptr;
std::function<void(Page*, ListItem*)> TheWidget::OpenPageEditor;
std::function<void(Navigation*, ListItem*)> TheWidget::OpenNavigationEditor;
std::function<void(Data*, ListItem*)> TheWidget::OpenDataEditor;
std::function<void(int)> TheWidget::OpenElementDialog;
std::function<std::string()> TheWidget::ChooseImageFile;

namespace
{
double wh()
{
    return PrimaryWindow::GetWidgetHeight();
}

// Drops the fraction instead of rounding, so sizes added from several parts can come out a pixel
// or more below the same sum truncated once.
int part(double fraction)
{
    return static_cast<int>(fraction * wh());
}

struct SelectorRow
{
    QImage* icon;
    const char* tooltip;
    ButtonClickCallBack callBack;
};
} // namespace

void TheWidget::Initialize(QWidget* parent)
{
    // A repeated call tears the old panel down first; otherwise its windows and hooks would stay
    // behind the new ones.
    if (IsInitialized())
        Destroy();
    parent_ = parent ? parent : PrimaryWindow::GetHwnd();
    widgetPanels_.clear();

    // Selectors: General, Elements and Pages from the left; movements, Data
    // and Colors from the right.
    const int s = part(0.32);
    const int g = part(0.04);
    const int top = PrimaryWindow::GetHeight() - part(0.04) - s;
    // The order is fixed by the panel ids: row i opens panel i + 1, and both GetSelectorButton and
    // the fixed indexes 0 and 1 below count on it.
    const SelectorRow rows[] = {
        {Images::Image39, "General", OnGeneralWidgetSelectorButtonClick},
        {Images::Image40, "Elements", OnElementsWidgetSelectorButtonClick},
        {Images::Image41, "Pages", OnPagesWidgetSelectorButtonClick},
        {Images::Image42, "User defined movements", OnNavigationWidgetSelectorButtonClick},
        {Images::Image43, "Data", OnDataWidgetSelectorButtonClick},
        {Images::Image68, "Colors", OnColorsWidgetSelectorButtonClick},
    };
    selectorButtons_.clear();
    for (int i = 0; i < 6; ++i)
    {
        // Three selectors run from the left edge and three end near the right one. At panel height
        // 250, s is 80 and g is 10, so the left ones stand at 10, 100 and 190, and the right ones
        // at the window width minus 272, 182 and 92.
        int x = g + i * (s + g);
        if (i >= 3)
            x = PrimaryWindow::GetWidth() - 3 * s - 3 * g - part(0.008) + (i - 3) * (s + g);
        const int margin = part(0.04);
        ButtonInfo* button = ButtonCreator::CreateButton(
            parent_, x, top, s, s, rows[i].callBack, 6, true, nullptr, nullptr, nullptr, Images::Image46,
            Images::Image47, Images::Image48, rows[i].icon, s - 2 * margin, s - 2 * margin, margin, margin, "", 0, 0,
            false, Colors::Color1, false, nullptr, rows[i].tooltip, false, false, false, false);
        button->ExactBackground = true;
        selectorButtons_.push_back(button);
    }
    generalWidgetPanelSelectorButtonInfo_ = selectorButtons_[0];
    // Marks Elements as chosen, to match the panel that the last line of this method brings up.
    ButtonCreator::SelectButton(selectorButtons_[1]);

    // All panels must exist before they are filled, because addRowButton uses the looked-up panel
    // without a null check.
    for (int id = 1; id <= 6; ++id)
        createWidgetPanel(id);
    initializeGeneralWidgetPanel();
    initializeElementsWidgetPanel();
    initializePagesWidgetPanel();
    initializeNavigationWidgetPanel();
    initializeDataWidgetPanel();
    initializeColorsWidgetPanel();

    // Set only after the panels are built, since these handlers work on panel controls such as the
    // text box.
    InterfaceHooks::OnSelectedChanged = [] { OnSelectedChanged(); };
    InterfaceHooks::SelectAndFocusText = [] { SelectAndFocusText(); };
    InterfaceHooks::RefillDataList = [] { RefillDataList(); };
    InterfaceHooks::RefillPageList = [] { RefillPageList(); };
    InterfaceHooks::RefillMovementList = [] { RefillNavigationList(); };
    InterfaceHooks::SelectPageTile = [](Page* page) { SelectPageTile(page); };

    // The lists of the book that the engine already holds.
    RefillDataList();
    // No panel is selected yet, so the refills leave their lists hidden until the user opens the
    // panel concerned.
    RefillPageList();
    RefillNavigationList();
    ShowWidgetPanel(2);
}

void TheWidget::Destroy()
{
    // The hooks go first, so that the engine cannot call into a panel that is partly torn down.
    InterfaceHooks::OnSelectedChanged = nullptr;
    InterfaceHooks::SelectAndFocusText = nullptr;
    InterfaceHooks::RefillDataList = nullptr;
    InterfaceHooks::RefillPageList = nullptr;
    InterfaceHooks::RefillMovementList = nullptr;
    InterfaceHooks::SelectPageTile = nullptr;
    PrimaryWindow::SetTextWhiteBox(nullptr);
    // Forgotten before the lists and windows go, so that nothing later tries to hide controls that
    // no longer exist.
    selectedWidgetPanel_ = nullptr;
    listSelectors_.clear();
    // Slot 0 is null, hence the test. The text box's window is skipped because it is left to
    // textBoxOwner_, which must stay alive during the loop for the comparison and is reset right
    // after it.
    for (const auto& panel : widgetPanels_)
        if (panel)
            for (QWidget* window : panel->ChildWindows)
                if (!textBoxOwner_ || window != textBoxOwner_->GetHwnd())
                    delete window;
    textBoxOwner_.reset();
    goodMultiLineTextBox_ = nullptr;
    for (ButtonInfo* selector : selectorButtons_)
        delete selector->Hwnd;
    selectorButtons_.clear();
    // From here on IsInitialized is false and SelectAndFocusText returns at once.
    widgetPanels_.clear();
    gradientBrushes_.clear();
    colors_.clear();
    showArrowButtonInfo_ = nullptr;
    generalWidgetPanelSelectorButtonInfo_ = nullptr;
    parent_ = nullptr;
}

ButtonInfo* TheWidget::GetSelectorButton(int id)
{
    // Ids start at 1 while the vector starts at 0; with six selectors, 0 and 7 both give null.
    return id >= 1 && id <= static_cast<int>(selectorButtons_.size()) ? selectorButtons_[id - 1] : nullptr;
}

void TheWidget::createWidgetPanel(int id)
{
    // Grows the vector so that the id is the index: the first call, with id 1, makes two slots and
    // leaves slot 0 null.
    if (id >= static_cast<int>(widgetPanels_.size()))
        widgetPanels_.resize(id + 1);
    widgetPanels_[id] = std::make_unique<WidgetPanelInfo>();
    widgetPanels_[id]->Id = id;
}

WidgetPanelInfo* TheWidget::GetWidgetPanelInfo(int id)
{
    return id >= 0 && id < static_cast<int>(widgetPanels_.size()) ? widgetPanels_[id].get() : nullptr;
}

// Shared by both button rows, which differ here in top position, background images and text font.
// The panel with this id must already exist.
ButtonInfo* TheWidget::addRowButton(int id, int left, int top, bool isSecondRow, bool isSelectable, int group,
                                    const std::string& tooltip, QImage* icon, ButtonClickCallBack callBack,
                                    const std::string& text, bool isSelected, int iconMargin, bool isCheckBox)
{
    const int side = part(0.24);
    // A given iconMargin is in units of 1/250 of the panel height, and 0 stands for the default of
    // 0.04. At height 300, a margin of 15 becomes 18 pixels, which leaves a 36 pixel icon in the
    // 72 pixel button. Without an icon, the icon's size and margins are all 0.
    const int margin = iconMargin != 0 ? static_cast<int>(wh() * iconMargin / 250.0) : part(0.04);
    const int iconSide = icon ? side - 2 * margin : 0;
    ButtonInfo* button = ButtonCreator::CreateButton(
        parent_, left, top, side, side, callBack, group, isSelectable, nullptr, nullptr, nullptr,
        isSecondRow ? Images::Image97 : Images::Image49, isSecondRow ? Images::Image98 : Images::Image50,
        isSecondRow ? Images::Image99 : Images::Image51, icon, iconSide, iconSide, icon ? margin : 0,
        icon ? margin : 0, text, 0, 0, isSecondRow, Colors::Color1, false, isSecondRow ? Fonts::Font2Scaled : nullptr,
        tooltip, true, isCheckBox, false, false);
    // Hidden from birth; the button appears when its panel is shown.
    button->Hwnd->hide();
    button->ExactBackground = true;
    if (isSelected)
        ButtonCreator::SelectButton(button);
    // The order of these calls is the order of ChildWindows. OnSelectedChanged addresses the
    // General panel's controls by that position, so a button inserted in the middle shifts every
    // index after it.
    GetWidgetPanelInfo(id)->ChildWindows.push_back(button->Hwnd);
    return button;
}

ButtonInfo* TheWidget::addFirstRowButtonToPanel(int id, int left, bool isSelectable, int group,
                                                const std::string& tooltip, QImage* icon,
                                                ButtonClickCallBack callBack, const std::string& text,
                                                bool isSelected, int iconMargin, bool isCheckBox)
{
    // The same arithmetic as ItemsTop in ListSelectorGeometry, so the buttons line up with the top
    // edge of the tiles.
    const int top = part(0.06) + (PrimaryWindow::GetHeight() - static_cast<int>(wh()));
    return addRowButton(id, left, top, false, isSelectable, group, tooltip, icon, callBack, text, isSelected,
                        iconMargin, isCheckBox);
}

void TheWidget::addSecondRowButtonToPanel(int id, int left, bool isSelectable, int group,
                                          const std::string& tooltip, QImage* icon, ButtonClickCallBack callBack,
                                          const std::string& text, bool isSelected, int iconMargin, bool isCheckBox)
{
    // One row and a gap lower than the first row: at panel height 250 in a window 1000 high, the
    // rows start at 765 and 835. The whole sum is truncated once here, so at other heights the gap
    // can differ slightly; at 262 it is 12 pixels instead of 10.
    const int top = static_cast<int>(0.04 * wh() + (PrimaryWindow::GetHeight() - wh() + 0.06 * wh() + 0.24 * wh()));
    addRowButton(id, left, top, true, isSelectable, group, tooltip, icon, callBack, text, isSelected, iconMargin,
                 isCheckBox);
}

void TheWidget::ShowWidgetPanel(int id)
{
    WidgetPanelInfo* panel = GetWidgetPanelInfo(id);
    // An unknown id changes nothing: the panel that is up stays up.
    if (!panel)
        return;
    // General does not show all its controls, so it skips the loop below and lets
    // OnSelectedChanged choose. The panel must be recorded as selected before that call, which
    // otherwise returns without doing anything. The white box is set or cleared there as well.
    if (id == 1)
    {
        HideSelectedWidgetPanel();
        selectedWidgetPanel_ = panel;
        OnSelectedChanged();
        return;
    }
    PrimaryWindow::SetTextWhiteBox(nullptr);
    // Runs even when the same panel is asked for again, which is then hidden and shown anew.
    HideSelectedWidgetPanel();
    for (QWidget* window : panel->ChildWindows)
    {
        window->show();
        window->update();
    }
    if (panel->TheListSelector)
        panel->TheListSelector->Show();
    if (panel->SecondListSelector)
        panel->SecondListSelector->Show();
    selectedWidgetPanel_ = panel;
}

void TheWidget::HideSelectedWidgetPanel()
{
    if (!selectedWidgetPanel_)
        return;
    for (QWidget* window : selectedWidgetPanel_->ChildWindows)
        window->hide();
    if (selectedWidgetPanel_->TheListSelector)
        selectedWidgetPanel_->TheListSelector->Hide();
    if (selectedWidgetPanel_->SecondListSelector)
        selectedWidgetPanel_->SecondListSelector->Hide();
    // With no panel recorded, a second call does nothing and OnSelectedChanged ignores its
    // notices.
    selectedWidgetPanel_ = nullptr;
}

void TheWidget::setVisible(int index, bool isVisible)
{
    WidgetPanelInfo* general = GetWidgetPanelInfo(1);
    // Positions past the last control are ignored, so callers can run over a fixed range.
    if (index < static_cast<int>(general->ChildWindows.size()))
        general->ChildWindows[index]->setVisible(isVisible);
}

void TheWidget::showInTextBox(const std::string& text)
{
    // A box that already shows the text keeps its caret and its selected
    // part, so that a repeated notice does not disturb the user's typing.
    if (goodMultiLineTextBox_->GetText() != text)
        goodMultiLineTextBox_->SetText(text);
}

void TheWidget::OnSelectedChanged()
{
    // Notices that arrive while another panel is up are dropped. Nothing is lost, because
    // ShowWidgetPanel(1) calls this method again and reads the selection afresh.
    if (!selectedWidgetPanel_ || selectedWidgetPanel_->Id != 1)
        return;
    Page* page = InteractionEngine::GetPage();
    // Without a page the selection is empty and there is no branch, which leads to the last case
    // below.
    const std::vector<PageElement*> selected = page ? page->GetSelectedPageElements() : std::vector<PageElement*>();
    HyperConnectionBranch* branch = page ? page->GetSelectedBranch() : nullptr;

    const int h = part(0.66);
    const int b = static_cast<int>((wh() - h) / 2);
    // The box is centred in the strip: at panel height 250, h is 165 and b is 42, so it runs from
    // 207 to 43 pixels above the window's bottom. QRect takes its second corner as inside the
    // rectangle, hence the two subtractions of 1.
    auto whiteBox = [&] {
        return std::make_unique<QRect>(QPoint(multiLineLeft_ - part(0.04), PrimaryWindow::GetHeight() - b - h),
                                       QPoint(multiLineRight_ + part(0.04) - 1, PrimaryWindow::GetHeight() - b - 1));
    };
    if (selected.size() == 1)
    {
        PageElement* element = selected.front();
        for (int i = 0; i <= 16; ++i)
        {
            // For one element, controls 0 to 7 and 11 to 16 are shown, with 12 only while the
            // element has an image. Controls 3 to 6 are visible in all three cases.
            bool show = i <= 7 || i >= 11;
            if (i == 12)
                show = element->GetHasImage();
            if (i >= 8 && i <= 10)
                show = false;
            setVisible(i, show);
        }
        PrimaryWindow::SetTextWhiteBox(std::unique_ptr<QRect>(whiteBox()));
        showInTextBox(element->GetText());
    }
    else if (selected.empty() && branch)
    {
        for (int i = 0; i <= 16; ++i)
            setVisible(i, i >= 3 && i <= 10);
        PrimaryWindow::SetTextWhiteBox(std::unique_ptr<QRect>(whiteBox()));
        showInTextBox(branch->GetLabelText());
        if (branch->Connection)
        {
            // Makes the button mirror the connection's own flag. Without a connection the button
            // keeps its last state.
            showArrowButtonInfo_->IsSelected = branch->Connection->ShowArrow;
            showArrowButtonInfo_->Hwnd->update();
        }
    }
    else
    {
        for (int i = 0; i <= 16; ++i)
            setVisible(i, i <= 6);
        PrimaryWindow::SetTextWhiteBox(nullptr);
    }
}

void TheWidget::OnTextChanged()
{
    Page* page = InteractionEngine::GetPage();
    if (!page || !goodMultiLineTextBox_)
        return;
    const std::string text = goodMultiLineTextBox_->GetText();
    const std::vector<PageElement*>& selected = page->GetSelectedPageElements();
    // With several elements selected neither case applies and the typed text goes nowhere.
    if (selected.size() == 1)
    {
        // A key that changed nothing leaves the element (and the book) untouched.
        if (selected.front()->GetText() != text)
            selected.front()->SetText(text);
    }
    else if (selected.empty())
    {
        if (HyperConnectionBranch* branch = page->GetSelectedBranch())
            if (branch->GetLabelText() != text)
                branch->SetLabelText(text, true);
    }
}

void TheWidget::SelectAndFocusText()
{
    if (!IsInitialized())
        return;
    // The selector is marked and the panel switched in two separate steps, as Initialize does for
    // Elements.
    ButtonCreator::SelectButton(generalWidgetPanelSelectorButtonInfo_);
    // Must come before selectAll: it puts the current selection's text into the box, and replacing
    // the text afterwards would lose the marked range.
    ShowWidgetPanel(1);
    // The cast is unchecked, so the text box's window has to be a QPlainTextEdit.
    auto* edit = static_cast<QPlainTextEdit*>(goodMultiLineTextBox_->GetHwnd());
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
    // The keys go to the main window's box also where the system has given
    // them to no window yet (no window manager).
    edit->activateWindow();
}

QImage TheWidget::CreateObjectTilePicture(int number, const std::string& name)
{
    // Number 3 named Intro gives "3", an empty line and "Intro". ObjectTile builds the same
    // caption at the same size when it redraws a single tile, so a change here has to be made
    // there too, or a tile would change its look after a redraw.
    return InterfaceToolbox::ConvertTextToBitmap(std::to_string(number) + "\n\n" + name, part(0.336), part(0.72),
                                                 nullptr, false);
}

namespace
{
// Rebuilds one panel's list from the book's objects. It works for any type with GetNumber and
// GetName, and does nothing if the panel or its list does not exist.
template <typename Object>
void refill(int panelId, const std::vector<std::unique_ptr<Object>>& objects)
{
    WidgetPanelInfo* panel = TheWidget::GetWidgetPanelInfo(panelId);
    if (!panel || !panel->TheListSelector)
        return;
    ListSelector* list = panel->TheListSelector;
    list->Hide();
    list->Clear();
    bool isFirst = true;
    for (const auto& object : objects)
    {
        // The list receives a bare pointer while the book keeps ownership, so the list has to be
        // refilled before its tiles are used again once objects have been removed or the book
        // replaced. Only the first object passes true; an empty book leaves the list cleared.
        list->AddListItem(TheWidget::CreateObjectTilePicture(object->GetNumber(), object->GetName()), object.get(),
                          isFirst);
        isFirst = false;
    }
    // Showing the list of a panel that is not up would draw its tiles over the current panel.
    if (TheWidget::GetSelectedWidgetPanel() == panel)
        list->Show();
}
} // namespace

void TheWidget::RefillPageList()
{
    // Without a book the old tiles stay as they are; the list is not cleared.
    if (Book* book = InteractionEngine::GetBook())
        refill(3, book->GetPages());
}

void TheWidget::RefillNavigationList()
{
    if (Book* book = InteractionEngine::GetBook())
        refill(4, book->GetNavigations());
}

void TheWidget::RefillDataList()
{
    // The id must name the panel that holds this kind of object, since the template accepts any of
    // the three vectors for any panel.
    if (Book* book = InteractionEngine::GetBook())
        refill(5, book->GetData());
}

// This handler and the five after it ignore the button they are given. Each has its panel id
// written in, so it must stay in the matching row of the table in Initialize.
void OnGeneralWidgetSelectorButtonClick(ButtonInfo*)
{
    TheWidget::ShowWidgetPanel(1);
}

void OnElementsWidgetSelectorButtonClick(ButtonInfo*)
{
    TheWidget::ShowWidgetPanel(2);
}

void OnPagesWidgetSelectorButtonClick(ButtonInfo*)
{
    TheWidget::ShowWidgetPanel(3);
}

void OnNavigationWidgetSelectorButtonClick(ButtonInfo*)
{
    TheWidget::ShowWidgetPanel(4);
}

void OnDataWidgetSelectorButtonClick(ButtonInfo*)
{
    TheWidget::ShowWidgetPanel(5);
}

void OnColorsWidgetSelectorButtonClick(ButtonInfo*)
{
    TheWidget::ShowWidgetPanel(6);
}
