#include "InterfaceEngine/OutputWindows/OutputSurface.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "Platform/WindowManagerHints.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QExposeEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QWidget>

#include <cmath>
#include <exception>

namespace
{
const char* const kErrorCaption = "Error";

}

std::string OutputSurface::FailingStepForTesting;

class OutputSurface::HandlerScope
{
public:
    explicit HandlerScope(OutputSurface& surface) : surface_(surface) { ++surface_.runningHandlers_; }
    ~HandlerScope()
    {
        if (--surface_.runningHandlers_ == 0 && surface_.isDismissed_)
        {
            surface_.isDismissed_ = false;
            surface_.deleteLater();
        }
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    OutputSurface& surface_;
};

OutputSurface::OutputSurface(const std::string& title, const QRect& geometry)
{
    setSurfaceType(QSurface::OpenGLSurface);
    // A dialog window: Qt names its owner to the window manager.
    setFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setTitle(QString::fromStdString(title));
    if (Images::IsInitialized())
        setIcon(Images::ApplicationIcon());
    setCursor(Qt::ArrowCursor);
    setGeometry(geometry);
    connect(this, &QWindow::windowStateChanged, this, &OutputSurface::onStateChanged);
    // It covers the screen while the program's own window stays in the
    // taskbar: no entry of its own.
    WindowManagerHints::SkipTaskbar(this);
    // Owned by the main window, so that no activation of the main window
    // (Alt+Tab, a click, its taskbar entry) puts it over this one.
    if (QWidget* mainWindow = PrimaryWindow::GetHwnd())
        if (QWindow* owner = mainWindow->windowHandle())
        {
            setTransientParent(owner);
            WindowManagerHints::Modal(this);
        }
}

QRect OutputSurface::MonitorOfMainWindow()
{
    QScreen* screen = nullptr;
    if (QWidget* mainWindow = PrimaryWindow::GetHwnd())
        screen = mainWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

int OutputSurface::DevicePixels(int logical)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (QWidget* mainWindow = PrimaryWindow::GetHwnd())
        screen = mainWindow->screen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return static_cast<int>(std::lround(logical * ratio));
}

void OutputSurface::RestoreEditorContext(OpenGlContext* previousContext)
{
    if (PrimaryWindow::GetOpenGlContext())
        PrimaryWindow::ActivateOpenGl();
    else if (previousContext)
        previousContext->MakeCurrent();
}

void OutputSurface::Dismiss(OutputSurface*& surface)
{
    if (!surface)
        return;
    surface->OnKeyUp = nullptr;
    surface->OnMouseMove = nullptr;
    surface->OnMouseWheel = nullptr;
    surface->OnExpose = nullptr;
    surface->OnClose = nullptr;
    surface->hide();
    if (surface->runningHandlers_ > 0)
        surface->isDismissed_ = true;
    else
        surface->deleteLater();
    surface = nullptr;
}

void OutputSurface::ReportFailure(const std::string& text)
{
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, kErrorCaption, MessageBox::OK | MessageBox::ICON_ERROR);
}

void OutputSurface::onStateChanged(Qt::WindowState state)
{
    if (state == Qt::WindowFullScreen)
    {
        keepsFullScreen_ = true;
        return;
    }
    // Minimised with its owner, it comes back as it was.
    if (keepsFullScreen_ && state != Qt::WindowMinimized && isVisible() && !isClosing_)
        showFullScreen();
}

void OutputSurface::guarded(const std::function<void()>& handler)
{
    if (!handler)
        return;
    try
    {
        handler();
    }
    catch (...)
    {
        // Qt cannot carry an exception through its event loop. Closed first
        // (the closing steps give the editor back and delete the owner),
        // then told: the message box runs an event loop of its own.
        const std::string text = FailureText;
        if (!isClosing_)
            close();
        if (!text.empty())
            ReportFailure(text);
    }
}

void OutputSurface::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    pressedKeys_.Press(*event);
}

void OutputSurface::keyReleaseEvent(QKeyEvent* event)
{
    const HandlerScope scope(*this);
    event->accept();
    // A release whose press went to another window (a question answered on
    // the press, which then opened this one) is not this window's key.
    if (!pressedKeys_.Release(*event))
        return;
    const int key = event->key();
    // A copy: the handler may close the window, which clears the handlers.
    const auto handler = OnKeyUp;
    guarded([&handler, key] {
        if (handler)
            handler(key);
    });
}

void OutputSurface::focusOutEvent(QFocusEvent* event)
{
    // Keys held now are released where the focus went.
    pressedKeys_.Clear();
    QWindow::focusOutEvent(event);
}

void OutputSurface::exposeEvent(QExposeEvent*)
{
    const HandlerScope scope(*this);
    if (!isExposed())
        return;
    const auto handler = OnExpose;
    guarded([&handler] {
        if (handler)
            handler();
    });
}

void OutputSurface::mouseMoveEvent(QMouseEvent* event)
{
    const HandlerScope scope(*this);
    event->accept();
    // Window pixels, as the frames are drawn (the device's, not Qt's logical ones).
    const QPointF position = event->position() * devicePixelRatio();
    const bool leftButton = event->buttons().testFlag(Qt::LeftButton);
    const auto handler = OnMouseMove;
    guarded([&handler, position, leftButton] {
        if (handler)
            handler(position.x(), position.y(), leftButton);
    });
}

void OutputSurface::wheelEvent(QWheelEvent* event)
{
    const HandlerScope scope(*this);
    event->accept();
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel gives no vertical step.
    if (delta == 0 && event->angleDelta().x() != 0)
        return;
    const auto handler = OnMouseWheel;
    guarded([&handler, delta] {
        if (handler)
            handler(delta);
    });
}

void OutputSurface::closeEvent(QCloseEvent* event)
{
    const HandlerScope scope(*this);
    event->accept();
    if (isClosing_)
        return;
    isClosing_ = true;
    // The handler may delete the owner: nothing of it is used afterwards.
    std::function<void()> onClose = std::move(OnClose);
    OnClose = nullptr;
    OnKeyUp = nullptr;
    OnMouseMove = nullptr;
    OnMouseWheel = nullptr;
    OnExpose = nullptr;
    try
    {
        if (onClose)
            onClose();
    }
    catch (...)
    {
        if (!FailureText.empty())
            ReportFailure(FailureText);
    }
}
