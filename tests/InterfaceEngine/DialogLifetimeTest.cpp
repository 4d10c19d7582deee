// A dialog closed by one of its own handlers stays alive until that handler
// has returned, also when the handler shows a real message box afterwards
// (whose event loop runs the queued deletions), and an exception from a
// dialog's handler is reported to the user instead of vanishing.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "InterfaceEngine/Toolkit/InterfaceWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A dialog that runs a step of the test's on its window's timer, as the
// video generation window runs its frame loop. The step belongs to the test,
// so that it can go on after its dialog is gone.
class TimerDialog : public InterfaceWindow
{
public:
    using Step = std::function<void(TimerDialog&)>;

    TimerDialog(int* deletions, const Step* onTimer) : deletions_(deletions), onTimer_(onTimer) {}
    ~TimerDialog() override { ++*deletions_; }

    void Start() { timerId_ = hwnd_->startTimer(10); }

    bool InstanceWindowProcedure(QEvent* event) override
    {
        if (event->type() == QEvent::Timer && timerId_ != 0)
        {
            hwnd_->killTimer(timerId_);
            timerId_ = 0;
            (*onTimer_)(*this);
            return true;
        }
        return InterfaceWindow::InstanceWindowProcedure(event);
    }

    int* Deletions() const { return deletions_; }

private:
    int* deletions_;
    const Step* onTimer_;
    int timerId_ = 0;
};

class DialogLifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner_ = std::make_unique<QWidget>();
        owner_->resize(1000, 700);
        owner_->show();
    }
    void TearDown() override
    {
        MessageBox::SetAnswerer({});
        flush();
    }

    static void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Runs the event loop, as the program's main loop does, until the
    // condition holds.
    static bool runUntil(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < milliseconds)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return condition();
    }

    // Clicks the OK button of the message box once it is open, with the mouse.
    static void clickOkWhenShown(bool* clicked)
    {
        QTimer::singleShot(50, [clicked] {
            auto* box = qobject_cast<ThemedMessageBox*>(QApplication::activeModalWidget());
            QPushButton* ok = box ? box->ButtonFor(MessageBox::ID_OK) : nullptr;
            if (!ok || !ok->isVisible())
            {
                clickOkWhenShown(clicked);
                return;
            }
            *clicked = true;
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        });
    }

    std::unique_ptr<QWidget> owner_;
};

// Newer Qt releases take one deletion request per object and ignore any
// later one: this filter drops every deletion event after the first, as
// those releases never post them.
class OneDeletionRequestOnly : public QObject
{
public:
    int Requests = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::DeferredDelete && ++Requests > 1;
    }
};

// Both with this Qt, which takes every deletion request, and as newer
// releases do, which take only the first.
TEST_F(DialogLifetimeTest, ADialogClosedBeforeAMessageBoxOutlivesTheBoxAndItsHandler)
{
    for (const bool oneRequestOnly : {false, true})
    {
        SCOPED_TRACE(oneRequestOnly ? "one deletion request taken" : "every deletion request taken");
        int deletions = 0;
        int deletionsAfterTheBox = -1;
        bool hiddenDuringTheBox = false;
        bool clicked = false;
        QWidget* owner = owner_.get();
        const TimerDialog::Step step = [&](TimerDialog& self) {
            // Closes its dialog, then tells the user: the box runs its own event
            // loop while this handler is on the stack.
            self.Close();
            hiddenDuringTheBox = !self.GetHwnd()->isVisible();
            int* counter = self.Deletions();
            clickOkWhenShown(&clicked);
            MessageBox::FancyMessageBox(owner, "Something went wrong", "Error", MessageBox::OK);
            deletionsAfterTheBox = *counter;
        };
        auto* dialog = new TimerDialog(&deletions, &step);
        dialog->Show(400, 200, "TimerDialog", "Timer", owner_.get(), 50);
        QPointer<QWidget> window = dialog->GetHwnd();
        OneDeletionRequestOnly filter;
        if (oneRequestOnly)
            window->installEventFilter(&filter);
        dialog->Start();

        ASSERT_TRUE(runUntil([&] { return deletionsAfterTheBox >= 0; })) << "the handler did not run to its end";
        EXPECT_TRUE(clicked) << "the message box was not shown";
        EXPECT_TRUE(hiddenDuringTheBox);
        EXPECT_EQ(deletionsAfterTheBox, 0) << "the dialog was deleted inside the message box's event loop";
        // Once the handler is done, the closed dialog goes, once.
        EXPECT_TRUE(runUntil([&] { return window.isNull(); }, 3000)) << "the closed dialog stayed in memory";
        delete window.data(); // what stayed goes while the counter still exists
        EXPECT_EQ(deletions, 1);
    }
}

TEST_F(DialogLifetimeTest, AnExceptionFromADialogsHandlerIsReported)
{
    std::vector<std::string> boxes;
    MessageBox::SetAnswerer([&boxes](QWidget*, const std::string& text, const std::string& caption, unsigned) {
        boxes.push_back(caption + ": " + text);
        return static_cast<int>(MessageBox::ID_OK);
    });
    int deletions = 0;
    bool ran = false;
    const TimerDialog::Step step = [&ran](TimerDialog&) {
        ran = true;
        throw std::runtime_error("The page is gone");
    };
    auto* dialog = new TimerDialog(&deletions, &step);
    dialog->Show(400, 200, "TimerDialog", "Timer", owner_.get(), 50);
    dialog->Start();
    ASSERT_TRUE(runUntil([&ran] { return ran; }));
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: The page is gone"});
    // The dialog is still there and closes as usual.
    EXPECT_TRUE(dialog->GetHwnd()->isVisible());
    dialog->Close();
    flush();
    EXPECT_EQ(deletions, 1);
}
} // namespace
