#pragma once
// A multi-line text box: the general panel's text box and the dialogs' note
// boxes. Texts are UTF-8 at this interface, their line breaks CR LF.
//
// The limit (SetTextLimit) counts UTF-16 units of that text (a line break
// counts two) and applies to what the user types, pastes or commits through
// an input method; text set by the program is never cut (TextLimit). The
// text-changed callback runs after every key release in the box (auto-repeat
// releases are ignored), whether or not the text changed, and after every
// change the user makes without a key (paste with the mouse, drop, input
// method); text set by SetText calls nothing.
// Ctrl+S pressed in the box (not an auto-repeat) calls the save shortcut,
// also in a read-only box. The right button opens no context menu.
//
// The control is a child of the parent given to Show and goes with it; when
// this object goes first it takes the control with it.
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <string>

class QWidget;
class QPlainTextEdit;

class GoodMultiLineTextBox
{
public:
    using TextChangedCallBack = void (*)();

    GoodMultiLineTextBox();
    ~GoodMultiLineTextBox();
    GoodMultiLineTextBox(const GoodMultiLineTextBox&) = delete;
    GoodMultiLineTextBox& operator=(const GoodMultiLineTextBox&) = delete;

    // Creates the control. scaledFont: the interface font (Fonts::Font1Scaled),
    // else Fonts::Font2. isTabStop: Tab moves the focus on instead of being
    // typed, and Enter goes to the parent (its dialog) unless wantReturn.
    // A box that is not a tab stop takes every key: Enter inserts a line
    // break. Throws std::runtime_error when there is no parent.
    void Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible, bool isReadOnly,
              bool isTabStop, bool scaledFont, bool wantReturn);
    QWidget* GetHwnd() const;

    void SetText(const std::string& text);
    std::string GetText() const;
    // In UTF-16 units; 0 removes the limit.
    void SetTextLimit(int limit);
    int GetTextLimit() const { return textLimit_; }
    void SetReactToSaveShortcut() { reactToSaveShortcut_ = true; }

    TextChangedCallBack TheTextChangedCallBack = nullptr;

    // What Ctrl+S in any multi-line box does (the shell sets it to its save
    // command); empty does nothing.
    static std::function<void()> SaveShortcutCallBack;

private:
    friend class GoodMultiLineTextBoxEdit;
    void onUserChange();
    void callTextChanged();
    QPlainTextEdit* edit() const;

    QPointer<QWidget> hwnd_;
    int width_ = 0;
    int height_ = 0;
    bool isTabStop_ = true;
    bool reactToSaveShortcut_ = false;
    int textLimit_ = 0;
    bool isSettingText_ = false;
    QString lastText_;
};
