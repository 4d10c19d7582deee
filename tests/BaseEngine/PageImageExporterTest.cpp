// The page image export without OpenGL: the image area (the elements and
// what the page draws beyond them) and its crop, the tiles put together from
// a renderer that writes each pixel's page coordinates, the questions and
// messages, and the file written.
#include <gtest/gtest.h>

#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/ModelTestShapes.h"
#include "BaseEngine/PageImageExporter.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "support/FileSizeLimit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using modeltest::AddElement;
using modeltest::Square;

namespace
{
using Area = PageImageExporter::Area;

// A pixel that names its page coordinates: x in blue and green, y in red and
// alpha (low 16 bits each).
void encode(std::uint8_t* pixel, std::int64_t x, std::int64_t y)
{
    // Narrowing keeps the low byte, so negative coordinates work too: (-20, 70) becomes EC FF 46
    // 00. Coordinates 65536 apart look alike.
    pixel[0] = static_cast<std::uint8_t>(x);
    pixel[1] = static_cast<std::uint8_t>(x >> 8);
    pixel[2] = static_cast<std::uint8_t>(y);
    pixel[3] = static_cast<std::uint8_t>(y >> 8);
}

// One RenderTile call. The bounds are inclusive, so Width is Right - Left + 1: from -20 to 2027 it
// is 2048.
struct TileCall
{
    int Left, Right, Bottom, Top, Width, Height;
};

// Draws each tile as the page coordinates of its pixels, top row first.
class CoordinateTiles : public PageTileRenderer
{
public:
    bool Begin(int side) override
    {
        ++begins;
        this->side = side;
        return beginSucceeds;
    }
    std::unique_ptr<std::uint8_t[]> RenderTile(int left, int right, int bottom, int top, int width, int height,
                                               const Background& background) override
    {
        // Recorded before the failure checks, so a failing tile counts as a call, and failAtTile
        // and throwAtTile are numbered from 1. Their default of -1 matches no call.
        calls.push_back({left, right, bottom, top, width, height});
        lastBackground = background;
        if (static_cast<int>(calls.size()) == failAtTile)
            return nullptr;
        if (static_cast<int>(calls.size()) == throwAtTile)
            throw std::runtime_error("tile");
        auto tile = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * height * 4);
        // Row 0 is the top of the tile and y falls as the rows go down, so a flipped or shifted
        // tile shows up as wrong coordinates.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                encode(tile.get() + (static_cast<std::size_t>(row) * width + column) * 4, left + column, top - row);
        return tile;
    }
    void End() override { ++ends; }

    std::vector<TileCall> calls;
    Background lastBackground;
    // Begins and ends are counted apart, so a test can tell whether a started renderer was also
    // ended.
    int begins = 0;
    int ends = 0;
    int side = 0;
    bool beginSucceeds = true;
    int failAtTile = -1;
    int throwAtTile = -1;
};

// Tiles of noise that no PNG compresses much, the same for every run.
class NoiseTiles : public CoordinateTiles
{
public:
    std::unique_ptr<std::uint8_t[]> RenderTile(int left, int right, int bottom, int top, int width, int height,
                                               const Background& background) override
    {
        // The base class still records the call and applies the failures set; a null tile skips
        // the loop below.
        auto tile = CoordinateTiles::RenderTile(left, right, bottom, top, width, height, background);
        // Starting from the same seed for each tile gives the same bytes, and so a PNG of the same
        // size for the same page, which the full-disk test needs. The seed must not be 0, because
        // shifts and XORs would keep the state at 0.
        std::uint32_t state = 2463534242u;
        for (std::size_t i = 0; tile && i < static_cast<std::size_t>(width) * height * 4; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            tile[i] = static_cast<std::uint8_t>(state);
        }
        return tile;
    }
};

