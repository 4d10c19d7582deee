#pragma once
// A static text of the dialogs. Texts are UTF-8. The control is a child of
// the parent given to Show and goes with it; when this object goes first it
// takes the control with it.
#include <QtCore/QPointer>

#include <string>

class QWidget;

class GoodLabel
{
public:
    GoodLabel() = default;
    ~GoodLabel();
    GoodLabel(const GoodLabel&) = delete;
    GoodLabel& operator=(const GoodLabel&) = delete;

    // Throws std::runtime_error when there is no parent.
    void Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible);
    QWidget* GetHwnd() const { return hwnd_.data(); }
    void SetText(const std::string& text);
    std::string GetText() const;

private:
    QPointer<QWidget> hwnd_;
    int width_ = 0;
    int height_ = 0;
};
