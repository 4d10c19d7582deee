// The main window and its OpenGL view: the window, the editor's context, the
// first frame, the stored settings and the sample offer.
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Dialogs/AnimationSettingsWindow.h"
#include "InterfaceEngine/Dialogs/DialogCommands.h"
#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"
#include "InterfaceEngine/Panel/TheWidget.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Shell/MainWindow.h"
#include "InterfaceEngine/Shell/OpenGlView.h"
#include "InterfaceEngine/Shell/ShellSlots.h"
#include "InterfaceEngine/Shell/StartupInputBlock.h"
#include "InterfaceEngine/Shell/TheMenu.h"
#include "InterfaceEngine/Shell/TheToolbar.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Cursors.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/OpenGlContext.h"
#include "Platform/Settings.h"
#include "Platform/WindowManagerHints.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <memory>
#include <stdexcept>

QWidget* PrimaryWindow::hwnd_ = nullptr;
OpenGlContext* PrimaryWindow::openGlContext_ = nullptr;
bool PrimaryWindow::isNoSampleAsk_ = false;
bool PrimaryWindow::isNoShiftHint_ = false;
bool PrimaryWindow::isQuitPosted_ = false;
int PrimaryWindow::quitCode_ = 0;
std::unique_ptr<QRect> PrimaryWindow::textWhiteBox_;

namespace
{
const char* const kSampleQuestion =
    "It might be easier to learn with a sample.\r\n\r\nDo you want to open the sample Talvermind book?";
const char* const kSampleCaption = "Sample Talvermind book";
const char* const kInFileMenuText = "You can always open the sample from the File menu.";
const char* const kInFileMenuCaption = "In File menu";
const char* const kNoOpenGl21Text = "Video file generation will not be available due to lack of support for "
                                    "OpenGL 2.1 or higher in the graphics driver.";
const char* const kNoPixelBuffersText = "Video file generation will not be available due to lack of support for "
                                        "pixel buffers in the graphics driver.";
const char* const kVeryImportantWarningCaption = "Very important warning";

struct Shell
{
    std::unique_ptr<MainWindow> window;
    OpenGlView* view = nullptr; // owned by its container inside the window
    std::unique_ptr<OpenGlContext> context;
};

Shell& shell()
{
    static Shell instance;
    return instance;
}

// How long a window manager may take to place the new main window, and how
// long its place must stay the same to be the one it gives.
constexpr int kPlacementWaitMilliseconds = 3000;
constexpr int kPlacementSettleMilliseconds = 150;

// The place the window manager gives the shown main window (its own place
// without a window manager). A tiling manager may resize the window only
// after it has shown it.
QRect waitForPlacement(QWidget* window)
{
    if (!WindowManagerHints::IsManagerRunning())
        return window->geometry();
    QWindow* handle = window->windowHandle();
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer settled;
    settled.start();
    QRect place = window->geometry();
    while (handle && timer.elapsed() < kPlacementWaitMilliseconds &&
           (!handle->isExposed() || settled.elapsed() < kPlacementSettleMilliseconds))
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
        if (!handle->isExposed() || window->geometry() != place)
        {
            place = window->geometry();
            settled.restart();
        }
    }
    return window->geometry();
}

// The title bar, the menu, the toolbar and the bottom panel's place.
void prepareInterface(MainWindow* window)
{
    window->CreateParts();
    TheMenu::Initialize(window->GetTitleBar(), window);
    TheToolbar::Initialize(window->GetToolbar());
    InteractionEngine::UpdateFileNameText();
    TheWidget::Initialize(window);
    DialogCommands::Install();
    PrimaryWindow::createDragAndDropElementButton();
    // Ctrl+S typed in a text box saves like the menu.
    GoodMultiLineTextBox::SaveShortcutCallBack = [] { OnSaveMenuClick(nullptr); };
}

