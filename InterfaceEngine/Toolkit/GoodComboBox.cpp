/*
 * Wraps a drop-down list that Show creates and a guarded pointer tracks. Qt clears that pointer
 * when the parent deletes the control, so before Show and after the parent is gone the operations
 * do nothing or report an empty list.
 */
#include "InterfaceEngine/Toolkit/GoodComboBox.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Fonts.h"

#include <QtWidgets/QComboBox>

#include <stdexcept>

GoodComboBox::~GoodComboBox()
{
    // Null once the parent has deleted the control, and then this does nothing.
    delete hwnd_.data();
}

QComboBox* GoodComboBox::GetComboBox() const
{
    return static_cast<QComboBox*>(hwnd_.data());
}

void GoodComboBox::Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible)
{
    if (!parentHwnd)
        throw std::runtime_error("Error in creating a combobox window");
    width_ = width;
    // Only stored: the control itself is 30 high with the small form font and 40 otherwise.
    height_ = height;
    auto* combo = new QComboBox(parentHwnd);
    hwnd_ = combo;
    combo->setEditable(false);
    combo->setFocusPolicy(Qt::StrongFocus);
    const bool small = PrimaryWindow::UseSmallFontForForms();
    if (QFont* font = small ? Fonts::Font4 : Fonts::Font1)
        combo->setFont(*font);
    // The selection field's height.
    combo->setGeometry(left, top, width, small ? 22 + 8 : 32 + 8);
    combo->setVisible(isVisible);
}

void GoodComboBox::AddString(const std::string& text)
{
    if (hwnd_)
        GetComboBox()->addItem(QString::fromStdString(text));
}

void GoodComboBox::ResetContent()
{
    if (hwnd_)
        GetComboBox()->clear();
}

int GoodComboBox::GetCount() const
{
    return hwnd_ ? GetComboBox()->count() : 0;
}

int GoodComboBox::GetCurSel() const
{
    return hwnd_ ? GetComboBox()->currentIndex() : -1;
}

void GoodComboBox::SetCurSel(int index)
{
    // An index of -1 clears the selection, the same value GetCurSel gives for none.
    if (hwnd_)
        GetComboBox()->setCurrentIndex(index);
}
