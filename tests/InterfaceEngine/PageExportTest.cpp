// The page image export for real: every page of the sample book is rendered
// in tiles through the hidden render window, written as PNG, read back with
// Qt and compared with the editor's drawing of the same rectangle; a
// transparent export keeps the background clear and the elements opaque.
#include <GL/glew.h>

#include "support/GlTestContext.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageImageExporter.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "RenderEngine/RenderEngine.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
