/*
 * Draws the two cursor pictures into square bitmaps at the display's scale and keeps the results
 * in static pointers.
 */
#include "InterfaceEngine/Toolkit/Cursors.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>

#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

QCursor* Cursors::Cursor1 = nullptr;
QCursor* Cursors::Cursor2 = nullptr;

QCursor Cursors::CreateCursor(const QImage& picture, double pixelScale)
{
    // The cast drops the fraction: a picture 32 wide at scale 1.3 gives 41.6, so 41. The lower
    // bound of 1 keeps the bitmap from being empty at a very small scale.
    const int side = std::max(1, static_cast<int>(pixelScale * picture.width()));
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the bitmap is converted below.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRect(0, 0, side, side), picture);
    }
    return QCursor(QPixmap::fromImage(bitmap), side / 2, side / 2);
}

void Cursors::Initialize()
{
    Initialize(PrimaryWindow::GetPixelScale());
}

void Cursors::Initialize(double pixelScale)
{
    // Cursor1 stands for both, as they are made together.
    if (Cursor1)
        return;
    Images::Initialize();
    // Kept for the whole run (never destroyed after the application object).
    Cursor1 = new QCursor(CreateCursor(*Images::Image81, pixelScale));
    Cursor2 = new QCursor(CreateCursor(*Images::Image82, pixelScale));
}
