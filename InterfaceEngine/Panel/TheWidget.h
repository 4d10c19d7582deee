#pragma once
// The bottom panel: the strip of height WH along the bottom of the main
// window in which the user formats the selection, edits texts and picks
// shapes, pages, movements, data sources, fills and colours. Six selector
// buttons switch between six panels; only one panel is up at a time. The
// first panel, General, follows the editor's selection.
//
// Panel ids: 1 General, 2 Elements, 3 Pages, 4 User-defined movements,
// 5 Data, 6 Colors. The panels are built once by Initialize and live until
// Destroy (the end of the program, or a test).
//
// The engine reaches the panel through InterfaceHooks (selection changed,
// focus the text box, refill the page, movement and data-source lists), which
// Initialize sets and Destroy clears.
#include "InterfaceEngine/Panel/WidgetPanelInfo.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"

#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Data;
class GoodMultiLineTextBox;
class QFileDialog;
class QWidget;
class ListItem;
class ListSelector;
class Navigation;
class Page;
class QRect;
class QWidget;
class TalvermindBrush;
class TalvermindColor;

class TheWidget
{
public:
    TheWidget() = delete;

    // Builds the selectors and the six panels as children of parent (the main
    // window when null) and brings up the Elements panel.
    static void Initialize(QWidget* parent = nullptr);
    // Destroys every control and list and clears the hooks.
    static void Destroy();
    static bool IsInitialized() { return !widgetPanels_.empty(); }

    static void ShowWidgetPanel(int id);
    static void HideSelectedWidgetPanel();
    static WidgetPanelInfo* GetWidgetPanelInfo(int id);
    static WidgetPanelInfo* GetSelectedWidgetPanel() { return selectedWidgetPanel_; }
    // Shows the General panel's controls that the current selection calls for.
    static void OnSelectedChanged();
    // The text box's text goes to the one selected element or the selected branch.
    static void OnTextChanged();
    // The edit-text command: the General panel up, its text selected and focused.
    static void SelectAndFocusText();

    // Refill the page (first selected), movement and data-source lists from
    // the engine's book; a list is shown again only while its panel is up.
    static void RefillPageList();
    static void RefillNavigationList();
    static void RefillDataList();
    // Selects the page's tile (the editor shows that page now), without
    // reporting it to the list.
    static void SelectPageTile(Page* page);
    // The tile picture of a page, movement or data source: its number, two
    // line feeds and its name.
    static QImage CreateObjectTilePicture(int number, const std::string& name);

    static GoodMultiLineTextBox* GetTextBox() { return goodMultiLineTextBox_; }
    static ButtonInfo* GetShowArrowButton() { return showArrowButtonInfo_; }
    static ButtonInfo* GetSelectorButton(int id);
    static int GetMultiLineLeft() { return multiLineLeft_; }
    static int GetMultiLineRight() { return multiLineRight_; }

    // The editors and element dialogs that the panel's buttons open (set by
    // the windows that provide them; empty does nothing).
    static std::function<void(Page*, ListItem*)> OpenPageEditor;
    static std::function<void(Navigation*, ListItem*)> OpenNavigationEditor;
    static std::function<void(Data*, ListItem*)> OpenDataEditor;
    // 0 stop time, 1 order hint, 2 jump element, 3 element id.
    static std::function<void(int)> OpenElementDialog;

    // Test seam for "Select image": returns the chosen file's path (UTF-8),
    // or empty when cancelled. Empty: the program's own file dialog.
    static std::function<std::string()> ChooseImageFile;
    // That file dialog, over owner (the caller deletes it).
    static QFileDialog* CreateImageDialog(QWidget* owner);

private:
    static void createWidgetPanel(int id);
    static ButtonInfo* addFirstRowButtonToPanel(int id, int left, bool isSelectable, int group,
                                                const std::string& tooltip, QImage* icon,
                                                ButtonClickCallBack callBack, const std::string& text,
                                                bool isSelected, int iconMargin, bool isCheckBox);
    static void addSecondRowButtonToPanel(int id, int left, bool isSelectable, int group,
                                          const std::string& tooltip, QImage* icon, ButtonClickCallBack callBack,
                                          const std::string& text, bool isSelected, int iconMargin,
                                          bool isCheckBox);
    static ButtonInfo* addRowButton(int id, int left, int top, bool isSecondRow, bool isSelectable, int group,
                                    const std::string& tooltip, QImage* icon, ButtonClickCallBack callBack,
                                    const std::string& text, bool isSelected, int iconMargin, bool isCheckBox);
    static void initializeGeneralWidgetPanel();
    static void initializeElementsWidgetPanel();
    static void initializePagesWidgetPanel();
    static void initializeNavigationWidgetPanel();
    static void initializeDataWidgetPanel();
    static void initializeColorsWidgetPanel();
    static void setVisible(int index, bool isVisible);
    // Puts the selection's text into the General panel's text box.
    static void showInTextBox(const std::string& text);

