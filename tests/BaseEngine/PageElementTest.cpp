/*
 * Exercises a page element by itself and as part of a book: size limits, texture growth, dirty
 * marking, connections, cloning, pictures and drawing. Elements are built directly where the
 * element alone matters, and through a book and page where a change must show in the dirty flag,
 * the undo action or the neighbours. Tests of the dirty flag reset it after the setup, so that
 * building the page does not count as the change under test.
 */
#include "BaseEngine/PageElement.h"
#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/ModelTestShapes.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "support/GlTestContext.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace modeltest;

namespace
{
// Encodes a one-colour image as PNG in memory. QBuffer writes straight into bytes, so the array
// holds the whole file when save returns, and callers can pad or cut the result to make unusual
// inputs.
std::vector<std::uint8_t> pngBytes(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
}

TEST(PageElementTest, SizeLimitsInPoints)
{
    struct Case
    {
        const char* name;
        Element* shape;
        double width, height;
        double expectedWidthPoints, expectedHeightPoints;
    };
    // Width and height are clamped separately, with maxima that depend on the shape. Zero,
    // negative and not-a-number sizes end at the minimum, while infinity goes by its sign: plus
    // gives 191 and minus gives 7.5.
    const Case cases[] = {
        {"tiny square", &Square(), 1, 1, 7.5, 7.5},
        {"huge square", &Square(), 10000, 10000, 191, 191},
        {"huge folder", &Folder(), 10000, 10000, 1534, 1534},
        {"huge pie chart", &Pie(), 10000, 10000, 733, 550},
        {"tiny pie chart", &Pie(), 0, -5, 7.5, 7.5},
        {"not a number", &Square(), std::nan(""), std::nan(""), 7.5, 7.5},
        {"infinite", &Square(), INFINITY, -INFINITY, 191, 7.5},
    };
    for (const Case& c : cases)
    {
        PageElement element(c.shape, 0, 0, c.width, c.height, SolidFormat(), "", nullptr, true);
        EXPECT_DOUBLE_EQ(element.GetWidth(), Points(c.expectedWidthPoints)) << c.name;
        EXPECT_DOUBLE_EQ(element.GetHeight(), Points(c.expectedHeightPoints)) << c.name;
    }
}

TEST(PageElementTest, SizeLimitsInPixelsByScreenDpi)
{
    struct Case
    {
        double screenDpi;
        Element* shape;
        double minimum, maximumWidth, maximumHeight;
    };
    // A 96-DPI screen lays out at 144 DPI: 7.5 points are 15 pixels.
    const Case cases[] = {
        {96, &Square(), 15, 382, 382},
        {96, &Folder(), 15, 3068, 3068},
        {96, &Pie(), 15, 1466, 1100},
        {192, &Square(), 20, 191 * 8.0 / 3.0, 191 * 8.0 / 3.0},
        {192, &Pie(), 20, 733 * 8.0 / 3.0, 550 * 8.0 / 3.0},
    };
    for (const Case& c : cases)
    {
        // The DPI has to be in place before the element is built, because the constructor already
        // clamps 1 x 1 to the minimum in pixels.
        PrimaryWindow::SetDpiForTesting(c.screenDpi);
        PageElement element(c.shape, 0, 0, 1, 1, SolidFormat(), "", nullptr, true);
        EXPECT_DOUBLE_EQ(element.GetWidth(), c.minimum) << c.screenDpi;
        EXPECT_DOUBLE_EQ(element.GetHeight(), c.minimum) << c.screenDpi;
        element.SetSize(1e6, 1e6);
        EXPECT_NEAR(element.GetWidth(), c.maximumWidth, 1e-9) << c.screenDpi;
        EXPECT_NEAR(element.GetHeight(), c.maximumHeight, 1e-9) << c.screenDpi;
    }
}

TEST(PageElementTest, TexturesGrowWithTheElementAndNeverShrink)
{
    PageElement element(&Square(), 0, 0, 40, 40, SolidFormat(), "", nullptr, true);
    EXPECT_EQ(element.GetTextTextureWidth(), 256);
    EXPECT_EQ(element.GetTextTextureHeight(), 256);
    element.SetSize(Points(191), 20);
    const int grown = element.GetTextTextureWidth();
    EXPECT_GE(grown, element.GetWidth());
    // Shrinking keeps the texture width reached before, so growing back to that size needs no
    // larger texture.
    element.SetSize(20, 20);
    EXPECT_EQ(element.GetTextTextureWidth(), grown);
    EXPECT_EQ(element.GetTextTextureScale(), 1);

    // Charts and folders get texture sizes of their own. A folder 1500 wide has a texture of 512 x
    // 128, so code must not assume that a texture is at least as large as its element.
    PageElement chart(&Pie(), 0, 0, 600, 600, nullptr, "", nullptr, true);
    EXPECT_EQ(chart.GetTextTextureWidth(), 512);
    EXPECT_EQ(chart.GetTextTextureHeight(), 512);
    PageElement folder(&Folder(), 0, 0, 1500, 300, nullptr, "", nullptr, true);
    EXPECT_EQ(folder.GetTextTextureWidth(), 512);
    EXPECT_EQ(folder.GetTextTextureHeight(), 128);
}

TEST(PageElementTest, SameTextOrSizeMarksNothing)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0, 40, 40, "Hello");
    book.SetIsDirty(false, true);
    element->SetText("Hello");
    element->SetSize(40, 40);
    // A real change: 1 x 1 is raised to the minimum, which is still smaller than 40 x 40, so the
    // book becomes dirty here.
    element->SetSize(1, 1);
    element->SetSize(1, 1);
    EXPECT_TRUE(book.GetIsDirty());
    // The element now stands at its minimum. A new size has to be compared after clamping: 0.5
    // differs from 1 as a request, but both end at the same size.
    book.SetIsDirty(false, true);
    element->SetSize(0.5, 0.5); // clamped to the same minimum
    EXPECT_FALSE(book.GetIsDirty());
}

