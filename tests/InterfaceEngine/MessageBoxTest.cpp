// The themed message box: its buttons and answers for every kind of question,
// closing rules, owner behaviour and the test seam. The real dialog is shown
// and answered by the test (a timer clicks its button inside the modal loop).
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"

#include "MessageBoxTestSupport.h"
#include "Platform/HeldKeys.h"
#include "Platform/X11Connection.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
using messageboxtest::WhenBoxShows;

void pressKey(QWidget* target, Qt::Key key)
{
    // Letters carry their lower-case text as a real key press would: Key_N is 13 places after
    // Key_A and gives "n". Other keys, such as Return and Escape, are sent with empty text.
    const QString text = (key >= Qt::Key_A && key <= Qt::Key_Z) ? QString(QChar('a' + (key - Qt::Key_A))) : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // sendEvent delivers at once, so whatever the press causes has already happened when the
    // release is sent.
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// A left click at the button's centre, as the mouse gives it.
void clickButton(QPushButton* button)
{
    const QPointF centre = QRectF(button->rect()).center();
    // The press lists the left button as held and the release lists none, since the last argument
    // group describes the state after the event. The position is given both within the button and
    // on the screen.
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
}

// Lists the object names in the order in which the box holds its buttons, so one comparison checks
// both which buttons there are and how they are ordered.
QStringList buttonNames(const ThemedMessageBox& box)
{
    QStringList names;
    for (const QPushButton* button : box.Buttons())
        names << button->objectName();
    return names;
}

// Clears the answerer before and after each test. With one left in place no dialog would appear,
// and tests that wait for a real box would not get it.
class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageBox::SetAnswerer({}); }
    void TearDown() override { MessageBox::SetAnswerer({}); }
};

// A kind of question with what the box must make of it. The table built from it is shared by the
// button test and the Escape test, so a new kind added there is covered by both.
struct Question
{
    unsigned Type;
    QStringList Buttons;  // left to right
    int CloseAnswer;      // 0: cannot be closed without a button
};

// An icon bit changes neither the buttons nor the close answer, as the three OK rows show. Where
// there is a Cancel button, closing means Cancel; a lone OK counts as OK; the two kinds that offer
// neither have 0.
const std::vector<Question> kQuestions = {
    {MessageBox::OK, {"okButton"}, MessageBox::ID_OK},
    {MessageBox::OK | MessageBox::ICON_ERROR, {"okButton"}, MessageBox::ID_OK},
    {MessageBox::OK | MessageBox::ICON_WARNING, {"okButton"}, MessageBox::ID_OK},
    {MessageBox::OK_CANCEL, {"okButton", "cancelButton"}, MessageBox::ID_CANCEL},
    {MessageBox::YES_NO, {"yesButton", "noButton"}, 0},
    {MessageBox::YES_NO_CANCEL, {"yesButton", "noButton", "cancelButton"}, MessageBox::ID_CANCEL},
    {MessageBox::RETRY_CANCEL, {"retryButton", "cancelButton"}, MessageBox::ID_CANCEL},
    {MessageBox::ABORT_RETRY_IGNORE, {"abortButton", "retryButton", "ignoreButton"}, 0},
};

// Maps a button's object name to the answer it must give. Each name used in the table of questions
// needs an entry here.
const std::vector<std::pair<QString, int>> kAnswerOfButton = {
    {"okButton", MessageBox::ID_OK},       {"cancelButton", MessageBox::ID_CANCEL},
    {"yesButton", MessageBox::ID_YES},     {"noButton", MessageBox::ID_NO},
    {"abortButton", MessageBox::ID_ABORT}, {"retryButton", MessageBox::ID_RETRY},
    {"ignoreButton", MessageBox::ID_IGNORE}};
}

