/*
 * Reads two page addresses from the settings, with built-in fallbacks, and opens an address only
 * after IsSafeAddress accepts it, through the SetOpener function if one is set, else the desktop.
 */
#include "Platform/WebPage.h"

#include "Platform/Settings.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace
{
std::function<bool(const std::string&)>& opener()
{
    static std::function<bool(const std::string&)> instance;
    return instance;
}

std::string configured(const char* setting, const char* fallback)
{
    const auto value = Settings::ReadText(setting);
    // An empty setting counts as unset, so the fallback is used in both cases.
    return value && !value->empty() ? *value : std::string(fallback);
}
} // namespace

std::string WebPage::HelpWebPageAddress()
{
    return configured(HelpWebPageSetting, DefaultHelpWebPage);
}

std::string WebPage::WebsiteAddress()
{
    return configured(WebsiteSetting, DefaultWebsite);
}

bool WebPage::IsSafeAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // An address with a user name or password before its host is refused as well.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

bool WebPage::Open(const std::string& address)
{
    if (!IsSafeAddress(address))
        return false;
    if (opener())
        return opener()(address);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void WebPage::SetOpener(std::function<bool(const std::string&)> newOpener)
{
    opener() = std::move(newOpener);
}