void prepareOpenGl(MainWindow* window)
{
    const int top = PrimaryWindow::GetTitlebarHeight() + PrimaryWindow::GetToolbarHeight() +
                    PrimaryWindow::GetRenderVerticalMargin();
    auto view = std::make_unique<OpenGlView>();
    // The context chooses the window's pixel format: before the window exists.
    std::unique_ptr<OpenGlContext> context = OpenGlContext::CreateForWindow(view.get());
    if (!context)
        throw std::runtime_error("Unable to choose a pixel format");
    QWidget* container = QWidget::createWindowContainer(view.get(), window);
    shell().view = view.release();
    container->setGeometry(0, top, PrimaryWindow::GetWidth(), PrimaryWindow::GetRenderHeightPixels());
    container->setFocusPolicy(Qt::NoFocus);
    container->show();
    if (!shell().view->handle())
        shell().view->create();
    InterfaceHooks::OnCursorChanged = [] {
        if (shell().view)
            shell().view->UpdateCursor();
    };
    shell().context = std::move(context);
}

void warnAboutVideoSupport()
{
    const char* warning = nullptr;
    if (!OpenGlContext::HasOpenGl21())
        warning = kNoOpenGl21Text;
    else if (!OpenGlContext::HasPixelBufferObjects())
        warning = kNoPixelBuffersText;
    if (warning)
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), warning, kVeryImportantWarningCaption,
                                    MessageBox::OK | MessageBox::ICON_WARNING);
}

void offerSample()
{
    const int answer = MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kSampleQuestion, kSampleCaption,
                                                   MessageBox::YES_NO);
    if (answer == MessageBox::ID_YES)
    {
        BookFile::OpenSample();
        return;
    }
    if (Settings::WriteValue(Settings::NoSampleAsk, 1))
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kInFileMenuText, kInFileMenuCaption, MessageBox::OK);
}
}

void PrimaryWindow::ReadStoredSettings()
{
    isNoSampleAsk_ = Settings::IsSetToOne(Settings::NoSampleAsk);
    isNoShiftHint_ = Settings::IsSetToOne(Settings::NoShiftHint);
}

void PrimaryWindow::CreateWindowAndInterface()
{
    // The interface fonts at the layout metrics; a new window starts a new loop.
    Fonts::Intialize(GetInterfaceFontSize());
    isQuitPosted_ = false;
    quitCode_ = 0;
    ButtonCreator::Initialize();

    // The main window over the work area.
    shell().window = std::make_unique<MainWindow>();
    MainWindow* window = shell().window.get();
    if (Images::IsInitialized())
        window->setWindowIcon(Images::ApplicationIcon());
    window->setGeometry(workAreaLeft_, workAreaTop_, width_, height_);
    // It keeps the size it is laid out for (its minimum and maximum size are
    // that size): a tiling manager (i3) then floats it at its place over
    // the windows it tiles instead of making it a tile, which another window
    // opening beside it would cut in half.
    window->setFixedSize(width_, height_);
    // It stays over the work area: the window manager offers no moving or
    // resizing, puts back what it did anyway, and a moved work area (a panel
    // taken to another edge) takes the window with it.
    WindowManagerHints::FixPlace(window);
    if (QScreen* screen = window->screen())
        QObject::connect(screen, &QScreen::availableGeometryChanged, window, [window](const QRect& area) {
            MoveWorkArea(area.left(), area.top());
            window->KeepOverWorkArea();
        });
    hwnd_ = window;

    // A manager that tiles it all the same gives it a place of its own: the
    // parts are laid out for the size it gives.
    window->show();
    const QRect given = waitForPlacement(window);
    if (!given.isEmpty() && given.size() != QSize(width_, height_))
    {
        SetLayoutMetrics(given.left(), given.top(), given.left() + given.width(), given.top() + given.height());
        window->setFixedSize(width_, height_);
    }
    window->SetPlaced();
    // A manager may put it elsewhere all the same (i3 floats it as if it
    // had a title bar, below its place): it goes back.
    window->KeepOverWorkArea();

    Cursors::Initialize();
    InteractionEngine::Initialize(width_, renderHeight_);
    prepareInterface(window);
}

