// The Elements, Pages, User-defined movements, Data and Colors panels: the
// size buttons and the shape palette, the object lists with their add,
// delete, reorder, edit and apply buttons, the gradient styles and colours.
#include "InterfaceEngine/Panel/TheWidget.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "BaseEngine/SvgToolbox.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementGroup.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Panel/ListSelector.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <cmath>
#include <string>

namespace
{
// Fills panels 2 to 6 with buttons and lists, and keeps the book's pages, movements and data
// sources in step with the tiles that stand for them. Each tile carries an untyped pointer to its
// object, which the handlers cast back according to the panel number. Adding goes to the book
// first and then to the list; removing and reordering go to the list first, and the book follows
// only if the list agrees. The lists belong to listSelectors_, while the panels hold plain
// pointers to them.
constexpr int kMaximumObjects = 100;
// Reaching this count shows a notice but blocks nothing. The message texts below spell out 80, 100
// and 101 themselves, so a changed limit needs new wording as well.
constexpr int kNoticeObjects = 80;
constexpr int kMaximumNavigationElements = 100;
const char* const kNoName = "No Name Yet";

double wh()
{
    return PrimaryWindow::GetWidgetHeight();
}

int part(double fraction)
{
    return static_cast<int>(fraction * wh());
}

// Gives the left edge of a button column counted from 0. At widget height 120 the columns start at
// 9, 41, 73 and 105. Each part is truncated separately, as in the General panel, so the columns of
// both panels line up.
int buttonX(int index)
{
    return part(0.08) + index * (part(0.24) + part(0.04));
}

void message(const std::string& text, const std::string& caption)
{
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::OK);
}

// Any answer other than yes, including closing the box if that yields another result, counts as a
// refusal.
bool askToDelete(const std::string& what)
{
    return MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), "Are you sure you want to delete this " + what + "?",
                                       "Warning", MessageBox::YES_NO) == MessageBox::ID_YES;
}

// Null when the panel does not exist or has no list yet. It reaches the first list only; the
// colour list of panel 6 is held in SecondListSelector.
ListSelector* listOf(int panelId)
{
    WidgetPanelInfo* panel = TheWidget::GetWidgetPanelInfo(panelId);
    return panel ? panel->TheListSelector : nullptr;
}

// The cast is not checked at run time, so Object must be the type stored in that panel's tiles:
// Page for 3, Navigation for 4, Data for 5. A wrong pairing compiles and then misreads memory. A
// non-null result also proves that listOf(panelId) is not null, which the move handlers rely on.
template <typename Object>
Object* selectedObject(int panelId)
{
    ListSelector* list = listOf(panelId);
    return list && list->SelectedItem ? static_cast<Object*>(list->SelectedItem->Value) : nullptr;
}

// Takes the object from the tile of the button that was clicked, not from the list's current
// selection. The type rule of selectedObject applies here too. A null button or one without a tile
// gives null, and the handlers then do nothing.
template <typename Object>
Object* valueOf(ButtonInfo* buttonInfo)
{
    return buttonInfo && buttonInfo->TheListItem ? static_cast<Object*>(buttonInfo->TheListItem->Value) : nullptr;
}

// Appends the object's tile selected, shows the list and scrolls to its end.
void appendTile(int panelId, void* object, int number, const std::string& name)
{
    ListSelector* list = listOf(panelId);
    list->AddListItem(TheWidget::CreateObjectTilePicture(number, name), object, true);
    list->Show();
    list->MoveToRightEnd();
}

std::string limitText(const std::string& what)
{
    return "You can have at most 100 " + what + " in each Talvermind book. This would be 101.";
}

std::string noticeText(const std::string& what)
{
    return "You have 80 " + what + " in this Talvermind book.\r\nYou can have at most 100 " + what +
           " in each Talvermind book.";
}
} // namespace

