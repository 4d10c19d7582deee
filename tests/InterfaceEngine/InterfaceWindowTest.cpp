// The dialog base: placement, one deletion per dialog, and an owner (with the
// editor's OpenGL view inside it) that takes no input while a dialog is open.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
const QRect kMain(0, 0, 1920, 1040);
// Its right and bottom edges agree with kMain's (64 + 1856 = 1920, 40 + 1000 = 1040); only the
// left and top edges move in.
const QRect kDocked(64, 40, 1856, 1000);

struct PlacementCase
{
    int width, height;
    bool bottomLeft;
    // Counted from the main window's top: 100 becomes 140 on kDocked. With bottomLeft set, the
    // expected top does not depend on it.
    int top;
    QRect mainWindow; // on the screen
    int expectedLeft, expectedTop;
};

class InterfaceWindowPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(InterfaceWindowPlacementTest, PlacesTheDialogOnTheMainWindow)
{
    const PlacementCase& c = GetParam();
    const QRect r = InterfaceWindow::ComputeGeometry(c.width, c.height, c.bottomLeft, c.top, c.mainWindow, 250.0);
    EXPECT_EQ(r.left(), c.expectedLeft);
    EXPECT_EQ(r.top(), c.expectedTop);
    // The size comes back unchanged even where it does not fit, as with a width of 2000 on 1920.
    EXPECT_EQ(r.width(), c.width);
    EXPECT_EQ(r.height(), c.height);
}

// Centring gives (1920 - 600) / 2 = 660. A dialog that is too wide may start left of the main
// window, (1920 - 2000) / 2 = -40, but one that is too tall stops at its top: 1040 - 260 - 900 =
// -120 becomes 0. On kDocked the sums use its own size first and then add its corner: (1856 - 600)
// / 2 = 628, plus 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceWindowPlacementTest,
    ::testing::Values(PlacementCase{600, 400, false, 100, kMain, 660, 100}, // centred, top as given
                      PlacementCase{601, 400, false, 100, kMain, 659, 100}, // integer division
                      PlacementCase{500, 300, true, 100, kMain, 7, 1040 - 260 - 300},
                      PlacementCase{500, 900, true, 100, kMain, 7, 0}, // taller than the space: at the top
                      PlacementCase{2000, 300, false, 0, kMain, -40, 0},
                      // A main window on a work area after docks of 64 (left) and 40 (top):
                      // placed on it, not on the screen's corner.
                      PlacementCase{600, 400, false, 100, kDocked, 64 + 628, 40 + 100},
                      PlacementCase{500, 300, true, 100, kDocked, 64 + 7, 40 + 1000 - 260 - 300},
                      PlacementCase{500, 900, true, 100, kDocked, 64 + 7, 40 + 0}));

// A dialog that keeps members of its own and counts its deletions.
class CountingDialog : public InterfaceWindow
{
public:
    explicit CountingDialog(int* deletions) : deletions_(deletions) { whiteBoxes_.push_back(QRect(10, 10, 100, 50)); }
    ~CountingDialog() override { ++*deletions_; }

    bool InstanceWindowProcedure(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys_;
        return InterfaceWindow::InstanceWindowProcedure(event);
    }

private:
    // Borrowed, and written by the destructor, so the int must outlive the dialog.
    int* deletions_;
    int keys_ = 0;
    // This and the vector own heap memory, which is released only if a deletion through the base
    // class reaches this destructor.
    std::string text_ = std::string(1000, 'x');
    std::vector<int> values_ = std::vector<int>(1000, 1);
};

void flushDeletions()
{
    // Outside a running event loop processEvents alone does not deliver deferred deletions, so
    // they are asked for by type, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A stand-in for the main window: a top-level widget with an OpenGL-style
// child window inside a container, as the editor view sits in the program.
class RecordingView : public QWindow
{
public:
    int Presses = 0;
    int Keys = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++Presses;
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        ++Keys;
        event->accept();
    }
};

struct FakeMainWindow
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Not deleted here: the container made in the constructor takes the view over, and goes with
    // the window that is its parent.
    RecordingView* view = new RecordingView;

    FakeMainWindow()
    {
        window->setGeometry(0, 0, 800, 600);
        QWidget* container = QWidget::createWindowContainer(view, window.get());
        // Leaves the top 100 pixels to the main window itself, so a click at (10, 10) there misses
        // the view.
        container->setGeometry(0, 100, 800, 400);
        window->show();
        container->show();
        QCoreApplication::processEvents();
    }
};

