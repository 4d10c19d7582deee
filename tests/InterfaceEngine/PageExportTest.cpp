// The page image export for real: every page of the sample book is rendered
// in tiles through the hidden render window, written as PNG, read back with
// Qt and compared with the editor's drawing of the same rectangle; a
// transparent export keeps the background clear and the elements opaque;
// what a page draws outside its elements is in the image, with the margin
// around it.
#include <GL/glew.h>

#include "support/GlTestContext.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "BaseEngine/PageImageExporter.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "RenderEngine/RenderEngine.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class PageExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(context, 16, 16);
        editor_ = std::move(context);
        glViewport(0, 0, 16, 16);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        ASSERT_TRUE(folder_.isValid());
        HiddenRenderWindow::InstallHooks();
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string&, unsigned) {
            messages_.push_back(text);
            return static_cast<int>(MessageBox::ID_OK);
        });
        // Read while the editor's context is current: the textures are its.
        std::unique_ptr<char[]> sample = readSampleText();
        ASSERT_TRUE(sample);
        BookFile::ReadResult read = BookFile::ReadBuffer(sample.get(), true);
        ASSERT_TRUE(read) << read.Detail;
        book_ = std::move(read.TheBook);
    }

    void TearDown() override
    {
        MessageBox::SetAnswerer({});
        InterfaceHooks::ActivateHiddenRenderWindow = {};
        InterfaceHooks::DeactivateHiddenRenderWindow = {};
        book_.reset();
        editor_.reset();
    }

    static std::unique_ptr<char[]> readSampleText()
    {
        QFile file(QStringLiteral(ZAVU_SOURCE_DIR "/resources/sample.tbx"));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        auto text = std::make_unique<char[]>(static_cast<std::size_t>(bytes.size()) + 1);
        std::memcpy(text.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        text[static_cast<std::size_t>(bytes.size())] = '\0';
        return text;
    }

    // The editor's drawing of the area on grey, read in one piece from a
    // framebuffer of the area's size, top row first.
    static QImage EditorPicture(Page* page, const PageImageExporter::Area& area)
    {
        const int width = static_cast<int>(area.Width());
        const int height = static_cast<int>(area.Height());
        OpenGlContext* editor = OpenGlContext::Current();
        auto picture = OpenGlContext::CreateOffscreen(width, height, editor);
        if (!picture)
            return {};
        glViewport(0, 0, width, height);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        RenderEngine::RenderPage(page, static_cast<double>(area.Left), static_cast<double>(area.Right + 1),
                                 static_cast<double>(area.Bottom), static_cast<double>(area.Top + 1), nullptr, false,
                                 73.0f, 73.0f, 73.0f, 1.0f);
        QImage image(width, height, QImage::Format_ARGB32);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int row = 0; row < height; ++row)
            glReadPixels(0, height - 1 - row, width, 1, GL_BGRA, GL_UNSIGNED_BYTE, image.scanLine(row));
        picture->DoneCurrent();
        picture.reset();
        editor->MakeCurrent();
        return image;
    }

    std::string File(const QString& name) const { return (folder_.path() + "/" + name).toStdString(); }

    std::unique_ptr<OpenGlContext> editor_;
    std::unique_ptr<Book> book_;
    QTemporaryDir folder_;
    std::vector<std::string> messages_;
};

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The page pixels (x right, y up) of a picture of the area that are not the
// grey background, and the box around them.
struct Drawn
{
    int Count = 0;
    long Left = LONG_MAX;
    long Right = LONG_MIN;
    long Bottom = LONG_MAX;
    long Top = LONG_MIN;
};

Drawn DrawnPixels(const QImage& picture, const PageImageExporter::Area& area)
{
    Drawn drawn;
    for (int row = 0; row < picture.height(); ++row)
        for (int column = 0; column < picture.width(); ++column) {
            if (channelDifference(picture.pixel(column, row), qRgb(73, 73, 73)) <= 6)
                continue;
            const long x = static_cast<long>(area.Left) + column;
            const long y = static_cast<long>(area.Top) - row;
            ++drawn.Count;
            drawn.Left = std::min(drawn.Left, x);
            drawn.Right = std::max(drawn.Right, x);
            drawn.Bottom = std::min(drawn.Bottom, y);
            drawn.Top = std::max(drawn.Top, y);
        }
    return drawn;
}

