// Keys in the running program, typed as real key events (xdotool) on the test
// command's X display into an empty book: keys typed into the General panel's
// text box stay in the box, text typed right after adding an element becomes
// its text, Enter in the box starts a new line, a click on a panel button
// leaves the keyboard in the box, Ctrl+V and a middle click with nothing on
// the clipboard insert nothing, and Alt+F4 asks the close question instead of
// running F4's command. Behind a full-screen page nothing the mouse or the
// keys do to the main window reaches the book. The book the program ends with
// shows what the keys did.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const kUnsavedCaption = "Warning - Unsaved changes";

class KeyboardEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
        const int viewTop = endtoend::ViewTop();
        const int viewHeight = PrimaryWindow::GetRenderHeightPixels();
        Canvas = QPoint(PrimaryWindow::GetWidth() * 3 / 4, viewTop + viewHeight / 2);
        EmptyCanvas = QPoint(PrimaryWindow::GetWidth() / 4, viewTop + viewHeight / 4);
    }

    // Starts the program on an empty book; answers: more message-box answers
    // by caption. Returns once the program takes input and the empty page is
    // in the view.
    void Start(const QString& answers)
    {
        QProcessEnvironment environment = endtoend::Program::Environment(
            home_.path() + QStringLiteral("/config"),
            QStringLiteral("Sample Talvermind book=no;In File menu=ok;Very important warning=ok;SHIFT key=no;") +
                answers);
        environment.insert(QStringLiteral("TALVERMIND_ZAVU_TEST_BOOK_ON_EXIT"), BookFile());
        QFile::remove(BookFile());
        ASSERT_TRUE(Editor.Start(environment));
        ASSERT_TRUE(Editor.WaitUntilReady());
        ASSERT_TRUE(ShowsPageAt(EmptyCanvas, true) && ShowsPageAt(Canvas, true, 0))
            << "the empty page did not appear: " << Editor.Output();
    }

    // Whether the view shows the page's background there (or, with
    // background false, something on it), within the time given.
    bool ShowsPageAt(const QPoint& point, bool background, int milliseconds = endtoend::kLimit) const
    {
        const auto shows = [&](const QImage& screen) { return IsPageAt(screen, point) == background; };
        return shows(Editor.ScreenshotWhen(shows, milliseconds));
    }
    // Whether the screen shows the page's background there.
    static bool IsPageAt(const QImage& screen, const QPoint& point)
    {
        const std::unique_ptr<TalvermindColor> colour = RenderEngine::CreateDefaultBackgroundColor();
        return !screen.isNull() && Near(screen.pixelColor(point), QColor(colour->R, colour->G, colour->B));
    }

    void MoveTo(const QPoint& point) const { Editor.MoveTo(point); }
    void Click(const QPoint& point) const { Editor.Click(point); }
    // Keys and text for the main window, once it takes them.
    void Key(const QString& keys) const { ASSERT_TRUE(Editor.Key(Editor.Main(), keys)); }
    void Type(const QString& text) const { ASSERT_TRUE(Editor.Type(Editor.Main(), text, 60)); }

    // The Add tool (Ctrl+4, typed over the view) and a click there.
    void AddWithTheAddTool(const QPoint& point)
    {
        MoveTo(point);
        Key(QStringLiteral("ctrl+4"));
        Click(point);
        // The program has taken the click in before anything is typed.
        ASSERT_TRUE(ShowsPageAt(point, false)) << "no element added";
    }

    // A drag with the left button, in steps as a hand makes it.
    void Drag(const QPoint& from, const QPoint& to) const { Editor.Drag(from, to); }

    // The palette's first tile dragged and dropped there.
    void DropAPaletteTile(const QPoint& point)
    {
        Drag(endtoend::FirstPaletteTile(), point);
        // The floating button follows the pointer away until the drop is taken in.
        MoveTo(EmptyCanvas);
        ASSERT_TRUE(ShowsPageAt(point, false)) << "no element dropped";
    }

    // The middle of the General panel's text box.
    static QPoint TextBox()
    {
        const double wh = PrimaryWindow::GetWidgetHeight();
        auto part = [wh](double fraction) { return static_cast<int>(fraction * wh); };
        const int left = part(0.08) + 4 * (part(0.24) + part(0.04)) + part(0.12);
        const int height = part(0.58);
        const int top = PrimaryWindow::GetHeight() - static_cast<int>((wh - height) / 2) - height;
        return QPoint(left + part(1.92) / 2, top + height / 2);
    }

    // The middle of a button of the General panel: column from the left, in
    // the first or the second row.
    static QPoint GeneralPanelButton(int column, bool isSecondRow)
    {
        const double wh = PrimaryWindow::GetWidgetHeight();
        auto part = [wh](double fraction) { return static_cast<int>(fraction * wh); };
        const int height = PrimaryWindow::GetHeight();
        const int left = part(0.08) + column * (part(0.24) + part(0.04));
        const int top = isSecondRow ? static_cast<int>(0.04 * wh + (height - wh + 0.06 * wh + 0.24 * wh))
                                    : part(0.06) + (height - static_cast<int>(wh));
        return QPoint(left + part(0.24) / 2, top + part(0.24) / 2);
    }

    // The title bar's close button; the program ends (the unsaved-changes
    // question answered Yes by the start's answers).
    void CloseWithTheCloseButton()
    {
        const int th = PrimaryWindow::GetTitlebarHeight();
        Click(QPoint(PrimaryWindow::GetWidth() - th / 2, th / 2));
        ASSERT_TRUE(Ends()) << "the program kept running";
    }

    // The texts of the elements of the first page of the book the program
    // ended with.
    std::vector<std::string> LeftTexts()
    {
        BookFile::ReadResult left = BookFile::ReadFile(BookFile().toStdString());
        EXPECT_TRUE(left) << left.Message << " " << left.Detail;
        std::vector<std::string> texts;
        if (left)
            for (const auto& element : left.TheBook->GetPages().front()->PageElements)
                texts.push_back(element->GetText());
        return texts;
    }

    // Kept beside the tests for a look, once the program has drawn what it
    // was given.
    void KeepScreenshot(const char* name) const
    {
        const QImage screen = Editor.SettledScreenshot();
        if (!screen.isNull())
            screen.save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(name));
    }

    static bool Near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
               std::abs(a.blue() - b.blue()) <= 12;
    }

    QString BookFile() const { return home_.path() + QStringLiteral("/left.tbx"); }
    std::string Output() const { return Editor.Output(); }
    // The program ends (within a generous time: it runs slowly under the
    // sanitizers on a busy machine); a screenshot shows why it did not.
    bool Ends()
    {
        if (Editor.Ends())
            return true;
        KeepScreenshot("end-to-end-keyboard-still-running.png");
        return false;
    }

    QPoint Canvas;      // where elements are added
    QPoint EmptyCanvas; // far from them
    endtoend::Program Editor;

