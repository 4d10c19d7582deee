#include "InterfaceEngine/Shell/MainWindow.h"

#include "BaseEngine/Book.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/KeyboardShortcuts.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtCore/QTimer>

#include <algorithm>
#include <functional>

namespace
{
const char* const kWindowTitle = "Talvermind Zavu";

// A band of the main window painted by a function given its painter; it
// paints in the main window's coordinates.
class Band : public QWidget
{
public:
    Band(QWidget* parent, const char* name, std::function<void(QPainter&)> paint)
        : QWidget(parent), paint_(std::move(paint))
    {
        setObjectName(QString::fromLatin1(name));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(-pos());
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

void drawStretched(QPainter& painter, const QRect& box, const QImage* image)
{
    if (image && !image->isNull() && !box.isEmpty())
        painter.drawImage(box, *image);
}

int panelHeight()
{
    return static_cast<int>(PrimaryWindow::GetWidgetHeight());
}

void paintTitleBar(QPainter& painter)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    painter.fillRect(0, 0, PrimaryWindow::GetWidth(), th, *Brushes::Brush2);
    drawStretched(painter, QRect(0, 0, static_cast<int>(574 * th / 100), th), Images::Image1);
}

void paintToolbar(QPainter& painter)
{
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int tbh = PrimaryWindow::GetToolbarHeight();
    painter.fillRect(0, th, PrimaryWindow::GetWidth(), tbh, *Brushes::Brush2);
    drawStretched(painter, QRect(0, th, PrimaryWindow::GetWidth(), tbh), Images::Image2);
}

void paintBottomPanel(QPainter& painter)
{
    const int width = PrimaryWindow::GetWidth();
    const int top = PrimaryWindow::GetHeight() - panelHeight();
    painter.fillRect(0, top, width, panelHeight(), *Brushes::Brush6);
    drawStretched(painter, QRect(0, top, width, panelHeight()), Images::Image3);
    if (const QRect* box = PrimaryWindow::GetTextWhiteBox())
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*Brushes::Brush5);
        painter.drawRoundedRect(*box, 15, 15);
    }
}
} // namespace

int MinimizeCaptionTopMargin(int th)
{
    const int f = static_cast<int>(0.56 * th);
    const int u = std::min(1, static_cast<int>(0.07142857142857142 * f));
    const int m = static_cast<int>((f - th) + 2.0 * ((th - u) / 1.85 - (f - u)));
    return std::clamp(m, -1000, 0);
}

void OnMinimizeButtonClicked(ButtonInfo*)
{
    if (QWidget* window = PrimaryWindow::GetHwnd())
    {
        window->showMinimized();
        window->update();
    }
}

void OnCloseButtonClicked(ButtonInfo*)
{
    PrimaryWindow::OnCloseButtonClicked();
}

MainWindow::MainWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tooltips of the toolbar show also while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The window itself never takes the keyboard from a control: a click on
    // a button of the title bar, the toolbar or a panel (buttons take no
    // focus, so Qt would hand it on to the window) leaves it in the text box
    // that had it. Keys reach the window, and the editor's shortcuts, while
    // no control has the focus; a click on the view clears it.
    setFocusPolicy(Qt::NoFocus);
}

void MainWindow::CreateParts()
{
    const int width = PrimaryWindow::GetWidth();
    const int th = PrimaryWindow::GetTitlebarHeight();
    const int tbh = PrimaryWindow::GetToolbarHeight();
    titleBar_ = new Band(this, "TitleBar", paintTitleBar);
    titleBar_->setGeometry(0, 0, width, th);
    toolbar_ = new Band(this, "Toolbar", paintToolbar);
    toolbar_->setGeometry(0, th, width, tbh);
    bottomPanel_ = new Band(this, "BottomPanel", paintBottomPanel);
    bottomPanel_->setGeometry(0, PrimaryWindow::GetHeight() - panelHeight(), width, panelHeight());

    // Minimise and close at the right end of the title bar.
    QFont* font = Fonts::Font1Scaled;
    ButtonCreator::CreateButton(titleBar_, width - 2 * th, 0, th, th, OnMinimizeButtonClicked, 3, false,
                                Brushes::Brush2, Brushes::Brush4, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                0, 0, "__", 0, MinimizeCaptionTopMargin(th), true, Colors::Color1, false, font, "",
                                false, false, false, false)
        ->Hwnd->setObjectName(QStringLiteral("MinimizeButton"));
    ButtonCreator::CreateButton(titleBar_, width - th, 0, th, th, OnCloseButtonClicked, 3, false, Brushes::Brush2,
                                Brushes::Brush4, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "X", 0, 0,
                                true, Colors::Color1, false, font, "", false, false, false, false)
        ->Hwnd->setObjectName(QStringLiteral("CloseButton"));
    for (QWidget* band : {titleBar_, toolbar_, bottomPanel_})
        band->show();
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int panel = panelHeight();
    const int width = PrimaryWindow::GetWidth();
    const int height = PrimaryWindow::GetHeight();
    painter.fillRect(0, 0, width, height - panel + 2, *Brushes::Brush6);
    painter.fillRect(0, height - panel, 20, panel, *Brushes::Brush6);
    painter.fillRect(width - 20, height - panel, 20, panel, *Brushes::Brush6);
}

void MainWindow::changeEvent(QEvent* event)
{
    // Another window has the keyboard (its editor view keeps it here): the
    // keys held now come up there.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        KeyboardShortcuts::OnKeyboardLost();
    QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window stays until the main loop ends; a close request (Alt+F4)
    // asks like the close button.
    event->ignore();
    OnCloseButtonClicked(nullptr);
}

// Keys come here from the window itself or passed on by the control that has
// the focus (the one Qt gave them to first).
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    KeyboardShortcuts::OnKeyEvent(*event, focusWidget());
    QWidget::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    KeyboardShortcuts::OnKeyEvent(*event, focusWidget());
    QWidget::keyReleaseEvent(event);
}

// A left-button release on the window's own surface ends a palette drag.
void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        InteractionEngine::SetIsDraggingElementButton(false);
    }
    QWidget::mouseReleaseEvent(event);
}

// The window covers the work area whatever the window manager does with it.
void MainWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    KeepOverWorkArea();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KeepOverWorkArea();
}

void MainWindow::KeepOverWorkArea()
{
    if (isPlacePending_ || !isPlaced_)
        return;
    isPlacePending_ = true;
    QTimer::singleShot(0, this, [this] {
        isPlacePending_ = false;
        const QRect place(PrimaryWindow::GetWorkAreaLeft(), PrimaryWindow::GetWorkAreaTop(),
                          PrimaryWindow::GetWidth(), PrimaryWindow::GetHeight());
        if (isVisible() && !isMinimized() && !place.isEmpty() && geometry() != place)
            setGeometry(place);
    });
}
