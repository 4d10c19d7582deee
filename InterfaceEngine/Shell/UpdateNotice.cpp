/*
 * Reads the stored notice first and starts a new check afterwards; opening the download page is
 * the one path that skips the check.
 */
#include "InterfaceEngine/Shell/UpdateNotice.h"

#include "BaseEngine/UpdateManager.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/WebPage.h"

void UpdateNotice::OfferOrCheck(UpdateManager& manager)
{
    if (const auto notice = manager.CheckForUpdateFromRegistry()) {
        if (MessageBox::FancyMessageBox(nullptr, Question, Caption, MessageBox::YES_NO) == MessageBox::ID_YES) {
            WebPage::Open(notice->Web_download_url);
            return;
        }
    }
    manager.CheckForUpdatesToRegistryNewThread();
}
