// The reader of a picture format of the tests' own is built in (see below).
#define QT_STATICPLUGIN

#include "BaseEngine/Book.h"
#include "BaseEngine/LimitDocuments.h"
#include "BaseEngine/ModelTestShapes.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PictureCache.h"
#include "support/StandardErrorCapture.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QtEndian>
#include <QtCore/QLoggingCategory>
#include <QtCore/QtPlugin>
#include <QtGui/QImage>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageIOPlugin>
#include <QtGui/QPainter>

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace modeltest;

namespace
{
// Encodes the image in memory: the buffer writes into bytes, which are then copied into the vector
// type that the decoder takes.
std::vector<std::uint8_t> pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> bytesOf(const QByteArray& bytes)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The CRC-32 that PNG puts at the end of each chunk, worked out bit by bit: the register starts as
// all ones and is inverted at the end.
std::uint32_t crc32Of(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
    {
        // char may be signed; without the cast a byte such as 0x89 would be widened to 0xFFFFFF89
        // and disturb the upper bits of the register.
        crc ^= static_cast<std::uint8_t>(byte);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in just when a one is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is a big-endian length, a four-letter type, the data and a checksum. The length counts
// the data alone, while the checksum covers type and data: an IEND chunk without data has length 0
// and takes 12 bytes.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray typed = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(typed), crc.data());
    return chunk + typed + crc;
}

// A PNG of just its header (8-bit RGB) and its end.
std::vector<std::uint8_t> pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    // The checksums are right, so a reader finds no fault there and has to judge the picture by
    // its sides and its lack of pixels. The file is 8 + 25 + 12 = 45 bytes long.
    return bytesOf(QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IEND", {}));
}

// A JPEG whose frame claims 65535 pixels a side.
std::vector<std::uint8_t> hugeJpeg()
{
    // Starts from a real JPEG, so that everything but the two patched sides is well formed.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    // FF C0 opens the baseline frame header. After the marker come two bytes of length and one of
    // precision, so height and width fill the four bytes from i + 5 to i + 8; the loop's bound
    // keeps these inside the array.
    for (qsizetype i = 0; i + 8 < bytes.size(); ++i)
        if (static_cast<std::uint8_t>(bytes[i]) == 0xFF && static_cast<std::uint8_t>(bytes[i + 1]) == 0xC0)
        {
            for (qsizetype side = i + 5; side < i + 9; ++side)
                bytes[side] = static_cast<char>(0xFF);
            break;
        }
    return bytesOf(bytes);
}

// A BMP header (24 bits a pixel) without its pixels.
std::vector<std::uint8_t> bmpHeaderOnly(qint32 width, qint32 height)
{
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The 14-byte file header and the 40-byte info header make 54 bytes. That is both the file's
    // size and the offset of its pixels, so the pixel data would begin just where the file ends.
    qToLittleEndian<quint32>(54, bytes.data() + 2);
    qToLittleEndian<quint32>(54, bytes.data() + 10);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    return bytesOf(bytes);
}

// The text without libpng's own error lines.
std::string withoutLibpngErrors(const std::string& text)
{
    std::string kept;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        // end is one past the line break, or the end of the text for a last line without one, so
        // kept lines retain their breaks and the loop moves on each time.
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 14, "libpng error: ") != 0)
            kept.append(text, start, end - start);
        start = end;
    }
    return kept;
}

// A picture whose every pixel differs from its neighbours, half transparent
// at the right.
std::vector<std::uint8_t> gradientPng(int width, int height)
{
    // One step to the side changes red by 7 and one step down changes green by 11, or wraps round
    // at 256. Both exceed the one step that differingPixels allows, so a picture shifted by a
    // pixel shows up.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 11) % 256, (x * y) % 256, x < width / 2 ? 255 : 90));
    return pngOf(image);
}