TEST_F(MessageBoxTest, EveryButtonOfEveryKindOfQuestionGivesItsAnswer)
{
    for (const Question& question : kQuestions)
    {
        // Built but never shown: the buttons and the close answer can be read from the object
        // alone, without entering a modal loop.
        ThemedMessageBox probe(nullptr, "text", "caption", question.Type);
        EXPECT_EQ(buttonNames(probe), question.Buttons) << "type " << question.Type;
        EXPECT_EQ(probe.CloseAnswer(), question.CloseAnswer) << "type " << question.Type;
        EXPECT_EQ(MessageBox::CloseAnswer(question.Type), question.CloseAnswer);

        for (const QString& name : question.Buttons)
        {
            // Stays 0 if the name is not in the map, so a button without an entry makes the
            // comparison fail rather than pass unnoticed.
            int expected = 0;
            for (const auto& [buttonName, answer] : kAnswerOfButton)
                if (buttonName == name)
                    expected = answer;
            // Has to be arranged before FancyMessageBox is called, because that call returns only
            // once the box has been answered. The callback then runs inside it.
            WhenBoxShows([name](ThemedMessageBox* box) {
                for (QPushButton* button : box->Buttons())
                    if (button->objectName() == name)
                        clickButton(button);
            });
            EXPECT_EQ(MessageBox::FancyMessageBox(nullptr, "Question?", "Caption", question.Type), expected)
                << "type " << question.Type << " button " << name.toStdString();
        }
    }
}

TEST_F(MessageBoxTest, EscapeAnswersCancelOrOkAndIsRefusedWhereABoxMustBeAnswered)
{
    for (const Question& question : kQuestions)
    {
        int shown = 0;
        WhenBoxShows([&shown, question](ThemedMessageBox* box) {
            ++shown;
            // Where closing is allowed, Escape already settles the answer and the close() after it
            // must not change it. Where it is not allowed, both attempts have to leave the box
            // standing.
            pressKey(box, Qt::Key_Escape);
            box->close();  // the close box behaves the same
            if (question.CloseAnswer == 0)
            {
                EXPECT_TRUE(box->isVisible()) << "type " << question.Type;
                // A box that refused to close still needs an answer, or the modal loop would never
                // end. The last button is pressed just for that, which is why the answer is not
                // compared for these kinds.
                box->Buttons().back()->click();
            }
        });
        const int answer = MessageBox::FancyMessageBox(nullptr, "text", "caption", question.Type);
        // Proves that the callback ran exactly once, so the checks inside it were really made.
        EXPECT_EQ(shown, 1);
        if (question.CloseAnswer != 0)
        {
            EXPECT_EQ(answer, question.CloseAnswer) << "type " << question.Type;
        }
    }
}

TEST_F(MessageBoxTest, EnterPressesTheDefaultButtonAndLettersPressTheirButtons)
{
    struct Case
    {
        unsigned Type;
        Qt::Key Key;
        int Answer;
    };
    // Return gives the first button unless the type names the second as default: YES_NO gives Yes,
    // and with DEFAULT_BUTTON_2 it gives No. The letter cases press a button that is not the
    // default, so they cannot pass through Return's route.
    const Case cases[] = {
        {MessageBox::YES_NO, Qt::Key_Return, MessageBox::ID_YES},
        {MessageBox::YES_NO | MessageBox::DEFAULT_BUTTON_2, Qt::Key_Return, MessageBox::ID_NO},
        {MessageBox::OK_CANCEL, Qt::Key_Return, MessageBox::ID_OK},
        {MessageBox::YES_NO, Qt::Key_N, MessageBox::ID_NO},
        {MessageBox::ABORT_RETRY_IGNORE, Qt::Key_I, MessageBox::ID_IGNORE},
    };
    for (const Case& c : cases)
    {
        WhenBoxShows([c](ThemedMessageBox* box) {
            // Qt sends keys to the widget with the focus, and the test does the same by hand. If
            // no widget of this box has the focus, the key goes to the box itself.
            QWidget* focus = QApplication::focusWidget();
            pressKey(focus && focus->window() == box ? focus : box, c.Key);
        });
        EXPECT_EQ(MessageBox::FancyMessageBox(nullptr, "text", "caption", c.Type), c.Answer) << "type " << c.Type;
    }
}

TEST_F(MessageBoxTest, TheAnswererAnswersInsteadOfTheDialogAndSeesTheQuestion)
{
    std::string seenText, seenCaption;
    unsigned seenType = 0;
    // With an answerer set, the call returns its value directly and no modal loop runs, so no
    // timer is needed here. The answer is No, which differs from the default Yes, so it can only
    // come from the answerer.
    MessageBox::SetAnswerer([&](QWidget*, const std::string& text, const std::string& caption, unsigned type) {
        seenText = text;
        seenCaption = caption;
        seenType = type;
        return static_cast<int>(MessageBox::ID_NO);
    });
    ASSERT_TRUE(MessageBox::HasAnswerer());
    EXPECT_EQ(MessageBox::FancyMessageBox(nullptr, "Any unsaved changes will be lost",
                                          "Warning - Unsaved changes", MessageBox::YES_NO),
              MessageBox::ID_NO);
    EXPECT_EQ(seenText, "Any unsaved changes will be lost");
    EXPECT_EQ(seenCaption, "Warning - Unsaved changes");
    EXPECT_EQ(seenType, static_cast<unsigned>(MessageBox::YES_NO));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // An empty function takes the answerer away again, and HasAnswerer must report that.
    MessageBox::SetAnswerer({});
    EXPECT_FALSE(MessageBox::HasAnswerer());
}