// Answers message boxes, recording their captions; "Attention" gets the set answer.
class PageImageExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The book owns the page; page_ is a plain pointer that is valid while book_ keeps it.
        page_ = book_.AddPage(std::make_unique<Page>(&book_));
        // Caption and text are pushed together, so equal indexes belong to the same message as
        // long as both lists are cleared together.
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption, unsigned) {
            captions_.push_back(caption);
            texts_.push_back(text);
            return caption == "Attention" ? cropAnswer_ : static_cast<int>(MessageBox::ID_OK);
        });
    }
    void TearDown() override
    {
        // Both settings are static and outlive the test. The answerer captures this, which is
        // about to be destroyed, and a limit left behind would make later exports fail; 0 lifts
        // it.
        MessageBox::SetAnswerer({});
        PageImageExporter::SetImageAllocationLimit(0);
    }

    std::string File(const char* name) const { return (folder_.path() + "/" + name).toStdString(); }

    QTemporaryDir folder_;
    Book book_;
    Page* page_ = nullptr;
    std::vector<std::string> captions_;
    std::vector<std::string> texts_;
    int cropAnswer_ = MessageBox::ID_YES;
};

// Every pixel of the image names the page pixel it should show.
::testing::AssertionResult ShowsArea(const std::vector<std::uint8_t>& image, const Area& area)
{
    // Image rows run down while page y runs up, so row 0 belongs to Top. The first wrong pixel
    // ends the check and is named in the failure.
    const std::int64_t width = area.Width();
    for (std::int64_t row = 0; row < area.Height(); ++row)
        for (std::int64_t column = 0; column < width; ++column) {
            std::uint8_t expected[4];
            encode(expected, area.Left + column, area.Top - row);
            if (std::memcmp(expected, image.data() + (row * width + column) * 4, 4) != 0)
                return ::testing::AssertionFailure() << "image pixel (" << column << ", " << row << ")";
        }
    return ::testing::AssertionSuccess();
}
}

TEST_F(PageImageExporterTest, TheAreaHasAMarginOfTwentyAndInclusiveBounds)
{
    struct Case
    {
        std::vector<std::array<double, 4>> elements; // x, y, width, height
        Area area;
    };
    // In the second row left is 0 - 20 = -20 and right is 100 + 20 = 120; both ends count, so the
    // width is 120 + 20 + 1 = 141. In the last row left is -10.7 - 20 = -30.7, cut to -30 and not
    // lowered to -31, and right is 29.5 + 20 = 49.5, cut to 49.
    const Case cases[] = {
        {{}, {-20, 30, -10, 20}},                                      // empty page: 51 x 31
        {{{0, 0, 100, 50}}, {-20, 120, -20, 70}},                      // 141 x 91
        {{{0, 0, 100, 50}, {4900, 0, 100, 50}}, {-20, 5020, -20, 70}}, // 5041 wide
        {{{-10.7, 3.9, 40.2, 40.3}}, {-30, 49, -16, 64}},              // truncated toward zero
    };
    for (const Case& c : cases) {
        // A fresh book for each row, so that the elements of earlier rows do not widen the area.
        Book book;
        Page* page = book.AddPage(std::make_unique<Page>(&book));
        for (const auto& e : c.elements)
            AddElement(*page, Square(), e[0], e[1], e[2], e[3]);
        const auto area = PageImageExporter::FindImageArea(*page);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->Left, c.area.Left);
        EXPECT_EQ(area->Right, c.area.Right);
        EXPECT_EQ(area->Bottom, c.area.Bottom);
        EXPECT_EQ(area->Top, c.area.Top);
    }
    EXPECT_EQ((Area{-20, 30, -10, 20}).Width(), 51);
    EXPECT_EQ((Area{-20, 30, -10, 20}).Height(), 31);
}