// The picture drawn whole into a transparent bitmap, stretched to the
// rectangle.
QImage drawnWhole(const QImage& picture, QSize bitmapSize, const QRectF& rectangle)
{
    // Serves as the reference for the tests. No render hint is set, so the painter scales without
    // smoothing.
    QImage bitmap(bitmapSize, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.drawImage(rectangle, picture);
    painter.end();
    return bitmap;
}

// Pixels whose channels differ by more than one step.
int differingPixels(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    // Bitmaps of different sizes count as one more than the pixels of the first, so the result is
    // above 0 even if that one is empty.
    if (left.size() != right.size())
        return left.width() * left.height() + 1;
    int count = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
        {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // A difference of one step is let through, as converting between formats with
            // transparency can round a channel by that much.
            if (most > 1)
                ++count;
        }
    return count;
}

// A picture format of the tests' own: the bytes "ZAVUHOLD" and nothing
// else. Its reader runs WhileHeldPictureIsRead in the middle of the decode,
// complains about the picture as Qt's readers do (in a category of image
// reading) and refuses it.
const char* const kHeldPictureMagic = "ZAVUHOLD";
// Set by a test for as long as it needs it; while empty, the reader skips the call.
std::function<void()> WhileHeldPictureIsRead;
// Lets a test prove, by the difference before and after, that this reader was the one that ran.
int HeldPicturesRead = 0;

// The name begins with qt.gui.imageio, so a rule for qt.gui.imageio* covers this category together
// with those of Qt's readers.
Q_LOGGING_CATEGORY(lcHeldPicture, "qt.gui.imageio.zavuhold")

bool isHeldPicture(QIODevice* device)
{
    // peek leaves the device's position alone, so another reader can still start at the first
    // byte. Fewer than eight bytes do not compare equal.
    return device && device->peek(8) == QByteArray(kHeldPictureMagic);
}

class HeldPictureHandler : public QImageIOHandler
{
public:
    bool canRead() const override
    {
        if (!isHeldPicture(device()))
            return false;
        setFormat("zavuhold");
        return true;
    }
    // The image is left untouched and the result is false, so the decode ends with a null image.
    // The hook runs before the warning, while the caller is still waiting for the picture.
    bool read(QImage*) override
    {
        ++HeldPicturesRead;
        if (WhileHeldPictureIsRead)
            WhileHeldPictureIsRead();
        qCWarning(lcHeldPicture, "the held picture is refused");
        return false;
    }
};
} // namespace

// Stands outside the unnamed namespace because Q_IMPORT_PLUGIN refers to it through a global
// function, which the moc file included at the end defines.
class HeldPicturePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "HeldPicture.json")

public:
    // Qt asks either with a format name or, with an empty one, by the bytes of the device. Any
    // other name gets no capabilities, which leaves those pictures to their own readers.
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        if (format == "zavuhold" || (format.isEmpty() && isHeldPicture(device)))
            return CanRead;
        return {};
    }
    // The caller takes ownership of the handler. It needs its device before canRead or read is
    // called, since both work on what was set here or by Qt.
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new HeldPictureHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("zavuhold") : format);
        return handler;
    }
};

// Registers the plugin during static initialisation, so the format is known before the first test
// runs.
Q_IMPORT_PLUGIN(HeldPicturePlugin)