TEST_F(MessageBoxTest, TheOwnerIsBlockedWhileTheBoxIsOpenAndFreedAfterwards)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    bool ownerBlocked = false;
    QWidget* boxParent = nullptr;
    // The modal state can be seen only while the box is open, so it is recorded in the callback
    // and checked after the call. Blocking is judged by the box being Qt's active modal widget,
    // not by trying to click the owner.
    WhenBoxShows([&](ThemedMessageBox* box) {
        ownerBlocked = QApplication::activeModalWidget() == box && box->windowModality() != Qt::NonModal &&
                       box->isModal();
        boxParent = box->parentWidget();
        box->ButtonFor(MessageBox::ID_OK)->click();
    });
    EXPECT_EQ(MessageBox::FancyMessageBox(&owner, "text", "caption", MessageBox::OK), MessageBox::ID_OK);
    EXPECT_TRUE(ownerBlocked);
    EXPECT_EQ(boxParent, &owner);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The owner is still alive at this point, so a box that had merely been hidden would be found
    // among its children.
    EXPECT_TRUE(owner.findChildren<ThemedMessageBox*>().isEmpty()) << "the box is deleted after answering";
}

TEST_F(MessageBoxTest, ABoxClosedWithItsOwnerGivesTheCautiousAnswer)
{
    // Created with new because the callback deletes it while the box is open. The box is a child
    // of the owner and is destroyed with it, so the call must get its answer without touching
    // either again. YES_NO has no close answer, yet No has to come back.
    auto* owner = new QWidget();
    owner->show();
    WhenBoxShows([owner](ThemedMessageBox*) { delete owner; });
    EXPECT_EQ(MessageBox::FancyMessageBox(owner, "text", "caption", MessageBox::YES_NO), MessageBox::ID_NO);
}

TEST_F(MessageBoxTest, ASecondBoxOpenedFromInsideTheFirstIsAnsweredOnItsOwn)
{
    int inner = 0;
    WhenBoxShows([&inner](ThemedMessageBox* outer) {
        // Arranged from inside the outer callback, so it applies to the inner box. The inner call
        // runs its own modal loop and returns first; only then is the outer box answered. The two
        // answers differ, so a mix-up would show.
        WhenBoxShows([](ThemedMessageBox* box) { box->ButtonFor(MessageBox::ID_RETRY)->click(); });
        inner = MessageBox::FancyMessageBox(outer, "inner", "inner", MessageBox::RETRY_CANCEL);
        outer->ButtonFor(MessageBox::ID_YES)->click();
    });
    EXPECT_EQ(MessageBox::FancyMessageBox(nullptr, "outer", "outer", MessageBox::YES_NO), MessageBox::ID_YES);
    EXPECT_EQ(inner, MessageBox::ID_RETRY);
}

TEST_F(MessageBoxTest, TheCaptionIsTheTitleAndTheTextIsPlainText)
{
    ThemedMessageBox box(nullptr, "<b>not bold</b> & \"file.tbx\"", "Error in opening the file", MessageBox::OK);
    EXPECT_EQ(box.windowTitle(), "Error in opening the file");
    EXPECT_FALSE(box.windowIcon().isNull()) << "the program's icon";
    EXPECT_EQ(box.findChild<QWidget*>("messageIcon"), nullptr) << "no icon asked for";
    ThemedMessageBox withIcon(nullptr, "text", "caption", MessageBox::OK | MessageBox::ICON_WARNING);
    EXPECT_NE(withIcon.findChild<QWidget*>("messageIcon"), nullptr);
}

