// The wrapped standard controls: text limits in UTF-16 units that never cut
// the program's own text, the multi-line box's CR LF line breaks, Enter,
// callbacks and Ctrl+S, paste and drop of text only, radio groups per first
// button, and the table's rows.
#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"
#include "InterfaceEngine/Toolkit/GoodListView.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"
#include "InterfaceEngine/Toolkit/GoodTextBox.h"
#include "InterfaceEngine/Toolkit/TextLimit.h"
#include "tests/InterfaceEngine/PasteTestSupport.h"

#include <memory>
#include <string>

namespace
{
// The pair probes limits that count UTF-16 units: one character on screen takes two units of room,
// so it must be refused where only one is left.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // U+1D11E, two UTF-16 units

// Sends the text as one key press and its release. The key code is unknown, so a control can go
// only by the text the event carries. sendEvent returns after the event has been handled, which is
// why the events can live on the stack.
void typeText(QWidget* target, const QString& text, bool isAutoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text, isAutoRepeat);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text, isAutoRepeat);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Puts text in with no key press or release at all, so it reaches the paths that a control hooked
// only to its keys would not cover.
void commitText(QWidget* target, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// Enter pressed and released; whether the box took the press.
bool pressEnter(QWidget* target)
{
    // Return carries "\r" as its text, as the real key does, so a control that looks at the text
    // and not at the key code sees the same as from a keyboard.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    // A key press that a widget ignores is offered to its parents in turn. The parents here are
    // plain widgets that ignore it too, so false means that nobody took the key.
    return press.isAccepted();
}

// The count outlasts a test, so a test that uses it must set it to 0 first.
int callBackCount = 0;
void countCallBack()
{
    ++callBackCount;
}

// One edit as the clipping sees it: the text before, the text the edit would give without a limit,
// and the text that may stay. The limit is in UTF-16 units, and 0 means none.
struct ClipCase
{
    const char* name;
    QString before;
    QString after;
    int limit;
    QString expected;
};
} // namespace

// What gives way is the inserted part, not the end of the text. With "xy" and a limit of 10, the
// two old units stay and 8 of the 200 pasted ones fit between them. A text already over the limit
// has no room but may still shrink, as from 120 to 119.
TEST(TextLimitTest, InsertionsAreShortenedToTheLimitWithoutSplittingPairs)
{
    // One unit below the limit of 100: a single letter would still fit, a surrogate pair or a CR
    // LF would not. The cases with 98 letters leave exactly the two units these need.
    const QString ninetyNine(99, QChar('a'));
    const QString hundred(100, QChar('a'));
    // In the case with a limit of 5, two pairs fill 4 units and the third needs 2 where 1 is left,
    // so it stays out whole and the result is 4 units long, not 5.
    const ClipCase cases[] = {
        {"under the limit", "ab", "abc", 100, "abc"},
        {"one more than fits", hundred, hundred + "b", 100, hundred},
        {"a pair does not fit in one unit", ninetyNine, ninetyNine + kClef, 100, ninetyNine},
        {"a pair fits in two units", QString(98, QChar('a')), QString(98, QChar('a')) + kClef, 100,
         QString(98, QChar('a')) + kClef},
        {"a paste in the middle keeps the end", "xy", "x" + QString(200, QChar('p')) + "y", 10,
         "x" + QString(8, QChar('p')) + "y"},
        {"a long text is never cut", QString(120, QChar('a')), QString(120, QChar('a')), 100,
         QString(120, QChar('a'))},
        {"adding to a long text adds nothing", QString(120, QChar('a')), QString(120, QChar('a')) + "b", 100,
         QString(120, QChar('a'))},
        {"deleting from a long text is allowed", QString(120, QChar('a')), QString(119, QChar('a')), 100,
         QString(119, QChar('a'))},
        {"no limit", "", QString(500, QChar('a')), 0, QString(500, QChar('a'))},
        {"pairs before the insertion stay whole", kClef + kClef, kClef + kClef + kClef, 5, kClef + kClef},
        {"a line break does not fit in one unit", ninetyNine, ninetyNine + "\r\n", 100, ninetyNine},
        {"a line break fits in two units", QString(98, QChar('a')), QString(98, QChar('a')) + "\r\n", 100,
         QString(98, QChar('a')) + "\r\n"},
    };
    // The case's name goes into the failure message, as all the cases share this one check.
    for (const ClipCase& clipCase : cases)
        EXPECT_EQ(TextLimit::Clip(clipCase.before, clipCase.after, clipCase.limit), clipCase.expected)
            << clipCase.name;
}