TEST(PictureDecodeTest, APictureIsDecodedAtTheSizeItIsDrawnWithTheSamePixels)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        QRectF box;
        // The bitmap reaches from the origin to the far edges of the box, rounded up. For the box
        // at (0.25, 0.5) these are 0.25 + 150.4 = 150.65 and 0.5 + 99.6 = 100.1, which gives 151 x
        // 101.
        QSize expected;
    };
    const std::vector<std::uint8_t> large = limitdocuments::LargeMonoPicturePng();
    const Case cases[] = {
        {"1-bit 4096 square into a texture's box", large, QRectF(0.0, 0.0, 150.0, 100.0), QSize(150, 100)},
        {"1-bit 4096 square into a tall box", large, QRectF(0.0, 0.0, 40.0, 300.0), QSize(40, 300)},
        {"1-bit, box at fractions of a pixel", large, QRectF(0.25, 0.5, 150.4, 99.6), QSize(151, 101)},
        {"colours and transparency, smaller", gradientPng(64, 48), QRectF(0.0, 0.0, 20.0, 30.0), QSize(20, 30)},
        {"colours, fractions of a pixel", gradientPng(300, 200), QRectF(0.0, 0.5, 120.5, 80.5), QSize(121, 81)},
        {"small picture stretched", gradientPng(8, 6), QRectF(0.0, 0.0, 90.0, 70.0), QSize(90, 70)},
        {"no box: the whole picture", gradientPng(64, 48), QRectF(), QSize(64, 48)},
    };
    for (const Case& c : cases)
    {
        const QImage whole = PageElement::DecodeImageBytes(c.bytes);
        ASSERT_FALSE(whole.isNull()) << c.name;
        const QImage decoded = PageElement::DecodeImageBytes(c.bytes, c.box);
        EXPECT_EQ(decoded.size(), c.expected) << c.name;
        // An empty box asks for the whole picture, so there is no stretched drawing to compare
        // with.
        if (c.box.isEmpty())
            continue;
        // Drawn at a whole pixel's offset, as the texture does.
        const QSize bitmap(c.expected.width() + 7, c.expected.height() + 5);
        QImage placed(bitmap, QImage::Format_ARGB32);
        placed.fill(Qt::transparent);
        QPainter painter(&placed);
        painter.drawImage(QPointF(7.0, 5.0), decoded);
        painter.end();
        // The box moves by whole pixels, so its fractions stay as they were (0.25 becomes 7.25),
        // and pixel 0 of the decoded picture must match pixel 7 of the reference.
        EXPECT_EQ(differingPixels(placed, drawnWhole(whole, bitmap, c.box.translated(7.0, 5.0))), 0) << c.name;
    }
}

TEST(PictureDecodeTest, ElementsShowTheirPicturesAsTheWholePictureDrawnIntoTheirBox)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        double width;
        double height;
    };
    const std::vector<std::uint8_t> large = limitdocuments::LargeMonoPicturePng();
    const Case cases[] = {
        {"large 1-bit, whole pixels", large, 150.0, 100.0},
        {"large 1-bit, fractions of a pixel", large, 150.4, 99.6},
        {"colours, fractions of a pixel", gradientPng(300, 200), 120.5, 80.5},
        {"small picture stretched", gradientPng(8, 6), 90.0, 70.0},
    };
    for (const Case& c : cases)
    {
        Book book;
        Page* page = bookfiletest::AddPage(book, "Page");
        PageElement* element = bookfiletest::AddElement(*page, "Square", 0.0, 0.0, c.width, c.height, "");
        element->SetImage(c.bytes);
        // The reference is drawn at one pixel per unit, so the comparison holds just for a texture
        // scale of 1.
        ASSERT_EQ(element->GetTextTextureScale(), 1) << c.name;
        const QImage bitmap = element->CreateTextBitmap();
        const QImage expected = drawnWhole(element->DecodeImage(), bitmap.size(),
                                           QRectF(0.0, 0.0, element->GetWidth(), element->GetHeight()));
        EXPECT_EQ(differingPixels(bitmap, expected), 0) << c.name;
    }
}

TEST(PictureDecodeTest, OnePictureShownByManyElementsIsDecodedOnce)
{
    const std::unique_ptr<Book> book = limitdocuments::MakePicturePageBook(40);
    const auto& elements = book->GetPages().front()->PageElements;
    ASSERT_EQ(elements.size(), 40u);
    // The counter is static and goes on across tests, so the checks use differences from this
    // value.
    const int decodesBefore = PageElement::GetPictureDecodeCount();
    const QImage first = elements.front()->CreateTextBitmap();
    ASSERT_FALSE(first.isNull());
    for (const auto& element : elements)
        EXPECT_EQ(element->CreateTextBitmap(), first);
    EXPECT_EQ(PageElement::GetPictureDecodeCount() - decodesBefore, 1);
    EXPECT_EQ(book->GetPictureCache().GetHeldCount(), 1);

    // Another size is another decode, kept beside the first.
    elements.front()->SetSize(300.0, 200.0);
    elements.front()->CreateTextBitmap();
    // The last element still has the old size. Had the new decode replaced the first one in the
    // cache, this call would bring a third.
    elements.back()->CreateTextBitmap();
    EXPECT_EQ(PageElement::GetPictureDecodeCount() - decodesBefore, 2);
    EXPECT_EQ(book->GetPictureCache().GetHeldCount(), 2);

    // Clearing the book lets its pictures go.
    book->ClearMemory();
    EXPECT_EQ(book->GetPictureCache().GetHeldCount(), 0);
    EXPECT_EQ(book->GetPictureCache().GetHeldBytes(), 0u);
}