// The title the window manager is given for the box's window (the
// _NET_WM_NAME that managers show, else WM_NAME), read from the X server.
std::string titleOnTheServer(QWidget* window)
{
    // Asks the server rather than the widget, because the title shown on the screen may differ
    // from what windowTitle() returns, above all when it is empty.
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return "(no X server)";
    std::string title;
    // The order matters: the newer property wins, and the older one is read only if the newer does
    // not exist.
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"})
    {
        const xcb_atom_t property = X11Atom(connection, name);
        // Accepts any property type and reads from the start. The length is counted in units of
        // four bytes, so up to 4096 bytes come back.
        const auto cookie = xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), property,
                                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        // A property that does not exist is reported with type none. One that exists but is empty
        // has a type and no bytes: it counts as found and gives an empty string, which is what the
        // empty caption test needs to see.
        const bool found = reply && reply->type != XCB_ATOM_NONE;
        if (found)
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        // The reply belongs to the caller. The title was copied out of it before this, and free
        // accepts the null pointer of a failed request.
        std::free(reply);
        if (found)
            return title;
    }
    return "(no title)";
}

TEST_F(MessageBoxTest, AnEmptyCaptionGivesAnEmptyTitleBar)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    for (const std::string caption : {"", "Attention"})
    {
        // A text that neither caption uses, so a box that never appeared cannot pass for one with
        // an empty title.
        std::string shown = "(not shown)";
        WhenBoxShows([&shown](ThemedMessageBox* box) {
            shown = titleOnTheServer(box);
            clickButton(box->ButtonFor(MessageBox::ID_OK));
        });
        MessageBox::FancyMessageBox(nullptr, "Data source applied successfully", caption, MessageBox::OK);
        EXPECT_EQ(shown, caption) << "not the program's name";
    }
}

TEST_F(MessageBoxTest, LongTextsWrapWithinTheBoxAndTheBottomBandCarriesThePicture)
{
    const std::string longLine(2000, 'x');  // one word longer than any line
    const std::string sentence = "There are unsaved changes.\r\n\r\nAny unsaved changes will be lost, Do you want to continue?";
    // Three shapes of text: one that can wrap at its spaces, one that has no place to wrap, and
    // both together. The width limit must hold for all of them.
    for (const std::string& text : {sentence, longLine, sentence + " " + longLine})
    {
        ThemedMessageBox box(nullptr, text, "caption", MessageBox::YES_NO);
        // The box is not shown in this test, so its layout has to be asked for explicitly before
        // sizes are read and the picture is taken.
        box.adjustSize();
        EXPECT_LE(box.width(), 800) << text.size();
        EXPECT_GE(box.height(), ThemedMessageBox::kBandHeight + 20);

        // The bottom 100 pixels show the band picture, the rest the dark background.
        QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        const QColor top = shot.pixelColor(2, 2);
        EXPECT_EQ(top, QColor(29, 29, 29));
        bool bandDiffers = false;
        // Looks along one row 30 pixels above the bottom edge, at every seventh pixel, and stops
        // at the first that is not the background colour. One differing pixel is enough; the
        // picture's own colours are not fixed here.
        for (int x = 0; x < shot.width() && !bandDiffers; x += 7)
            bandDiffers = shot.pixelColor(x, shot.height() - 30) != QColor(29, 29, 29);
        EXPECT_TRUE(bandDiffers);
    }
}

TEST_F(MessageBoxTest, AHugeTextScrollsSoTheButtonsStayOnScreen)
{
    std::string text;
    // With 400 lines the text is far taller than the height limit below, so the box can keep to it
    // only by putting the text into the scroll area.
    for (int i = 0; i < 400; ++i)
        text += "Line " + std::to_string(i) + "\n";
    ThemedMessageBox box(nullptr, text, "caption", MessageBox::OK_CANCEL);
    box.adjustSize();
    EXPECT_NE(box.findChild<QScrollArea*>("messageScroll"), nullptr);
    EXPECT_LE(box.height(), 1080);
}

namespace
{
// Runs xdotool on the test command's display, handling events meanwhile.
bool runXdotool(const QStringList& arguments)
{
    QProcess process;
    // The wait for the program to end keeps the event loop running, because the keys it sends
    // arrive as events of this very process. Failing to start within 5 seconds, running longer
    // than 20, a crash or an exit code other than 0 all count as failure.
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(5000))
        return false;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Counts the presses of a key that reach a window (marked as repeats or not).
class PressCounter : public QObject
{
public:
    explicit PressCounter(int key) : key_(key) {}
    // Counts only the key given to the constructor. The test reads it from a wait condition while
    // events are still being handled.
    int Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The event type is tested before the cast, as only key events may be read as QKeyEvent.
        // Returning false lets each press go on to the window, so counting does not keep it from
        // answering the box.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_)
            ++Presses;
        return false;
    }

private:
    int key_;
};

