/*
 * Checks that an address is plain https and hands it either to the function set by SetOpener or,
 * when none is set, to QDesktopServices.
 */
#include "Platform/WebBrowser.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace
{
std::function<bool(const std::string&)>& opener()
{
    static std::function<bool(const std::string&)> function;
    return function;
}
}

bool WebBrowser::IsHttpsAddress(const std::string& address)
{
    // Rejects spaces and control bytes before parsing; the cast keeps bytes of 0x80 and up, as in
    // UTF-8 text, from comparing as negative chars.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool WebBrowser::OpenWebPage(const std::string& address)
{
    if (!IsHttpsAddress(address))
        return false;
    if (opener())
        return opener()(address);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void WebBrowser::SetOpener(std::function<bool(const std::string&)> function)
{
    opener() = std::move(function);
}