TEST(PictureDecodeTest, TheCacheHoldsAtMostItsBudget)
{
    PictureCache cache;
    const QRectF box(0.0, 0.0, 1024.0, 1024.0);
    const int decodesBefore = PageElement::GetPictureDecodeCount();
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 20; ++i)
    {
        QImage image(1100, 1100, QImage::Format_ARGB32);
        // Red runs from 0 to 190 in steps of 10, so each picture has bytes of its own and its
        // colour tells whether the cache returned the right one.
        image.fill(QColor(i * 10, 0, 0));
        pictures.push_back(pngOf(image));
        const QImage decoded = cache.Get(pictures.back(), box);
        ASSERT_EQ(decoded.size(), QSize(1024, 1024));
        EXPECT_EQ(decoded.pixelColor(5, 5), QColor(i * 10, 0, 0));
        // Checked after each picture, so the budget has to hold while the cache fills and not just
        // at the end.
        EXPECT_LE(cache.GetHeldBytes(), PictureCache::ByteBudget);
    }
    EXPECT_EQ(PageElement::GetPictureDecodeCount() - decodesBefore, 20);
    // At four bytes a pixel a 1024 x 1024 picture takes 4 MiB, and twenty would take 80 MiB. A
    // count below 20 shows that some were let go to stay within the budget.
    EXPECT_LT(cache.GetHeldCount(), 20);
    // The most recent is still held; the first was let go and comes anew.
    cache.Get(pictures.back(), box);
    EXPECT_EQ(PageElement::GetPictureDecodeCount() - decodesBefore, 20);
    EXPECT_EQ(cache.Get(pictures.front(), box).pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(PageElement::GetPictureDecodeCount() - decodesBefore, 21);
}

// Pictures that the readers refuse or mend are decoded without a word from
// Qt's readers on the standard error, and refused or shown as they were; Qt
// and the C library are heard as before. (libpng's own error lines, which it
// writes straight on the C stream stderr, are left out of the comparison.)
TEST(PictureDecodeTest, PicturesAreDecodedWithoutAWordFromTheReadersOnTheStandardError)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    };
    std::vector<std::uint8_t> truncated = gradientPng(64, 48);
    // The signature and the header chunk take 8 + 25 = 33 bytes, so the sides can be read, but the
    // 27 bytes left are too few for the pixels.
    truncated.resize(60);
    const Case cases[] = {
        {"a PNG with a bad header", pngHeaderOnly(0, 5), false},
        {"a PNG claiming 70000 pixels a side, without pixels", pngHeaderOnly(70000, 70000), false},
        {"a truncated PNG", truncated, false},
        {"a JPEG claiming 65535 pixels a side", hugeJpeg(), false},
        {"a BMP claiming 70000 pixels a side", bmpHeaderOnly(70000, 70000), false},
        {"an XPM with missing pixels",
         bytesOf("/* XPM */\nstatic char *x[] = {\n\"4 2 1 1\",\n\"a c #ff0000\",\n\"aa\",\n\"aaaa\"};\n"), true},
        {"a good PNG", gradientPng(8, 6), true},
    };
    // Created after the cases, so that anything written while their pictures are encoded stays out
    // of the captured text.
    StandardErrorCapture standardError;
    for (const Case& c : cases)
    {
        // Each picture is decoded both whole and into a box, and both ways must agree on whether
        // it can be shown.
        EXPECT_EQ(!PageElement::DecodeImageBytes(c.bytes).isNull(), c.decodes) << c.name;
        EXPECT_EQ(!PageElement::DecodeImageBytes(c.bytes, QRectF(0.0, 0.0, 20.0, 10.0)).isNull(), c.decodes)
            << c.name;
    }
    qWarning("Qt is heard");
    std::fprintf(stderr, "and so is the C library\n");
    // The text is compared whole, so one extra line from a reader fails the test, and so does a
    // message output left muted after a decode.
    EXPECT_EQ(withoutLibpngErrors(standardError.Text()), "Qt is heard\nand so is the C library\n");
}

