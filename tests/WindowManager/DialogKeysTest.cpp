// The keys of the program's dialogs as the user meets them, with no window
// manager (no title bars, so no close box to click), under i3 as it comes
// (which binds no Alt+F4) and under openbox (which takes Alt+F4 itself and
// sends a close request): Alt+F4 closes every kind of dialog as its close box
// does and leaves a question without one alone, also held on the question
// before an output window (it closes the question only), Tab reaches the
// buttons that end "Animation settings" and a video's generation and Return
// or Space clicks them once however long it is held, a Return held on a
// file dialog answers no box the dialog leads to, a window that goes gives
// the keyboard back to the window that opened it, and a key whose press
// went to a dialog does nothing in the main window when it comes up there.
#include "tests/WindowManager/WindowManagerFixture.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"

#include <QtCore/QFileInfo>

#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

using wm::kFullScreenTitle;
using wm::kPresentationTitle;
using wm::WaitFor;

namespace
{
enum class Manager
{
    NONE,
    I3,
    OPENBOX,
};

// A simple button shows that it has the keyboard with a frame of this
// colour, instead of its white one.
constexpr std::uint32_t kFocusFrame = 0xDCAF7B;
} // namespace

template <typename ManagerType>
class DialogKeysTest : public WindowManagerEndToEndTest
{
protected:
    static constexpr Manager MANAGER = ManagerType::value;

    static void SetUpTestSuite()
    {
        if (MANAGER == Manager::NONE)
            StartServer(nullptr, {});
        else if (MANAGER == Manager::I3)
            StartI3Server();
        else
            StartServer("openbox", {QStringLiteral("--sm-disable")});
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowManagerEndToEndTest::SetUp());
        if (IsSkipped())
            return;
        if (MANAGER == Manager::I3)
        {
            ASSERT_TRUE(WaitForI3Bar()) << "i3's bar did not appear";
        }
    }

    // Alt+F4 held for the time given, once the window has the keyboard.
    bool HoldCloseKey(std::uint32_t window, int milliseconds) const
    {
        return HoldKey(window, QStringLiteral("alt+F4"), milliseconds);
    }

    // Presses Tab in the window until the simple button whose top-left
    // corner is at corner (in the window) shows that it has the keyboard.
    bool TabTo(std::uint32_t window, QPoint corner) const
    {
        const QRect area = x_->ClientArea(window);
        // The middle of the button's top edge: its frame.
        const QPoint frame = area.topLeft() + corner + QPoint(100, 0);
        // The pointer, where a test before this one clicked, may rest on the
        // button, which then shows the same frame: it goes to an empty corner
        // of the same window (so no manager moves the keyboard with it).
        MoveTo(area.topLeft() + QPoint(4, 4));
        if (!Sync())
            return false;
        for (int tab = 0; tab < 20; ++tab)
        {
            if (!Keys(window, {QStringLiteral("Tab")}) || !Sync())
                return false;
            // Drawn once the program has handled the key.
            if (WaitFor([&] { return wm::ScreenPixel(*x_, frame) == kFocusFrame; }, 1000))
                return true;
        }
        return false;
    }

    // The titles of the program's shown windows other than the main window.
    std::string OpenWindows() const
    {
        const std::vector<std::uint32_t> program = {static_cast<std::uint32_t>(editor_->processId())};
        std::string titles;
        for (const std::uint32_t window : x_->TopLevels())
            if (window != main_ && x_->IsShown(window) && x_->Values(window, "_NET_WM_PID") == program)
                titles += " \"" + x_->Title(window) + "\"";
        return titles;
    }

    // Nothing the keys should not have opened came up, and the program runs
    // on with the keyboard in its main window.
    void ExpectOnlyTheMainWindowWithTheKeyboard() const
    {
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_TRUE(IsRunning()) << "the program ended";
        EXPECT_EQ(OpenWindows(), "") << "windows are open";
        EXPECT_TRUE(HasTheKeyboard(main_)) << "the main window does not have the keyboard; the input focus is "
                                           << Name(x_->InputFocus());
    }
};

