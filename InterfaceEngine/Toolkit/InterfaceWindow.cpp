// The dialog base window: placement, the window and its event routing,
// painting and the close request.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/CommandGuard.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "Platform/WindowManagerHints.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QBrush>
#include <QtGui/QCloseEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <set>

std::function<void()> InterfaceWindow::OnLeftButtonUp;

namespace
{
std::set<std::string>& registeredClasses()
{
    static std::set<std::string> classes;
    return classes;
}

// The dialog's window: forwards its events to the object it carries and
// deletes that object when the window itself goes.
//
// A closed window goes by its queued deletion, but only where nothing of the
// dialog can still be on the stack: at the lowest level of event loops the
// window has seen. A handler that closes its dialog and then opens a message
// box runs the box's own event loop one level deeper; a deletion that comes
// up in there waits until that loop has ended and the handler has returned,
// and the window then deletes itself (Qt takes a deletion request only once).
//
// A dialog window: the window manager keeps it above its owner and gives it
// a frame with a close box only.
class InterfaceWindowWidget : public QWidget
{
public:
    // How often a deletion that had to wait is tried again.
    static constexpr int DELETION_RETRY_MILLISECONDS = 50;

    InterfaceWindowWidget(InterfaceWindow* object, QWidget* owner, bool hasCloseBox)
        : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             (hasCloseBox ? Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint : Qt::WindowFlags())),
          object_(object), lowestLoopLevel_(currentLoopLevel())
    {
    }

    ~InterfaceWindowWidget() override
    {
        // The child controls still exist while the object is deleted.
        InterfaceWindow* object = object_;
        object_ = nullptr;
        delete object;
    }

    InterfaceWindow* Object() const { return object_; }

protected:
    bool event(QEvent* event) override
    {
        const int loopLevel = currentLoopLevel();
        if (event->type() == QEvent::DeferredDelete)
        {
            if (loopLevel <= lowestLoopLevel_)
                return QWidget::event(event);
            deleteWhenSafe();
            return true;
        }
        lowestLoopLevel_ = std::min(lowestLoopLevel_, loopLevel);
        if (object_)
        {
            bool handled = false;
            // A handler that fails is reported as a failing command is; Qt
            // cannot carry the exception on.
            if (!CommandGuard::Run([this, event, &handled] { handled = object_->InstanceWindowProcedure(event); }) ||
                handled)
                return true;
        }
        return QWidget::event(event);
    }

private:
    static int currentLoopLevel() { return QThread::currentThread()->loopLevel(); }

    // Deletes the window from a timer of the loop it belongs to, once the
    // deeper loops have ended.
    void deleteWhenSafe()
    {
        QTimer::singleShot(DELETION_RETRY_MILLISECONDS, this, [this] {
            if (currentLoopLevel() <= lowestLoopLevel_)
                delete this;
            else
                deleteWhenSafe();
        });
    }

    InterfaceWindow* object_;
    int lowestLoopLevel_;
};
}

InterfaceWindow::InterfaceWindow() = default;

InterfaceWindow::~InterfaceWindow() = default;

QRect InterfaceWindow::ComputeGeometry(int width, int height, bool isBottomLeft, int top, const QRect& mainWindow,
                                       double widgetHeight)
{
    // Worked out on the main window, then placed where the main window is
    // on the screen (the work area need not start at 0,0).
    int left = (mainWindow.width() - width) / 2;
    if (isBottomLeft)
    {
        left = 7;
        const int bottomMargin = static_cast<int>(1.04 * widgetHeight);
        top = std::max(0, mainWindow.height() - bottomMargin - height);
    }
    return QRect(mainWindow.left() + left, mainWindow.top() + top, width, height);
}

bool InterfaceWindow::IsMinimized(const QWidget* window)
{
    for (const QWidget* owner = window ? window->window() : nullptr; owner;
         owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr)
        if (owner->isMinimized())
            return true;
    return false;
}

bool InterfaceWindow::IsClassRegistered(const std::string& className)
{
    return registeredClasses().count(className) != 0;
}

void InterfaceWindow::Show(int width, int height, const std::string& className, const std::string& title,
                           QWidget* parentHwnd, int top)
{
    parentHwnd_ = parentHwnd ? parentHwnd : PrimaryWindow::GetHwnd();
    width_ = width;
    height_ = height;
    registeredClasses().insert(className);

    QRect mainWindow(PrimaryWindow::GetWorkAreaLeft(), PrimaryWindow::GetWorkAreaTop(), PrimaryWindow::GetWidth(),
                     PrimaryWindow::GetHeight());
    if (QWidget* main = PrimaryWindow::GetHwnd())
        mainWindow = main->geometry();
    const QRect geometry = ComputeGeometry(width, height, isBottomLeft_, top, mainWindow,
                                           PrimaryWindow::GetWidgetHeight());

    auto* window = new InterfaceWindowWidget(this, parentHwnd_, hasCloseBox_);
    hwnd_ = window;
    window->setObjectName(QString::fromStdString(className));
    window->setWindowTitle(QString::fromStdString(title));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Keeps the user in the dialog: the owner's window, and the editor view
    // inside it, take no input while the dialog is open.
    window->setWindowModality(Qt::WindowModal);
    if (Images::IsInitialized())
        window->setWindowIcon(Images::ApplicationIcon());
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, *Brushes::Brush3);
    // Static texts are white and sit on the painted background.
    palette.setColor(QPalette::WindowText, Colors::Color2);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFixedSize(geometry.size());
    if (isBottomLeft_ && geometry.top() > mainWindow.top())
    {
        // Its bottom sits just above the bottom panel: the window manager's
        // frame goes around it, above it.
        window->setGeometry(geometry);
    }
    else
    {
        // Its frame's top at the given place (a bottom-left dialog too tall
        // for the room above the panel: at the top of the main window).
        window->move(geometry.topLeft());
    }
    // The keyboard comes to the dialog and stays with it while it is open
    // (ModalFocus, installed at start-up).
    window->show();
    window->raise();
    window->activateWindow();
}

void InterfaceWindow::Close()
{
    if (hwnd_)
        hwnd_->close();
}

bool InterfaceWindow::InstanceWindowProcedure(QEvent* event)
{
    switch (event->type())
    {
    case QEvent::Paint:
    {
        QPainter painter(hwnd_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int clientHeight = hwnd_->height();
        if (showBottomImage_ && Images::Image110)
            painter.drawImage(QRect(0, clientHeight - 300, width_, 300), *Images::Image110);
        if (showTopImage_ && Images::Image111)
            painter.drawImage(QRect(0, 0, width_, 300), *Images::Image111);
        painter.setBrush(*Brushes::Brush5);
        painter.setPen(Qt::black);
        for (const QRect& box : whiteBoxes_)
            painter.drawRoundedRect(box, 5.0, 5.0);
        return true;
    }
    case QEvent::Close:
    {
        QWidget* window = hwnd_;
        if (!window || !window->isVisible())
        {
            event->accept();
            return true;
        }
        event->accept();
        const bool isOwnerMinimized = parentHwnd_ && IsMinimized(parentHwnd_);
        if (isOwnerMinimized)
            WindowManagerHints::LetGoOfKeyboard(window);
        // The owner has the keyboard again (ModalFocus), unless the user has
        // minimised the program meanwhile.
        window->hide();
        // The window, and with it this object, goes once control is back in
        // the event loop it belongs to: the handler that asked for the close
        // may still be on the stack.
        window->deleteLater();
        return true;
    }
    case QEvent::MouseButtonRelease:
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && OnLeftButtonUp)
            OnLeftButtonUp();
        return true;
    }
    default:
        return false;
    }
}
