// The animation settings dialog: the pages, sizes and extensions it accepts,
// its controls in each mode, the save dialog's suffix, and Ok's refusals,
// which leave the dialog open and free what was built.
#include <gtest/gtest.h>

#include "support/GlTestContext.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/ModelTestShapes.h"
#include "BaseEngine/Page.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Dialogs/AnimationSettingsWindow.h"
#include "InterfaceEngine/OutputWindows/WaitWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonInfo.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "tests/InterfaceEngine/PasteTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Choice = AnimationSettingsWindow::PageChoice;

// One call of ChoosePages on a book of six pages. An empty expected list means that the choice is
// refused as a whole.
struct PagesCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Choice choice;
    // Zero-based page indexes, both inclusive; they matter for PAGE_INTERVAL only.
    int from, to;
    std::vector<int> expected; // page indexes, in playing order
};

class AnimationSettingsPagesTest : public ::testing::TestWithParam<PagesCase>
{
};

// Compares page pointers in sequence, so a right set of pages in the wrong order fails. The
// current page is index 3 in each case, which is why "current" expects {3}.
TEST_P(AnimationSettingsPagesTest, ChoosesThePagesInPlayingOrder)
{
    const PagesCase& c = GetParam();
    Book book;
    std::vector<Page*> pages;
    for (int i = 0; i < 6; ++i)
        pages.push_back(modeltest::AddPage(book, "P" + std::to_string(i)));
    std::vector<Page*> expected;
    for (int index : c.expected)
        expected.push_back(pages[static_cast<std::size_t>(index)]);
    EXPECT_EQ(AnimationSettingsWindow::ChoosePages(&book, pages[3], c.choice, c.from, c.to), expected);
}

// The first two cases carry an interval that must be ignored. An interval with from above to plays
// backwards: 4 to 1 gives 4, 3, 2, 1. With six pages the last valid index is 5, so -1 and 6 give
// no pages at all instead of being clamped to the valid part.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationSettingsPagesTest,
    ::testing::Values(PagesCase{"all", Choice::ALL_PAGES, 4, 1, {0, 1, 2, 3, 4, 5}},
                      PagesCase{"current", Choice::CURRENT_PAGE, 0, 5, {3}},
                      PagesCase{"interval_forwards", Choice::PAGE_INTERVAL, 1, 4, {1, 2, 3, 4}},
                      PagesCase{"interval_backwards", Choice::PAGE_INTERVAL, 4, 1, {4, 3, 2, 1}},
                      PagesCase{"interval_one_page", Choice::PAGE_INTERVAL, 2, 2, {2}},
                      PagesCase{"interval_out_of_range", Choice::PAGE_INTERVAL, -1, 2, {}},
                      PagesCase{"interval_past_the_end", Choice::PAGE_INTERVAL, 0, 6, {}}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

// A missing current page must give an empty list, not a list holding a null pointer. A null book
// is accepted too and gives no pages.
TEST(AnimationSettingsTest, NoCurrentPageGivesNoPages)
{
    Book book;
    EXPECT_TRUE(AnimationSettingsWindow::ChoosePages(&book, nullptr, Choice::CURRENT_PAGE, 0, 0).empty());
    EXPECT_TRUE(AnimationSettingsWindow::ChoosePages(nullptr, nullptr, Choice::ALL_PAGES, 0, 0).empty());
}

struct SizeCase
{
    int index;
    // Three pairs of width and height, flattened into six numbers in the order named here.
    std::vector<int> waitSizes; // video, render window, presentation
};

class AnimationSettingsSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

// The index is the position in the dialog's size list. Indexes 0 to 3 are the flat sizes and those
// from 4 on are the VR ones, so a change to the order of the list has to keep this border.
TEST_P(AnimationSettingsSizeTest, GivesTheWaitWindowItsSizes)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(AnimationSettingsWindow::WaitWindowSizes(c.index), c.waitSizes);
    EXPECT_EQ(AnimationSettingsWindow::IsVrIndex(c.index), c.index > 3);
}

