#pragma once
// What the end-to-end tests need to start the real program: the test
// command's X display, the program built next to the tests and the tools
// that drive and look at it (tools/setup.sh installs them).
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace endtoend
{
inline QString ProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/talvermind-zavu");
}

// Why the test cannot run here, or empty when everything is there.
inline std::string Missing(std::initializer_list<const char*> tools)
{
    if (!std::getenv("DISPLAY"))
        return "needs the X display of the test command";
    if (!QFileInfo::exists(ProgramPath()))
        return "the program is not built next to the tests";
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return std::string(tool) + " is not installed (tools/setup.sh installs it)";
    return {};
}
} // namespace endtoend