private:
    QTemporaryDir home_;
};
} // namespace

// The user clicks the element, clicks into its text box and types: Delete and
// the editor's Ctrl shortcuts edit the text or do nothing, they never delete
// the element or change the tool.
TEST_F(KeyboardEndToEndTest, KeysTypedIntoTheTextBoxStayInTheBox)
{
    // A leaked Ctrl+E after a leaked Delete would say so, and go on.
    Start(QString::fromLatin1(kUnsavedCaption) + QStringLiteral("=yes;No element selected=ok"));
    DropAPaletteTile(Canvas);
    Click(Canvas);
    Click(TextBox());
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("ab"));
    // At the end of the text Delete removes nothing; Ctrl+4 last: a leaked
    // tool change would add an element at the next click on the canvas.
    for (const char* keys : {"Delete", "ctrl+1", "ctrl+2", "ctrl+3", "ctrl+5", "ctrl+e", "ctrl+q", "ctrl+r", "ctrl+w",
                             "ctrl+4"})
        ASSERT_NO_FATAL_FAILURE(Key(QString::fromLatin1(keys)));
    Type(QStringLiteral("c"));
    KeepScreenshot("end-to-end-keys-in-text-box.png");
    Click(EmptyCanvas);
    CloseWithTheCloseButton();
    EXPECT_EQ(LeftTexts(), std::vector<std::string>{"abc"});
}