// For the flat sizes the three pairs are equal. For VR they differ: index 5 gives a video of 4096
// by 2048, a render window of 4096 by 1024 and a presentation of 2048 by 1024.
INSTANTIATE_TEST_SUITE_P(Cases, AnimationSettingsSizeTest,
                         ::testing::Values(SizeCase{0, {1920, 1080, 1920, 1080, 1920, 1080}},
                                           SizeCase{1, {1280, 720, 1280, 720, 1280, 720}},
                                           SizeCase{2, {1080, 1920, 1080, 1920, 1080, 1920}},
                                           SizeCase{3, {720, 1280, 720, 1280, 720, 1280}},
                                           SizeCase{4, {2048, 2048, 2048, 1024, 1024, 1024}},
                                           SizeCase{5, {4096, 2048, 4096, 1024, 2048, 1024}},
                                           SizeCase{6, {4096, 4096, 4096, 2048, 2048, 2048}}));

struct ExtensionCase
{
    const char* name;
    // The expected answer for each of the two extensions; both are false for a name that must be
    // refused.
    bool wmv, webm;
};

class AnimationSettingsExtensionTest : public ::testing::TestWithParam<ExtensionCase>
{
};

TEST_P(AnimationSettingsExtensionTest, AcceptsOnlyTheTwoExtensionsAsWritten)
{
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(AnimationSettingsWindow::HasFileExtension(c.name, ".wmv"), c.wmv) << c.name;
    EXPECT_EQ(AnimationSettingsWindow::HasFileExtension(c.name, ".webm"), c.webm) << c.name;
}

// The match is case-sensitive and must be at the very end, so "a.wmv.txt" fails. A name that is
// nothing but the extension fails as well, while "x.webm" shows that one character before it is
// enough and that no folder is needed.
INSTANTIATE_TEST_SUITE_P(Cases, AnimationSettingsExtensionTest,
                         ::testing::Values(ExtensionCase{"/tmp/a.wmv", true, false},
                                           ExtensionCase{"/tmp/a.webm", false, true},
                                           ExtensionCase{"/tmp/a.WEBM", false, false},
                                           ExtensionCase{"/tmp/a.Wmv", false, false},
                                           ExtensionCase{".wmv", false, false},
                                           ExtensionCase{"x.webm", false, true},
                                           ExtensionCase{"a.wmv.txt", false, false},
                                           ExtensionCase{"", false, false}));

// Runs the dialog once for each file type and reads the suffix from the file it selects. The WMV
// round goes to WebM and back, so it also proves that the suffix is reset and not just left at its
// default.
TEST(AnimationSettingsTest, TheSaveDialogsSuffixFollowsTheFileType)
{
    QTemporaryDir dir;
    const QString webm = QStringLiteral("WebM video files (*.webm)");
    const QString wmv = QStringLiteral("WMV video files (*.wmv)");
    for (const QString& filter : {webm, wmv})
    {
        // The caller owns the dialog. A new one for each round starts again from the default type.
        std::unique_ptr<QFileDialog> dialog(AnimationSettingsWindow::CreateSaveDialog(nullptr));
        // A fresh temporary folder holds no file called movie, so accepting raises no question
        // about overwriting.
        dialog->setDirectory(dir.path());
        // The suffix before a type is chosen. The WebM round can therefore pass only if the choice
        // changes it.
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("wmv"));
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Generate"));
        EXPECT_EQ(dialog->labelText(QFileDialog::FileType), QStringLiteral("File type"));
        dialog->show();
        QCoreApplication::processEvents();
        // As the user does: choose the file type in its combo, type a name
        // without a suffix, press Generate.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // The child is looked up by the object name that Qt's own file dialog gives it. A native
        // dialog would have no such child, and the test would stop here.
        ASSERT_NE(types, nullptr);
        // A key press makes the combo emit activated as for a real user; setCurrentIndex would
        // not.
        QTest::keyClick(types, Qt::Key_Down); // to WebM
        if (filter == wmv)
            QTest::keyClick(types, Qt::Key_Up); // and back
        ASSERT_EQ(types->currentText(), filter);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("movie"));
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog.get(), "accept");
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(filter == webm ? QStringLiteral("/movie.webm")
                                                                                 : QStringLiteral("/movie.wmv")))
            << dialog->selectedFiles().constFirst().toStdString();
    }
}

