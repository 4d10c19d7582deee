#pragma once
// A radio button of the dialogs. The buttons of one parent form groups in
// creation order: a button made with isFirstInGroup starts a new group, and
// each later one joins the group started last under the same parent. Checking
// a button unchecks the others of its group only. Texts are UTF-8. The
// control is a child of the parent given to Show and goes with it; when this
// object goes first it takes the control with it.
#include <QtCore/QPointer>

#include <string>

class QWidget;

class GoodRadioButton
{
public:
    GoodRadioButton() = default;
    ~GoodRadioButton();
    GoodRadioButton(const GoodRadioButton&) = delete;
    GoodRadioButton& operator=(const GoodRadioButton&) = delete;

    // Always visible. Throws std::runtime_error when there is no parent.
    void Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isFirstInGroup,
              const std::string& text);
    QWidget* GetHwnd() const { return hwnd_.data(); }
    bool GetIsSelected() const;
    void SetChecked();

private:
    QPointer<QWidget> hwnd_;
    int width_ = 0;
    int height_ = 0;
};