// The palette offers the elements of the library's first group and starts with the first of them
// selected. Without a library, or with no groups in it, the palette is still created but stays
// empty. Medium is the size button created as selected.
void TheWidget::initializeElementsWidgetPanel()
{
    addSecondRowButtonToPanel(2, buttonX(0), true, 10, "Small", nullptr, OnSmallSizeButtonClicked, "S", false, 0,
                              false);
    addSecondRowButtonToPanel(2, buttonX(1), true, 10, "Medium", nullptr, OnMediumSizeButtonClicked, "M", true, 0,
                              false);
    addSecondRowButtonToPanel(2, buttonX(2), true, 10, "Large", nullptr, OnLargeSizeButtonClicked, "L", false, 0,
                              false);
    addSecondRowButtonToPanel(2, buttonX(3), true, 10, "X Large", nullptr, OnXLargeSizeButtonClicked, "XL", false, 0,
                              false);
    auto palette = std::make_unique<ListSelector>(ListItemType::Small, 11, OnElementsListSelectedChanged, 0, -1,
                                                  parent_);
    palette->IsDragAndDrop = true;
    if (StandardElementLibrary* library = InteractionEngine::TheStandardElementLibrary)
        if (!library->ElementGroups.empty())
        {
            bool isFirst = true;
            for (const auto& element : library->ElementGroups.front()->Elements)
            {
                // The tile refers to an element owned by the library, so the library must outlive
                // this list.
                palette->AddListItem(element.get(), isFirst);
                isFirst = false;
            }
        }
    // The plain pointer is taken before the move, since palette is null afterwards. Moving a
    // unique_ptr leaves the object where it is, so the panel's pointer stays valid. The other
    // panels use the same order.
    GetWidgetPanelInfo(2)->TheListSelector = palette.get();
    listSelectors_.push_back(std::move(palette));
}

void TheWidget::initializePagesWidgetPanel()
{
    addFirstRowButtonToPanel(3, buttonX(0), false, 12, "Delete page", Images::Image70, OnRemovePageClicked, "", false,
                             0, false);
    addFirstRowButtonToPanel(3, buttonX(1), false, 12, "Move page left", Images::Image65, OnMoveLeftPageClicked, "",
                             false, 0, false);
    addFirstRowButtonToPanel(3, buttonX(2), false, 12, "Move page right", Images::Image66, OnMoveRightPageClicked, "",
                             false, 0, false);
    addFirstRowButtonToPanel(3, buttonX(3), false, 12, "New page", Images::Image63, OnAddPageClicked, "", false, 0,
                             false);
    addSecondRowButtonToPanel(3, buttonX(0), false, 12, "Edit page", Images::Image69, OnEditPageClicked, "", false, 0,
                              false);
    // SetCanBeEmpty is not called here, unlike for movements and data sources, which a book may
    // lack entirely.
    auto pages = std::make_unique<ListSelector>(ListItemType::Narrow, 14, OnPagesListSelectedChanged, 0, -1, parent_);
    GetWidgetPanelInfo(3)->TheListSelector = pages.get();
    listSelectors_.push_back(std::move(pages));
}

void TheWidget::initializeNavigationWidgetPanel()
{
    addFirstRowButtonToPanel(4, buttonX(0), false, 15, "Delete movement", Images::Image70, OnRemoveNavigationClicked,
                             "", false, 0, false);
    addFirstRowButtonToPanel(4, buttonX(1), false, 15, "Move movement left", Images::Image65,
                             OnMoveLeftNavigationClicked, "", false, 0, false);
    addFirstRowButtonToPanel(4, buttonX(2), false, 15, "Move movement right", Images::Image66,
                             OnMoveRightNavigationClicked, "", false, 0, false);
    addFirstRowButtonToPanel(4, buttonX(3), false, 15, "Add a movement to the selected element(s)", Images::Image71,
                             OnAddNavigationClicked, "", false, 0, false);
    addSecondRowButtonToPanel(4, buttonX(0), false, 15, "Edit movement", Images::Image69, OnEditNavigationClicked, "",
                              false, 0, false);
    // There is no selection callback: choosing a movement has no effect by itself, and the buttons
    // read the selected tile when they are clicked. The data list works the same way.
    auto movements = std::make_unique<ListSelector>(ListItemType::Narrow, 16, nullptr, 0, -1, parent_);
    movements->SetCanBeEmpty();
    GetWidgetPanelInfo(4)->TheListSelector = movements.get();
    listSelectors_.push_back(std::move(movements));
}

void TheWidget::initializeDataWidgetPanel()
{
    addFirstRowButtonToPanel(5, buttonX(0), false, 17, "Delete data source", Images::Image70, OnRemoveDataClicked, "",
                             false, 0, false);
    addFirstRowButtonToPanel(5, buttonX(1), false, 17, "Edit data source", Images::Image69, OnEditDataClicked, "",
                             false, 0, false);
    addFirstRowButtonToPanel(5, buttonX(2), false, 17, "New data source", Images::Image73, OnAddDataClicked, "", false,
                             0, false);
    addSecondRowButtonToPanel(5, buttonX(0), false, 17, "Apply data source to selected element(s)", Images::Image104,
                              OnApplyDataClicked, "", false, 0, false);
    auto data = std::make_unique<ListSelector>(ListItemType::Narrow, 18, nullptr, 0, -1, parent_);
    data->SetCanBeEmpty();
    GetWidgetPanelInfo(5)->TheListSelector = data.get();
    listSelectors_.push_back(std::move(data));
}