using Managers = ::testing::Types<std::integral_constant<Manager, Manager::NONE>,
                                  std::integral_constant<Manager, Manager::I3>,
                                  std::integral_constant<Manager, Manager::OPENBOX>>;

class ManagerNames
{
public:
    template <typename T>
    static std::string GetName(int)
    {
        switch (T::value)
        {
        case Manager::I3:
            return "I3";
        case Manager::OPENBOX:
            return "Openbox";
        default:
            return "BareX";
        }
    }
};

TYPED_TEST_SUITE(DialogKeysTest, Managers, ManagerNames);

namespace
{
struct CloseCase
{
    const char* Title;
    // Opens the window, its owner open and holding the keyboard.
    std::function<void()> Open;
    // The window that opened it and has the keyboard again.
    const char* Owner;
    // How long Alt+F4 is held (only briefly under openbox, which sends a
    // close request for every press the held key repeats: one window after
    // another closes).
    int Hold;
};
} // namespace

// Every kind of window of the program that has a close box closes with
// Alt+F4, held as long as a hand may hold it, and the window that opened it
// has the keyboard again: the four of the Help menu, a dialog that the keys
// open, a dialog's own dialog (the colour palette of the page backgrounds),
// a message box that can be closed and a file dialog. The main window stays
// and asks nothing: the presses the held key repeats close no other window.
TYPED_TEST(DialogKeysTest, AltF4ClosesEveryKindOfWindowThatHasACloseBox)
{
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    const auto menu = [this](int n, int k) { return [this, n, k] { this->ChooseMenuItem(n, k); }; };
    const auto key = [this](const char* owner, const char* name) {
        return [this, owner, name] { this->Keys(this->WaitForActiveWindow(owner), {QString::fromLatin1(name)}); };
    };
    const char* const main = wm::kMainTitle;
    const std::vector<CloseCase> cases = {
        {"About Talvermind Zavu", menu(4, 1), main, 150},
        {"Credits", menu(4, 2), main, 1000},
        {"License agreement", menu(4, 4), main, 3000},
        {"Third party libraries", menu(4, 5), main, 150},
        {"Export to image options", key(main, "F6"), main, 1000},
        {"Animation settings", key(main, "F2"), main, 3000},
        {"Select color",
         [this, menu] {
             menu(2, 6)();
             const std::uint32_t backgrounds = this->WaitForActiveWindow("Page backgrounds");
             const QRect area = this->x_->ClientArea(backgrounds);
             // The editor row's "Select color", then its swatch.
             this->Click(area.left() + this->Pick(520, 375) + 12, area.top() + this->Pick(52, 45) + 25);
             this->Click(area.left() + this->Pick(695, 495) + 33, area.top() + this->Pick(45, 40) + 33);
         },
         "Page backgrounds", 1000},
        {"Page backgrounds", [] {}, main, 150}, // the palette's owner, open still
        {"Summary", menu(0, 4), main, 1000},
        {"Open Talvermind book",
         [this, menu, key] {
             menu(0, 1)();
             key("Warning - Document closing", "y")(); // Yes
         },
         main, 3000},
    };
    for (const CloseCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.Title) + ", Alt+F4 held " + std::to_string(c.Hold) + " ms");
        ASSERT_NO_FATAL_FAILURE(c.Open());
        const std::uint32_t window = this->WaitForActiveWindow(c.Title);
        ASSERT_NE(window, 0u) << "the window did not open with the keyboard";
        const std::uint32_t owner = this->x_->Find(c.Owner);
        ASSERT_TRUE(this->HoldCloseKey(window, this->MANAGER == Manager::OPENBOX ? 150 : c.Hold));
        ASSERT_TRUE(this->WaitUntilGone(c.Title)) << "Alt+F4 did not close the window";
        EXPECT_TRUE(this->WaitForKeyboard(owner))
            << "\"" << c.Owner << "\" did not get the keyboard back; the input focus is "
            << this->Name(this->x_->InputFocus()) << "; open:" << this->OpenWindows();
    }
    this->ExpectOnlyTheMainWindowWithTheKeyboard();
}