// What is typed right after adding an element becomes its text (all of
// "Text" is selected in the General panel's box, which has the keyboard):
// after the Add tool (Ctrl+4 and a click on the page) and after a palette
// drop. Enter in the box breaks the line, kept as the sample keeps its
// two-line texts (CR LF).
TEST_F(KeyboardEndToEndTest, TextTypedRightAfterAddingBecomesTheNewElementsText)
{
    struct Case
    {
        const char* Name;
        bool WithTheAddTool;
        std::vector<const char*> Lines;
        std::string Expected;
    };
    for (const Case& c : {Case{"the Add tool", true, {"Hello"}, "Hello"},
                          Case{"a palette drop, two lines", false, {"Read the book", "by the window"},
                               "Read the book\r\nby the window"}})
    {
        SCOPED_TRACE(c.Name);
        Start(QString::fromLatin1(kUnsavedCaption) + QStringLiteral("=yes"));
        if (c.WithTheAddTool)
            AddWithTheAddTool(Canvas);
        else
            DropAPaletteTile(Canvas);
        for (std::size_t i = 0; i < c.Lines.size(); ++i)
        {
            if (i > 0)
                Key(QStringLiteral("Return"));
            Type(QString::fromLatin1(c.Lines[i]));
        }
        KeepScreenshot(c.WithTheAddTool ? "end-to-end-typed-after-add.png" : "end-to-end-two-lines.png");
        CloseWithTheCloseButton();
        EXPECT_EQ(LeftTexts(), std::vector<std::string>{c.Expected});
    }
}

// Without a window manager the program gets Alt+F4 itself: it closes the main
// window as a close request does (the unsaved-changes question, shown here
// and answered with its keys), and never runs F4's command (the user-defined
// movement's animation settings).
TEST_F(KeyboardEndToEndTest, AltF4AsksTheCloseQuestionAndRunsNoF4Command)
{
    const std::string question = kUnsavedCaption;
    Start({});
    AddWithTheAddTool(Canvas);
    // First with the keyboard in the new element's text box: No keeps the
    // program; then over the view: Yes ends it with the book as it was.
    for (const char* answer : {"n", "y"})
    {
        SCOPED_TRACE(answer);
        Key(QStringLiteral("alt+F4"));
        const std::uint32_t box = Editor.WaitForWindow(question);
        ASSERT_NE(box, 0u) << "no close question";
        // Once the keys are handled, no F4 command ran.
        ASSERT_TRUE(Editor.Sync());
        EXPECT_FALSE(Editor.IsShown("Animation settings"));
        if (std::string(answer) == "n")
            KeepScreenshot("end-to-end-alt-f4.png");
        ASSERT_TRUE(Editor.Key(box, QString::fromLatin1(answer)));
        EXPECT_TRUE(Editor.WaitUntilGone(question));
        MoveTo(EmptyCanvas);
    }
    ASSERT_TRUE(Ends()) << "Yes did not end the program";
    EXPECT_EQ(LeftTexts().size(), 1u);
}

// The user types into the new element's text box and clicks the General
// panel's buttons on the way: the box keeps the keyboard, so what is typed
// after Italic goes into the box, Delete deletes no element, and after
// Center the arrow keys move the text cursor, not the element.
TEST_F(KeyboardEndToEndTest, AClickOnAPanelButtonLeavesTheKeyboardInTheTextBox)
{
    Start(QString::fromLatin1(kUnsavedCaption) + QStringLiteral("=yes"));
    AddWithTheAddTool(Canvas);
    Type(QStringLiteral("Temp"));
    Click(GeneralPanelButton(1, true)); // Italic
    Type(QStringLiteral("Y"));
    Key(QStringLiteral("Delete"));
    Click(GeneralPanelButton(1, false)); // Center
    Key(QStringLiteral("Left"));
    Type(QStringLiteral("Z"));
    Key(QStringLiteral("Delete"));
    KeepScreenshot("end-to-end-keys-after-panel-buttons.png");
    ASSERT_TRUE(ShowsPageAt(Canvas, false, 0)) << "the element is gone";
    MoveTo(EmptyCanvas);
    CloseWithTheCloseButton();
    EXPECT_EQ(LeftTexts(), std::vector<std::string>{"TempZ"});
}

// Ctrl+V and a middle click in the text box while no program owns the
// clipboard or the selection (as on a fresh X session): nothing is inserted
// and the program goes on.
TEST_F(KeyboardEndToEndTest, PastingAnEmptyClipboardInsertsNothing)
{
    Start(QString::fromLatin1(kUnsavedCaption) + QStringLiteral("=yes"));
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QCoreApplication::processEvents();
    AddWithTheAddTool(Canvas);
    Type(QStringLiteral("Temp"));
    Key(QStringLiteral("End"));
    Key(QStringLiteral("ctrl+v"));
    Editor.Click(TextBox(), 2);
    ASSERT_TRUE(Editor.Sync()) << "the program did not go on: " << Editor.Describe() << "\n" << Output();
    Type(QStringLiteral("X"));
    MoveTo(EmptyCanvas);
    CloseWithTheCloseButton();
    EXPECT_EQ(LeftTexts(), std::vector<std::string>{"TempX"});
}