// The dialog itself, on a main window with a book of two pages.
class AnimationSettingsWindowTest : public ::testing::Test
{
protected:
    // Builds what the dialog needs in order: the GL context, then the engine, then a book. Message
    // boxes are answered by code, since a real one would wait for a user and block the test.
    void SetUp() override
    {
        // The macro declares context as a local. Moving it into the fixture keeps it alive until
        // after TearDown, where the engine's memory is cleared.
        REQUIRE_GL_CONTEXT(context, 16, 16);
        editor_ = std::move(context);
        // Fixes the DPI, so that the pixel heights and positions the tests expect do not depend on
        // the screen.
        PrimaryWindow::SetDpiForTesting(192.0);
        InteractionEngine::Initialize(400, 300);
        // Page "One" has one element and page "Two" has none. The tests with nothing to animate
        // rely on the second page staying empty.
        auto book = std::make_unique<Book>();
        Page* first = modeltest::AddPage(*book, "One");
        modeltest::AddElement(*first, modeltest::Square(), 0, 0, 100, 100, "A");
        modeltest::AddPage(*book, "Two");
        InteractionEngine::SetBook(std::move(book));
        // Records each box as "caption: text" and answers at once. The mask picks the button set
        // out of the type; a Yes/No question gets answer_ and other boxes get OK.
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption, unsigned type) {
            messages_.push_back(caption + ": " + text);
            return static_cast<int>((type & MessageBox::BUTTONS_MASK) == MessageBox::YES_NO ? answer_
                                                                                             : MessageBox::ID_OK);
        });
    }
    // The hooks go first: the answerer holds this and the file name hook may hold locals of a
    // finished test, so neither may be called once events run again. Pending deletions are then
    // carried out while the engine still has its data, and ClearMemory comes last.
    void TearDown() override
    {
        MessageBox::SetAnswerer(nullptr);
        AnimationSettingsWindow::AskSaveFileName = nullptr;
        flush();
        InteractionEngine::ClearMemory();
    }
    // processEvents does not carry out deleteLater requests, so those are sent explicitly, for all
    // objects, before the other events are handled.
    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<OpenGlContext> editor_;
    // The boxes shown so far, in order. Tests compare the whole list, so an extra or repeated box
    // fails as well.
    std::vector<std::string> messages_;
    // The reply to Yes/No questions; a test changes it before it presses Ok.
    int answer_ = MessageBox::ID_YES;
};

TEST_F(AnimationSettingsWindowTest, EachModeHasItsControlsAndDefaults)
{
    struct Mode
    {
        bool isUserDefined, is3d;
        // sizeItems is the length of the size list: the four flat sizes, and in 3D the three VR
        // sizes as well.
        int height, sizeItems;
    } modes[] = {{true, false, 660, 4}, {false, false, 800, 4}, {false, true, 800, 7}};
    for (const Mode& mode : modes)
    {
        // The test does not delete the dialog itself; it calls Close and then flush, so pending
        // deletions are done before the next mode opens its own dialog.
        auto* dialog = new AnimationSettingsWindow();
        dialog->Show(mode.isUserDefined, mode.is3d);
        QWidget* window = dialog->GetHwnd();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Animation settings"));
        EXPECT_EQ(window->height(), mode.height);
        // The user-defined mode has no transition control, and both its Ok button and its window
        // height are 140 pixels less than in the other modes.
        EXPECT_EQ(dialog->GetOkButton()->Hwnd->y(), mode.isUserDefined ? 520 : 660);
        EXPECT_EQ(dialog->GetVideoOptionsComboBox()->count(), mode.sizeItems);
        EXPECT_TRUE(dialog->GetAllPagesRadioButton()->isChecked());
        EXPECT_TRUE(dialog->GetDisplayRadioButton()->isChecked());
        // The page lists and the size list start disabled because All pages and Display are the
        // defaults; they are of use only for an interval and for a video.
        EXPECT_FALSE(dialog->GetPageFromComboBox()->isEnabled());
        EXPECT_FALSE(dialog->GetVideoOptionsComboBox()->isEnabled());
        // The item texts begin with a space, which code that compares or parses them has to allow
        // for.
        EXPECT_EQ(dialog->GetPageFromComboBox()->currentText(), QStringLiteral(" One"));
        EXPECT_EQ(dialog->GetPageToComboBox()->currentText(), QStringLiteral(" Two"));
        // The getter returns null in the user-defined mode, so callers must check the mode or the
        // pointer first, as the block below does.
        EXPECT_EQ(dialog->GetTransitionSecondsComboBox() == nullptr, mode.isUserDefined);
        if (!mode.isUserDefined)
        {
            EXPECT_EQ(dialog->GetTransitionSecondsComboBox()->currentText(), QStringLiteral(" 5"));
            EXPECT_EQ(dialog->GetStopMinutesComboBox()->currentText(), QStringLiteral(" 0"));
            EXPECT_EQ(dialog->GetStopSecondsComboBox()->currentText(), QStringLiteral(" 3"));
            EXPECT_EQ(dialog->GetStopSecondsComboBox()->count(), 60);
        }
        // click() sends the signals of a real click, which the enabling of the lists can react to.
        dialog->GetPageIntervalRadioButton()->click();
        dialog->GetVideoRadioButton()->click();
        EXPECT_TRUE(dialog->GetPageFromComboBox()->isEnabled());
        EXPECT_TRUE(dialog->GetPageToComboBox()->isEnabled());
        EXPECT_TRUE(dialog->GetVideoOptionsComboBox()->isEnabled());
        dialog->Close();
        flush();
    }
}

