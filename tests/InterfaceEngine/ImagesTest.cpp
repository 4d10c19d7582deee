// The program's pictures: every member is loaded from its resource, has the
// size its users draw it at, and shows something (not one flat colour, not
// fully transparent). Pictures drawn with nothing behind them (button faces,
// bands) are opaque; icons and the other "alpha" pictures have transparent
// surroundings.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <set>
#include <vector>

#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

namespace
{
// A group of pictures with the same size and kind. Alpha true asks for at least one fully
// transparent pixel; false asks for alpha 255 in every pixel.
struct Expected
{
    std::vector<int> Numbers;
    int Width;
    int Height;
    bool Alpha;
};

// The groups together name 90 different pictures. A picture added to the program needs its number
// here, and the counts of 90 in the tests below must change with it, or the coverage check fails.
const std::vector<Expected> kPictures = {
    {{1}, 287, 50, false},                                            // title-bar picture
    {{2}, 45, 80, false},                                             // toolbar band
    {{3}, 163, 250, false},                                           // bottom-panel band
    {{4, 5, 6, 7, 8, 9, 14, 15}, 121, 50, false},                     // menu titles
    {{12, 13}, 180, 50, false},                                       // the wider menu title
    {{16}, 330, 50, false},                                           // drop-down menu item
    {{17}, 900, 370, true},                                           // About
    {{18}, 900, 400, true},                                           // Credits
    {{19, 20, 21}, 60, 60, false},                                    // toolbar button faces
    {{22}, 26, 76, false},                                            // toolbar separator
    {{23, 24, 25, 26, 27, 28, 29, 30, 34, 37, 67, 100, 101}, 48, 48, true},  // toolbar icons
    {{39, 40, 41, 42, 43, 68}, 64, 64, true},                         // panel selector icons
    {{46, 47, 48}, 80, 80, false},                                    // panel selector faces
    {{49, 50, 51, 97, 98, 99}, 60, 60, false},                        // panel row button faces
    {{52, 53, 54}, 40, 180, false},                                   // tile list scroll buttons
    {{55, 56}, 48, 48, true},                                         // their arrows
    {{57, 58, 59, 60, 61, 62}, 104, 104, false},                      // tiles
    {{94, 95, 96}, 104, 220, false},                                  // tall tiles
    {{63, 65, 66, 69, 70, 71, 73, 104}, 48, 48, true},                // pages, movements, data buttons
    {{74, 75, 76, 77, 78, 79, 80, 87}, 48, 48, true},                 // general panel buttons
    {{81, 82}, 32, 32, true},                                         // cursors
    {{92, 93}, 330, 50, false},                                       // simple buttons
    {{103, 108, 109}, 96, 96, true},                                  // pie chart and folder pictures
    {{105}, 240, 240, true},
    {{106}, 60, 60, false},
    {{107}, 48, 48, true},
    {{110, 111}, 1250, 300, false},                                   // dialog picture bands
};

class ImagesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the tests share the loaded pictures and do not
    // change them.
    static void SetUpTestSuite() { Images::Initialize(); }
};
}

TEST_F(ImagesTest, ExactlyTheNinetyMembersAreLoadedInOrder)
{
    std::vector<int> expected;
    for (int n = 1; n <= 111; ++n)
    {
        // These are the 21 gaps in the numbering from 1 to 111, which leaves 111 - 21 = 90
        // pictures.
        const bool absent = n == 10 || n == 11 || (n >= 31 && n <= 33) || n == 35 || n == 36 || n == 38 ||
                            n == 44 || n == 45 || n == 64 || n == 72 || (n >= 83 && n <= 86) ||
                            (n >= 88 && n <= 91) || n == 102;
        if (!absent)
            expected.push_back(n);
    }
    EXPECT_EQ(Images::Numbers(), expected);
    EXPECT_EQ(Images::Numbers().size(), 90u);
    // Number 10 is a gap inside the range and 112 lies past its end; both must give null.
    EXPECT_EQ(Images::Get(10), nullptr);
    EXPECT_EQ(Images::Get(112), nullptr);
    EXPECT_EQ(Images::Get(81), Images::Image81);
    EXPECT_EQ(Images::Get(110), Images::Image110);
}

TEST_F(ImagesTest, ResourceIdsSkipTheSampleDocument)
{
    // Up to picture 105 the id is the number plus 101 (105 gives 206). From 106 on it is the
    // number plus 102 (106 gives 208), because 207 belongs to the sample document.
    EXPECT_EQ(Images::ResourceId(1), 102);
    EXPECT_EQ(Images::ResourceId(105), 206);
    EXPECT_EQ(Images::ResourceId(106), 208);
    EXPECT_EQ(Images::ResourceId(111), 213);
    // A set drops repeats, so a size of 90 proves that no two pictures share a resource id.
    std::set<int> ids;
    for (int n : Images::Numbers())
        ids.insert(Images::ResourceId(n));
    EXPECT_EQ(ids.size(), 90u);
    EXPECT_EQ(ids.count(207), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(InterfaceToolbox::PngResourcePath(207))));
}

