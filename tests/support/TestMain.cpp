// Shared main of the test programs: a QApplication exists for the whole run,
// as in the program (fonts, images and OpenGL contexts need one).
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Without an X display (plain ctest outside the test command) run on the
    // off-screen platform; tests that need OpenGL then skip themselves.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