TEST(InterfaceWindowTest, ClosingDeletesTheDialogExactlyOnce)
{
    FakeMainWindow main;
    // The first round sends one close request, the second sends two before the deferred deletion
    // can run.
    for (int closeTwice = 0; closeTwice < 2; ++closeTwice)
    {
        int deletions = 0;
        auto* dialog = new CountingDialog(&deletions);
        dialog->Show(300, 200, "CountingDialog", "Counting", main.window.get(), 50);
        ASSERT_NE(dialog->GetHwnd(), nullptr);
        EXPECT_TRUE(dialog->GetHwnd()->isVisible());
        // Fetched before closing, so that the second request goes straight to the widget.
        QWidget* window = dialog->GetHwnd();
        if (closeTwice)
        {
            dialog->Close();
            window->close(); // a second close request before the deletion ran
        }
        else
        {
            window->close(); // the close box
        }
        EXPECT_EQ(deletions, 0) << "deleted while its handler may still run";
        flushDeletions();
        EXPECT_EQ(deletions, 1);
    }
    // The dialogs are gone by now, so a registered name outlasts the dialog shown under it.
    EXPECT_TRUE(InterfaceWindow::IsClassRegistered("CountingDialog"));
    EXPECT_FALSE(InterfaceWindow::IsClassRegistered("NeverShown"));
}

TEST(InterfaceWindowTest, TheOwnerIsDeletedWithAnOpenDialog)
{
    // Declared outside the block, because the dialog's destructor writes to it while the block is
    // being left.
    int deletions = 0;
    {
        FakeMainWindow main;
        auto* dialog = new CountingDialog(&deletions);
        dialog->Show(300, 200, "CountingDialog", "Counting", main.window.get(), 50);
    }
    // Checked without flushDeletions: the dialog has to go together with its owner, not at a later
    // event.
    EXPECT_EQ(deletions, 1);
}

TEST(InterfaceWindowTest, AnOpenDialogBlocksTheOwnerAndItsEditorView)
{
    FakeMainWindow main;
    QTest::mouseClick(main.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(main.view, Qt::Key_A);
    ASSERT_EQ(main.view->Presses, 1) << "the view takes input without a dialog";
    ASSERT_EQ(main.view->Keys, 1);

    int deletions = 0;
    auto* dialog = new CountingDialog(&deletions);
    dialog->Show(300, 200, "CountingDialog", "Counting", main.window.get(), 50);
    QCoreApplication::processEvents();
    QTest::mouseClick(main.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(main.view, Qt::Key_A);
    // Aimed at the owner's own strip above the view; the view's counts must not move for this
    // click either.
    QTest::mouseClick(main.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(main.view->Presses, 1);
    EXPECT_EQ(main.view->Keys, 1);

    dialog->Close();
    flushDeletions();
    QTest::mouseClick(main.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(main.view, Qt::Key_A);
    // One press from before the dialog opened and one from now; those sent in between are dropped,
    // not delivered late.
    EXPECT_EQ(main.view->Presses, 2) << "the view stays blocked after the dialog closed";
    EXPECT_EQ(main.view->Keys, 2);
    EXPECT_EQ(deletions, 1);
}

TEST(InterfaceWindowTest, ALeftButtonReleaseOnTheDialogClosesTheMenu)
{
    FakeMainWindow main;
    int calls = 0;
    // The slot is static and the lambda holds a reference to a local, so it is reset before this
    // test ends.
    InterfaceWindow::OnLeftButtonUp = [&calls] { ++calls; };
    int deletions = 0;
    auto* dialog = new CountingDialog(&deletions);
    dialog->Show(300, 200, "CountingDialog", "Counting", main.window.get(), 50);
    QCoreApplication::processEvents();
    // A click is a press and a release, but only the left button's release may count, which makes
    // one call out of two clicks.
    QTest::mouseClick(dialog->GetHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseClick(dialog->GetHwnd(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    InterfaceWindow::OnLeftButtonUp = nullptr;
    EXPECT_EQ(calls, 1);
    dialog->Close();
    flushDeletions();
}
}