TEST_F(AnimationSettingsWindowTest, TheBeginningTextTakesAThousandCharacters)
{
    auto* dialog = new AnimationSettingsWindow();
    dialog->Show(false, false);
    QPlainTextEdit* box = dialog->GetBeginningTextTextBox();
    // Exactly the limit, which must still be accepted in full.
    box->setPlainText(QString(1000, QLatin1Char('x')));
    EXPECT_EQ(box->toPlainText().size(), 1000);
    // setPlainText leaves the cursor at the start, so the y would go in first. Comparing the whole
    // text and not just its length catches a box that takes the y and drops the last x.
    box->insertPlainText(QStringLiteral("y"));
    EXPECT_EQ(box->toPlainText(), QString(1000, QLatin1Char('x')));
    dialog->Close();
    flush();
}

// Paste and drop into the beginning text: what carries no text inserts
// nothing, text goes in up to the limit, cut before it goes in.
TEST_F(AnimationSettingsWindowTest, TheBeginningTextTakesOnlyTextFromPasteAndDrop)
{
    auto* dialog = new AnimationSettingsWindow();
    dialog->Show(false, false);
    QPlainTextEdit* box = dialog->GetBeginningTextTextBox();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetHwnd()));
    std::vector<pastetest::Offer> offers = pastetest::OffersWithoutText();
    // 1200 characters are more than the box can hold, so this offer must be cut, unlike those
    // before it, which must insert nothing.
    offers.push_back({"a long text", [] { return pastetest::TextData(QString(1200, QLatin1Char('y'))); }});
    for (pastetest::Way way : pastetest::Ways())
        for (const pastetest::Offer& offer : offers)
        {
            // Names the way and the offer in a failure message, since the same checks run for
            // every combination.
            SCOPED_TRACE(std::string(pastetest::WayName(way)) + ", " + offer.Name);
            // The box starts with one character and the cursor behind it. A refused offer leaves a
            // length of 1; the long text fills the remaining 999 places and 201 of its characters
            // are dropped.
            box->setPlainText(QStringLiteral("a"));
            box->moveCursor(QTextCursor::End);
            pastetest::LongestText longest(box, 1);
            pastetest::Paste(box, way, offer);
            // Make may be empty, so it is tested before the call. The data made here serves only
            // to ask whether it has text, and the unique_ptr frees it.
            const bool isText = offer.Make && std::unique_ptr<QMimeData>(offer.Make())->hasText();
            EXPECT_EQ(box->toPlainText().size(), isText ? 1000 : 1);
            // The final length alone would also be right if all 1201 characters went in and were
            // trimmed afterwards. The longest length seen rules that out.
            EXPECT_LE(longest.Longest(), 1000);
        }
    // Clears both the clipboard and the selection, so that data offered here does not reach a
    // later test.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    dialog->Close();
    flush();
}

// Ok's refusals: the dialog stays, nothing starts.
struct RefusalCase
{
    const char* name;
    bool is3d;
    int sizeIndex;
    // The reply to the VR question; it has no effect in the cases that ask nothing.
    int answer;
    const char* fileName; // null: the save dialog is cancelled
    // The boxes expected, in order, each as "caption: text". Empty means that the refusal is
    // silent.
    std::vector<std::string> messages;
};

// The base fixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AnimationSettingsRefusalTest : public AnimationSettingsWindowTest,
                                     public ::testing::WithParamInterface<RefusalCase>
{
};