TEST_F(PageImageExporterTest, TheAreaHoldsWhatThePageDrawsBeyondItsElements)
{
    // Something drawn beyond the elements, and the edge of the area that must
    // reach past it by the margin.
    enum Edge
    {
        // The order has to match the arrays expected and found, which are indexed by Edge, and it
        // keeps the two edges of an axis together for the division by 2 below.
        LEFT,
        RIGHT,
        BOTTOM,
        TOP
    };
    struct Case
    {
        const char* name;
        std::function<double(Page&)> build; // returns the page coordinate of the drawing's far side
        Edge edge;
    };
    // How far an arrow is taken to reach to either side of its connection point.
    const double arrow = 20.0 * PrimaryWindow::GetPixelScale();
    const Case cases[] = {
        {"a label right of the right-most element",
         [](Page& page) {
             PageElement* target = AddElement(page, Square(), 0, 0, 100, 50);
             PageElement* source = AddElement(page, Square(), 0, 200, 100, 50);
             HyperConnectionBranch& branch = *target->AddConnectionFrom({source}, true)->Branches.front();
             branch.SetLabelText("approved by the board", true);
             return branch.GetLabelX() + branch.GetLabelWidth();
         },
         RIGHT},
        {"an arrow wider than its narrow target, on the left",
         [arrow](Page& page) {
             PageElement* target = AddElement(page, Square(), 0, 0, 10, 60);
             PageElement* source = AddElement(page, Square(), 0, 200, 10, 60);
             return target->AddConnectionFrom({source}, true)->GetTargetConnectionPoint().first - arrow;
         },
         LEFT},
        {"an arrow wider than its narrow target, on the right",
         [arrow](Page& page) {
             PageElement* target = AddElement(page, Square(), 0, 0, 10, 60);
             PageElement* source = AddElement(page, Square(), 0, 200, 10, 60);
             return target->AddConnectionFrom({source}, true)->GetTargetConnectionPoint().first + arrow;
         },
         RIGHT},
        {"branches meeting above the elements (lines 2 wide)",
         [](Page& page) {
             PageElement* target = AddElement(page, Square(), 0, 0, 100, 100);
             PageElement* left = AddElement(page, Square(), 0, 110, 40, 20);
             PageElement* right = AddElement(page, Square(), 60, 110, 40, 20);
             return target->AddConnectionFrom({left, right}, true)->GetBranchingPoint().second + 1.0;
         },
         TOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        Page* page = book.AddPage(std::make_unique<Page>(&book));
        // Has to run before the bounds are read, because build puts the elements on the page.
        const double far = c.build(*page);
        const auto [elementsLeft, elementsTop] = page->FindLeftTop();
        const auto [elementsRight, elementsBottom] = page->FindRightBottom();
        const auto area = PageImageExporter::FindImageArea(*page);
        ASSERT_TRUE(area);
        // The elements' bounds with the margin, and the case's edge past them.
        std::int64_t expected[] = {
            static_cast<std::int64_t>(std::trunc(elementsLeft - 20)),
            static_cast<std::int64_t>(std::trunc(elementsRight + 20)),
            static_cast<std::int64_t>(std::trunc(elementsBottom - 20)),
            static_cast<std::int64_t>(std::trunc(elementsTop + 20)),
        };
        // The margin points outward: it is subtracted at the low edges and added at the high ones.
        // The case's entry, first filled from the elements, is replaced by the far side of the
        // drawing.
        const bool lowEdge = c.edge == LEFT || c.edge == BOTTOM;
        expected[c.edge] = static_cast<std::int64_t>(std::trunc(lowEdge ? far - 20 : far + 20));
        const std::int64_t found[] = {area->Left, area->Right, area->Bottom, area->Top};
        EXPECT_EQ(found[c.edge], expected[c.edge]);
        // Across the case's edge, the elements' own bounds: nothing else reaches past them.
        for (int edge = LEFT; edge <= TOP; ++edge) {
            // Dividing by 2 gives 0 for left and right, 1 for bottom and top. The opposite edge on
            // the case's own axis is not compared, since the drawing may stick out there too, as
            // an arrow does on both sides of a narrow target.
            if (edge / 2 != c.edge / 2) {
                EXPECT_EQ(found[edge], expected[edge]) << "edge " << edge;
            }
        }
    }
}

TEST_F(PageImageExporterTest, MarksAndOutlinesOnTheElementsEdgesLeaveTheAreaAsTheElementsGiveIt)
{
    // A selected element's mark and every outline straddle the element's
    // edges: the area is still the element's with the margin, 141 x 91.
    PageElement* element = AddElement(*page_, Square(), 0, 0, 100, 50);
    // The first pass has the outline alone and the second adds the mark; both must give the same
    // four edges.
    for (bool selected : {false, true}) {
        element->SetIsSelected(selected);
        const auto area = PageImageExporter::FindImageArea(*page_);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->Left, -20);
        EXPECT_EQ(area->Right, 120);
        EXPECT_EQ(area->Bottom, -20);
        EXPECT_EQ(area->Top, 70);
    }
}