TEST(GoodMultiLineTextBoxTest, TypingStopsAtTheLimitInUtf16Units)
{
    // The parent is declared before the box, so it is destroyed after it. The test of a parent
    // that goes first reverses this on purpose.
    QWidget parent;
    GoodMultiLineTextBox box;
    box.Show(&parent, 0, 0, 300, 100, true, false, false, true, false);
    box.SetTextLimit(100);
    box.SetText(std::string(98, 'a'));
    // SetText leaves the cursor at the start, so it is moved to make the typed letters land behind
    // the others.
    static_cast<QPlainTextEdit*>(box.GetHwnd())->moveCursor(QTextCursor::End);
    typeText(box.GetHwnd(), "b");
    EXPECT_EQ(box.GetText(), std::string(98, 'a') + "b");
    typeText(box.GetHwnd(), kClef); // needs 2 units, 1 left
    EXPECT_EQ(box.GetText(), std::string(98, 'a') + "b");
    // The refused pair used up no room: "c" is the 100th unit and goes in, "d" would be the 101st
    // and does not.
    typeText(box.GetHwnd(), "c");
    typeText(box.GetHwnd(), "d");
    EXPECT_EQ(box.GetText(), std::string(98, 'a') + "bc");
    // An input method's commit obeys the limit too.
    commitText(box.GetHwnd(), "xyz");
    EXPECT_EQ(box.GetText(), std::string(98, 'a') + "bc");
}

// Line breaks are CR LF at the box's interface, as element texts keep them,
// and count two units towards the limit.
TEST(GoodMultiLineTextBoxTest, LineBreaksAreCrLfAndCountTwoUnits)
{
    QWidget parent;
    GoodMultiLineTextBox box;
    box.Show(&parent, 0, 0, 300, 100, true, false, false, true, false);
    box.SetText("Read the book\r\nby the window");
    EXPECT_EQ(box.GetText(), "Read the book\r\nby the window");
    // Two blocks show that CR LF became one line break. Had CR and LF each broken the line, there
    // would be three.
    EXPECT_EQ(static_cast<QPlainTextEdit*>(box.GetHwnd())->blockCount(), 2);

    // The 98 letters and the "b" make 99 units. A QTextDocument keeps a line break as a single
    // character, so a limit that counted the document's own characters would let Enter through
    // here.
    box.SetText(std::string(98, 'a'));
    box.SetTextLimit(100);
    static_cast<QPlainTextEdit*>(box.GetHwnd())->moveCursor(QTextCursor::End);
    typeText(box.GetHwnd(), "b");
    pressEnter(box.GetHwnd()); // two units, one left
    EXPECT_EQ(box.GetText(), std::string(98, 'a') + "b");
}

// Enter goes to the control unless the box is a tab stop of a dialog that
// does not want it (the dialog's default button then takes it).
TEST(GoodMultiLineTextBoxTest, EnterBreaksTheLineUnlessADialogTakesIt)
{
    // Expected serves two checks: the text at the end, and whether the box took Enter.
    struct Case
    {
        const char* Name;
        bool IsTabStop, WantReturn;
        std::string Expected;
    };
    // The last flag matters only for a tab stop: the first case does not ask for Enter and gets it
    // all the same.
    for (const Case& c : {Case{"not a tab stop (the General panel)", false, false, "a\r\nb"},
                          Case{"a tab stop that wants Enter", true, true, "a\r\nb"},
                          Case{"a tab stop that does not", true, false, "ab"}})
    {
        SCOPED_TRACE(c.Name);
        QWidget parent;
        GoodMultiLineTextBox box;
        box.Show(&parent, 0, 0, 300, 100, true, false, c.IsTabStop, true, c.WantReturn);
        typeText(box.GetHwnd(), "a");
        // "ab" is the one result without a line break, so there the press must come back
        // unaccepted, and in the other two cases accepted.
        EXPECT_EQ(pressEnter(box.GetHwnd()), c.Expected != "ab");
        // Typed after Enter, the "b" also shows that the cursor went on to the new line.
        typeText(box.GetHwnd(), "b");
        EXPECT_EQ(box.GetText(), c.Expected);
    }
}

