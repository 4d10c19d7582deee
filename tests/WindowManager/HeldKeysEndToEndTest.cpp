// A key held for any length acts as one press and one release, as a hand
// holds it (under the server's auto-repeat from 660 ms on): on a question,
// in the window the answer opens, in a presentation and in the main
// window's shortcuts.
#include "tests/WindowManager/WindowManagerFixture.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"

#include <iterator>
#include <string>

using wm::kFullScreenTitle;
using wm::kPresentationTitle;

namespace
{
// A short press, a second's hold (the key repeats), a long hold.
constexpr int kHolds[] = {150, 1000, 3000};
} // namespace

// Return held on "Attention" answers it and starts the presentation
// running; Return held in the presentation pauses it once, at the release,
// and held again resumes it; Esc held closes it. Esc held on the question
// before the full-screen page leaves the page open.
TEST_F(WindowManagerEndToEndTest, AHeldKeyActsOnceOnQuestionsAndInOutputWindows)
{
    const wm::FrameLog log(home_.path() + QStringLiteral("/frames.log"));
    isAttentionAnswered_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(true));
    for (const int hold : kHolds)
    {
        SCOPED_TRACE("held " + std::to_string(hold) + " ms");
        ASSERT_NO_FATAL_FAILURE(PlayFromAnimationSettings(2)); // Auto animate in 2D
        ASSERT_TRUE(AnswerAttention(QStringLiteral("Return"), hold, kPresentationTitle))
            << "the real Attention box was not shown";
        const std::uint32_t output = WaitForActiveWindow(kPresentationTitle);
        ASSERT_NE(output, 0u) << "the presentation did not open";
        ASSERT_TRUE(Sync());
        EXPECT_TRUE(log.WaitForFrames(log.Frames())) << "the presentation started paused";

        ASSERT_TRUE(HoldKey(output, QStringLiteral("Return"), hold));
        EXPECT_TRUE(log.WaitUntilStill()) << "a held Enter did not leave the presentation paused";
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Return"), hold));
        EXPECT_TRUE(log.WaitForFrames(log.Frames())) << "a held Enter did not leave the presentation running";
        ASSERT_TRUE(HoldKey(output, QStringLiteral("Escape"), hold));
        ASSERT_TRUE(WaitUntilGone(kPresentationTitle)) << "a held Esc did not close the presentation";

        ASSERT_TRUE(Keys(main_, {QStringLiteral("F5")}));
        ASSERT_TRUE(AnswerAttention(QStringLiteral("Escape"), hold, kFullScreenTitle))
            << "the real Attention box was not shown";
        const std::uint32_t page = WaitForActiveWindow(kFullScreenTitle);
        ASSERT_NE(page, 0u) << "the full-screen page did not open";
        ASSERT_TRUE(Sync() && Settle());
        EXPECT_TRUE(x_->IsShown(page)) << "the Esc held on the question closed the page";
        ASSERT_TRUE(HoldKey(page, QStringLiteral("Escape"), hold));
        ASSERT_TRUE(WaitUntilGone(kFullScreenTitle)) << "a held Esc did not close the page";
        ASSERT_TRUE(WaitForKeyboard(main_));
    }
}

// Ctrl+V held pastes once: the book the program ends with has one element
// more for each hold.
TEST_F(WindowManagerEndToEndTest, AHeldShortcutActsOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start(true, QStringLiteral("Warning - Unsaved changes=yes")));
    Click(690, 210); // the sample's circle "Free time!"
    ASSERT_TRUE(Keys(main_, {QStringLiteral("ctrl+c")}));
    for (const int hold : kHolds)
    {
        SCOPED_TRACE("held " + std::to_string(hold) + " ms");
        ASSERT_TRUE(HoldKey(main_, QStringLiteral("ctrl+v"), hold));
    }
    ASSERT_TRUE(Sync());
    x_->Close(main_);
    ASSERT_TRUE(editor_->waitForFinished(wm::kLimit)) << "the program did not end";

    BookFile::ReadResult book = BookFile::ReadFile(LeftBookFile().toStdString());
    BookFile::ReadResult sample = BookFile::ReadBuffer(BookFile::SampleBuffer().get(), true);
    ASSERT_TRUE(book) << "the program wrote no book at its end: " << book.Message;
    ASSERT_TRUE(sample);
    EXPECT_EQ(book.TheBook->GetAllPageElementsCount(),
              sample.TheBook->GetAllPageElementsCount() + static_cast<int>(std::size(kHolds)))
        << "a held Ctrl+V did not paste once per hold";
}
