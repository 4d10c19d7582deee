// A user exports the sample's first page from the running program: F6 opens
// the export options, "Transparent background" and Ok are clicked, a file
// name without extension is typed into the save dialog, and the PNG file
// appears with ".png" added, the page's size and a clear background.
#include <gtest/gtest.h>

#include "tests/InterfaceEngine/EndToEndSupport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

namespace
{
class ExportEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = endtoend::Missing({"xdotool"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(home_.isValid());
    }

    void Start()
    {
        ASSERT_TRUE(Editor.Start(endtoend::Program::Environment(
            home_.path() + QStringLiteral("/config"),
            QStringLiteral("Sample Talvermind book=yes;Very important warning=ok;Successful=ok;"
                           "Error=ok;Update available=no"))));
        // The sample is open once the questions at start are answered.
        ASSERT_TRUE(Editor.WaitUntilReady());
    }

    QString Home() const { return home_.path(); }

    endtoend::Program Editor;

private:
    QTemporaryDir home_;
};
}

TEST_F(ExportEndToEndTest, F6ExportsTheCurrentPageOnATransparentBackground)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Editor.Key(Editor.Main(), QStringLiteral("F6")));
    const std::uint32_t options = Editor.WaitForWindow("Export to image options");
    ASSERT_NE(options, 0u) << "F6 opens the options";
    // "Transparent background" (20, 90, 570 x 50), then Ok (300, 200, 200 x 50).
    const QPoint corner = Editor.Area(options).topLeft();
    Editor.Click(corner + QPoint(60, 115));
    Editor.Click(corner + QPoint(400, 225));

    const std::uint32_t save = Editor.WaitForWindow("Export to image");
    ASSERT_NE(save, 0u) << "Ok asks for the file name";
    const QString name = Home() + QStringLiteral("/first-page");
    ASSERT_TRUE(Editor.Type(save, name));
    ASSERT_TRUE(Editor.Key(save, QStringLiteral("Return")));

    // The program writes the picture beside it and puts it in place whole.
    const QString file = name + QStringLiteral(".png");
    ASSERT_TRUE(endtoend::WaitFor([&] { return QFileInfo::exists(file) || !Editor.IsRunning(); }))
        << Editor.Describe() << "\n" << Editor.Output();
    ASSERT_TRUE(QFileInfo::exists(file)) << Editor.Describe() << "\n" << Editor.Output();
    EXPECT_TRUE(Editor.Sync()) << "the editor goes on after the export; " << Editor.Describe();

    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // The sample's first page: 1381 x 2001 pixels at the program's scale.
    EXPECT_GT(image.width(), 500);
    EXPECT_GT(image.height(), 500);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the margin is transparent";
    int opaque = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (qAlpha(image.pixel(x, y)) == 255)
                ++opaque;
    EXPECT_GT(opaque, 200) << "the page's elements are drawn";
    EXPECT_FALSE(Editor.IsShown("Export to image options")) << "the options closed";
}
