#pragma once
// The one way the program tells, warns and asks the user: a modal message box
// drawn in the program's own dark look (InterfaceEngine/ThemedMessageBox),
// with the usual buttons, answers and keyboard behaviour of a message box.
//
// Usage:
//   if (MessageBox::FancyMessageBox(owner, "Do you want to continue?", "Warning",
//                                   MessageBox::YES_NO) == MessageBox::ID_YES) ...
//
// The owner is disabled while the box is open; it may be null (start-up,
// before the main window exists). Texts are UTF-8 and shown as plain text.
//
// Tests answer boxes without showing them: SetAnswerer installs a function
// that is called instead of the dialog and whose result is returned.
//
// This header includes no Qt header, so the engines can call it.
#include <functional>
#include <string>

class QWidget;

class MessageBox
{
public:
    MessageBox() = delete;

    // The box's type: one button set, optionally combined (|) with one icon
    // and one default button.
    enum Type : unsigned
    {
        OK = 0x0,
        OK_CANCEL = 0x1,
        ABORT_RETRY_IGNORE = 0x2,
        YES_NO_CANCEL = 0x3,
        YES_NO = 0x4,
        RETRY_CANCEL = 0x5,

        ICON_ERROR = 0x10,
        ICON_QUESTION = 0x20,
        ICON_WARNING = 0x30,
        ICON_INFORMATION = 0x40,

        DEFAULT_BUTTON_1 = 0x000,
        DEFAULT_BUTTON_2 = 0x100,
        DEFAULT_BUTTON_3 = 0x200,
    };
    static constexpr unsigned BUTTONS_MASK = 0xF;
    static constexpr unsigned ICON_MASK = 0xF0;
    static constexpr unsigned DEFAULT_BUTTON_MASK = 0xF00;

    // The answer: the id of the pressed button.
    enum Result : int
    {
        ID_OK = 1,
        ID_CANCEL = 2,
        ID_ABORT = 3,
        ID_RETRY = 4,
        ID_IGNORE = 5,
        ID_YES = 6,
        ID_NO = 7,
    };

    // Shows the box modally and returns the id of the pressed button. Closing
    // the box (Escape or the close box) answers Cancel when there is a Cancel
    // button and OK when OK is the only one; Yes/No and Abort/Retry/Ignore
    // boxes must be answered with a button. Without an application object
    // (or with no way to show a window) the text goes to the standard error
    // output and the cautious answer is returned: OK, Cancel, No or Abort.
    static int FancyMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                               unsigned type);

    // Test seam: while set, FancyMessageBox shows nothing and returns what the
    // answerer returns. An empty function restores the dialog.
    using Answerer = std::function<int(QWidget* owner, const std::string& text, const std::string& caption,
                                       unsigned type)>;
    static void SetAnswerer(Answerer answerer);
    static bool HasAnswerer();

    // The answer given when the box is closed without a button (see above),
    // or 0 when such a box cannot be closed that way.
    static int CloseAnswer(unsigned type);
    // The answer used when no box can be shown.
    static int CautiousAnswer(unsigned type);
};