TEST_F(PageImageExporterTest, PagesOverTheLimitAreCroppedAtTheView)
{
    // 12000 x 9000 is over 104,857,600 pixels: the crop is 10000 x 9000 from
    // one pixel left of and below the view's corner.
    const Area whole{0, 11999, 0, 8999};
    EXPECT_TRUE(whole.IsTooBig());
    // The view position is cut toward zero and then lowered by one: 250.8 gives 250 - 1 = 249 and
    // -40.2 gives -40 - 1 = -41. The corner comes from the view and the size from the whole area,
    // at most 10000 each way, so the crop may begin outside the area, as it does here at the
    // bottom.
    const auto crop = PageImageExporter::CropArea(whole, 250.8, -40.2);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->Left, 249);
    EXPECT_EQ(crop->Bottom, -41);
    EXPECT_EQ(crop->Width(), 10000);
    EXPECT_EQ(crop->Height(), 9000);
    EXPECT_FALSE(crop->IsTooBig());
    // Exactly at the limit is not too big; one more pixel is. Sizes whose
    // product would overflow 64 bits are too big, not wrapped.
    EXPECT_FALSE((Area{0, 10239, 0, 10239}).IsTooBig());
    // 10240 x 10240 is 104,857,600, the limit itself; here one more column goes over it.
    EXPECT_TRUE((Area{0, 10240, 0, 10239}).IsTooBig());
    EXPECT_TRUE((Area{-(1LL << 52), 1LL << 52, -(1LL << 52), 1LL << 52}).IsTooBig());
    // A view position that is not a number names no pixel, so the result is empty and has to be
    // tested before use.
    EXPECT_FALSE(PageImageExporter::CropArea(whole, std::nan(""), 0.0));
}

TEST_F(PageImageExporterTest, TilesMeetWithoutSeamsOrFlippedRows)
{
    // Three tile columns (2048, 2048 and 945 pixels) and two tile rows.
    const Area area{-20, 5020, -2100, 70};
    CoordinateTiles tiles;
    // The filling marks pixels that no tile has written. Read as a coordinate it is 0xEEEE, 61166
    // or as a signed value -4370, which lies outside this area, so a gap makes ShowsArea fail.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(area.Width() * area.Height()) * 4, 0xEE);
    ASSERT_TRUE(PageImageExporter::AssembleTiles(area, tiles, {}, image.data()));
    EXPECT_TRUE(ShowsArea(image, area));
    // 5041 columns split into 2048 + 2048 + 945 and 2171 rows into 2048 + 123, which makes 3 x 2
    // tiles.
    ASSERT_EQ(tiles.calls.size(), 6u);
    // Column by column from the left, in a column from the top down.
    const TileCall expected[] = {
        {-20, 2027, -1977, 70, 2048, 2048},   {-20, 2027, -2100, -1978, 2048, 123},
        {2028, 4075, -1977, 70, 2048, 2048},  {2028, 4075, -2100, -1978, 2048, 123},
        {4076, 5020, -1977, 70, 945, 2048},   {4076, 5020, -2100, -1978, 945, 123},
    };
    for (std::size_t i = 0; i < tiles.calls.size(); ++i) {
        // Neighbouring tiles share no pixel and leave none out: one ends at 2027 and the next
        // starts at 2028; in a column the upper tile ends at -1977 and the lower one starts at
        // -1978.
        const TileCall& call = tiles.calls[i];
        const TileCall& want = expected[i];
        EXPECT_EQ(call.Left, want.Left) << i;
        EXPECT_EQ(call.Right, want.Right) << i;
        EXPECT_EQ(call.Bottom, want.Bottom) << i;
        EXPECT_EQ(call.Top, want.Top) << i;
        EXPECT_EQ(call.Width, want.Width) << i;
        EXPECT_EQ(call.Height, want.Height) << i;
    }
}

