// The start-up's update step: a stored notice asks "Update available"; Yes
// opens the download page and starts no check, No starts the check, and
// without a notice the check starts without a question.
#include <gtest/gtest.h>

#include "BaseEngine/ReleaseInfo.h"
#include "BaseEngine/UpdateManager.h"
#include "InterfaceEngine/Shell/UpdateNotice.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/Settings.h"
#include "Platform/WebPage.h"

#include <QtCore/QTemporaryDir>

#include <string>
#include <vector>

TEST(UpdateNoticeStartupTest, TheStoredNoticeIsOfferedAndOtherwiseTheCheckStarts)
{
    struct Case
    {
        const char* name;
        bool stored;
        std::string downloadPage; // empty: the default
        int answer;
        bool asked;
        bool opened;
        bool checkStarted;
    };
    const Case cases[] = {
        {"no notice", false, "", MessageBox::ID_YES, false, false, true},
        {"notice, Yes", true, "", MessageBox::ID_YES, true, true, false},
        {"notice, No", true, "", MessageBox::ID_NO, true, false, true},
        {"notice with an http page", true, "http://updates.example/page", MessageBox::ID_YES, false, false, true},
        {"notice with a command for a page", true, "javascript:alert(1)", MessageBox::ID_YES, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        Settings::SetFolder(folder.path().toStdString());
        // A check that ends at once: nothing listens there.
        ASSERT_TRUE(Settings::WriteText(ReleaseInfo::RegistryKey, UpdateManager::UpdateListUrlSetting,
                                        "https://127.0.0.1:1/update-list.txt"));
        if (c.stored)
        {
            ASSERT_TRUE(Settings::WriteValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate, 1));
        }
        if (!c.downloadPage.empty())
        {
            ASSERT_TRUE(Settings::WriteText(ReleaseInfo::RegistryKey, UpdateManager::DownloadPageUrlSetting,
                                            c.downloadPage));
        }

        std::vector<std::string> captions;
        std::vector<std::string> opened;
        MessageBox::SetAnswerer([&](QWidget* owner, const std::string& text, const std::string& caption,
                                    unsigned type) {
            EXPECT_EQ(owner, nullptr);
            EXPECT_EQ(text, UpdateNotice::Question);
            EXPECT_EQ(type & MessageBox::BUTTONS_MASK, MessageBox::YES_NO);
            captions.push_back(caption);
            return c.answer;
        });
        WebPage::SetOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        {
            UpdateManager manager;
            UpdateNotice::OfferOrCheck(manager);
            EXPECT_EQ(manager.IsCheckStarted(), c.checkStarted);
            EXPECT_TRUE(manager.WaitForWorker(std::chrono::seconds(20)));
        }
        MessageBox::SetAnswerer({});
        WebPage::SetOpener({});
        EXPECT_EQ(captions, c.asked ? std::vector<std::string>{"Update available"} : std::vector<std::string>{});
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{UpdateManager::DefaultDownloadPageUrl}
                                   : std::vector<std::string>{});
        // The notice stays: the next start asks again.
        EXPECT_EQ(Settings::ReadValue(ReleaseInfo::RegistryKey, UpdateManager::HasUpdate).has_value(), c.stored);
        Settings::SetFolder({});
    }
}