struct HeldAnswerCase
{
    const char* Key; // as xdotool names it
    Qt::Key QtKey;
    // The shortest time in milliseconds that the key stays down, counted from when xdotool has
    // returned from pressing it.
    int Hold;
};
} // namespace

// A key held down on a question, whose press answers it with Yes, and whose
// answer asks a second question at once: the presses the held key repeats
// answer nothing there, be it the button's letter, its underlined letter
// with Alt (a shortcut of Qt's) or Return on the default button. The second
// question waits for a key of its own. Real keys from the X server, which
// repeats a held key after 660 ms.
TEST_F(MessageBoxTest, AKeyHeldOnAQuestionAnswersNotTheQuestionItsAnswerAsks)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() || !HeldKeys::IsDetectable())
        GTEST_SKIP() << "needs xdotool and the X display of the test command";
    // Each hold is longer than the 660 ms before repeating starts, so the repeats fall on the
    // second question. The last case holds on for 3000 ms to cover a longer run of them.
    const HeldAnswerCase cases[] = {
        {"alt+y", Qt::Key_Y, 1000}, {"y", Qt::Key_Y, 1000}, {"Return", Qt::Key_Return, 1000}, {"alt+y", Qt::Key_Y, 3000}};
    for (const HeldAnswerCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.Key) + " held " + std::to_string(c.Hold) + " ms");
        QElapsedTimer held;
        // The key goes down once the first question has the keyboard.
        WhenBoxShows([&c, &held](ThemedMessageBox* box) {
            // The box may be deleted while the callback is still waiting, as the key press answers
            // it. The QPointer turns null then, so it can be tested where the plain pointer could
            // not.
            const QPointer<ThemedMessageBox> first(box);
            EXPECT_TRUE(QTest::qWaitFor([box] { return box->isActiveWindow(); }, 10000));
            EXPECT_TRUE(runXdotool({QStringLiteral("keydown"), QString::fromLatin1(c.Key)}));
            held.start();
            if (!QTest::qWaitFor([&first] { return !first || !first->isVisible(); }, 10000))
            {
                ADD_FAILURE() << "the key did not answer the first question";
                // Reached only if the wait ran out with the box still visible, so the pointer is
                // not null. The failure is recorded and the box answered by hand, as the call
                // would otherwise never return.
                first->ButtonFor(MessageBox::ID_YES)->click();
            }
        });
        EXPECT_EQ(MessageBox::FancyMessageBox(nullptr, "First", "First question", MessageBox::YES_NO),
                  MessageBox::ID_YES);
        // Up while the key is held (and for as long again as the case
        // says): the presses it repeats come, then the key comes up.
        bool wasAnsweredMeanwhile = true;
        WhenBoxShows([&c, &held, &wasAnsweredMeanwhile](ThemedMessageBox* box) {
            const QPointer<ThemedMessageBox> second(box);
            PressCounter presses(c.QtKey);
            // Installed on the native window's object, where key events arrive before Qt passes
            // them on to a widget, so presses that the box goes on to ignore are counted too.
            box->windowHandle()->installEventFilter(&presses);
            // Its presses stop coming if they answer it.
            static_cast<void>(
                QTest::qWaitFor([&] { return !second || !second->isVisible() || presses.Presses >= 3; }, 10000));
            // Waits only for what is left of the hold: with 1000 ms asked for and 700 gone, 300
            // more. If the three presses took longer than the hold, the difference is negative and
            // max makes it 0.
            QTest::qWait(std::max<int>(0, c.Hold - static_cast<int>(held.elapsed())));
            // Sent whether or not the second box is still there, so the key is not left held down
            // for the next case.
            EXPECT_TRUE(runXdotool({QStringLiteral("keyup"), QString::fromLatin1(c.Key)}));
            if (second && second->isVisible())
            {
                // The counter lives on this callback's stack, so it is detached before the box is
                // answered. No is pressed because the held keys all stand for Yes; a Yes from the
                // second question can then only come from the key.
                second->windowHandle()->removeEventFilter(&presses);
                wasAnsweredMeanwhile = false;
                second->ButtonFor(MessageBox::ID_NO)->click();
            }
        });
        EXPECT_EQ(MessageBox::FancyMessageBox(nullptr, "Second", "Second question", MessageBox::YES_NO),
                  MessageBox::ID_NO);
        EXPECT_FALSE(wasAnsweredMeanwhile) << "the held key answered the second question";
    }
}