    static std::vector<std::unique_ptr<WidgetPanelInfo>> widgetPanels_;
    static std::vector<std::unique_ptr<ListSelector>> listSelectors_;
    static std::vector<std::unique_ptr<TalvermindBrush>> gradientBrushes_;
    static std::vector<std::unique_ptr<TalvermindColor>> colors_;
    static std::vector<ButtonInfo*> selectorButtons_;
    static WidgetPanelInfo* selectedWidgetPanel_;
    static std::unique_ptr<GoodMultiLineTextBox> textBoxOwner_;
    static GoodMultiLineTextBox* goodMultiLineTextBox_;
    static ButtonInfo* showArrowButtonInfo_;
    static ButtonInfo* generalWidgetPanelSelectorButtonInfo_;
    static int multiLineLeft_;
    static int multiLineRight_;
    static QWidget* parent_;
};

// Selector buttons.
void OnGeneralWidgetSelectorButtonClick(ButtonInfo* buttonInfo);
void OnElementsWidgetSelectorButtonClick(ButtonInfo* buttonInfo);
void OnPagesWidgetSelectorButtonClick(ButtonInfo* buttonInfo);
void OnNavigationWidgetSelectorButtonClick(ButtonInfo* buttonInfo);
void OnDataWidgetSelectorButtonClick(ButtonInfo* buttonInfo);
void OnColorsWidgetSelectorButtonClick(ButtonInfo* buttonInfo);

// General panel.
void OnLeftAlignmentButtonClicked(ButtonInfo* buttonInfo);
void OnCenterAlignmentButtonClicked(ButtonInfo* buttonInfo);
void OnRightAlignmentButtonClicked(ButtonInfo* buttonInfo);
void OnBoldButtonClicked(ButtonInfo* buttonInfo);
void OnItalicButtonClicked(ButtonInfo* buttonInfo);
void OnUnderlineButtonClicked(ButtonInfo* buttonInfo);
void OnStrikethroughButtonClicked(ButtonInfo* buttonInfo);
void OnBeginningLabelPositionButtonClicked(ButtonInfo* buttonInfo);
void OnEndLabelPositionButtonClicked(ButtonInfo* buttonInfo);
void OnShowArrowButtonClicked(ButtonInfo* buttonInfo);
void OnSelectImageButtonClicked(ButtonInfo* buttonInfo);
void OnRemoveImageButtonClicked(ButtonInfo* buttonInfo);
void OnAdjustStopTimeButtonClicked(ButtonInfo* buttonInfo);
void OnChangeOrderHintButtonClicked(ButtonInfo* buttonInfo);
void OnJumpElementButtonClicked(ButtonInfo* buttonInfo);
void OnShowElementIdButtonClicked(ButtonInfo* buttonInfo);

// Elements, pages, movements, data and colours panels.
void OnSmallSizeButtonClicked(ButtonInfo* buttonInfo);
void OnMediumSizeButtonClicked(ButtonInfo* buttonInfo);
void OnLargeSizeButtonClicked(ButtonInfo* buttonInfo);
void OnXLargeSizeButtonClicked(ButtonInfo* buttonInfo);
void OnElementsListSelectedChanged(ButtonInfo* buttonInfo);
void OnPagesListSelectedChanged(ButtonInfo* buttonInfo);
void OnGradientListSelectedChanged(ButtonInfo* buttonInfo);
void OnColorsListSelectedChanged(ButtonInfo* buttonInfo);
void OnAddPageClicked(ButtonInfo* buttonInfo);
void OnRemovePageClicked(ButtonInfo* buttonInfo);
void OnMoveLeftPageClicked(ButtonInfo* buttonInfo);
void OnMoveRightPageClicked(ButtonInfo* buttonInfo);
void OnEditPageClicked(ButtonInfo* buttonInfo);
void OnAddNavigationClicked(ButtonInfo* buttonInfo);
void OnRemoveNavigationClicked(ButtonInfo* buttonInfo);
void OnMoveLeftNavigationClicked(ButtonInfo* buttonInfo);
void OnMoveRightNavigationClicked(ButtonInfo* buttonInfo);
void OnEditNavigationClicked(ButtonInfo* buttonInfo);
void OnAddDataClicked(ButtonInfo* buttonInfo);
void OnRemoveDataClicked(ButtonInfo* buttonInfo);
void OnEditDataClicked(ButtonInfo* buttonInfo);
void OnApplyDataClicked(ButtonInfo* buttonInfo);
