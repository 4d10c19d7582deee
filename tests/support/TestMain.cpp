// Shared main of the test programs: a QApplication exists for the whole run,
// as in the program (fonts, images and OpenGL contexts need one).
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "BaseEngine/QuietPictureDecode.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/KeyboardRules.h"
#include "Platform/ProcessSignals.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace
{
// Every test starts from a clean shell: the display metrics' load values and
// no quit posted, so no test depends on the DPI an earlier one set or on an
// Exit an earlier one ran (the programs run shuffled).
class ShellStateReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        PrimaryWindow::ResetMetrics();
        PrimaryWindow::ResetQuitMessage();
    }
};

// The OpenGL driver that the contexts loaded stays mapped until the process
// ends, so that the leak check at exit can name it (tools/lsan.supp) rather
// than report what it keeps as coming from an unknown module.
int keepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
}

int main(int argc, char** argv)
{
    // The process takes signals as the program does: a write past the
    // file-size limit fails instead of ending the run, and a run ended by a
    // signal leaves no temporary file beside a target.
    ProcessSignals::IgnoreFileSizeLimitSignal();
    ProcessSignals::RemoveTemporaryFilesOnTermination();
    // Pictures are decoded as in the program: Qt's image readers keep quiet.
    QuietPictureDecode::Install();
    // Without an X display (plain ctest outside the test command) run on the
    // off-screen platform; tests that need OpenGL then skip themselves.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // Every window a test makes has the keyboard rules of the program's.
    KeyboardRules::Install();
    std::setlocale(LC_NUMERIC, "C");
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShellStateReset);
    const int result = RUN_ALL_TESTS();
    dl_iterate_phdr(keepDriverLoaded, nullptr);
    return result;
}