// The text is set before the limit, so setting a limit below the present length must not shorten
// it. With 150 units against 100 there is no room left, and typing adds nothing.
TEST(GoodMultiLineTextBoxTest, TheProgramsOwnTextIsNeverCut)
{
    QWidget parent;
    GoodMultiLineTextBox box;
    box.Show(&parent, 0, 0, 300, 100, true, false, false, true, false);
    box.SetText(std::string(150, 'a'));
    box.SetTextLimit(100);
    EXPECT_EQ(box.GetText(), std::string(150, 'a'));
    typeText(box.GetHwnd(), "b");
    EXPECT_EQ(box.GetText(), std::string(150, 'a'));
}

TEST(GoodMultiLineTextBoxTest, CallBackOnEveryKeyReleaseAndUserChangeButNotOnSetText)
{
    QWidget parent;
    GoodMultiLineTextBox box;
    box.Show(&parent, 0, 0, 300, 100, true, false, false, true, false);
    box.TheTextChangedCallBack = countCallBack;
    // Reset before SetText, so that the next check would catch a report from the program's own
    // change.
    callBackCount = 0;
    box.SetText("set by the program");
    EXPECT_EQ(callBackCount, 0);

    // An arrow key changes nothing but its release still reports.
    QKeyEvent arrowPress(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QKeyEvent arrowRelease(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(box.GetHwnd(), &arrowPress);
    QApplication::sendEvent(box.GetHwnd(), &arrowRelease);
    EXPECT_EQ(callBackCount, 1);

    // Auto-repeat releases are not key releases.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(box.GetHwnd(), &repeatRelease);
    EXPECT_EQ(callBackCount, 1);

    // A change without any key (an input method's commit) reports too.
    commitText(box.GetHwnd(), "x");
    // Exactly one more report for the commit, although no key was released.
    EXPECT_EQ(callBackCount, 2);
    // The "x" lands in front because SetText left the cursor at the start and the left arrow could
    // not move it further.
    EXPECT_EQ(box.GetText(), "xset by the program");
}

// Holding the keys sends one plain press and then auto-repeat presses. Only the first may save, so
// three presses give one save.
TEST(GoodMultiLineTextBoxTest, CtrlSSavesOnceWhileHeldAlsoInAReadOnlyBox)
{
    QWidget parent;
    GoodMultiLineTextBox box;
    box.Show(&parent, 0, 0, 300, 100, true, true, false, false, true);
    int saves = 0;
    // The callback belongs to the class and not to one box, and this one refers to a local
    // variable of the test.
    GoodMultiLineTextBox::SaveShortcutCallBack = [&saves] { ++saves; };
    // "\x13" is the control character that Ctrl+S carries as its text. It must not end up in the
    // box, which the check for an empty text covers.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13", true);
    QApplication::sendEvent(box.GetHwnd(), &first);
    QApplication::sendEvent(box.GetHwnd(), &repeat);
    QApplication::sendEvent(box.GetHwnd(), &repeat);
    // Taken back before the test ends, since a later Ctrl+S in another box would otherwise count
    // into a variable that is gone.
    GoodMultiLineTextBox::SaveShortcutCallBack = nullptr;
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(box.GetText(), "");
}

TEST(GoodMultiLineTextBoxTest, TheControlGoesWithItsParentWithoutLeavingTheObjectDangling)
{
    // The parent is on the heap so that it can be destroyed while the box object still lives.
    auto parent = std::make_unique<QWidget>();
    GoodMultiLineTextBox box;
    box.Show(parent.get(), 0, 0, 100, 50, true, false, true, false, false);
    // A QWidget deletes its child widgets, so the control goes here, behind the box's back. From
    // then on the box must hand out a null pointer and take calls without effect.
    parent.reset();
    EXPECT_EQ(box.GetHwnd(), nullptr);
    box.SetText("nothing happens");
    EXPECT_EQ(box.GetText(), "");
}

TEST(GoodTextBoxTest, LimitAppliesToTypingOnly)
{
    QWidget parent;
    GoodTextBox box;
    box.Show(&parent, 0, 0, 300, 40, true);
    // Twelve units against a limit of 10: the program's text stays whole whichever of text and
    // limit is set first or last.
    box.SetText(std::string(12, 'a'));
    box.SetTextLimit(10);
    EXPECT_EQ(box.GetText(), std::string(12, 'a'));
    box.SetText(std::string(8, 'a'));
    auto* lineEdit = static_cast<QLineEdit*>(box.GetHwnd());
    lineEdit->setCursorPosition(8);
    typeText(box.GetHwnd(), kClef);
    // The limit counts UTF-16 units and not the bytes of the returned string: 8 letters and the
    // pair make 10 units, so the box is exactly full, but 12 bytes in UTF-8. The "z" after it is
    // refused.
    EXPECT_EQ(box.GetText(), std::string(8, 'a') + kClef.toStdString());
    typeText(box.GetHwnd(), "z");
    EXPECT_EQ(box.GetText(), std::string(8, 'a') + kClef.toStdString());
}

// Paste (Ctrl+V, a middle click) and drop into every kind of text box: what
// carries no text inserts nothing and leaves the box working, text goes in
// as plain text, cut to the box's limit.
TEST(TextBoxPasteTest, OnlyTextGoesInCutToTheLimit)
{
    using pastetest::Offer;
    // An offer carries a function that makes its data, so one expectation can be used again for
    // each kind of box and each way of pasting.
    struct Expectation
    {
        Offer What;
        std::string Before;
        std::string After;
    };
    std::vector<Expectation> expectations;
    // The box starts with "Temp" here, so an offer that wrongly replaced the text would show as
    // well as one that added to it.
    for (const Offer& offer : pastetest::OffersWithoutText())
        expectations.push_back({offer, "Temp", "Temp"});
    expectations.push_back({{"a short text", [] { return pastetest::TextData(QStringLiteral("Hi")); }}, "", "Hi"});
    // The text has 13 units, and the first 10 are "Hello, wor".
    expectations.push_back(
        {{"a text over the limit", [] { return pastetest::TextData(QStringLiteral("Hello, world!")); }},
         "",
         "Hello, wor"});
    expectations.push_back({{"text with a picture",
                             [] {
                                 QMimeData* data = pastetest::TextData(QStringLiteral("Hi"));
                                 data->setImageData(QImage(2, 2, QImage::Format_RGB32));
                                 return data;
                             }},
                            "",
                            "Hi"});
    // The index decides the set-up below: 0 and 1 are multi-line boxes, of which only 1 is a tab
    // stop, and 2 is the single-line box.
    const char* const kinds[] = {"the General panel's box", "a dialog's multi-line box", "a single-line box"};
    for (int kind = 0; kind < 3; ++kind)
    {
        QWidget parent;
        parent.resize(400, 200);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        for (pastetest::Way way : pastetest::Ways())
            for (const Expectation& e : expectations)
            {
                SCOPED_TRACE(std::string(kinds[kind]) + ", " + pastetest::WayName(way) + ", " + e.What.Name);
                // Both boxes are made anew for each case, but only one of them is shown. Nothing a
                // paste leaves behind can reach the next case.
                GoodMultiLineTextBox multiLine;
                GoodTextBox singleLine;
                QWidget* control = nullptr;
                std::function<std::string()> text;
                if (kind < 2)
                {
                    multiLine.Show(&parent, 0, 0, 300, 100, true, false, kind == 1, true, false);
                    multiLine.SetTextLimit(10);
                    multiLine.SetText(e.Before);
                    static_cast<QPlainTextEdit*>(multiLine.GetHwnd())->moveCursor(QTextCursor::End);
                    control = multiLine.GetHwnd();
                    text = [&multiLine] { return multiLine.GetText(); };
                }
                else
                {
                    singleLine.Show(&parent, 0, 0, 300, 40, true);
                    singleLine.SetTextLimit(10);
                    singleLine.SetText(e.Before);
                    control = singleLine.GetHwnd();
                    text = [&singleLine] { return singleLine.GetText(); };
                }
                pastetest::Paste(control, way, e.What);
                EXPECT_EQ(text(), e.After);
                // The box still takes typing.
                control->setFocus(Qt::OtherFocusReason);
                // A middle click or a drop can leave the cursor elsewhere, so it goes to the end
                // before the "!" is typed.
                QTest::keyClick(control, Qt::Key_End);
                typeText(control, "!");
                // "Temp" becomes "Temp!", while "Hello, wor" already fills its 10 units and stays.
                // Counting bytes with size() works because these texts are all ASCII.
                EXPECT_EQ(text(), e.After + (e.After.size() < 10 ? "!" : ""));
            }
    }
    // The clipboard belongs to the whole application, so it is emptied for the tests that follow.
    // The selection is the separate one that a middle click pastes from on X11.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

// A paste or drop is cut to the room left in the box before it goes in, so a
// long text on the clipboard is never laid out whole. The room is the limit
// less the text plus the selection that Ctrl+V replaces (a middle click and a
// drop put the cursor where they land, here the start, without a selection);
// a pair or a line break (two units) that does not fit whole stays out.
TEST(TextBoxPasteTest, ALongTextIsCutToTheRoomLeftBeforeItGoesIn)
{
    const QString longText(3000, QChar('p'));
    QString pairs;
    for (int i = 0; i < 1000; ++i)
        pairs += kClef;
    // The selection applies to Ctrl+V alone. Each case therefore has two results, one for the
    // paste at the selection and one for text that lands at the start.
    struct Case
    {
        const char* Name;
        QString Before;
        int SelectionStart, SelectionEnd;
        QString Pasted;
        QString AfterCtrlV, AfterAtTheStart;
    };
    // With "abcdefgh" and "cde" selected, the room is 10 - 8 + 3 = 5, which gives "ab", five "p"
    // and "fgh". At the start nothing is replaced, so only 10 - 8 = 2 fit. In the line break case
    // "x" takes one of two units and the CR LF does not fit; the letters after it must not slip
    // into the unit left over.
    const Case cases[] = {
        {"an empty box", "", 0, 0, longText, "pppppppppp", "pppppppppp"},
        {"text and a selection", "abcdefgh", 2, 5, longText, "abpppppfgh", "ppabcdefgh"},
        {"a nearly full box", "abcdefghi", 9, 9, longText, "abcdefghip", "pabcdefghi"},
        {"a full box", "abcdefghij", 10, 10, longText, "abcdefghij", "abcdefghij"},
        {"a pair at the cut", "abcdefgh", 8, 8, "x" + pairs, "abcdefghx", "xabcdefgh"},
        {"a pair that fits", "abcdefgh", 8, 8, pairs, "abcdefgh" + kClef, kClef + "abcdefgh"},
        {"a line break at the cut", "abcdefgh", 8, 8, "x\r\n" + longText, "abcdefghx", "xabcdefgh"},
    };
    QWidget parent;
    parent.resize(400, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    for (const bool isTabStop : {false, true})
        for (pastetest::Way way : pastetest::Ways())
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(isTabStop ? "a dialog's box, " : "the General panel's box, ") +
                             pastetest::WayName(way) + ", " + c.Name);
                GoodMultiLineTextBox box;
                box.Show(&parent, 0, 0, 300, 100, true, false, isTabStop, true, false);
                box.SetTextLimit(10);
                box.SetText(c.Before.toStdString());
                auto* edit = static_cast<QPlainTextEdit*>(box.GetHwnd());
                QTextCursor cursor = edit->textCursor();
                cursor.setPosition(c.SelectionStart);
                // The first position sets the anchor and the second moves only the cursor, which
                // selects what lies between. Where both are equal, nothing is selected.
                cursor.setPosition(c.SelectionEnd, QTextCursor::KeepAnchor);
                edit->setTextCursor(cursor);
                // Watches from after the box has its starting text until after the paste.
                pastetest::LongestText longest(edit, 2);
                const QString pasted = c.Pasted;
                pastetest::Paste(edit, way, {"text", [pasted] { return pastetest::TextData(pasted); }});
                // The final text alone would not tell a box that cuts beforehand from one that
                // takes in all 3000 letters and shortens them afterwards. This check does.
                EXPECT_LE(longest.Longest(), 10);
                EXPECT_EQ(box.GetText(),
                          (way == pastetest::Way::CTRL_V ? c.AfterCtrlV : c.AfterAtTheStart).toStdString());
            }
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

// All five buttons have the same parent, so the parent cannot tell the groups apart. The flag
// does: true starts a group, and the buttons shown after it with false join that group, which
// makes the order of the Show calls matter.
TEST(GoodRadioButtonTest, EachFirstButtonStartsItsOwnGroup)
{
    QWidget parent;
    GoodRadioButton a1, a2, a3, b1, b2;
    a1.Show(&parent, 0, 0, 100, 30, true, "a1");
    a2.Show(&parent, 0, 30, 100, 30, false, "a2");
    a3.Show(&parent, 0, 60, 100, 30, false, "a3");
    b1.Show(&parent, 0, 90, 100, 30, true, "b1");
    b2.Show(&parent, 0, 120, 100, 30, false, "b2");
    // One button is chosen in each group, and both must stay chosen together. The steps after it
    // move the choice in one group at a time and check that the other keeps its own.
    a2.SetChecked();
    b1.SetChecked();
    EXPECT_FALSE(a1.GetIsSelected());
    EXPECT_TRUE(a2.GetIsSelected());
    EXPECT_FALSE(a3.GetIsSelected());
    EXPECT_TRUE(b1.GetIsSelected());
    a3.SetChecked();
    EXPECT_FALSE(a2.GetIsSelected());
    EXPECT_TRUE(a3.GetIsSelected());
    EXPECT_TRUE(b1.GetIsSelected()) << "the other group is not touched";
    b2.SetChecked();
    EXPECT_FALSE(b1.GetIsSelected());
    EXPECT_TRUE(a3.GetIsSelected());
}

TEST(GoodListViewTest, RowsAndCells)
{
    QWidget parent;
    GoodListView list;
    list.Show(&parent, 0, 0, 400, 200, true);
    list.AddColumn(0, "Name", 200);
    list.AddColumn(1, "Value", 100);
    list.AddRow(0, "first");
    list.AddRow(1, "second");
    // Inserting at row 0 pushes the others down, so "first" moves to row 1 and "second" to row 2.
    list.AddRow(0, "inserted before");
    EXPECT_EQ(list.NumberOfRows(), 3);
    // Row 1 is "first" by now, so the value must show up beside it.
    list.SetText(1, 1, "42");
    // A row that does not exist is passed over: the call must neither fail nor disturb the cells
    // checked below.
    list.SetText(7, 1, "no such row");
    EXPECT_EQ(list.GetText(0, 0), "inserted before");
    EXPECT_EQ(list.GetText(1, 0), "first");
    EXPECT_EQ(list.GetText(1, 1), "42");
}

TEST(GoodComboBoxAndLabelTest, HoldTheirTexts)
{
    QWidget parent;
    GoodComboBox combo;
    combo.Show(&parent, 0, 0, 200, 40, true);
    combo.AddString("one");
    combo.AddString("two");
    // Positions count from 0, so 1 is "two", the last of the two strings. It is chosen after both
    // are added, when that position exists.
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), 1);
    GoodLabel label;
    label.Show(&parent, 0, 50, 200, 40, true);
    label.SetText("Name");
    EXPECT_EQ(label.GetText(), "Name");
}
