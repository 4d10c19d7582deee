#pragma once
// The toolbar: the band of picture buttons under the title bar, left to
// right in creation order: file commands and the help page, the five editing
// tools (a radio group), the view commands and the two automatic animations,
// with separators between the sets. The tool buttons are public so that the
// shortcuts Ctrl+1 to Ctrl+5 can select them.
struct ButtonInfo;
class QImage;
class QWidget;

class TheToolbar
{
public:
    TheToolbar() = delete;

    // Creates every button and separator as children of toolbar (the band
    // under the title bar; positions are computed in main-window pixels and
    // taken relative to the band's top, th).
    static void Initialize(QWidget* toolbar);
    // Forgets the buttons (they go with their window).
    static void Destroy();

    static ButtonInfo* GetSaveButton() { return saveButton_; }

    static ButtonInfo* DefaultToolButton;
    static ButtonInfo* FreeAddAndConnectToolButton;
    static ButtonInfo* HierarchicalAddAndConnectToolButton;
    static ButtonInfo* AddToolButton;
    static ButtonInfo* PanAndZoomToolButton;

private:
    static ButtonInfo* addButton(QImage* icon, void (*handler)(ButtonInfo*), const char* tooltip, bool isSelectable,
                                 int group);
    static ButtonInfo* addSeparator();

    static int numberOfButtons_;
    static int numberOfSeparators_;
    static ButtonInfo* saveButton_;
    static QWidget* toolbar_;
};

void OnHelpWebPageClick(ButtonInfo* button);
void OnDefaultToolClick(ButtonInfo* button);
void OnFreeAddAndConnectToolClick(ButtonInfo* button);
void OnHierarchicalAddAndConnectToolClick(ButtonInfo* button);
void OnAddToolClick(ButtonInfo* button);
void OnPanAndZoomToolClick(ButtonInfo* button);
void OnPanToTopLeftClick(ButtonInfo* button);
void OnResetZoomClick(ButtonInfo* button);
void OnAutoAnimateIn2dClick(ButtonInfo* button);
void OnAutoAnimateIn3dClick(ButtonInfo* button);