TEST_F(PageImageExporterTest, TilesBeyondTheRendererRangeAreRefusedNotWrapped)
{
    CoordinateTiles tiles;
    std::vector<std::uint8_t> image(16 * 4);
    // Each area is 4 x 4, matching the 16 pixels of the buffer. The LL suffixes make the sums
    // 64-bit, as INT_MIN - 1 would overflow an int. In the last row 990,000,000 x 3 =
    // 2,970,000,000 is already above INT_MAX.
    const Area areas[] = {
        {INT_MAX - 3, INT_MAX, 0, 3},          // the right edge is one past INT_MAX
        {0, 3, INT_MAX - 3, INT_MAX},          // the top edge likewise
        {INT_MIN - 1LL, INT_MIN + 2LL, 0, 3},  // left below INT_MIN
        {990000000LL * 3, 990000000LL * 3 + 3, 0, 3},
    };
    for (const Area& area : areas) {
        EXPECT_FALSE(PageImageExporter::FitsRenderCall(area));
        EXPECT_FALSE(PageImageExporter::AssembleTiles(area, tiles, {}, image.data()));
    }
    // The refusal comes before the first tile, so no wrapped coordinate reaches the renderer.
    EXPECT_TRUE(tiles.calls.empty());
    // The outermost bounds accepted: INT_MAX - 1 leaves room for the edge one past it, and INT_MIN
    // fits as it stands.
    EXPECT_TRUE(PageImageExporter::FitsRenderCall({INT_MAX - 4, INT_MAX - 1, INT_MIN, INT_MIN + 3}));
}

TEST_F(PageImageExporterTest, ExportWritesThePngOnTheBackgroundAndTellsTheUser)
{
    AddElement(*page_, Square(), 0, 0, 100, 50);
    struct Case
    {
        bool transparent;
        bool pageColour;
        PageTileRenderer::Background background;
    };
    const TalvermindColor colour(0.3, 0.6, 0.7, 255);
    // The last row asks for transparency and has a page colour as well; transparency wins and all
    // four channels are 0.
    const Case cases[] = {
        {false, false, {73, 73, 73, 1}},
        {false, true, {float(colour.R), float(colour.G), float(colour.B), 1}},
        {true, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        page_->SetEditorAnd2dBackgroundColor(c.pageColour ? colour.Clone() : nullptr);
        CoordinateTiles tiles;
        captions_.clear();
        const std::string file = File("page.png");
        EXPECT_EQ(PageImageExporter::Export(*page_, file, c.transparent, tiles, 0, 0),
                  PageImageExporter::Outcome::EXPORTED);
        EXPECT_EQ(tiles.side, 2048);
        // One Begin and one End enclose the whole export.
        EXPECT_EQ(tiles.begins, 1);
        EXPECT_EQ(tiles.ends, 1);
        EXPECT_EQ(tiles.lastBackground.R, c.background.R);
        EXPECT_EQ(tiles.lastBackground.G, c.background.G);
        EXPECT_EQ(tiles.lastBackground.B, c.background.B);
        EXPECT_EQ(tiles.lastBackground.A, c.background.A);
        // 141 x 91 is within the limit, so no question comes before the success message.
        EXPECT_EQ(captions_, std::vector<std::string>{"Successful"});
        // texts_ keeps growing over the rows, so the newest entry belongs to this export.
        EXPECT_EQ(texts_.back(), "Exported to image successfully");

        // Reading the file back checks what was stored. As ARGB32 on a little-endian machine the
        // bytes lie as blue, green, red, alpha, the order encode writes. The colours survive an
        // alpha of 0 because PNG stores them without multiplying by alpha.
        QImage written(QString::fromStdString(file));
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.width(), 141);
        EXPECT_EQ(written.height(), 91);
        // Top-left pixel is page pixel (-20, 70); bottom-right (120, -20).
        written = written.convertToFormat(QImage::Format_ARGB32);
        std::uint8_t expected[4];
        encode(expected, -20, 70);
        EXPECT_EQ(std::memcmp(written.constScanLine(0), expected, 4), 0);
        encode(expected, 120, -20);
        // Row 90 and column 140 are the last ones of a 141 x 91 image.
        EXPECT_EQ(std::memcmp(written.constScanLine(90) + 140 * 4, expected, 4), 0);
    }
}

