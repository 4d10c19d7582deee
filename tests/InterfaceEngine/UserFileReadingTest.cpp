// Every place that reads a file the user names refuses a named pipe, a
// socket and a device at once with its own message, and the program goes
// on: the element's picture (General panel, "Select image", the name typed
// into its file dialog as the user does) and the book's Open.
#include "ShellTestSupport.h"

#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Shell/FileCommands.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
class UserFileReadingTest : public shelltest::ShellTest
{
protected:
    void TearDown() override
    {
        TheWidget::ChooseImageFile = nullptr;
        ShellTest::TearDown();
    }
};

// A socket bound at path (the name stays after the socket is closed).
bool makeSocket(const std::string& path)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
    {
        ::close(server);
        return false;
    }
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(server);
    return bound;
}

// Once the program's picture dialog is up, types path into its name box and
// Return, as the user does; chosen is set when the dialog took the name.
void typeIntoThePictureDialog(const QString& path, std::atomic<bool>& chosen, std::atomic<bool>& gaveUp,
                              int attempts = 3000)
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible())
    {
        if (attempts == 0)
        {
            gaveUp = true;
            return;
        }
        QTimer::singleShot(20, [&, path, attempts] { typeIntoThePictureDialog(path, chosen, gaveUp, attempts - 1); });
        return;
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr || dialog->windowTitle() != QStringLiteral("Select image"))
    {
        gaveUp = true;
        dialog->reject();
        return;
    }
    name->setFocus();
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible())
    {
        gaveUp = true;
        dialog->reject();
        return;
    }
    chosen = true;
}
}

TEST_F(UserFileReadingTest, APipeASocketOrADeviceIsRefusedAtOnceWithThePlacesMessage)
{
    const std::string pipe = Folder.filePath("pipe.png").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string socket = Folder.filePath("socket.png").toStdString();
    ASSERT_TRUE(makeSocket(socket));
    ASSERT_EQ(::access("/dev/null", F_OK), 0);

    Page* page = InteractionEngine::GetPage();
    ASSERT_NE(page, nullptr);
    PageElement* element = bookfiletest::AddElement(*page, "Square", 0, 0, 200, 300, "card");
    element->SetIsSelected(true);
    page->SetSelectedPageElementsChanged();

    struct Place
    {
        const char* name;
        // Chooses the file the user names and runs the command.
        std::function<void(const std::string& path, std::atomic<bool>& chosen, std::atomic<bool>& gaveUp)> run;
        const char* message;
    };
    const Place places[] = {
        {"picture",
         [](const std::string& path, std::atomic<bool>& chosen, std::atomic<bool>& gaveUp) {
             // The program's own dialog, not the test's answer.
             TheWidget::ChooseImageFile = nullptr;
             QTimer::singleShot(0, [&, path] {
                 typeIntoThePictureDialog(QString::fromStdString(path), chosen, gaveUp);
             });
             OnSelectImageButtonClicked(nullptr);
         },
         "Error in reading the image file"},
        {"book",
         [this](const std::string& path, std::atomic<bool>& chosen, std::atomic<bool>&) {
             DialogAnswer = path;
             Answer = MessageBox::ID_YES;
             chosen = true;
             OnOpenMenuClick(nullptr);
         },
         "Error in opening the file"},
    };
    struct Kind
    {
        const char* name;
        std::string path;
    };
    const Kind kinds[] = {
        {"a named pipe", pipe},
        {"a socket", socket},
        {"a device", "/dev/null"},
    };
    for (const Place& place : places)
    {
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(std::string(place.name) + ", " + kind.name);
            Boxes.clear();
            Book* book = CurrentBook();
            // Should the command wait on the pipe, a writer comes five
            // seconds after the name was chosen and goes at once, so that
            // the test ends (and fails) instead of hanging.
            std::atomic<bool> chosen{false};
            std::atomic<bool> gaveUp{false};
            std::mutex mutex;
            std::condition_variable finished;
            bool done = false;
            bool hadToWrite = false;
            std::thread writer([&] {
                std::unique_lock<std::mutex> lock(mutex);
                auto deadline = std::chrono::steady_clock::time_point::max();
                while (!done)
                {
                    if (chosen && deadline == std::chrono::steady_clock::time_point::max())
                        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    if (std::chrono::steady_clock::now() >= deadline)
                    {
                        hadToWrite = true;
                        const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                        if (descriptor >= 0)
                            ::close(descriptor);
                    }
                    finished.wait_for(lock, std::chrono::milliseconds(50));
                }
            });
            place.run(kind.path, chosen, gaveUp);
            {
                std::lock_guard<std::mutex> lock(mutex);
                done = true;
            }
            finished.notify_one();
            writer.join();

            ASSERT_FALSE(gaveUp) << "the picture's dialog did not take the name";
            EXPECT_TRUE(chosen);
            EXPECT_FALSE(hadToWrite) << "the command waited for something to write to the pipe";
            ASSERT_FALSE(Boxes.empty());
            EXPECT_EQ(Boxes.back().Caption, "Error");
            EXPECT_EQ(Boxes.back().Text, place.message);
            EXPECT_EQ(Boxes.back().Owner, PrimaryWindow::GetHwnd());
            // Nothing changed: the same book, the element without a picture.
            EXPECT_EQ(CurrentBook(), book);
            EXPECT_FALSE(element->GetHasImage());
        }
    }
    struct stat status;
    ASSERT_EQ(::stat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
