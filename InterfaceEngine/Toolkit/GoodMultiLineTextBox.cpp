#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"

#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/PlainTextEdit.h"
#include "InterfaceEngine/Toolkit/TextLimit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>

#include <stdexcept>

std::function<void()> GoodMultiLineTextBox::SaveShortcutCallBack;

namespace
{
// What a line break counts towards the limit: it is kept as CR LF.
constexpr int kLineBreakUnits = 2;

// The box's text as the program keeps it: line breaks are CR LF.
QString withCrLf(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The program's text as the control holds it: one line feed per line break.
QString withoutCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

// The control: passes keys through the box's own rules first; pastes and
// drops take only text.
class GoodMultiLineTextBoxEdit : public PlainTextEdit
{
public:
    // Enter goes to the dialog around a tab-stop box that does not want it;
    // any other box takes every key, and Enter breaks the line.
    GoodMultiLineTextBoxEdit(GoodMultiLineTextBox* owner, QWidget* parent, bool isTabStop, bool wantReturn)
        : PlainTextEdit(parent), owner_(owner), returnGoesToDialog_(isTabStop && !wantReturn)
    {
    }
    void Detach() { owner_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_S && (event->modifiers() & Qt::ControlModifier) && !event->isAutoRepeat())
        {
            if (GoodMultiLineTextBox::SaveShortcutCallBack)
                GoodMultiLineTextBox::SaveShortcutCallBack();
            event->accept();
            return;
        }
        if (returnGoesToDialog_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        {
            event->ignore();
            return;
        }
        PlainTextEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        PlainTextEdit::keyReleaseEvent(event);
        if (owner_ && !event->isAutoRepeat())
            owner_->callTextChanged();
    }

private:
    GoodMultiLineTextBox* owner_;
    bool returnGoesToDialog_;
};

GoodMultiLineTextBox::GoodMultiLineTextBox() = default;

GoodMultiLineTextBox::~GoodMultiLineTextBox()
{
    if (hwnd_)
    {
        static_cast<GoodMultiLineTextBoxEdit*>(edit())->Detach();
        QObject::disconnect(hwnd_, nullptr, nullptr, nullptr);
        delete hwnd_.data();
    }
}

void GoodMultiLineTextBox::Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible,
                                bool isReadOnly, bool isTabStop, bool scaledFont, bool wantReturn)
{
    if (!parentHwnd)
        throw std::runtime_error("Error in creating a multi line textbox window");
    width_ = width;
    height_ = height;
    isTabStop_ = isTabStop;
    auto* edit = new GoodMultiLineTextBoxEdit(this, parentHwnd, isTabStop, wantReturn);
    hwnd_ = edit;
    edit->setGeometry(left, top, width, height);
    edit->setReadOnly(isReadOnly);
    edit->setTabChangesFocus(isTabStop);
    edit->setFocusPolicy(isTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->SetInsertionLimit(textLimit_, kLineBreakUnits);
    if (QFont* font = scaledFont ? Fonts::Font1Scaled : Fonts::Font2)
        edit->setFont(*font);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] { onUserChange(); });
    edit->setVisible(isVisible);
}

QPlainTextEdit* GoodMultiLineTextBox::edit() const
{
    return static_cast<QPlainTextEdit*>(hwnd_.data());
}

QWidget* GoodMultiLineTextBox::GetHwnd() const
{
    return hwnd_.data();
}

void GoodMultiLineTextBox::SetText(const std::string& text)
{
    if (!hwnd_)
        return;
    isSettingText_ = true;
    lastText_ = withoutCrLf(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    edit()->setPlainText(lastText_);
    isSettingText_ = false;
}

std::string GoodMultiLineTextBox::GetText() const
{
    if (!hwnd_)
        return {};
    return withCrLf(edit()->toPlainText()).toStdString();
}

void GoodMultiLineTextBox::SetTextLimit(int limit)
{
    textLimit_ = limit;
    if (hwnd_)
        static_cast<PlainTextEdit*>(edit())->SetInsertionLimit(limit, kLineBreakUnits);
}

void GoodMultiLineTextBox::onUserChange()
{
    if (isSettingText_ || !hwnd_)
        return;
    const QString now = edit()->toPlainText();
    if (now == lastText_)
        return;
    // A paste or drop comes here already cut to the limit (PlainTextEdit);
    // typing and an input method's commit are cut here. The limit counts a
    // line break as the two units it is kept as.
    int cursor = -1;
    const QString keptWithCrLf = TextLimit::Clip(withCrLf(lastText_), withCrLf(now), textLimit_, &cursor);
    const QString kept = withoutCrLf(keptWithCrLf);
    if (cursor >= 0)
        cursor -= static_cast<int>(keptWithCrLf.left(cursor).count(QLatin1Char('\r')));
    if (kept != now)
    {
        isSettingText_ = true;
        // Undo the part of the insertion beyond the limit in place, so the
        // box keeps its undo history and scroll position.
        QTextCursor textCursor(edit()->document());
        textCursor.beginEditBlock();
        textCursor.select(QTextCursor::Document);
        textCursor.insertText(kept);
        textCursor.endEditBlock();
        textCursor.setPosition(std::min<int>(cursor, static_cast<int>(kept.size())));
        edit()->setTextCursor(textCursor);
        isSettingText_ = false;
    }
    lastText_ = kept;
    callTextChanged();
}

void GoodMultiLineTextBox::callTextChanged()
{
    if (TheTextChangedCallBack)
        TheTextChangedCallBack();
}