// A question that only its buttons answer (Yes or No: no close box) stays
// as it is with Alt+F4 held, and keeps the keyboard; its own keys answer it.
TYPED_TEST(DialogKeysTest, AltF4LeavesAYesNoQuestionOpen)
{
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    const char* const question = "Warning - Document closing";
    for (const int hold : {150, 3000})
    {
        SCOPED_TRACE("Alt+F4 held " + std::to_string(hold) + " ms");
        ASSERT_TRUE(this->ChooseMenuItem(0, 0)); // New
        const std::uint32_t box = this->WaitForActiveWindow(question);
        ASSERT_NE(box, 0u) << "New asked nothing";
        ASSERT_TRUE(this->HoldCloseKey(box, this->MANAGER == Manager::OPENBOX ? 150 : hold));
        ASSERT_TRUE(this->Sync() && this->Settle());
        EXPECT_TRUE(this->x_->IsShown(box)) << "Alt+F4 closed the question";
        EXPECT_TRUE(this->HasTheKeyboard(box)) << "the question lost the keyboard";
        ASSERT_TRUE(this->Keys(box, {QStringLiteral("n")}));
        ASSERT_TRUE(this->WaitUntilGone(question)) << "No did not answer the question";
        EXPECT_TRUE(this->WaitForKeyboard(this->main_)) << "the main window did not get the keyboard back";
    }
    this->ExpectOnlyTheMainWindowWithTheKeyboard();
}

namespace
{
struct ClickKeyCase
{
    const char* Key;
    int Hold;
};
const std::vector<ClickKeyCase> kClickKeys = {{"Return", 150}, {"space", 1000}, {"Return", 3000}};
} // namespace

// F2, then Tab until "Ok" has the keyboard, and Return or Space held: one
// click, so one "Attention" box, which the held key does not answer; Return
// answers it and the animation plays until Esc or Alt+F4.
TYPED_TEST(DialogKeysTest, TabReachesTheAnimationSettingsOkAndAHeldKeyClicksItOnce)
{
    this->isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    for (const ClickKeyCase& c : kClickKeys)
    {
        SCOPED_TRACE(std::string(c.Key) + " held " + std::to_string(c.Hold) + " ms");
        ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("F2")}));
        const std::uint32_t settings = this->WaitForActiveWindow("Animation settings");
        ASSERT_NE(settings, 0u) << "F2 opened no animation settings with the keyboard";
        ASSERT_TRUE(this->TabTo(settings, QPoint(500, 660))) << "Tab never reached Ok";
        ASSERT_TRUE(this->HoldKey(settings, QString::fromLatin1(c.Key), c.Hold));
        const std::uint32_t box = this->WaitForActiveWindow("Attention");
        ASSERT_NE(box, 0u) << "the key did not click Ok";
        ASSERT_TRUE(this->Sync() && this->Settle());
        EXPECT_TRUE(this->x_->IsShown(box) && this->HasTheKeyboard(box)) << "the held key answered the box";
        const std::uint32_t early = this->x_->Find(kPresentationTitle);
        EXPECT_TRUE(early == 0 || !this->x_->IsShown(early)) << "the animation plays before the box was answered";
        ASSERT_TRUE(this->Keys(box, {QStringLiteral("Return")}));
        const std::uint32_t presentation = this->WaitForActiveWindow(kPresentationTitle);
        ASSERT_NE(presentation, 0u) << "Return did not answer the box";
        // Esc ends it, and so does Alt+F4 (a close request under openbox).
        const QString end = c.Hold == 1000 ? QStringLiteral("alt+F4") : QStringLiteral("Escape");
        ASSERT_TRUE(this->Keys(presentation, {end}));
        ASSERT_TRUE(this->WaitUntilGone(kPresentationTitle)) << end.toStdString() << " did not end the animation";
        ASSERT_NO_FATAL_FAILURE(this->ExpectOnlyTheMainWindowWithTheKeyboard());
    }
}