// Text is dropped on both ways in, the constructor and SetText, and reads back as an empty string.
TEST(PageElementTest, AChartKeepsNoText)
{
    PageElement chart(&Pie(), 0, 0, 100, 100, SolidFormat(), "Ignored", nullptr, true);
    EXPECT_EQ(chart.GetText(), "");
    chart.SetText("Again");
    EXPECT_EQ(chart.GetText(), "");
}

TEST(PageElementTest, OnlyChartsTakeADataSource)
{
    Data data(nullptr);
    PageElement square(&Square(), 0, 0, 100, 100, SolidFormat(), "", nullptr, true);
    // On a shape that is not a chart the call is ignored without an error.
    square.SetData(&data);
    EXPECT_EQ(square.GetData(), nullptr);
    PageElement chart(&Pie(), 0, 0, 100, 100, SolidFormat(), "", nullptr, true);
    chart.SetData(&data);
    EXPECT_EQ(chart.GetData(), &data);
}

TEST(PageElementTest, MovesAreClampedAndKeepTheUndoStep)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 10, 20);
    const double limit = Points(9.9e8);
    struct Case
    {
        double x, y, expectedX, expectedY;
    };
    // The rows share one element and depend on their order: in the last one x keeps the limit left
    // by the row before, while y still moves to 3. The first row moves the element to where it
    // already is and must mark the book all the same.
    const Case cases[] = {
        {10, 20, 10, 20},
        {-5, 7, -5, 7},
        {1e300, -1e300, limit, -limit},
        {std::nan(""), 3, limit, 3}, // not a number keeps the present x
    };
    for (const Case& c : cases)
    {
        book.SetIsDirty(false, true);
        // The step recorded here has to survive MoveTo: marking the book dirty for a move must not
        // discard the step that undoes it.
        book.GetUndoAction()->SetMove(element);
        element->MoveTo(c.x, c.y);
        EXPECT_EQ(element->GetX(), c.expectedX);
        EXPECT_EQ(element->GetY(), c.expectedY);
        EXPECT_TRUE(book.GetIsDirty());
        EXPECT_FALSE(book.GetUndoAction()->IsNull);
    }
}

TEST(PageElementTest, SelectionIsCountedUpToTwo)
{
    PageElement element(&Square(), 0, 0, 40, 40, SolidFormat(), "", nullptr, true);
    // Deselecting leaves the count alone, so it reads 1, then 2, and stays at 2 in the third pass.
    const int expected[] = {1, 2, 2};
    for (int count : expected)
    {
        element.SetIsSelected(true);
        element.SetIsSelected(true); // no change, not counted
        EXPECT_EQ(element.GetSelectCount(), count);
        element.SetIsSelected(false);
    }
}

