// The program's entry point: the requirement checks, the process-wide
// services, the main window with its OpenGL view, and the main loop.
#include "BaseEngine/BookFile.h"
#include "BaseEngine/QuietPictureDecode.h"
#include "BaseEngine/UpdateManager.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/KeyboardRules.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/Shell/ExportToImageCommand.h"
#include "InterfaceEngine/Shell/MainLoop.h"
#include "InterfaceEngine/Shell/StartupRequirements.h"
#include "InterfaceEngine/Shell/UpdateNotice.h"
#include "Platform/ProcessSignals.h"

#include <QtWidgets/QApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
// Automated runs answer chosen message boxes without showing them: the
// environment variable TALVERMIND_ZAVU_TEST_ANSWERS holds entries
// "caption=answer" separated by ";" (answer: yes, no, ok or cancel). Boxes
// with any other caption are shown as usual.
const char* const kTestAnswersVariable = "TALVERMIND_ZAVU_TEST_ANSWERS";

std::optional<int> parseAnswer(const std::string& word)
{
    if (word == "yes")
        return MessageBox::ID_YES;
    if (word == "no")
        return MessageBox::ID_NO;
    if (word == "ok")
        return MessageBox::ID_OK;
    if (word == "cancel")
        return MessageBox::ID_CANCEL;
    return std::nullopt;
}

std::map<std::string, int>& testAnswers()
{
    static std::map<std::string, int> answers;
    return answers;
}

int answerFromTestAnswers(QWidget* owner, const std::string& text, const std::string& caption, unsigned type);

void readTestAnswers()
{
    const char* value = std::getenv(kTestAnswersVariable);
    if (!value || !*value)
        return;
    const std::string entries(value);
    std::size_t start = 0;
    while (start <= entries.size())
    {
        std::size_t end = entries.find(';', start);
        if (end == std::string::npos)
            end = entries.size();
        const std::string entry = entries.substr(start, end - start);
        const std::size_t equals = entry.rfind('=');
        if (equals != std::string::npos)
            if (auto answer = parseAnswer(entry.substr(equals + 1)))
                testAnswers()[entry.substr(0, equals)] = *answer;
        start = end + 1;
    }
    if (!testAnswers().empty())
        MessageBox::SetAnswerer(answerFromTestAnswers);
}

int answerFromTestAnswers(QWidget* owner, const std::string& text, const std::string& caption, unsigned type)
{
    const auto found = testAnswers().find(caption);
    if (found != testAnswers().end())
        return found->second;
    // Any other box is shown: step aside while it is open.
    MessageBox::SetAnswerer({});
    const int answer = MessageBox::FancyMessageBox(owner, text, caption, type);
    MessageBox::SetAnswerer(answerFromTestAnswers);
    return answer;
}

// Automated runs can look at the book the user left: the environment
// variable TALVERMIND_ZAVU_TEST_BOOK_ON_EXIT names a file that the current
// book is written to when the main loop ends (the book itself stays as it is).
void writeBookForTests()
{
    const char* fileName = std::getenv("TALVERMIND_ZAVU_TEST_BOOK_ON_EXIT");
    if (!fileName || !*fileName || !InteractionEngine::GetBook())
        return;
    try
    {
        BookFile::WriteFile(*InteractionEngine::GetBook(), fileName);
    }
    catch (const std::exception&)
    {
        // The test finds no file and says so.
    }
}

// Whether the main loop runs: an exit meanwhile comes from a library, as Qt's
// exit(1) when the X connection goes ("The X11 connection broke").
std::atomic<bool> isMainLoopRunning{false};

// An exit from inside the main loop ends the process there, with the exit's
// status: the windows, OpenGL contexts and threads of the run are still up,
// and the statics destroyed under them would crash the program on its way
// out. The temporary files of saves, exports and videos go first.
void endExitFromTheMainLoop(int status, void*)
{
    if (!isMainLoopRunning)
        return;
    ProcessSignals::RemoveTemporaryFiles();
    std::fflush(nullptr);
    std::_Exit(status);
}

int run(int argc, char** argv)
{
    // Without a display the application object cannot be made: the message
    // goes to the standard error output.
    if (!StartupRequirements::HasDisplayName())
    {
        MessageBox::FancyMessageBox(nullptr, StartupRequirements::DisplayText, StartupRequirements::RequirementCaption,
                                    MessageBox::OK);
        return 1;
    }
    // The program sizes every window and picture itself from the screen's
    // DPI, in device pixels: Qt must not scale them a second time.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    // Every window of the program, from the first box on: a held key acts
    // once, Alt+F4 closes the one that has the keyboard as its close box
    // does, and a window that goes gives the keyboard back to the one that
    // opened it.
    KeyboardRules::Install();
    readTestAnswers();

    if (const auto failure = StartupRequirements::Check(StartupRequirements::ReadFacts()))
    {
        MessageBox::FancyMessageBox(nullptr, failure->Text, failure->Caption, MessageBox::OK);
        return 1;
    }

    PrimaryWindow::SetPixelScale();
    Images::Initialize();

    // The stored update notice, or the background check; the manager lives
    // for the run and stops its worker when the program ends.
    UpdateManager updateManager;
    UpdateNotice::OfferOrCheck(updateManager);

    PrimaryWindow::Lunch();
    // The page image export renders its tiles in a hidden render window;
    // the View menu's export window.
    HiddenRenderWindow::InstallHooks();
    InstallExportToImageSlot();

    // The main loop: every pending event, then one frame (and the floating
    // drag button) at most once per display period; while the frame would
    // be the same again, it waits for the next event instead.
    MainLoop::Hooks hooks;
    hooks.DrawFrame = [] {
        InteractionEngine::Render();
        if (InteractionEngine::GetIsDraggingElementButton())
            PrimaryWindow::MoveDragAndDropElementButton();
    };
    hooks.IsAtRest = [] { return InteractionEngine::IsFrameAtRest(); };
    hooks.IsQuitPosted = [] { return PrimaryWindow::IsQuitPosted(); };
    // Registered after the statics made so far, so that an exit runs it
    // before their destructors.
    on_exit(endExitFromTheMainLoop, nullptr);
    isMainLoopRunning = true;
    MainLoop(std::move(hooks), MainLoop::DisplayPeriod()).Run();
    isMainLoopRunning = false;
    writeBookForTests();
    PrimaryWindow::Destroy();
    return PrimaryWindow::GetQuitCode();
}
}

int main(int argc, char** argv)
{
    // First of all: a write past the file-size limit fails (and is reported)
    // instead of ending the program with the user's work.
    ProcessSignals::IgnoreFileSizeLimitSignal();
    // A logout, kill or Ctrl+C ends the program as before, without leaving
    // the temporary file of a save, an export or a video beside its target.
    ProcessSignals::RemoveTemporaryFilesOnTermination();
    // Before any thread decodes a picture: Qt's image readers keep quiet.
    QuietPictureDecode::Install();
    try
    {
        return run(argc, argv);
    }
    catch (const std::exception& exception)
    {
        // The real cause first, then the generic end.
        std::fprintf(stderr, "%s\n", exception.what());
        std::fflush(stderr);
        throw std::runtime_error("Error");
    }
    catch (...)
    {
        // Nothing can be trusted any more: end abnormally.
        throw std::runtime_error("Error");
    }
}
