// Display metrics: the two computing steps and the point/pixel conversions.
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include "Platform/WindowManagerHints.h"

#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>

namespace
{
// Base values: what the fields hold before the start-up steps run; every
// scaled field is computed from these, never from its own current value.
constexpr double kLoadDpi = 96.0;
constexpr double kLoadDpiWidget = 144.0;
constexpr double kReferenceDpi = 192.0;
constexpr double kMinimumDpi = 144.0;
constexpr double kMinimumWidgetDpi = 96.0;
constexpr double kWidgetDpiThreshold = 150.0;
constexpr double kSmallFormsDpiThreshold = 130.0;
constexpr float kFontSize = 28.0f;
constexpr float kFontSizeLabel = 26.0f;
constexpr float kFontSizeWidget = 28.0f;
constexpr int kTitlebarHeight = 50;
constexpr int kToolbarHeight = 80;
constexpr int kRenderVerticalMargin = 5;
constexpr double kWidgetHeight = 250.0;
constexpr double kInterfaceFontFactor = 0.56;
}

double PrimaryWindow::dpi_ = kLoadDpi;
double PrimaryWindow::dpiWidget_ = kLoadDpiWidget;
double PrimaryWindow::pixelScale_ = 1.0;
bool PrimaryWindow::useSmallFontForForms_ = false;
float PrimaryWindow::fontSize_ = kFontSize;
float PrimaryWindow::fontSizeLabel_ = kFontSizeLabel;
float PrimaryWindow::fontSizeWidget_ = kFontSizeWidget;
int PrimaryWindow::interfaceFontSize_ = 28;
int PrimaryWindow::titlebarHeight_ = kTitlebarHeight;
int PrimaryWindow::toolbarHeight_ = kToolbarHeight;
int PrimaryWindow::renderVerticalMargin_ = kRenderVerticalMargin;
double PrimaryWindow::widgetHeight_ = kWidgetHeight;
int PrimaryWindow::workAreaLeft_ = 0;
int PrimaryWindow::workAreaTop_ = 0;
int PrimaryWindow::width_ = 0;
int PrimaryWindow::height_ = 0;
int PrimaryWindow::renderHeight_ = 0;

void PrimaryWindow::ResetMetrics()
{
    dpi_ = kLoadDpi;
    dpiWidget_ = kLoadDpiWidget;
    pixelScale_ = 1.0;
    useSmallFontForForms_ = false;
    fontSize_ = kFontSize;
    fontSizeLabel_ = kFontSizeLabel;
    fontSizeWidget_ = kFontSizeWidget;
    interfaceFontSize_ = 28;
    titlebarHeight_ = kTitlebarHeight;
    toolbarHeight_ = kToolbarHeight;
    renderVerticalMargin_ = kRenderVerticalMargin;
    widgetHeight_ = kWidgetHeight;
    width_ = 0;
    height_ = 0;
    renderHeight_ = 0;
}

double PrimaryWindow::ReadScreenDpi()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kLoadDpi;
    const double dpi = screen->logicalDotsPerInchY();
    return (std::isfinite(dpi) && dpi > 0.0) ? dpi : kLoadDpi;
}

void PrimaryWindow::SetPixelScale()
{
    SetPixelScale(ReadScreenDpi());
}

void PrimaryWindow::SetPixelScale(double screenDpi)
{
    double dpi = (std::isfinite(screenDpi) && screenDpi > 0.0) ? screenDpi : kLoadDpi;
    dpi = std::min(dpi, kReferenceDpi);
    double dpiWidget = std::max(dpi, kMinimumWidgetDpi);
    if (dpi < kWidgetDpiThreshold)
        dpiWidget = kMinimumWidgetDpi;
    useSmallFontForForms_ = dpi < kSmallFormsDpiThreshold;
    dpi = std::max(dpi, kMinimumDpi);

    dpi_ = dpi;
    dpiWidget_ = dpiWidget;
    pixelScale_ = dpi / kReferenceDpi;
    // Single precision; multiplying before dividing keeps whole DPI values
    // exact (96 x 28 / 192 is exactly 14, so the panel font never drops to 13).
    const float referenceDpi = static_cast<float>(kReferenceDpi);
    fontSize_ = static_cast<float>(dpi) * kFontSize / referenceDpi;
    fontSizeLabel_ = static_cast<float>(dpi) * kFontSizeLabel / referenceDpi;
    fontSizeWidget_ = std::trunc(static_cast<float>(dpiWidget) * kFontSizeWidget / referenceDpi);
}

void PrimaryWindow::SetLayoutMetrics()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Qt knows only a work area the window manager publishes; a tiling
    // manager (i3) publishes none and gives its windows the screen less its
    // bar, which the bar reserves.
    if (screen)
    {
        // The manager's numbers are in the display's pixels.
        const auto scaled = [](const QRect& rect, double factor) {
            const auto times = [factor](int value) { return static_cast<int>(std::lround(value * factor)); };
            return QRect(times(rect.x()), times(rect.y()), times(rect.width()), times(rect.height()));
        };
        const double ratio = screen->devicePixelRatio();
        const QRect reserved = WindowManagerHints::UnpublishedWorkArea(scaled(screen->geometry(), ratio));
        if (!reserved.isEmpty())
            area = scaled(reserved, 1.0 / ratio);
    }
    SetLayoutMetrics(area.x(), area.y(), area.x() + area.width(), area.y() + area.height());
}

void PrimaryWindow::SetLayoutMetrics(int workAreaRight, int workAreaBottom)
{
    SetLayoutMetrics(0, 0, workAreaRight, workAreaBottom);
}

void PrimaryWindow::SetLayoutMetrics(int workAreaLeft, int workAreaTop, int workAreaRight, int workAreaBottom)
{
    // The work area need not start at 0,0 (a panel at the left or top of the
    // screen): the window covers it from its own origin.
    workAreaLeft_ = workAreaLeft;
    workAreaTop_ = workAreaTop;
    width_ = workAreaRight - workAreaLeft;
    height_ = workAreaBottom - workAreaTop;
    const double widgetScale = dpiWidget_ / kReferenceDpi;
    titlebarHeight_ = static_cast<int>(pixelScale_ * kTitlebarHeight);
    toolbarHeight_ = static_cast<int>(pixelScale_ * kToolbarHeight);
    widgetHeight_ = kWidgetHeight * widgetScale;
    renderVerticalMargin_ = static_cast<int>(pixelScale_ * kRenderVerticalMargin);
    interfaceFontSize_ = static_cast<int>(kInterfaceFontFactor * titlebarHeight_);
    renderHeight_ = height_ - static_cast<int>(widgetHeight_) - titlebarHeight_ - toolbarHeight_
        - 2 * renderVerticalMargin_;
}

void PrimaryWindow::MoveWorkArea(int workAreaLeft, int workAreaTop)
{
    workAreaLeft_ = workAreaLeft;
    workAreaTop_ = workAreaTop;
}

void PrimaryWindow::SetDpiForTesting(double screenDpi, int workAreaRight, int workAreaBottom)
{
    SetPixelScale(screenDpi);
    SetLayoutMetrics(workAreaRight, workAreaBottom);
}

double PrimaryWindow::PixelToPoint(double pixel)
{
    return pixel / dpi_ * 72.0;
}

double PrimaryWindow::PointToPixel(double point)
{
    return dpi_ * (point / 72.0);
}

double PrimaryWindow::PointToPixelDpi192(double point)
{
    return point / 72.0 * kReferenceDpi;
}
