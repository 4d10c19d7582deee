#pragma once
// A drop-down list of the dialogs (no typing). Texts are UTF-8. The control
// is a child of the parent given to Show and goes with it; when this object
// goes first it takes the control with it. Callers fill and read it through
// the operations below (or the QComboBox behind GetHwnd).
#include <QtCore/QPointer>

#include <string>

class QWidget;
class QComboBox;

class GoodComboBox
{
public:
    GoodComboBox() = default;
    ~GoodComboBox();
    GoodComboBox(const GoodComboBox&) = delete;
    GoodComboBox& operator=(const GoodComboBox&) = delete;

    // Throws std::runtime_error when there is no parent.
    void Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible);
    QWidget* GetHwnd() const { return hwnd_.data(); }
    QComboBox* GetComboBox() const;

    void AddString(const std::string& text);
    void ResetContent();
    int GetCount() const;
    // -1 for none.
    int GetCurSel() const;
    void SetCurSel(int index);

private:
    QPointer<QWidget> hwnd_;
    int width_ = 0;
    int height_ = 0;
};