TEST_F(ImagesTest, EveryPictureHasItsSizeAndShowsSomething)
{
    // Collects the numbers met in kPictures. A number left out of the table, or written twice in
    // place of another, leaves the set short of 90.
    std::set<int> covered;
    for (const Expected& group : kPictures)
    {
        for (int n : group.Numbers)
        {
            SCOPED_TRACE("Image" + std::to_string(n));
            covered.insert(n);
            const QImage* image = Images::Get(n);
            // Stops the test here on null, since the lines below read through the pointer.
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width(), group.Width);
            EXPECT_EQ(image->height(), group.Height);
            EXPECT_EQ(image->format(), QImage::Format_ARGB32);

            // Colours are gathered from pixels with some alpha, as the colour stored in a fully
            // transparent pixel is not seen. The three counters overlap: an opaque pixel also
            // counts as visible.
            std::set<QRgb> colours;
            int transparent = 0;
            int opaque = 0;
            int visible = 0;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                {
                    const QRgb pixel = image->pixel(x, y);
                    if (qAlpha(pixel) == 0)
                        ++transparent;
                    else
                        colours.insert(pixel);
                    if (qAlpha(pixel) == 255)
                        ++opaque;
                    if (qAlpha(pixel) >= 128)
                        ++visible;
                }
            const int pixels = image->width() * image->height();
            EXPECT_GE(colours.size(), 3u) << "not one flat colour";
            // More than one pixel in a hundred must be at least half opaque; for a 48 x 48 icon
            // 2304 / 100 gives 23, so at least 24 pixels.
            EXPECT_GT(visible, pixels / 100) << "not transparent throughout";
            if (group.Alpha)
                EXPECT_GT(transparent, 0) << "transparent around its drawing";
            else
                EXPECT_EQ(opaque, pixels) << "drawn with nothing behind it, so opaque everywhere";
        }
    }
    EXPECT_EQ(covered.size(), 90u);
}

TEST_F(ImagesTest, EachPictureIsItsOwnDrawing)
{
    std::set<QByteArray> seen;
    int duplicates = 0;
    for (int n : Images::Numbers())
    {
        const QImage* image = Images::Get(n);
        // The constructor copies the bytes, and the set then compares contents, not addresses.
        // Rows of 32-bit pixels have no padding, so nothing but pixel values is compared.
        const QByteArray bytes(reinterpret_cast<const char*>(image->constBits()), image->sizeInBytes());
        if (!seen.insert(bytes).second)
            ++duplicates;
    }
    EXPECT_EQ(duplicates, 0);
}

TEST_F(ImagesTest, TheFoldersTabsStandAtTheirSides)
{
    // Left folder: the top-left corner region is covered, the top-right is not;
    // the right folder the other way round.
    auto alphaAt = [](const QImage* image, int x, int y) { return qAlpha(image->pixel(x, y)); };
    // Looks down column 20 of the left folder for the first covered row, which is the top of its
    // tab. The checks are made one row further down.
    int top = 0;
    while (top < 96 && alphaAt(Images::Image108, 20, top) == 0)
        ++top;
    ASSERT_LT(top, 96);
    EXPECT_GT(alphaAt(Images::Image108, 20, top + 1), 0);
    EXPECT_EQ(alphaAt(Images::Image108, 80, top + 1), 0);
    // The right folder is tested at the mirrored columns of the 96-pixel picture: 96 - 20 = 76 is
    // covered and 96 - 80 = 16 is not. The row is the one found in the left folder, so both tabs
    // must stand at about the same height.
    EXPECT_GT(alphaAt(Images::Image109, 76, top + 1), 0);
    EXPECT_EQ(alphaAt(Images::Image109, 16, top + 1), 0);
}

TEST_F(ImagesTest, TheApplicationIconComesInEverySizeAndIsSetOnTheApplication)
{
    const QIcon& icon = Images::ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 24, 32, 48, 64, 128, 256})
    {
        // A resource that cannot be loaded gives a null image of size 0 x 0, so the size check
        // also proves that the file is there.
        const QImage image(QStringLiteral(":/icon/101/%1.png").arg(side));
        EXPECT_EQ(image.size(), QSize(side, side)) << side;
    }
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

TEST_F(ImagesTest, InitializeTwiceKeepsTheSameImages)
{
    // Code that holds a picture's address relies on it staying the same; a second load that
    // replaced the images would change it.
    QImage* before = Images::Image1;
    Images::Initialize();
    EXPECT_TRUE(Images::IsInitialized());
    EXPECT_EQ(Images::Image1, before);
}