TEST_F(PageImageExporterTest, ATooBigPageAsksFirst)
{
    // Elements spanning 12,000,000 pixels: 12,000,041 x 91 is over the limit.
    AddElement(*page_, Square(), 0, 0, 100, 50);
    AddElement(*page_, Square(), 11999900, 0, 100, 50);
    {
        cropAnswer_ = MessageBox::ID_NO;
        CoordinateTiles tiles;
        EXPECT_EQ(PageImageExporter::Export(*page_, File("no.png"), false, tiles, 5, 5),
                  PageImageExporter::Outcome::DECLINED);
        EXPECT_EQ(captions_, std::vector<std::string>{"Attention"});
        EXPECT_EQ(texts_.front(),
                  "Whole page is too big for exporting to image,\r\nInstead, do you want to export an at most "
                  "10000x10000 image from bottom left corner of current view?\r\n");
        // Declining ends the export before the renderer is started or a file is made.
        EXPECT_EQ(tiles.begins, 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(File("no.png"))));
    }
    // Without this the question from the declined export would be counted again below.
    captions_.clear();
    cropAnswer_ = MessageBox::ID_YES;
    CoordinateTiles tiles;
    EXPECT_EQ(PageImageExporter::Export(*page_, File("yes.png"), false, tiles, 5.5, 7.5),
              PageImageExporter::Outcome::EXPORTED);
    EXPECT_EQ((captions_), (std::vector<std::string>{"Attention", "Successful"}));
    // The crop is 10000 x 91 with its bottom-left pixel at (4, 6).
    QImage written(QString::fromStdString(File("yes.png")));
    ASSERT_EQ(written.width(), 10000);
    ASSERT_EQ(written.height(), 91);
    written = written.convertToFormat(QImage::Format_ARGB32);
    // The view (5.5, 7.5) gives 5 - 1 = 4 and 7 - 1 = 6. The 91 rows are fewer than 10000 and
    // stay, so the top-right pixel is (4 + 9999, 6 + 90) = (10003, 96).
    std::uint8_t expected[4];
    encode(expected, 4, 6);
    EXPECT_EQ(std::memcmp(written.constScanLine(90), expected, 4), 0);
    encode(expected, 10003, 96);
    EXPECT_EQ(std::memcmp(written.constScanLine(0) + 9999 * 4, expected, 4), 0);
}