// Drives the dialog up to Ok with a video chosen, then checks that it is still visible, that no
// wait window exists, that no rendering is flagged and that the user was told exactly what the
// case lists.
TEST_P(AnimationSettingsRefusalTest, LeavesTheDialogOpen)
{
    const RefusalCase& c = GetParam();
    answer_ = c.answer;
    QTemporaryDir dir;
    int asked = 0;
    AnimationSettingsWindow::AskSaveFileName = [&](QWidget*) {
        ++asked;
        // An empty string stands for a cancelled dialog. Other names become full paths, so ".wmv"
        // arrives as a path ending in "/.wmv" and must still be refused as a name without a base.
        return c.fileName ? dir.filePath(QString::fromLatin1(c.fileName)).toStdString() : std::string();
    };
    auto* dialog = new AnimationSettingsWindow();
    dialog->Show(false, c.is3d);
    dialog->GetVideoRadioButton()->click();
    dialog->GetVideoOptionsComboBox()->setCurrentIndex(c.sizeIndex);
    QWidget* window = dialog->GetHwnd();
    QTest::mouseClick(dialog->GetOkButton()->Hwnd, Qt::LeftButton);
    // Lets posted work run before the checks, so that a close or a start that was only queued
    // would be noticed.
    flush();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
    EXPECT_FALSE(InteractionEngine::GetIsVideoRendering());
    EXPECT_EQ(messages_, c.messages);
    dialog->Close();
    flush();
}

// The two escaped bytes are the degree sign in UTF-8. The text must match the dialog's own byte
// for byte.
const std::string kVrQuestion =
    "Warning: Generating VR 360\xC2\xB0 video files is very slow, Do you want to continue?";

