#pragma once
// A single-line text box of the dialogs. Texts are UTF-8 at this interface.
// The limit counts UTF-16 units and applies only to what the user adds
// (TextLimit); text set by the program is never cut. Tab and Enter go to the
// dialog (focus navigation and its default button).
//
// The control is a child of the parent given to Show and goes with it; when
// this object goes first it takes the control with it.
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <string>

class QWidget;
class QLineEdit;

class GoodTextBox
{
public:
    GoodTextBox() = default;
    ~GoodTextBox();
    GoodTextBox(const GoodTextBox&) = delete;
    GoodTextBox& operator=(const GoodTextBox&) = delete;

    // Throws std::runtime_error when there is no parent.
    void Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible);
    QWidget* GetHwnd() const;

    void SetText(const std::string& text);
    std::string GetText() const;
    // In UTF-16 units; 0 removes the limit.
    void SetTextLimit(int limit) { textLimit_ = limit; }

private:
    QLineEdit* edit() const;
    void onUserEdit(const QString& text);

    QPointer<QWidget> hwnd_;
    int width_ = 0;
    int height_ = 0;
    int textLimit_ = 0;
    QString lastText_;
};