TEST_F(PageImageExporterTest, FailuresReportTheirMessageAndWriteNothing)
{
    AddElement(*page_, Square(), 0, 0, 100, 50);
    struct Case
    {
        const char* name;
        bool beginSucceeds;
        int failAtTile;
        int throwAtTile;
        std::size_t allocationLimit;
        PageImageExporter::Outcome outcome;
        const char* text;
        int ends;
    };
    // The last column counts End calls. A failed Begin needs no End, but a started renderer must
    // be ended whether a tile returns null or throws. When memory is refused End is not called,
    // although Begin would succeed. The limit of 1000 is far below the 141 x 91 x 4 = 51,324 bytes
    // of the image.
    const Case cases[] = {
        {"no render window", false, -1, -1, 0, PageImageExporter::Outcome::EXPORT_FAILED,
         "Error in exporting to image", 0},
        {"a tile fails", true, 1, -1, 0, PageImageExporter::Outcome::EXPORT_FAILED, "Error in exporting to image",
         1},
        {"a tile throws", true, -1, 1, 0, PageImageExporter::Outcome::EXPORT_FAILED,
         "Error in exporting to image", 1},
        {"no memory for the image", true, -1, -1, 1000, PageImageExporter::Outcome::EXPORT_FAILED,
         "Error in exporting to image", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captions_.clear();
        texts_.clear();
        CoordinateTiles tiles;
        tiles.beginSucceeds = c.beginSucceeds;
        tiles.failAtTile = c.failAtTile;
        tiles.throwAtTile = c.throwAtTile;
        PageImageExporter::SetImageAllocationLimit(c.allocationLimit);
        EXPECT_EQ(PageImageExporter::Export(*page_, File("failed.png"), false, tiles, 0, 0), c.outcome);
        // One message for each failure, the thrown one included: Export has to catch the exception
        // and turn it into an outcome.
        EXPECT_EQ(captions_, std::vector<std::string>{"Error"});
        EXPECT_EQ(texts_, std::vector<std::string>{c.text});
        EXPECT_EQ(tiles.ends, c.ends);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(File("failed.png"))));
    }
    // The last row left the limit at 1000; without this reset the export below would fail before
    // it came to saving.
    PageImageExporter::SetImageAllocationLimit(0);

    // A file that cannot be written: the save error, and the page is as it was.
    captions_.clear();
    texts_.clear();
    CoordinateTiles tiles;
    // The folder does not exist, so the failure comes when the finished image is written, after
    // the tiles were drawn and the renderer was ended.
    EXPECT_EQ(PageImageExporter::Export(*page_, File("missing-folder/page.png"), false, tiles, 0, 0),
              PageImageExporter::Outcome::SAVE_FAILED);
    EXPECT_EQ(texts_, std::vector<std::string>{"Error in saving the exported image"});
    EXPECT_EQ(tiles.ends, 1);
    EXPECT_EQ(page_->PageElements.size(), 1u);
}

TEST_F(PageImageExporterTest, AFullDiskLeavesTheFileTheImageWasToReplace)
{
    AddElement(*page_, Square(), 0, 0, 300, 200);
    // How big the PNG is where there is room.
    {
        // With the margin the image is 341 x 241 pixels, 328,724 bytes before compression, and the
        // noise keeps the PNG large.
        NoiseTiles tiles;
        ASSERT_EQ(PageImageExporter::Export(*page_, File("room.png"), false, tiles, 0, 0),
                  PageImageExporter::Outcome::EXPORTED);
    }
    const qint64 size = QFileInfo(QString::fromStdString(File("room.png"))).size();
    // A large file makes the limits below strike at different moments of the writing.
    ASSERT_GT(size, 100000);
    const QByteArray kept("the picture the user chose to overwrite");
    {
        // The block closes the file, so its bytes are written out before an export tries to
        // replace it. They need not be a picture, since they are just compared.
        QFile file(QString::fromStdString(File("kept.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kept), kept.size());
    }

    struct Case
    {
        const char* name;
        qint64 room;
    };
    // The same page and the same noise give a PNG of the same size as room.png, so size - 1 is one
    // byte too little.
    const Case cases[] = {
        {"no room at all", 0},
        {"full half-way", size / 2},
        // Every write but the last buffered one fits.
        {"full at the last bytes", size - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captions_.clear();
        texts_.clear();
        NoiseTiles tiles;
        PageImageExporter::Outcome outcome;
        {
            // The limit ends with this block, before the kept file is read back and the results
            // are checked.
            FileSizeLimit fullDisk(c.room);
            outcome = PageImageExporter::Export(*page_, File("kept.png"), false, tiles, 0, 0);
        }
        EXPECT_EQ(outcome, PageImageExporter::Outcome::SAVE_FAILED);
        EXPECT_EQ(captions_, std::vector<std::string>{"Error"});
        EXPECT_EQ(texts_, std::vector<std::string>{"Error in saving the exported image"});
        QFile file(QString::fromStdString(File("kept.png")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The old bytes must still be there in full: the new image may take the file's place only
        // once it is completely written, so writing straight into the old file would fail here.
        EXPECT_EQ(file.readAll(), kept);
        // Nothing is left beside it.
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), (QStringList{"kept.png", "room.png"}));
    }
}
