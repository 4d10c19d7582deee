/*
 * Each handler only picks a text, and the one report after them shows it, so a command that ends
 * normally returns before any message box is reached.
 */
#include "InterfaceEngine/Toolkit/CommandGuard.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <exception>
#include <new>
#include <string>

bool CommandGuard::Run(const std::function<void()>& command)
{
    std::string message;
    try
    {
        if (command)
            command();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        message = "Low memory";
    }
    catch (const std::exception& exception)
    {
        message = exception.what();
    }
    catch (...)
    {
        message = "Unknown error";
    }
    // An exception's what() can be an empty string, which would show a box without text.
    if (message.empty())
        message = "Unknown error";
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), message, ErrorCaption, MessageBox::OK | MessageBox::ICON_ERROR);
    return false;
}