// Builds the gradient list first, because the colour list is placed from its right edge. The tiles
// point to brushes and colours kept in gradientBrushes_ and colors_, so those two must live as
// long as the tiles do.
void TheWidget::initializeColorsWidgetPanel()
{
    auto gradients = std::make_unique<ListSelector>(ListItemType::Small, 20, OnGradientListSelectedChanged, 0, 4,
                                                    parent_);
    gradients->ChangeMoveSpeed(2);
    const Polygon square = SvgToolbox::ConvertSvgPathToPolygon("M 0 0 L 84 0 L 84 84 L 0 84 Z");
    const GradientStyle styles[] = {GradientStyle::SOLID,       GradientStyle::EMPTY,     GradientStyle::LINEAR_DOWN,
                                    GradientStyle::LINEAR_RIGHT, GradientStyle::LINEAR_UP, GradientStyle::LINEAR_LEFT,
                                    GradientStyle::RADIAL_IN,   GradientStyle::RADIAL_OUT};
    // Destroys the brushes of any earlier run, so tiles from such a run must no longer be used.
    // The same holds for colors_ below.
    gradientBrushes_.clear();
    for (const GradientStyle style : styles)
    {
        auto brush = std::make_unique<TalvermindBrush>(style, std::make_unique<TalvermindColor>(0.0, 1.0, 1.0, 255),
                                                       std::make_unique<TalvermindColor>(0.0, 0.0, 1.0, 255));
        const QImage picture = InterfaceToolbox::ConvertPolygonToBitmap(std::vector<Polygon>{square}, 84, 84,
                                                                        brush.get());
        // Hands over the address before the brush moves into the vector. The vector stores
        // pointers, so its growth does not move the brushes themselves. LINEAR_DOWN, the third
        // tile, starts selected.
        gradients->AddListItem(picture, brush.get(), style == GradientStyle::LINEAR_DOWN);
        gradientBrushes_.push_back(std::move(brush));
    }

    // Read after the gradient tiles are in, so that the edge takes them into account. At widget
    // height 120 the margin is that edge + 14 - 153, so an edge at 900 gives 761.
    const int colourMargin = gradients->GetFinalRight() + part(0.12) - part(1.28);
    auto colourList = std::make_unique<ListSelector>(ListItemType::ExtraSmall, 21, OnColorsListSelectedChanged,
                                                     colourMargin, -1, parent_);
    colors_.clear();
    // Adds one colour and its tile. The rectangle leaves 5 pixels free on each side of the 60 by
    // 98 picture, which makes a swatch of 50 by 88. The list gets the address before colors_ takes
    // ownership.
    auto addColour = [&](double hue, double saturation, double brightness, bool isSelected) {
        auto colour = std::make_unique<TalvermindColor>(hue, saturation, brightness, 255);
        const Polygon rectangle{5, 5, 55, 5, 55, 93, 5, 93};
        const QImage picture = InterfaceToolbox::ConvertPolygonToBitmap(rectangle, 60, 98, colour.get());
        colourList->AddListItem(picture, colour.get(), isSelected);
        colors_.push_back(std::move(colour));
    };
    addColour(0, 0, 1, false);
    addColour(0, 0, 0, false);
    // Runs for 0.24, 0.48, 0.72 and 0.96 and stops at 1.2, giving four greys. With the two tiles
    // above, six tiles have no saturation.
    for (double b = 0.24; b < 1; b += 0.24)
        addColour(0, 0, b, false);
    const double hues[] = {0, 0.34, 0.6, 0.17, 0.094, 0.56, 0.8};
    const double saturations[] = {0.24, 0.72, 1};
    // Seven hues, three saturations and four brightness steps make 84 tiles, 90 with the six
    // above. The starting colour has hue 0.17, saturation 0.24 and brightness near 0.72, the 45th
    // tile. Hue and saturation come unchanged from the arrays and can be compared exactly;
    // brightness is a running sum that may be slightly off, so it is matched within a range.
    for (const double hue : hues)
        for (const double saturation : saturations)
            for (double b = 0.24; b < 1; b += 0.24)
                addColour(hue, saturation, b, hue == 0.17 && saturation == 0.24 && b > 0.71 && b < 0.73);

    GetWidgetPanelInfo(6)->TheListSelector = gradients.get();
    GetWidgetPanelInfo(6)->SecondListSelector = colourList.get();
    listSelectors_.push_back(std::move(gradients));
    listSelectors_.push_back(std::move(colourList));
}