// A picture of the tests' own format (below) whose reader holds the decode
// open: while it is open, another thread writes on the standard error, and
// every line it writes is there; the reader's own complaint is not.
TEST(PictureDecodeTest, WhatAnotherThreadWritesWhileAPictureIsDecodedIsKept)
{
    // Runs inside the reader's read(). The join makes sure that both lines are written before the
    // decode can go on.
    WhileHeldPictureIsRead = [] {
        std::thread([] {
            std::fprintf(stderr, "written by another thread\n");
            // Puts the first line out before Qt writes the second, as the expected text depends on
            // their order.
            std::fflush(stderr);
            qWarning("warned by another thread");
        }).join();
    };
    const int readBefore = HeldPicturesRead;
    StandardErrorCapture standardError;
    const QImage decoded = PageElement::DecodeImageBytes(bytesOf(QByteArray(kHeldPictureMagic)));
    const std::string written = standardError.Text();
    // Emptied so that a later read of this format does not start the thread again.
    WhileHeldPictureIsRead = nullptr;
    EXPECT_TRUE(decoded.isNull());
    // Separates two failures that would both leave the text wrong: a reader that was not used, and
    // lines that were lost.
    EXPECT_EQ(HeldPicturesRead - readBefore, 1) << "the held picture was not read by its own reader";
    EXPECT_EQ(written, "written by another thread\nwarned by another thread\n");
}

// Qt's readers are heard only when QT_LOGGING_RULES turns them on. Logging
// rules are read as a program starts: each case runs in a child process of
// this test program, started with the rules in its environment.
TEST(PictureDecodeTest, TheReadersAreHeardOnlyWhenTheEnvironmentTurnsThemOn)
{
    using ::testing::HasSubstr;
    using ::testing::Not;
    // This style starts the test program anew for each child, so Qt reads the rules from the
    // environment set below. A plain fork would inherit the logging state of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        const char* rules; // null: none in the environment
        bool jpegHeard;
        bool xpmHeard;
    };
    const Case cases[] = {
        {"no rules", nullptr, false, false},
        {"all the readers on", "qt.gui.imageio*=true", true, true},
        {"the JPEG reader on", "qt.gui.imageio.jpeg=true", true, false},
        {"another category on", "qt.gui.painting=true", false, false},
    };
    const std::vector<std::uint8_t> jpeg = hugeJpeg();
    const std::vector<std::uint8_t> xpm =
        bytesOf("/* XPM */\nstatic char *x[] = {\n\"4 2 1 1\",\n\"a c #ff0000\",\n\"aa\",\n\"aaaa\"};\n");
    const char* const previous = std::getenv("QT_LOGGING_RULES");
    // Copied because setenv may invalidate the pointer that getenv returned. An unset variable is
    // kept apart from an empty one, so that it can be unset again at the end.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.rules)
            setenv("QT_LOGGING_RULES", c.rules, 1);
        else
            unsetenv("QT_LOGGING_RULES");
        // The return type is spelled out because HasSubstr and Not give different types, which a
        // lambda could not deduce as one.
        const auto heard = [](bool isHeard, const char* text) -> ::testing::Matcher<const std::string&> {
            if (isHeard)
                return HasSubstr(text);
            return Not(HasSubstr(text));
        };
        // The child decodes one picture that is refused and one that is mended, then ends with
        // _Exit, which need not flush the C streams, hence the fflush before it. The program's own
        // warning is expected in every case, which shows that silence from the readers is not
        // silence from Qt as a whole.
        EXPECT_EXIT(
            {
                PageElement::DecodeImageBytes(jpeg);
                PageElement::DecodeImageBytes(xpm);
                qWarning("the program's own warning");
                std::fflush(stderr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0),
            ::testing::AllOf(heard(c.jpegHeard, "Maximum supported image dimension"),
                             heard(c.xpmHeard, "XPM pixels missing"), HasSubstr("the program's own warning")));
    }
    // Puts the environment back as it was, since later tests run in this same process.
    if (saved)
        setenv("QT_LOGGING_RULES", saved->c_str(), 1);
    else
        unsetenv("QT_LOGGING_RULES");
}

#include "PictureDecodeTest.moc"