// A video of every page is being made: Alt+F4 leaves its wait window (no
// close box), Tab reaches Stop and Return or Space, held, stops the video;
// the main window has the keyboard again.
TYPED_TEST(DialogKeysTest, TabReachesTheWaitWindowsStopAndAHeldKeyStopsTheVideo)
{
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    for (const ClickKeyCase& c : kClickKeys)
    {
        SCOPED_TRACE(std::string(c.Key) + " held " + std::to_string(c.Hold) + " ms");
        ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("F2")}));
        const std::uint32_t settings = this->WaitForActiveWindow("Animation settings");
        ASSERT_NE(settings, 0u) << "F2 opened no animation settings with the keyboard";
        const QRect area = this->x_->ClientArea(settings);
        this->Click(area.left() + 280, area.top() + 245); // "Generate video file": every page, 1080p
        this->Click(area.left() + 600, area.top() + 685); // Ok
        const std::uint32_t save = this->WaitForActiveWindow("Generate video file");
        ASSERT_NE(save, 0u) << "Ok asked for no file name";
        const QString video = this->home_.path() + QStringLiteral("/video-%1.webm").arg(c.Hold);
        ASSERT_TRUE(this->TypeText(save, video));
        ASSERT_TRUE(this->Keys(save, {QStringLiteral("Return")}));
        const std::uint32_t wait = this->WaitForActiveWindow("Please wait...");
        ASSERT_NE(wait, 0u) << "the video did not start with the keyboard in its window";
        // It has no close box: Alt+F4 leaves it (under openbox too, which
        // sends it the close request).
        ASSERT_TRUE(this->HoldCloseKey(wait, this->MANAGER == Manager::OPENBOX ? 150 : c.Hold));
        ASSERT_TRUE(this->Sync() && this->Settle());
        ASSERT_TRUE(this->x_->IsShown(wait)) << "Alt+F4 closed the wait window";
        ASSERT_TRUE(this->TabTo(wait, QPoint(350, 180))) << "Tab never reached Stop";
        ASSERT_TRUE(this->HoldKey(wait, QString::fromLatin1(c.Key), c.Hold));
        ASSERT_TRUE(this->WaitUntilGone("Please wait...")) << "the key did not stop the video";
        EXPECT_TRUE(QFileInfo::exists(video)) << "the stopped video was not kept";
        ASSERT_NO_FATAL_FAILURE(this->ExpectOnlyTheMainWindowWithTheKeyboard());
    }
}

// F6, Tab to Ok, Return: the file dialog; Esc, also held, closes it and the
// export options have the keyboard again, so Alt+F4 closes them.
TYPED_TEST(DialogKeysTest, TheExportOptionsHaveTheKeyboardAgainAfterTheFileDialogIsCancelled)
{
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    const char* const options = "Export to image options";
    for (const int hold : {150, 1000})
    {
        SCOPED_TRACE("Esc held " + std::to_string(hold) + " ms");
        ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("F6")}));
        const std::uint32_t window = this->WaitForActiveWindow(options);
        ASSERT_NE(window, 0u) << "F6 opened no export options with the keyboard";
        ASSERT_TRUE(this->TabTo(window, QPoint(300, 200))) << "Tab never reached Ok";
        ASSERT_TRUE(this->Keys(window, {QStringLiteral("Return")}));
        const std::uint32_t files = this->WaitForActiveWindow("Export to image");
        ASSERT_NE(files, 0u) << "Ok opened no file dialog with the keyboard";
        ASSERT_TRUE(this->HoldKey(files, QStringLiteral("Escape"), hold));
        ASSERT_TRUE(this->WaitUntilGone("Export to image")) << "Esc did not close the file dialog";
        EXPECT_TRUE(this->WaitForKeyboard(window))
            << "the export options did not get the keyboard back; the input focus is "
            << this->Name(this->x_->InputFocus());
        ASSERT_TRUE(this->HoldCloseKey(window, 150));
        ASSERT_TRUE(this->WaitUntilGone(options)) << "Alt+F4 did not close the export options";
        ASSERT_NO_FATAL_FAILURE(this->ExpectOnlyTheMainWindowWithTheKeyboard());
    }
}

