/*
 * Wraps a line edit and holds user input to the limit. Each user edit reaches onUserEdit, which
 * compares it with lastText_, the text accepted last, and puts the clipped result back if it
 * differs. SetText updates lastText_ as well, so the next edit is measured against what the box
 * really held.
 */
#include "InterfaceEngine/Toolkit/GoodTextBox.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/TextLimit.h"

#include <QtWidgets/QLineEdit>

#include <stdexcept>

GoodTextBox::~GoodTextBox()
{
    if (hwnd_)
    {
        // The connected lambda holds this object's pointer, so it is cut off before the control is
        // destroyed.
        QObject::disconnect(hwnd_, nullptr, nullptr, nullptr);
        delete hwnd_.data();
    }
}

QLineEdit* GoodTextBox::edit() const
{
    return static_cast<QLineEdit*>(hwnd_.data());
}

void GoodTextBox::Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible)
{
    if (!parentHwnd)
        throw std::runtime_error("Error in creating a textbox window");
    width_ = width;
    height_ = height;
    auto* lineEdit = new QLineEdit(parentHwnd);
    hwnd_ = lineEdit;
    lineEdit->setGeometry(left, top, width, height);
    lineEdit->setFocusPolicy(Qt::StrongFocus);
    if (QFont* font = PrimaryWindow::UseSmallFontForForms() ? Fonts::Font4 : Fonts::Font3)
        lineEdit->setFont(*font);
    // textEdited: only what the user does (typing, paste, input method).
    QObject::connect(lineEdit, &QLineEdit::textEdited, lineEdit, [this](const QString& text) { onUserEdit(text); });
    lineEdit->setVisible(isVisible);
}

QWidget* GoodTextBox::GetHwnd() const
{
    return hwnd_.data();
}

void GoodTextBox::SetText(const std::string& text)
{
    if (!hwnd_)
        return;
    lastText_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Setting text from code does not emit textEdited, so onUserEdit does not run and nothing is
    // clipped.
    edit()->setText(lastText_);
}

std::string GoodTextBox::GetText() const
{
    if (!hwnd_)
        return {};
    return edit()->text().toStdString();
}

void GoodTextBox::onUserEdit(const QString& text)
{
    int cursor = -1;
    const QString kept = TextLimit::Clip(lastText_, text, textLimit_, &cursor);
    // Kept even when nothing was cut, as the next edit starts from this text.
    lastText_ = kept;
    if (kept != text)
    {
        edit()->setText(kept);
        // setText leaves the cursor at the end, so the position from Clip is restored; -1 means it
        // gave none.
        if (cursor >= 0)
            edit()->setCursorPosition(cursor);
    }
}
