#pragma once
// "Edit page": renames a page; OK stores the name and redraws the page's tile.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>

class GoodLabel;
class GoodTextBox;
class ListItem;
class Page;
struct ButtonInfo;

class EditPageWindow : public InterfaceWindow
{
public:
    EditPageWindow();
    ~EditPageWindow() override;

    // The caller turns the bottom band off and the top band on first.
    void Show(Page* page, ListItem* listItem);
    void OnOkButtonClick();

    GoodTextBox* GetNameTextBox() const { return goodTextBox_.get(); }

private:
    Page* page_ = nullptr;
    ListItem* listItem_ = nullptr;
    std::unique_ptr<GoodLabel> label_;
    std::unique_ptr<GoodTextBox> goodTextBox_;
};

void onEditPageOkButtonClick(ButtonInfo* buttonInfo);