namespace
{
struct AttentionCase
{
    const char* Opener;
    // The output window the question's Ok opens.
    const char* Output;
};
} // namespace

// Alt+F4 held on the "Attention" question before the full-screen page (F5)
// and before an animation (its settings' Ok) closes the question, as Ok,
// and nothing else: the output window it opened stays, drawing, however
// long the key is held on in it, and Esc ends it. The presses the held key
// repeats reach the output window marked as repeats, so they close nothing
// there (held only briefly under openbox, which closes one window after
// another itself).
TYPED_TEST(DialogKeysTest, AltF4HeldOnTheQuestionBeforeAnOutputWindowClosesOnlyTheQuestion)
{
    const wm::FrameLog log(this->home_.path() + QStringLiteral("/frames.log"));
    this->isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    const AttentionCase cases[] = {{"F5", kFullScreenTitle}, {"the animation settings' Ok", kPresentationTitle}};
    for (const int hold : {1000, 3000})
        for (const AttentionCase& c : cases)
        {
            const int held = this->MANAGER == Manager::OPENBOX ? 150 : hold;
            SCOPED_TRACE(std::string(c.Opener) + ", Alt+F4 held " + std::to_string(held) + " ms");
            if (c.Output == kFullScreenTitle)
                ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("F5")}));
            else
                ASSERT_NO_FATAL_FAILURE(this->PlayFromAnimationSettings(2)); // Auto animate in 2D
            const std::uint32_t box = this->WaitForActiveWindow("Attention");
            ASSERT_NE(box, 0u) << "the question did not come with the keyboard";
            std::uint32_t output = 0;
            if (this->MANAGER == Manager::OPENBOX)
            {
                ASSERT_TRUE(this->HoldCloseKey(box, held));
                output = this->WaitForActiveWindow(c.Output);
            }
            else
            {
                // Held on until the output window has the keyboard, and as
                // long again as the case says: it gets the repeats.
                ASSERT_TRUE(this->PressKey(box, QStringLiteral("alt+F4")));
                output = this->WaitForActiveWindow(c.Output);
                QThread::msleep(static_cast<unsigned long>(held));
                this->ReleaseKey(QStringLiteral("alt+F4"));
            }
            ASSERT_NE(output, 0u) << "the question's Ok opened no output window with the keyboard";
            ASSERT_TRUE(this->WaitUntilGone("Attention")) << "Alt+F4 did not close the question";
            ASSERT_TRUE(this->Sync() && this->Settle());
            ASSERT_TRUE(this->x_->IsShown(output)) << "the held Alt+F4 closed the output window too";
            EXPECT_TRUE(log.WaitForFrames(log.Frames())) << "the output window draws nothing";
            ASSERT_TRUE(this->Keys(output, {QStringLiteral("Escape")}));
            ASSERT_TRUE(this->WaitUntilGone(c.Output)) << "Esc did not end the output window";
            ASSERT_NO_FATAL_FAILURE(this->ExpectOnlyTheMainWindowWithTheKeyboard());
        }
}

namespace
{
struct DeleteCase
{
    // How long Delete is held in the dialog before Alt+F4 closes it, and in
    // the main window before it comes up (it repeats from 660 ms on).
    int HeldInDialog;
    int HeldInMainWindow;
};
} // namespace