// Cancelling is silent, while a bad extension is explained. The declined case uses index 4, the
// first VR size, with a valid file name, so the answer No is the only reason left for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationSettingsRefusalTest,
    ::testing::Values(
        RefusalCase{"cancelled", false, 1, MessageBox::ID_YES, nullptr, {}},
        RefusalCase{"upper_case_extension", false, 1, MessageBox::ID_YES, "a.WEBM",
                    {"Invalid file extension: Only .wmv or .webm file extensions are valid."}},
        RefusalCase{"only_the_extension", false, 1, MessageBox::ID_YES, ".wmv",
                    {"Invalid file extension: Only .wmv or .webm file extensions are valid."}},
        RefusalCase{"vr_declined", true, 4, MessageBox::ID_NO, "a.webm", {kVrQuestion}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A failure in OK that nothing else reports (here the file name cannot be
// asked for) is told to the user, and the dialog stays open.
TEST_F(AnimationSettingsWindowTest, AnUnforeseenFailureOfOkIsTold)
{
    // The return type is written out because the body only throws; the lambda would otherwise
    // return void and not fit the hook.
    AnimationSettingsWindow::AskSaveFileName = [](QWidget*) -> std::string {
        throw std::runtime_error("The file dialog cannot be shown");
    };
    auto* dialog = new AnimationSettingsWindow();
    dialog->Show(false, false);
    dialog->GetVideoRadioButton()->click();
    QTest::mouseClick(dialog->GetOkButton()->Hwnd, Qt::LeftButton);
    flush();
    // The exception's own text is shown under the caption "Error", and once only. The exception
    // must not leave the click handler, since Qt does not support exceptions passing through its
    // event delivery.
    EXPECT_EQ(messages_, std::vector<std::string>{"Error: The file dialog cannot be shown"});
    EXPECT_TRUE(dialog->GetHwnd()->isVisible());
    EXPECT_EQ(WaitWindow::GetCurrent(), nullptr);
    dialog->Close();
    flush();
}

TEST_F(AnimationSettingsWindowTest, AnEmptyChoiceIsToldAndStartsNothing)
{
    auto* dialog = new AnimationSettingsWindow();
    dialog->Show(false, false);
    // The second page has no element: nothing to animate.
    dialog->GetPageIntervalRadioButton()->click();
    // The end of the interval stays at its default, the last page, so the interval is page "Two"
    // alone.
    dialog->GetPageFromComboBox()->setCurrentIndex(1);
    // The output is still the default, Display, so no file name is asked for and the empty choice
    // is the only thing to report.
    QTest::mouseClick(dialog->GetOkButton()->Hwnd, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Attention: There is nothing to animate on the chosen pages."});
    EXPECT_TRUE(dialog->GetHwnd()->isVisible());
    dialog->Close();
    flush();
}

// Ok is a tab stop: Tab reaches it, and Return or Space held there clicks
// it once (here it tells that there is nothing to animate, once).
TEST_F(AnimationSettingsWindowTest, TabReachesOkAndAHeldReturnOrSpaceClicksItOnce)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
    {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        // Both keys run in one test on one fixture, so the message of the first would otherwise
        // count for the second.
        messages_.clear();
        auto* dialog = new AnimationSettingsWindow();
        dialog->Show(false, false);
        // An interval of just the empty page makes each click of Ok leave one message and keep the
        // dialog open, so the messages count the clicks.
        dialog->GetPageIntervalRadioButton()->click();
        dialog->GetPageFromComboBox()->setCurrentIndex(1);
        QWidget* window = dialog->GetHwnd();
        QWidget* ok = dialog->GetOkButton()->Hwnd;
        // Keys go once the window has the keyboard and the X server's focus
        // events up to now (also those of the dialog closed before) are in:
        // a focus change between the press and the release rightly clicks nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000));
        QGuiApplication::sync();
        ASSERT_TRUE(window->isActiveWindow());
        // Keys go to the window, which passes them to the widget with the focus, so this follows
        // the real tab order. The bound of 30 ends the loop if Ok is never reached.
        for (int tab = 0; tab < 30 && window->focusWidget() != ok; ++tab)
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(window->focusWidget(), ok) << "Tab never reached Ok";
        // Held: the first press, the presses the key repeats, one release.
        QTest::simulateEvent(window->windowHandle(), true, key, Qt::NoModifier, QString(), false);
        // The last argument marks a press as an auto-repeat. With the first one that makes six
        // presses, and a button that clicked on each would leave several messages.
        for (int repeat = 0; repeat < 5; ++repeat)
            QTest::simulateEvent(window->windowHandle(), true, key, Qt::NoModifier, QString(), true);
        // A button clicks on Space when the key is released, so the release is needed for that key
        // to have its effect.
        QTest::simulateEvent(window->windowHandle(), false, key, Qt::NoModifier, QString(), false);
        flush();
        EXPECT_EQ(messages_,
                  std::vector<std::string>{"Attention: There is nothing to animate on the chosen pages."});
        dialog->Close();
        flush();
    }
}

TEST_F(AnimationSettingsWindowTest, OkWithAFileClosesTheDialogAndGeneratesTheVideo)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("a.webm")).toStdString();
    // The hook captures path by reference, which holds because path lives until the end of the
    // test and TearDown removes the hook.
    AnimationSettingsWindow::AskSaveFileName = [&](QWidget*) { return path; };
    auto* dialog = new AnimationSettingsWindow();
    dialog->Show(false, false);
    dialog->GetVideoRadioButton()->click();
    // Index 1 is the flat size of 1280 by 720, so no VR question comes up.
    dialog->GetVideoOptionsComboBox()->setCurrentIndex(1);
    dialog->GetCurrentPageRadioButton()->click();
    // The first entries replace the defaults of 5 seconds for the transition and 3 seconds for the
    // stop.
    dialog->GetTransitionSecondsComboBox()->setCurrentIndex(0);
    dialog->GetStopSecondsComboBox()->setCurrentIndex(0);
    dialog->GetStopMinutesComboBox()->setCurrentIndex(0);
    QWidget* window = dialog->GetHwnd();
    QTest::mouseClick(dialog->GetOkButton()->Hwnd, Qt::LeftButton);
    // Checked before flush, which carries out pending deletions and could leave this pointer
    // dangling.
    EXPECT_FALSE(window->isVisible());
    // The wait window must exist as soon as the click returns. If it did not, the loop below would
    // end at once and the failure would be harder to read.
    ASSERT_NE(WaitWindow::GetCurrent(), nullptr);
    QElapsedTimer timer;
    timer.start();
    // Generation needs the event loop, so events are processed until the wait window is gone.
    // After 60 seconds the loop gives up without failing by itself; the message check below then
    // reports it.
    while (WaitWindow::GetCurrent() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    flush();
    // Exactly one box is expected, so a warning or an error on the way fails the test even if the
    // video was finished.
    EXPECT_EQ(messages_, std::vector<std::string>{"Attention: Video generated successfully"});
}
}
