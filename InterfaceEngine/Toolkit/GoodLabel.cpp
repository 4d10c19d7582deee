/*
 * Wraps a word-wrapped text control that Show creates; the guarded pointer turns null when the
 * parent deletes it, and the text operations test it first.
 */
#include "InterfaceEngine/Toolkit/GoodLabel.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Fonts.h"

#include <QtWidgets/QLabel>

#include <stdexcept>

GoodLabel::~GoodLabel()
{
    delete hwnd_.data();
}

void GoodLabel::Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible)
{
    if (!parentHwnd)
        throw std::runtime_error("Error in creating a label window");
    width_ = width;
    height_ = height;
    auto* label = new QLabel(parentHwnd);
    hwnd_ = label;
    // Qt would otherwise guess the format, and a text that looks like HTML would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    if (QFont* font = PrimaryWindow::UseSmallFontForForms() ? Fonts::Font4 : Fonts::Font1)
        label->setFont(*font);
    label->setVisible(isVisible);
}

void GoodLabel::SetText(const std::string& text)
{
    // A text given before Show is dropped, not kept for later.
    if (hwnd_)
        static_cast<QLabel*>(hwnd_.data())->setText(QString::fromStdString(text));
}

std::string GoodLabel::GetText() const
{
    return hwnd_ ? static_cast<QLabel*>(hwnd_.data())->text().toStdString() : std::string();
}