// An element pasted and selected, then "Show element ID" from the General
// panel; Delete goes down in the dialog, Alt+F4 closes the dialog, and
// Delete comes up once the main window has the keyboard again: the main
// window had neither its press nor the presses it repeated, so the element
// stays. The book the program ends with has every pasted element.
TYPED_TEST(DialogKeysTest, DeleteHeldWhileADialogClosesDeletesNothingInTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(this->Start(true, QStringLiteral("Warning - Unsaved changes=yes")));
    const QRect area = this->x_->ClientArea(this->main_);
    // The sample's "Tired?", copied, then the General panel's tab at the
    // bottom left.
    this->Click(area.left() + 1029, area.top() + 749);
    ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("ctrl+c")}));
    this->Click(area.left() + 24, area.bottom() + 1 - 25);
    const DeleteCase cases[] = {{150, 0}, {1000, 1000}, {150, 3000}};
    for (const DeleteCase& c : cases)
    {
        SCOPED_TRACE("Delete held " + std::to_string(c.HeldInDialog) + " ms in the dialog and " +
                     std::to_string(c.HeldInMainWindow) + " ms in the main window");
        // A copy, selected.
        ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("ctrl+v")}));
        this->Click(area.left() + 964, area.bottom() + 1 - 46); // "Show element ID"
        const std::uint32_t dialog = this->WaitForActiveWindow("Element ID");
        ASSERT_NE(dialog, 0u) << "\"Show element ID\" opened no dialog with the keyboard";
        ASSERT_TRUE(this->PressKey(dialog, QStringLiteral("Delete")));
        QThread::msleep(static_cast<unsigned long>(c.HeldInDialog));
        ASSERT_TRUE(this->Keys(dialog, {QStringLiteral("alt+F4")}));
        ASSERT_TRUE(this->WaitUntilGone("Element ID")) << "Alt+F4 did not close the dialog";
        EXPECT_TRUE(this->WaitForKeyboard(this->main_)) << "the main window did not get the keyboard back";
        QThread::msleep(static_cast<unsigned long>(c.HeldInMainWindow));
        this->ReleaseKey(QStringLiteral("Delete"));
        ASSERT_TRUE(this->Sync());
    }
    // Alt+F4 ends the program, with or without a manager (the unsaved
    // changes are left).
    ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("alt+F4")}));
    ASSERT_TRUE(this->editor_->waitForFinished(wm::kLimit)) << "the program did not end";

    BookFile::ReadResult book = BookFile::ReadFile(this->LeftBookFile().toStdString());
    BookFile::ReadResult sample = BookFile::ReadBuffer(BookFile::SampleBuffer().get(), true);
    ASSERT_TRUE(book) << "the program wrote no book at its end: " << book.Message;
    ASSERT_TRUE(sample);
    EXPECT_EQ(book.TheBook->GetAllPageElementsCount(),
              sample.TheBook->GetAllPageElementsCount() + static_cast<int>(std::size(cases)))
        << "a Delete whose press went to a dialog deleted an element in the main window";
}

// Ctrl+S, a name in a folder where nothing can be written, and Return held
// on the file dialog: the save fails and says so, and the presses the held
// Return repeats leave the "Error" box open with the keyboard, however long
// it is held; a Return of its own answers it.
TYPED_TEST(DialogKeysTest, ReturnHeldOnTheFileDialogLeavesTheErrorItLeadsToOpen)
{
    ASSERT_NO_FATAL_FAILURE(this->Start(true));
    for (const int hold : {1000, 3000})
    {
        SCOPED_TRACE("Return held " + std::to_string(hold) + " ms");
        ASSERT_TRUE(this->Keys(this->main_, {QStringLiteral("ctrl+s")}));
        const std::uint32_t files = this->WaitForActiveWindow("Save Talvermind book");
        ASSERT_NE(files, 0u) << "Ctrl+S opened no file dialog with the keyboard";
        ASSERT_TRUE(this->TypeText(files, QStringLiteral("/proc/book-%1.tbx").arg(hold)));
        ASSERT_TRUE(this->PressKey(files, QStringLiteral("Return")));
        const std::uint32_t box = this->WaitForActiveWindow("Error");
        QThread::msleep(static_cast<unsigned long>(hold));
        this->ReleaseKey(QStringLiteral("Return"));
        ASSERT_NE(box, 0u) << "the failed save said nothing";
        ASSERT_TRUE(this->Sync() && this->Settle());
        ASSERT_TRUE(this->x_->IsShown(box) && this->HasTheKeyboard(box))
            << "the held Return answered the error before it could be read";
        ASSERT_TRUE(this->Keys(box, {QStringLiteral("Return")}));
        ASSERT_TRUE(this->WaitUntilGone("Error")) << "Return did not answer the error";
        ASSERT_NO_FATAL_FAILURE(this->ExpectOnlyTheMainWindowWithTheKeyboard());
    }
}