// The full-screen page is open and the main window comes in front of it (on
// this X server without a window manager a raise puts it there, as a window
// manager may): what the user does on the main window, with the mouse and
// the keys, reaches neither the book nor the editor's view or commands. A New
// that got through would free the book the full-screen page shows. Esc still
// closes the page, and the title bar's close button still ends the program.
TEST_F(KeyboardEndToEndTest, NothingDoneToTheMainWindowInFrontOfAFullScreenPageReachesTheBook)
{
    const std::string fullScreen = "Talvermind Zavu full screen window";
    // Anything that got through runs to its end.
    Start(QString::fromLatin1(kUnsavedCaption) +
          QStringLiteral("=yes;Attention=ok;Warning - Document closing=yes;No element selected=ok"));
    // The toolbar's New (its first button) and Default tool (after the
    // first four and a separator).
    const QPoint newButton = endtoend::ToolbarButton(0, 0);
    const QPoint defaultToolButton = endtoend::ToolbarButton(4, 1);
    AddWithTheAddTool(Canvas);
    Type(QStringLiteral("kept"));
    // The keyboard leaves the text box at a click on the page.
    Click(defaultToolButton);
    Click(EmptyCanvas);
    const std::uint32_t main = Editor.Main();
    std::uint32_t page = 0;
    auto openInFront = [&] {
        Key(QStringLiteral("F5"));
        page = Editor.WaitForKeyboardWindow(fullScreen);
        ASSERT_NE(page, 0u) << "no full-screen page with the keyboard";
        ASSERT_TRUE(Editor.Sync());
        Editor.Raise(main);
        ASSERT_TRUE(endtoend::WaitFor([&] { return Editor.X().Top() == main; })) << "the main window is not in front";
    };
    // Keys for the window of the program that has the keyboard (a click on
    // the main window gives it back to the full-screen page), once the
    // program has handled what came before.
    auto keyToTheProgram = [&](const QString& keys) {
        ASSERT_TRUE(Editor.Sync());
        ASSERT_TRUE(endtoend::WaitFor([&] { return Editor.TakesKeys(main) || Editor.TakesKeys(page); }))
            << "no window of the program has the keyboard";
        ASSERT_TRUE(Editor.Key(Editor.TakesKeys(page) ? page : main, keys));
    };
    const QPoint away = Canvas - QPoint(PrimaryWindow::GetWidth() / 4, 0);

    ASSERT_NO_FATAL_FAILURE(openInFront());
    // The element selected and deleted, dragged away, a tile dropped, the
    // wheel, the Add tool with a click, then the toolbar's New.
    Click(Canvas);
    ASSERT_NO_FATAL_FAILURE(keyToTheProgram(QStringLiteral("Delete")));
    Drag(Canvas, away);
    Drag(endtoend::FirstPaletteTile(), EmptyCanvas);
    MoveTo(EmptyCanvas);
    for (int step = 0; step < 3; ++step)
        Editor.Click(EmptyCanvas, 4);
    ASSERT_NO_FATAL_FAILURE(keyToTheProgram(QStringLiteral("ctrl+4")));
    Click(away);
    Click(newButton);
    ASSERT_TRUE(Editor.Sync()) << "the program did not go on: " << Editor.Describe() << "\n" << Output();
    EXPECT_TRUE(Editor.IsShown(fullScreen));

    // Esc, typed to the full-screen page, gives the editor back as it was.
    ASSERT_TRUE(Editor.Key(page, QStringLiteral("Escape")));
    ASSERT_TRUE(Editor.WaitUntilGone(fullScreen)) << "Esc did not close the full-screen page";
    EXPECT_TRUE(ShowsPageAt(Canvas, false)) << "the element moved or went";
    const QImage settled = Editor.SettledScreenshot();
    EXPECT_FALSE(IsPageAt(settled, Canvas)) << "the element moved or went";
    EXPECT_TRUE(IsPageAt(settled, away)) << "something came where the element was dragged";
    EXPECT_TRUE(IsPageAt(settled, EmptyCanvas)) << "a tile was dropped";
    settled.save(QCoreApplication::applicationDirPath() + QStringLiteral("/end-to-end-behind-full-screen.png"));

    // Closed with the title bar's button while the page is open again.
    ASSERT_NO_FATAL_FAILURE(openInFront());
    CloseWithTheCloseButton();
    EXPECT_EQ(LeftTexts(), std::vector<std::string>{"kept"});
    EXPECT_EQ(Output().find("ERROR: AddressSanitizer"), std::string::npos);
}