TEST(PageElementTest, ConnectionsSpreadOverTheSideRange)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* target = AddElement(*page, Square(), 500, 500, 100, 100);
    // Three sources entirely left of the target, added out of height order.
    PageElement* middle = AddElement(*page, Square(), 100, 520, 40, 40);
    PageElement* high = AddElement(*page, Square(), 100, 800, 40, 40);
    PageElement* low = AddElement(*page, Square(), 100, 200, 40, 40);
    HyperConnection* toMiddle = target->AddConnectionFrom({middle}, true);
    ASSERT_EQ(toMiddle->GetTargetConnectionDirection(), ConnectionDirection::LEFT);
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::LEFT, toMiddle), 0.2);

    // The places follow the height of the sources, not the order of adding: heights 200, 520 and
    // 800 give 0.1, 0.2 and 0.3. The first connection keeps its 0.2 while the others settle around
    // it.
    HyperConnection* toHigh = target->AddConnectionFrom({high}, true);
    HyperConnection* toLow = target->AddConnectionFrom({low}, true);
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::LEFT, toLow), 0.1);
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::LEFT, toMiddle), 0.2);
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::LEFT, toHigh), 0.3);

    // A connection that is not on that side sits in the middle of the range.
    HyperConnection stranger(nullptr);
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::LEFT, &stranger), 0.2);
    // toLow arrives on the left, so for the top it counts as a stranger and gets the middle there,
    // 0.4. STRAIGHT gives 0.5, even for a null connection.
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::TOP, toLow), 0.4);
    EXPECT_DOUBLE_EQ(target->GetConnectionPointPercent(ConnectionDirection::STRAIGHT, nullptr), 0.5);
}

TEST(PageElementTest, ASideRangeThatWrapsPastTheBeginning)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* target = AddElement(*page, WrappingSquare(), 500, 500, 100, 100);
    std::vector<HyperConnection*> connections;
    for (double y : {200.0, 520.0, 800.0})
        connections.push_back(target->AddConnectionFrom({AddElement(*page, Square(), 100, y)}, true));
    // The places still step by 0.1 with the height: 0.9, 1.0, then 1.1, which wraps to 0.1.
    // Exactly 1.0 stays and does not become 0.
    const double expected[] = {0.9, 1.0, 0.1};
    for (std::size_t i = 0; i < connections.size(); ++i)
        EXPECT_NEAR(target->GetConnectionPointPercent(ConnectionDirection::LEFT, connections[i]), expected[i], 1e-12);
}

TEST(PageElementTest, ConnectingTracksNeighbours)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* a = AddElement(*page, Square(), 0, 0);
    PageElement* b = AddElement(*page, Square(), 0, 300);
    PageElement* c = AddElement(*page, Square(), 300, 150);
    PageElement* d = AddElement(*page, Square(), 600, 150);
    // Null entries and the element itself are skipped, so four entries leave two branches, from a
    // and b.
    HyperConnection* intoC = c->AddConnectionFrom({a, b, nullptr, c}, false);
    ASSERT_NE(intoC, nullptr);
    EXPECT_EQ(intoC->Branches.size(), 2u);
    EXPECT_FALSE(intoC->ShowArrow);
    d->AddConnectionFrom({c}, true);

    // The sources of incoming connections come first, then the target of the outgoing one; the
    // comparison depends on this order.
    EXPECT_EQ(c->GetNeighbors(), (std::vector<PageElement*>{a, b, d}));
    EXPECT_TRUE(c->IsConnectedTo(a));
    EXPECT_TRUE(a->IsConnectedTo(c));
    EXPECT_FALSE(a->IsConnectedTo(b));
    // One connected entry in the list is enough: a is joined to c, but not to b or d. The relation
    // does not pass through a common neighbour, so d, joined to c alone, is not connected to a or
    // b.
    EXPECT_TRUE(a->IsConnectedTo(std::vector<PageElement*>{b, d, c}));
    EXPECT_FALSE(d->IsConnectedTo(std::vector<PageElement*>{a, b}));

    // No usable source: no connection and nothing marked.
    book.SetIsDirty(false, true);
    // With d itself and the null dropped, no source remains. The result is null, so callers have
    // to check it, and d keeps the one connection it had from c.
    EXPECT_EQ(d->AddConnectionFrom({d, nullptr}, true), nullptr);
    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_EQ(d->GetInConnections().size(), 1u);
}

