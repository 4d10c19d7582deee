// The two custom cursors: made from their pictures at the pixel scale, hot
// spot in the middle, created once.
#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "InterfaceEngine/Toolkit/Cursors.h"
#include "InterfaceEngine/Toolkit/Images.h"

TEST(CursorsTest, TheCursorSideFollowsThePixelScale)
{
    Images::Initialize();
    struct Case
    {
        double Scale;  // 144 DPI: 0.75; 192 DPI: 1
        int Side;
    };
    for (const Case& c : {Case{0.75, 24}, Case{1.0, 32}, Case{0.9, 28}})
    {
        for (const QImage* picture : {Images::Image81, Images::Image82})
        {
            const QCursor cursor = Cursors::CreateCursor(*picture, c.Scale);
            EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
            EXPECT_EQ(cursor.pixmap().size(), QSize(c.Side, c.Side)) << c.Scale;
            EXPECT_EQ(cursor.hotSpot(), QPoint(c.Side / 2, c.Side / 2));
        }
    }
}

TEST(CursorsTest, BothCursorsAreMadeOnceAndDiffer)
{
    // The cursors live for the whole run: an earlier test may have made them
    // at its own pixel scale, so the size is the one they were first made at
    // (sizes per scale are checked on CreateCursor above).
    Cursors::Initialize(1.0);
    ASSERT_NE(Cursors::Cursor1, nullptr);
    ASSERT_NE(Cursors::Cursor2, nullptr);
    const QImage insert = Cursors::Cursor1->pixmap().toImage();
    const QImage connect = Cursors::Cursor2->pixmap().toImage();
    const int side = insert.width();
    ASSERT_GT(side, 0);
    EXPECT_EQ(insert.height(), side);
    EXPECT_NE(insert, connect);
    // The hot spot lies on the drawn crosshair.
    EXPECT_GT(qAlpha(insert.pixel(side / 2, side / 2)), 0);

    QCursor* const first = Cursors::Cursor1;
    Cursors::Initialize(0.5);
    EXPECT_EQ(Cursors::Cursor1, first);
    EXPECT_EQ(Cursors::Cursor1->pixmap().size(), QSize(side, side));
}