PageElement* AddShape(Page& page, const char* shape, double x, double y, double width, double height,
                      const std::string& text = "")
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.58, 0.55, 0.85, 255), nullptr);
    Element* kind = StandardElementLibrary::Instance().GetElementByName(shape);
    page.PageElements.push_back(
        std::make_unique<PageElement>(kind, x, y, width, height, std::move(format), text, &page, true));
    PageElement* element = page.PageElements.back().get();
    element->ComputeArea();
    page.GetBook()->AssignPageElementId(element);
    page.GetBook()->AddToAllPageElementsCount(1);
    return element;
}

HyperConnection* Connect(const std::vector<PageElement*>& sources, PageElement* target)
{
    HyperConnection* connection = target->AddConnectionFrom(sources, true);
    target->GetPage()->GetBook()->AddToAllBranchesCount(static_cast<int>(connection->Branches.size()));
    return connection;
}

std::vector<std::uint8_t> StripedPng()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    QPainter painter(&image);
    painter.fillRect(0, 32, 64, 32, QColor(30, 30, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
}

TEST_F(PageExportTest, EveryPageOfTheSampleExportsAsTheEditorDrawsIt)
{
    ASSERT_FALSE(book_->GetPages().empty());
    int number = 0;
    for (const auto& page : book_->GetPages()) {
        SCOPED_TRACE(page->GetName());
        const auto area = PageImageExporter::FindImageArea(*page);
        ASSERT_TRUE(area);
        page->SetEditorAnd2dBackgroundColor(nullptr);
        const std::string file = File(QStringLiteral("page-%1.png").arg(++number));
        messages_.clear();
        ASSERT_TRUE(page->ExportToImage(file, false));
        EXPECT_EQ(messages_, std::vector<std::string>{"Exported to image successfully"});
        EXPECT_EQ(OpenGlContext::Current(), editor_.get()) << "the editor's context is current again";

        const QImage exported = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(exported.width(), area->Width());
        ASSERT_EQ(exported.height(), area->Height());
        const QImage editor = EditorPicture(page.get(), *area);
        ASSERT_EQ(editor.size(), exported.size());
        // Same pixels but for rounding; the background is grey.
        int different = 0;
        int elementPixels = 0;
        for (int y = 0; y < exported.height(); ++y)
            for (int x = 0; x < exported.width(); ++x) {
                const QRgb a = exported.pixel(x, y);
                if (channelDifference(a, editor.pixel(x, y)) > 6)
                    ++different;
                if (qAlpha(a) != 255)
                    ++different;
                if (channelDifference(a, qRgb(73, 73, 73)) > 6)
                    ++elementPixels;
            }
        EXPECT_LE(different, exported.width() * exported.height() / 1000) << file;
        EXPECT_GT(elementPixels, exported.width() * exported.height() / 20) << "the page's elements are drawn";
        EXPECT_EQ(QColor(exported.pixel(0, 0)), QColor(73, 73, 73)) << "the margin shows the background";
    }
}

TEST_F(PageExportTest, ATransparentExportKeepsTheBackgroundClear)
{
    Page* page = book_->GetPages().front().get();
    const std::string file = File(QStringLiteral("transparent.png"));
    ASSERT_TRUE(page->ExportToImage(file, true));
    const QImage exported = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(exported.isNull());
    // The margin is clear; the middle of each plainly filled element is opaque.
    EXPECT_EQ(qAlpha(exported.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(exported.pixel(exported.width() - 1, exported.height() - 1)), 0);
    const auto area = PageImageExporter::FindImageArea(*page);
    ASSERT_TRUE(area);
    int opaque = 0;
    for (const auto& element : page->PageElements) {
        const int x = static_cast<int>(element->GetX() + element->GetWidth() / 2 - area->Left);
        const int y = static_cast<int>(area->Top - (element->GetY() + element->GetHeight() / 2));
        if (qAlpha(exported.pixel(x, y)) == 255)
            ++opaque;
    }
    EXPECT_GT(opaque, static_cast<int>(page->PageElements.size()) / 2);
}

TEST_F(PageExportTest, WhatThePageDrawsOutsideItsElementsIsExportedWithTheMarginAroundIt)
{
    // Which edge of the image the drawing outside the elements reaches.
    enum Edge
    {
        LEFT,
        RIGHT,
        BOTTOM,
        TOP
    };
    struct Case
    {
        const char* name;
        std::function<void(Page&)> build;
        std::vector<Edge> edges;
    };
    const Case cases[] = {
        {"a label right of the right-most element",
         [](Page& page) {
             // The label sits below the source's bottom side, beginning
             // beside the line and running on past the elements' right edge.
             PageElement* target = AddShape(page, "Square", 0, 0, 100, 50, "Target");
             PageElement* source = AddShape(page, "Square", 0, 200, 100, 50, "Source");
             Connect({source}, target)->Branches.front()->SetLabelText("approved by the board", true);
         },
         {RIGHT}},
        {"an arrow wider than its narrow target",
         [](Page& page) {
             PageElement* target = AddShape(page, "Square", 0, 0, 10, 60);
             PageElement* source = AddShape(page, "Square", 0, 200, 10, 60);
             Connect({source}, target);
         },
         {LEFT, RIGHT}},
        {"branches meeting above the elements",
         [](Page& page) {
             // The branching point lies 100 above the target's top, above
             // both sources.
             PageElement* target = AddShape(page, "Square", 0, 0, 100, 100);
             PageElement* left = AddShape(page, "Square", 0, 110, 40, 20);
             PageElement* right = AddShape(page, "Square", 60, 110, 40, 20);
             Connect({left, right}, target);
         },
         {TOP}},
        {"a pie chart's legend",
         [](Page& page) {
             PageElement* chart = AddShape(page, "Pie chart", 0, 0, 300, 100);
             Data* data = page.GetBook()->AddData(std::make_unique<Data>(page.GetBook()));
             for (const char* row : {"Walk", "Bus", "Car", "Other ways of getting there"})
                 data->AddRow(row, 10.0);
             chart->SetData(data);
             data->PageElements.push_back(chart);
         },
         {}},
        {"a picture",
         [](Page& page) {
             PageElement* pictured = AddShape(page, "Square", 0, 0, 120, 80, "Picture");
             pictured->SetImage(StripedPng());
             pictured->SetText("Picture");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        Page* page = book.AddPage(std::make_unique<Page>(&book));
        c.build(*page);
        const auto area = PageImageExporter::FindImageArea(*page);
        ASSERT_TRUE(area);
        const std::string file = File(QStringLiteral("drawn.png"));
        QFile::remove(QString::fromStdString(file));
        ASSERT_TRUE(page->ExportToImage(file, false));
        const QImage exported = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(exported.width(), area->Width());
        ASSERT_EQ(exported.height(), area->Height());

        // The editor's drawing of the page with plenty of room around it.
        PageImageExporter::Area room = *area;
        room.Left -= 100;
        room.Right += 100;
        room.Bottom -= 100;
        room.Top += 100;
        const Drawn whole = DrawnPixels(EditorPicture(page, room), room);
        const Drawn image = DrawnPixels(exported, *area);
        ASSERT_GT(whole.Count, 0);
        // Nothing of the drawing is lost at the image's edges.
        EXPECT_EQ(image.Left, whole.Left);
        EXPECT_EQ(image.Right, whole.Right);
        EXPECT_EQ(image.Bottom, whole.Bottom);
        EXPECT_EQ(image.Top, whole.Top);
        EXPECT_NEAR(image.Count, whole.Count, whole.Count / 1000 + 2);
        // Background all around, about 20 pixels of it: the outlines on the
        // elements' own edges come a pixel or two closer; beyond the outermost
        // pixel of what the case draws outside its elements there are at
        // least 20 (a few more where a bound is truncated, a text ends short
        // of its label's edge or an arrow's corner covers no whole pixel).
        const long margins[] = {whole.Left - area->Left, area->Right - whole.Right, whole.Bottom - area->Bottom,
                                area->Top - whole.Top};
        for (long margin : margins) {
            EXPECT_GE(margin, 18);
            EXPECT_LE(margin, 24);
        }
        for (Edge edge : c.edges)
            EXPECT_GE(margins[edge], 20) << "edge " << edge;
    }
}