TEST(PageElementTest, AFolderMovesItsUnselectedChildren)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* folder = AddElement(*page, Folder(), 0, 0, 800, 400);
    PageElement* free = AddElement(*page, Square(), 100, 100);
    PageElement* selected = AddElement(*page, Square(), 300, 100);
    page->SortPageElements();
    selected->SetIsSelected(true);
    // The folder goes from (0, 0) to (10, -5) and passes the same shift on: the free child moves
    // from (100, 100) to (110, 95). The selected child is left alone; a caller that also moves the
    // selection would otherwise shift it twice.
    folder->MoveToNested(10, -5);
    EXPECT_EQ(folder->GetX(), 10);
    EXPECT_EQ(free->GetX(), 110);
    EXPECT_EQ(free->GetY(), 95);
    EXPECT_EQ(selected->GetX(), 300);
}

TEST(PageElementTest, ACopyMarksNothingAndOwnsItsPicture)
{
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 10, 20, 60, 50, "Copied");
    element->SetImage(std::vector<std::uint8_t>(100, 7));
    // Jump target, order hint and selection get values here so that the checks on the copy show
    // Clone resetting them.
    element->SetJumpElement(element);
    element->SetChangeOrderHint(4);
    element->SetIsSelected(true);
    book.SetIsDirty(false, true);
    book.GetUndoAction()->SetMove(element);

    std::unique_ptr<PageElement> copy = element->Clone();
    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_FALSE(book.GetUndoAction()->IsNull);
    // The copy knows its page, but the page does not list it, hence the index -1.
    EXPECT_EQ(copy->GetPage(), page);
    EXPECT_EQ(page->FindPageElementIndex(copy.get()), -1);
    EXPECT_EQ(copy->GetText(), "Copied");
    EXPECT_EQ(copy->GetX(), 10);
    EXPECT_EQ(copy->GetWidth(), 60);
    ASSERT_EQ(copy->GetImageSize(), 100);
    EXPECT_NE(copy->GetImage(), element->GetImage());
    EXPECT_EQ(copy->GetImage()[99], 7);
    EXPECT_NE(copy->GetFormat(), element->GetFormat());
    EXPECT_EQ(copy->GetElementId(), 0);
    EXPECT_EQ(copy->GetJumpElement(), nullptr);
    EXPECT_EQ(copy->GetChangeOrderHint(), 0);
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_TRUE(copy->GetInConnections().empty());
}

TEST(PageElementTest, ACopyKeepsItsChartSource)
{
    Data data(nullptr);
    PageElement chart(&Pie(), 0, 0, 100, 100, SolidFormat(), "", nullptr, true);
    chart.SetData(&data);
    // The data source is shared, not duplicated: the clone points to the same Data, which has to
    // outlive both charts.
    EXPECT_EQ(chart.Clone()->GetData(), &data);
}

TEST(PageElementTest, PicturesAreDecodedOnlyWithinTheLimit)
{
    PageElement element(&Square(), 0, 0, 100, 100, SolidFormat(), "", nullptr, true);
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    };
    std::vector<std::uint8_t> oversized = pngBytes(4, 4, Qt::red);
    // Zeros after the end of a PNG do not disturb the decoder, so the padded files differ in
    // length alone: at exactly MaximumImageSize the picture decodes, one byte more and it does
    // not.
    oversized.resize(PageElement::MaximumImageSize + 1, 0);
    std::vector<std::uint8_t> atLimit = pngBytes(4, 4, Qt::red);
    atLimit.resize(PageElement::MaximumImageSize, 0);
    std::vector<std::uint8_t> truncated = pngBytes(64, 64, Qt::red);
    // A PNG begins with an 8-byte signature and a 25-byte header chunk, so 30 bytes cut it inside
    // the header.
    truncated.resize(30);
    const Case cases[] = {
        {"none", {}, false},
        {"small PNG", pngBytes(4, 4, Qt::red), true},
        {"PNG padded to the limit", atLimit, true},
        {"one byte over the limit", oversized, false},
        {"garbage", std::vector<std::uint8_t>(300, 0xAB), false},
        {"truncated PNG", truncated, false},
    };
    for (const Case& c : cases)
    {
        element.SetImage(c.bytes);
        // SetImage keeps the bytes even when they are garbage or too long, so GetHasImage does not
        // promise a picture. The refusal comes in DecodeImage, whose result has to be tested for
        // null.
        EXPECT_EQ(element.GetHasImage(), !c.bytes.empty()) << c.name;
        EXPECT_EQ(!element.DecodeImage().isNull(), c.decodes) << c.name;
    }
}