// ---- Elements ----

void OnSmallSizeButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetDefaultSize(100.0, 100.0);
}

// 150 by 150 goes with the button that the panel shows as selected at the start, so the two should
// be changed together.
void OnMediumSizeButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetDefaultSize(150.0, 150.0);
}

void OnLargeSizeButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetDefaultSize(250.0, 250.0);
}

void OnXLargeSizeButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetDefaultSize(400.0, 400.0);
}

void OnElementsListSelectedChanged(ButtonInfo* buttonInfo)
{
    if (Element* element = valueOf<Element>(buttonInfo))
        InteractionEngine::SetSelectedElement(element);
}

void OnPagesListSelectedChanged(ButtonInfo* buttonInfo)
{
    if (Page* page = valueOf<Page>(buttonInfo))
        InteractionEngine::SetPage(page);
}

void OnGradientListSelectedChanged(ButtonInfo* buttonInfo)
{
    if (TalvermindBrush* brush = valueOf<TalvermindBrush>(buttonInfo))
        InteractionEngine::SetSelectedBrush(brush);
}

void OnColorsListSelectedChanged(ButtonInfo* buttonInfo)
{
    if (TalvermindColor* colour = valueOf<TalvermindColor>(buttonInfo))
        InteractionEngine::SetSelectedColor(colour);
}

// ---- Pages ----

void OnAddPageClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    if (!book || !listOf(3))
        return;
    if (static_cast<int>(book->GetPages().size()) >= kMaximumObjects)
    {
        message(limitText("pages"), "No 101");
        return;
    }
    auto page = std::make_unique<Page>(book);
    page->SetName(kNoName);
    // The book takes ownership and page is null from here on, so the returned pointer is used for
    // the tile.
    Page* added = book->AddPage(std::move(page));
    appendTile(3, added, added->GetNumber(), added->GetName());
    // Tests for equality, so the notice appears on reaching 80 and not on each later page.
    // Deleting one page and adding another brings it up again.
    if (static_cast<int>(book->GetPages().size()) == kNoticeObjects)
        message(noticeText("pages"), "Attention");
}

void OnRemovePageClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    ListSelector* list = listOf(3);
    if (!book || !list || !list->IsRemoveSelectedItemPossible())
        return;
    // Fetched now because the selected item will no longer be this page's tile once the list has
    // removed it.
    Page* page = static_cast<Page*>(list->SelectedItem->Value);
    // The book refuses such a page: ask it before the list changes, so list
    // and book stay in step.
    if (book->IsPageUsedByNavigation(page))
    {
        message("This page cannot be deleted because a user-defined movement shows its elements.", "Attention");
        return;
    }
    if (!askToDelete("page"))
        return;
    // The tile goes first, so the list never holds a pointer to a page the book has already
    // dropped. If the list declines, the book keeps the page.
    if (list->RemoveSelectedItem())
        book->RemovePage(page);
}

// The list decides whether the move is possible. The book is changed only after the list reports
// success, so both keep the same order.
void OnMoveLeftPageClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    Page* page = selectedObject<Page>(3);
    if (book && page && listOf(3)->MoveSelectedItemLeft())
        book->MovePageLeft(page);
}

void OnMoveRightPageClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    Page* page = selectedObject<Page>(3);
    if (book && page && listOf(3)->MoveSelectedItemRight())
        book->MovePageRight(page);
}

// Marks the tile of a page that was chosen by other means than a click on the list. It does
// nothing if the page has no tile or its tile is already selected.
void TheWidget::SelectPageTile(Page* page)
{
    ListSelector* list = listOf(3);
    ListItem* item = list ? list->FindByValue(page) : nullptr;
    if (!item || item == list->SelectedItem)
        return;
    ButtonCreator::SelectButton(item->TheButtonInfo);
    // Needed besides the button's look, because the delete, move and edit handlers take their page
    // from SelectedItem.
    list->SelectedItem = item;
}

// The editor gets the tile along with the page. With nothing selected or no editor hook set, the
// click is ignored.
void OnEditPageClicked(ButtonInfo*)
{
    ListSelector* list = listOf(3);
    if (list && list->SelectedItem && TheWidget::OpenPageEditor)
        TheWidget::OpenPageEditor(static_cast<Page*>(list->SelectedItem->Value), list->SelectedItem);
}

// ---- User-defined movements ----

void OnAddNavigationClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    Page* page = InteractionEngine::GetPage();
    if (!book || !page || !listOf(4))
        return;
    // A copy, so later changes to the page's selection do not affect the elements handed to the
    // movement.
    const std::vector<PageElement*> selected = page->GetSelectedPageElements();
    if (static_cast<int>(selected.size()) > kMaximumNavigationElements)
    {
        message("Each user-defined movement can point to at most 100 elements. You have more than 100 elements "
                "selected.",
                "More than 100");
        return;
    }
    if (selected.empty())
    {
        message("Please select an element (or elements) first", "Attention");
        return;
    }
    if (static_cast<int>(book->GetNavigations().size()) >= kMaximumObjects)
    {
        message(limitText("user-defined movements"), "No 101");
        return;
    }
    auto navigation = std::make_unique<Navigation>(book);
    navigation->SetName(kNoName);
    navigation->SetPageElements(selected);
    Navigation* added = book->AddNavigation(std::move(navigation));
    appendTile(4, added, added->GetNumber(), added->GetName());
    // Opens the editor on the new movement. This works because appendTile added its tile as
    // selected; the edit handler ignores its argument, so null is fine. The movement is already in
    // the book by now, and nothing here takes it out again after the editor call.
    OnEditNavigationClicked(nullptr);
    // The count is read after the editor call, so the notice goes by what the book holds then.
    if (static_cast<int>(book->GetNavigations().size()) == kNoticeObjects)
        message(noticeText("user-defined movements"), "Attention");
}

// Follows the same order as for pages: pointer, question, tile, book. No usage check is made
// before the question.
void OnRemoveNavigationClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    ListSelector* list = listOf(4);
    if (!book || !list || !list->IsRemoveSelectedItemPossible())
        return;
    auto* navigation = static_cast<Navigation*>(list->SelectedItem->Value);
    if (!askToDelete("user-defined movement"))
        return;
    if (list->RemoveSelectedItem())
        book->RemoveNavigation(navigation);
}

// A selected movement implies that the list exists, so listOf(4) can be used without another test.
void OnMoveLeftNavigationClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    Navigation* navigation = selectedObject<Navigation>(4);
    if (book && navigation && listOf(4)->MoveSelectedItemLeft())
        book->MoveNavigationLeft(navigation);
}

void OnMoveRightNavigationClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    Navigation* navigation = selectedObject<Navigation>(4);
    if (book && navigation && listOf(4)->MoveSelectedItemRight())
        book->MoveNavigationRight(navigation);
}

void OnEditNavigationClicked(ButtonInfo*)
{
    ListSelector* list = listOf(4);
    if (list && list->SelectedItem && TheWidget::OpenNavigationEditor)
        TheWidget::OpenNavigationEditor(static_cast<Navigation*>(list->SelectedItem->Value), list->SelectedItem);
}

// ---- Data ----

void OnAddDataClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    if (!book || !listOf(5))
        return;
    if (static_cast<int>(book->GetData().size()) >= kMaximumObjects)
    {
        message(limitText("data sources"), "No 101");
        return;
    }
    auto data = std::make_unique<Data>(book);
    data->SetName(kNoName);
    Data* added = book->AddData(std::move(data));
    appendTile(5, added, added->GetNumber(), added->GetName());
    if (static_cast<int>(book->GetData().size()) == kNoticeObjects)
        message(noticeText("data sources"), "Attention");
}

void OnRemoveDataClicked(ButtonInfo*)
{
    Book* book = InteractionEngine::GetBook();
    ListSelector* list = listOf(5);
    if (!book || !list || !list->IsRemoveSelectedItemPossible())
        return;
    auto* data = static_cast<Data*>(list->SelectedItem->Value);
    if (!askToDelete("data source"))
        return;
    // As with pages, the tile is removed before the book lets go of the object, and a refusal by
    // the list leaves both untouched.
    if (list->RemoveSelectedItem())
        book->RemoveData(data);
}

void OnEditDataClicked(ButtonInfo*)
{
    ListSelector* list = listOf(5);
    if (list && list->SelectedItem && TheWidget::OpenDataEditor)
        TheWidget::OpenDataEditor(static_cast<Data*>(list->SelectedItem->Value), list->SelectedItem);
}

// Uses the selected data source, which may be none because this list can be empty. The drawing is
// refreshed and success reported only when the engine returns true; otherwise this handler shows
// nothing.
void OnApplyDataClicked(ButtonInfo*)
{
    Data* data = selectedObject<Data>(5);
    if (!data)
        return;
    if (InteractionEngine::ApplyDataToSelectedElements(data))
    {
        InteractionEngine::Render();
        message("Data source applied successfully", "");
    }
}