QWidget* PrimaryWindow::GetTitleBar()
{
    return shell().window ? shell().window->GetTitleBar() : nullptr;
}

QWidget* PrimaryWindow::GetToolbar()
{
    return shell().window ? shell().window->GetToolbar() : nullptr;
}

QWidget* PrimaryWindow::GetBottomPanel()
{
    return shell().window ? shell().window->GetBottomPanel() : nullptr;
}

void PrimaryWindow::SetTextWhiteBox(std::unique_ptr<QRect> rect)
{
    if (!rect && !textWhiteBox_)
        return;
    const QRect changed = rect ? *rect : *textWhiteBox_;
    textWhiteBox_ = std::move(rect);
    if (QWidget* panel = GetBottomPanel())
        panel->repaint(changed.translated(-panel->pos()).adjusted(-1, -1, 1, 1));
}

void PrimaryWindow::Lunch()
{
    // Nothing the user does acts before the questions at start are answered.
    const StartupInputBlock block;
    // The windows the menu, the toolbar and the keys open.
    ShellSlots::ShowAnimationSettings = [](bool isUserDefined, bool is3d) {
        AnimationSettingsWindow::Open(isUserDefined, is3d);
    };
    // A click on a dialog closes the menu's open drop-down.
    InterfaceWindow::OnLeftButtonUp = [] { TheMenu::HideSelectedExpandedMenu(); };
    SetLayoutMetrics();
    CreateWindowAndInterface();
    MainWindow* window = shell().window.get();
    ShellSlots::ShowFullScreen = [](int pageIndex) { FullScreenWindow::ShowOnPage(pageIndex); };

    // The OpenGL view and its context, current from here on.
    prepareOpenGl(window);
    openGlContext_ = shell().context.get();
    if (!openGlContext_->MakeCurrent())
        throw std::runtime_error("Unable to set a pixel format");
    ActivateOpenGl();
    OpenGlContext::InitialiseGlew();
    warnAboutVideoSupport();
    InteractionEngine::OnOpenGlContextReady();

    // The first frame, then the sample offer.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    InteractionEngine::Render();
    ReadStoredSettings();
    if (!isNoSampleAsk_)
        offerSample();
    isNoShiftHint_ = Settings::IsSetToOne(Settings::NoShiftHint);
}

void PrimaryWindow::OnCloseButtonClicked()
{
    // A presentation or full-screen page still open ends first: the
    // question below, and the editor after a No, are not hidden behind it.
    InteractionEngine::CloseOutputWindows();
    const Book* book = InteractionEngine::GetBook();
    if (book && book->GetIsDirty() &&
        MessageBox::FancyMessageBox(hwnd_, FileCommandTexts::UnsavedLostText, FileCommandTexts::UnsavedCaption,
                                    MessageBox::YES_NO) != MessageBox::ID_YES)
        return;
    PostQuitMessage(0);
}

void PrimaryWindow::PostQuitMessage(int exitCode)
{
    isQuitPosted_ = true;
    quitCode_ = exitCode;
}

void PrimaryWindow::Destroy()
{
    // Textures belong to the editor's context: free the model while it is current.
    if (openGlContext_)
        openGlContext_->MakeCurrent();
    GoodMultiLineTextBox::SaveShortcutCallBack = nullptr;
    destroyDragAndDropElementButton();
    DialogCommands::Uninstall();
    TheWidget::Destroy();
    InteractionEngine::ClearMemory();
    TheMenu::Destroy();
    TheToolbar::Destroy();
    InterfaceHooks::OnCursorChanged = nullptr;
    textWhiteBox_.reset();
    if (shell().context)
        shell().context->DoneCurrent();
    shell().context.reset();
    openGlContext_ = nullptr;
    shell().view = nullptr;
    shell().window.reset();
    hwnd_ = nullptr;
}