TEST(PageElementTest, AnUndecodablePictureIsDrawnAsNoPicture)
{
    PageElement plain(&Square(), 0, 0, 100, 100, SolidFormat(), "Text", nullptr, true);
    PageElement broken(&Square(), 0, 0, 100, 100, SolidFormat(), "Text", nullptr, true);
    broken.SetImage(std::vector<std::uint8_t>(500, 0x42));
    const QImage expected = plain.CreateTextBitmap();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(broken.CreateTextBitmap(), expected);

    PageElement pictured(&Square(), 0, 0, 100, 100, SolidFormat(), "Text", nullptr, true);
    pictured.SetImage(pngBytes(8, 8, QColor(0, 0, 255)));
    const QImage withPicture = pictured.CreateTextBitmap();
    // (50, 50) lies inside the 100 x 100 element; (200, 200) lies beyond it on the larger bitmap,
    // which must stay transparent there.
    EXPECT_EQ(withPicture.pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_EQ(withPicture.pixelColor(200, 200).alpha(), 0);
}

TEST(PageElementTest, ACardDrawsItsPictureOrItsFillInThePictureArea)
{
    Element* card = StandardElementLibrary::Instance().GetElementByName("E19");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsCard);
    // Hue 0 with full saturation and brightness is pure red, the fill expected wherever no picture
    // can be drawn.
    PageElement element(card, 0, 0, 100, 100, SolidFormat(0.0, 1.0, 1.0), "Text", nullptr, true);
    // The top card's picture area lies in the top part of the element.
    EXPECT_EQ(element.CreateTextBitmap().pixelColor(50, 10), QColor(255, 0, 0));
    element.SetImage(pngBytes(8, 8, QColor(0, 255, 0)));
    EXPECT_EQ(element.CreateTextBitmap().pixelColor(50, 10), QColor(0, 255, 0));
    // Undecodable bytes replace the green picture and bring the fill back; the earlier picture
    // must not linger.
    element.SetImage(std::vector<std::uint8_t>(64, 1));
    EXPECT_EQ(element.CreateTextBitmap().pixelColor(50, 10), QColor(255, 0, 0));
}

TEST(PageElementTest, AreaAndOutlinePoints)
{
    PageElement element(&Square(), 10, 20, 80, 50, SolidFormat(), "", nullptr, true);
    element.ComputeArea();
    EXPECT_DOUBLE_EQ(element.GetArea(), 4000.0);
    // Half way round the square's outline is its top-right corner.
    EXPECT_EQ(element.GetPointOnBoundary(0.5), std::make_pair(90.0, 70.0));
}

TEST(PageElementTest, TexturesAreMadeAndFreedWithAContext)
{
    REQUIRE_GL_CONTEXT(context, 64, 64);
    Book book;
    Page* page = AddPage(book);
    PageElement* element = AddElement(*page, Square(), 0, 0, 100, 100, "Text");
    EXPECT_NE(element->TextTexture, 0u);
    element->SetSize(Points(191), Points(191));
    element->SetImage(std::vector<std::uint8_t>(10, 3));
    element->SetText("Other");
    PageElement* chart = AddElement(*page, Pie(), 300, 0, 200, 150);
    Data* data = book.AddData(std::make_unique<Data>(&book));
    // The chart is entered in the data's list and the data in the chart, so both ends are linked
    // before the rows are added.
    data->PageElements = {chart};
    chart->SetData(data);
    data->AddRow("A", 1);
    data->AddRow("B", 3);
    EXPECT_NE(chart->TextTexture, 0u);
    element->ClearMemory();
    EXPECT_EQ(element->TextTexture, 0u);
    // OpenGL needs a current context to delete textures, so the book is cleared explicitly within
    // the test.
    book.ClearMemory();
}
