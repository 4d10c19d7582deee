// The main window and its OpenGL view: the window, the editor's context, the
// first frame, the stored settings and the sample offer.
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Shell/FullScreenCommand.h"
#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/OpenGlView.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Cursors.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/OpenGlContext.h"
#include "Platform/Settings.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <memory>
#include <stdexcept>

QWidget* PrimaryWindow::hwnd_ = nullptr;
QWidget* PrimaryWindow::dragAndDropElementButton_ = nullptr;
OpenGlContext* PrimaryWindow::openGlContext_ = nullptr;
bool PrimaryWindow::isNoSampleAsk_ = false;
bool PrimaryWindow::isNoShiftHint_ = false;
bool PrimaryWindow::isQuitPosted_ = false;
int PrimaryWindow::quitCode_ = 0;

namespace
{
const char* const kWindowTitle = "Talvermind Zavu";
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
const char* const kUnsavedChangesText =
    "There are unsaved changes.\r\n\r\nAny unsaved changes will be lost, Do you want to continue?";
const char* const kUnsavedChangesCaption = "Warning - Unsaved changes";

// The main window: one frameless window over the desktop work area, the
// title bar and toolbar at the top, the OpenGL view below them and the
// bottom panel at the bottom.
class MainWindow : public QWidget
{
public:
    MainWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(QString::fromLatin1(kWindowTitle));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The keyboard table works while no control has the focus.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int panelHeight = static_cast<int>(PrimaryWindow::GetWidgetHeight());
        const int width = PrimaryWindow::GetWidth();
        const int height = PrimaryWindow::GetHeight();
        painter.fillRect(0, 0, width, height, *Brushes::Brush6);
        painter.fillRect(0, 0, width, PrimaryWindow::GetTitlebarHeight() + PrimaryWindow::GetToolbarHeight(),
                         *Brushes::Brush2);
        painter.fillRect(0, height - panelHeight, width, panelHeight, *Brushes::Brush1);
    }

    // The close request of the system (Alt+F4) asks like the close button;
    // the main loop ends the program once the quit is posted.
    void closeEvent(QCloseEvent* event) override
    {
        PrimaryWindow::OnCloseButtonClicked();
        event->ignore();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        KeyboardShortcuts::OnKeyPress(event->key(), modifiers.testFlag(Qt::ControlModifier),
                                      modifiers.testFlag(Qt::ShiftModifier),
                                      QGuiApplication::mouseButtons().testFlag(Qt::LeftButton), event->isAutoRepeat());
        QWidget::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        KeyboardShortcuts::OnKeyRelease(event->key(), modifiers.testFlag(Qt::ControlModifier),
                                        modifiers.testFlag(Qt::ShiftModifier), event->isAutoRepeat());
        QWidget::keyReleaseEvent(event);
    }

    // A left-button release on the window's own surface ends a palette drag.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
        {
            InterfaceHooks::Call(InterfaceHooks::HideSelectedExpandedMenu);
            InteractionEngine::SetIsDraggingElementButton(false);
        }
        QWidget::mouseReleaseEvent(event);
    }
};

struct Shell
{
    std::unique_ptr<MainWindow> window;
    OpenGlView* view = nullptr; // owned by its container inside the window
    std::unique_ptr<OpenGlContext> context;
    QLabel* fileNameLabel = nullptr;
};

Shell& shell()
{
    static Shell instance;
    return instance;
}

// The title bar's file-name label and close button.
void prepareInterface(MainWindow* window)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    // The label sits after the five menu titles (each 121/50 th wide with
    // 15/50 th between them, the first at 7 th) and two more gaps.
    const double titleWidth = 121.0 / 50.0 * th;
    const double gap = 15.0 / 50.0 * th;
    const int labelLeft = static_cast<int>(7.0 * th + 4.0 * (titleWidth + gap) + titleWidth + 2.0 * gap);
    const int labelWidth = static_cast<int>(600.0 / 50.0 * th);
    auto* label = new QLabel(window);
    label->setGeometry(labelLeft, 0, labelWidth, th);
    label->setAlignment(Qt::AlignCenter);
    if (Fonts::Font1Scaled)
        label->setFont(*Fonts::Font1Scaled);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Colors::Color1);
    label->setPalette(palette);
    label->show();
    shell().fileNameLabel = label;
    InteractionEngine::SetFileNameLabelWidth(labelWidth);
    InterfaceHooks::OnFileNameTextChanged = [](const std::string& text) {
        if (shell().fileNameLabel)
            shell().fileNameLabel->setText(QString::fromStdString(text));
    };
    InteractionEngine::UpdateFileNameText();

    auto* close = new QPushButton(QStringLiteral("X"), window);
    close->setGeometry(PrimaryWindow::GetWidth() - th, 0, th, th);
    close->setFlat(true);
    close->setFocusPolicy(Qt::NoFocus);
    if (Fonts::Font1Scaled)
        close->setFont(*Fonts::Font1Scaled);
    close->setStyleSheet(QStringLiteral("QPushButton { color: rgb(212, 223, 236); background: rgb(41, 41, 41); "
                                        "border: none; } QPushButton:hover { background: rgb(102, 0, 0); }"));
    QObject::connect(close, &QPushButton::clicked, window, [window] { window->close(); });
    close->show();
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
    // F5 (with or without Ctrl) opens the page full screen; a failing
    // command has reported itself already.
    KeyboardShortcuts::Commands.OnFullScreenMenuClick = [] {
        try
        {
            OnFullScreenMenuClick(nullptr);
        }
        catch (...)
        {
        }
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

void PrimaryWindow::Lunch()
{
    // Layout metrics and the interface fonts.
    SetLayoutMetrics();
    Fonts::Intialize(GetInterfaceFontSize());

    // The main window over the work area.
    shell().window = std::make_unique<MainWindow>();
    MainWindow* window = shell().window.get();
    if (Images::IsInitialized())
        window->setWindowIcon(Images::ApplicationIcon());
    window->setGeometry(0, 0, width_, height_);
    hwnd_ = window;

    Cursors::Initialize();
    InteractionEngine::Initialize(width_, renderHeight_);

    window->show();
    prepareInterface(window);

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
    const Book* book = InteractionEngine::GetBook();
    if (book && book->GetIsDirty() &&
        MessageBox::FancyMessageBox(hwnd_, kUnsavedChangesText, kUnsavedChangesCaption, MessageBox::YES_NO) !=
            MessageBox::ID_YES)
        return;
    PostQuitMessage(0);
}

void PrimaryWindow::PostQuitMessage(int exitCode)
{
    isQuitPosted_ = true;
    quitCode_ = exitCode;
}

void PrimaryWindow::MoveDragAndDropElementButton()
{
    if (!dragAndDropElementButton_)
        return;
    const QPoint cursor = QCursor::pos();
    dragAndDropElementButton_->move(cursor.x() - dragAndDropElementButton_->width() / 2,
                                    cursor.y() - dragAndDropElementButton_->height() / 2);
    dragAndDropElementButton_->raise();
}

void PrimaryWindow::Destroy()
{
    // Textures belong to the editor's context: free the model while it is current.
    if (openGlContext_)
        openGlContext_->MakeCurrent();
    InteractionEngine::ClearMemory();
    InterfaceHooks::OnFileNameTextChanged = nullptr;
    InterfaceHooks::OnCursorChanged = nullptr;
    shell().fileNameLabel = nullptr;
    if (shell().context)
        shell().context->DoneCurrent();
    shell().context.reset();
    openGlContext_ = nullptr;
    shell().view = nullptr;
    shell().window.reset();
    hwnd_ = nullptr;
}
