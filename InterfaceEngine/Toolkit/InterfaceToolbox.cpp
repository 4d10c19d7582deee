// Text conversions, resources, bitmaps, textures and PNG saving.
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QRawFont>
#include <QtGui/QGradient>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/FileReplacement.h"
#include "Platform/GlTextures.h"

namespace
{
constexpr char32_t kReplacementCharacter = 0xFFFD;

// ---- UTF-8 / UTF-16 ----

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// Calls sink(codePoint) for each character of the UTF-8 text up to its first
// NUL. An invalid sequence gives one U+FFFD per maximal subpart (the longest
// prefix of a valid sequence, or a single byte), as the Unicode standard
// recommends; nothing past text.size() is read.
template <typename Sink>
void decodeUtf8(std::string_view text, Sink sink)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead == 0)
            return;
        if (lead < 0x80)
        {
            sink(static_cast<char32_t>(lead));
            ++i;
            continue;
        }
        int length = 0;
        char32_t codePoint = 0;
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            codePoint = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                secondLow = 0xA0; // no overlong forms
            else if (lead == 0xED)
                secondHigh = 0x9F; // no surrogates
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0)
                secondLow = 0x90; // no overlong forms
            else if (lead == 0xF4)
                secondHigh = 0x8F; // nothing above U+10FFFF
        }
        else
        {
            sink(kReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t consumed = 1;
        bool valid = true;
        for (int k = 1; k < length; ++k)
        {
            if (i + consumed >= size
                || !isContinuation(bytes[i + consumed], k == 1 ? secondLow : 0x80, k == 1 ? secondHigh : 0xBF))
            {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (bytes[i + consumed] & 0x3F);
            ++consumed;
        }
        sink(valid ? codePoint : kReplacementCharacter);
        i += consumed;
    }
}

void appendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

QString toQString(std::string_view text)
{
    return QString::fromStdU16String(InterfaceToolbox::Utf8ToWideString(text));
}

// ---- Bitmaps ----

// A transparent bitmap to paint on (premultiplied while painting), or a null
// image when the size is empty or beyond the limits.
QImage makeCanvas(int width, int height)
{
    if (width <= 0 || height <= 0 || width > InterfaceToolbox::kMaxBitmapSide
        || height > InterfaceToolbox::kMaxBitmapSide
        || static_cast<std::int64_t>(width) * height > InterfaceToolbox::kMaxBitmapPixels)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    return image;
}

// What the callers get: non-premultiplied ARGB32.
QImage finish(QImage canvas)
{
    if (canvas.isNull())
        return canvas;
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

QColor toQColor(const TalvermindColor& color)
{
    return QColor(color.R, color.G, color.B, color.A);
}

const QColor kOpaqueWhite(255, 255, 255, 255);
const QColor kOpaqueBlack(0, 0, 0, 255);
const QColor kTransparentWhite(255, 255, 255, 0);

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

QPolygonF toBitmapPolygon(const std::vector<double>& polygon, int height)
{
    QPolygonF points;
    points.reserve(static_cast<int>(polygon.size() / 2));
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
    {
        const double x = polygon[i];
        const double y = polygon[i + 1];
        if (!std::isfinite(x) || !std::isfinite(y))
            return QPolygonF();
        points.append(QPointF(x, height - y));
    }
    return points;
}

// A fill: the brush and, for the radial styles, the ellipse outside of which
// nothing is painted.
struct Fill
{
    QBrush Brush;
    std::optional<QRectF> Ellipse;
};

QBrush linearBrush(QPointF from, const QColor& first, QPointF to, const QColor& second)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0.0, first);
    gradient.setColorAt(1.0, second);
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

// The linear styles over a width x height area: LEFT runs from the first
// colour at the right edge to the second at the left, RIGHT the other way; UP
// from the first colour at the bottom to the second at upEnd, DOWN from the
// first at downStart to the second at the bottom.
QBrush linearStyleBrush(GradientStyle style, double width, double height, double upEnd, double downStart,
                        const QColor& first, const QColor& second)
{
    switch (style)
    {
    case GradientStyle::LINEAR_LEFT:
        return linearBrush(QPointF(width, 0), first, QPointF(0, 0), second);
    case GradientStyle::LINEAR_RIGHT:
        return linearBrush(QPointF(0, 0), first, QPointF(width, 0), second);
    case GradientStyle::LINEAR_UP:
        return linearBrush(QPointF(0, height), first, QPointF(0, upEnd), second);
    case GradientStyle::LINEAR_DOWN:
    default:
        return linearBrush(QPointF(0, downStart), first, QPointF(0, height), second);
    }
}

// A gradient from the centre of the ellipse (centre colour) to its outline
// (surround colour).
QBrush radialBrush(const QRectF& ellipse, const QColor& centre, const QColor& surround)
{
    QRadialGradient gradient(QPointF(0.0, 0.0), 1.0);
    gradient.setColorAt(0.0, centre);
    gradient.setColorAt(1.0, surround);
    gradient.setSpread(QGradient::PadSpread);
    QBrush brush(gradient);
    const double rx = std::max(ellipse.width() / 2.0, 1e-6);
    const double ry = std::max(ellipse.height() / 2.0, 1e-6);
    brush.setTransform(QTransform().translate(ellipse.center().x(), ellipse.center().y()).scale(rx, ry));
    return brush;
}

// The brush of tile pictures. Without a first colour there is nothing to paint;
// without a second colour the first serves for both ends of a gradient.
std::optional<Fill> polygonFill(const TalvermindBrush* brush, int width, int height)
{
    if (!brush || !brush->FirstColor)
        return std::nullopt;
    const QColor first = toQColor(*brush->FirstColor);
    const QColor second = brush->SecondColor ? toQColor(*brush->SecondColor) : first;
    const double w = width;
    const double h = height;
    switch (brush->TheGradientStyle)
    {
    case GradientStyle::EMPTY:
        return Fill{QBrush(kTransparentWhite), std::nullopt};
    case GradientStyle::SOLID:
        return Fill{QBrush(first), std::nullopt};
    case GradientStyle::LINEAR_LEFT:
    case GradientStyle::LINEAR_RIGHT:
    case GradientStyle::LINEAR_UP:
    case GradientStyle::LINEAR_DOWN:
        return Fill{linearStyleBrush(brush->TheGradientStyle, w, h, 0.0, 0.0, first, second), std::nullopt};
    case GradientStyle::RADIAL_IN:
    {
        const QRectF ellipse(0, 0, w, h);
        return Fill{radialBrush(ellipse, second, first), ellipse};
    }
    case GradientStyle::RADIAL_OUT:
    default:
    {
        const QRectF ellipse(0, 0, w, h);
        return Fill{radialBrush(ellipse, first, second), ellipse};
    }
    }
}

void setEllipseClip(QPainter& painter, const std::optional<QRectF>& ellipse)
{
    if (!ellipse)
        return;
    QPainterPath path;
    path.addEllipse(*ellipse);
    painter.setClipPath(path, Qt::IntersectClip);
}

// ---- Text ----

// "Arial" (Liberation Sans here) at a size in pixels, which may be fractional:
// the size is given in points at the paint device's DPI.
QFont makeFont(double pixelSize, const QPaintDevice& device, bool bold, bool italic, bool underline,
               bool strikethrough)
{
    QFont font(QStringLiteral("Arial"));
    const double dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96.0;
    const double size = (std::isfinite(pixelSize) && pixelSize > 0.0) ? std::min(pixelSize, 2000.0) : 1.0;
    font.setPointSizeF(size * 72.0 / dpi);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikethrough);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Line feeds, carriage returns and CR LF pairs break lines.
QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Text laid out in a rectangle's width, wrapped at word boundaries (inside a
// word when it is wider than the line).
class TextBlock
{
public:
    TextBlock(const QString& text, const QFont& font, QPaintDevice* device, double width,
              Qt::Alignment horizontal)
        : layout_(withLineBreaks(text), font, device)
    {
        QTextOption option(horizontal);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        const double lineWidth = std::max(0.0, width);
        double y = 0.0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine())
        {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0.0, y));
            y += line.height();
            naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
        }
        layout_.endLayout();
        height_ = y;
    }

    double Height() const { return height_; }
    double NaturalWidth() const { return naturalWidth_; }

    // Draws the block in the rectangle, clipped to it, placed vertically by
    // the alignment (top, centre or bottom).
    void Draw(QPainter& painter, const QRectF& rect, Qt::Alignment vertical, const QColor& color)
    {
        double top = rect.top();
        if (vertical & Qt::AlignVCenter)
            top += (rect.height() - height_) / 2.0;
        else if (vertical & Qt::AlignBottom)
            top += rect.height() - height_;
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setPen(color);
        layout_.draw(&painter, QPointF(rect.left(), top));
        painter.restore();
    }

private:
    QTextLayout layout_;
    double height_ = 0.0;
    double naturalWidth_ = 0.0;
};

void prepareTextPainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void drawText(QPainter& painter, QImage& canvas, std::string_view text, const QFont& font, const QRectF& rect,
              Qt::Alignment horizontal, Qt::Alignment vertical, const QColor& color)
{
    const QString string = toQString(text);
    if (string.isEmpty() || rect.width() <= 0.0 || rect.height() <= 0.0)
        return;
    TextBlock block(string, font, &canvas, rect.width(), horizontal);
    block.Draw(painter, rect, vertical, color);
}
}

// ---------------------------------------------------------------------------
// Text conversions

std::u16string InterfaceToolbox::Utf8ToWideString(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    decodeUtf8(text, [&result](char32_t codePoint) { appendUtf16(result, codePoint); });
    return result;
}

std::unique_ptr<char16_t[]> InterfaceToolbox::Utf8ToWideCharArray(std::string_view text)
{
    const std::u16string wide = Utf8ToWideString(text);
    auto array = std::make_unique<char16_t[]>(wide.size() + 1);
    std::copy(wide.begin(), wide.end(), array.get());
    array[wide.size()] = u'\0';
    return array;
}

std::string InterfaceToolbox::WideStringToUtf8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char16_t unit = text[i];
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF)
        {
            const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10)
                + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            appendUtf8(result, codePoint);
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            appendUtf8(result, kReplacementCharacter);
        }
        else
        {
            appendUtf8(result, unit);
        }
    }
    return result;
}

std::uint64_t InterfaceToolbox::Utf8WideStringLength(std::string_view text)
{
    std::uint64_t length = 0;
    decodeUtf8(text, [&length](char32_t codePoint) { length += codePoint < 0x10000 ? 1 : 2; });
    return length;
}

// ---------------------------------------------------------------------------
// Resources

std::string InterfaceToolbox::PngResourcePath(int id)
{
    return ":/png/" + std::to_string(id) + ".png";
}

std::string InterfaceToolbox::SampleResourcePath(int id)
{
    return ":/sample/" + std::to_string(id) + ".tbx";
}

QImage InterfaceToolbox::PngResourceToHBitmap(int id)
{
    QImage image;
    if (!image.load(QString::fromStdString(PngResourcePath(id)), "PNG"))
        return QImage();
    // The decoded image owns its pixels; make it the program's bitmap format.
    return image.convertToFormat(QImage::Format_ARGB32);
}

std::unique_ptr<char[]> InterfaceToolbox::SampleResourceToBuffer(int id)
{
    QFile file(QString::fromStdString(SampleResourcePath(id)));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(bytes.size()) + 5); // zero-filled
    std::memcpy(buffer.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return buffer;
}

// ---------------------------------------------------------------------------
// Bitmaps

QImage InterfaceToolbox::ConvertPolygonToBitmap(const std::vector<double>& polygon, int width, int height,
                                                const TalvermindColor* color)
{
    QImage canvas = makeCanvas(width, height);
    if (canvas.isNull())
        return canvas;
    const QPolygonF points = toBitmapPolygon(polygon, height);
    if (points.size() >= 3)
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color ? toQColor(*color) : kOpaqueWhite);
        painter.drawPolygon(points, Qt::WindingFill);
    }
    return finish(canvas);
}

QImage InterfaceToolbox::ConvertPolygonToBitmap(const std::vector<std::vector<double>>& polygons, int width,
                                                int height, const TalvermindBrush* brush)
{
    QImage canvas = makeCanvas(width, height);
    if (canvas.isNull())
        return canvas;
    const std::optional<Fill> fill = polygonFill(brush, width, height);
    if (fill)
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill->Brush);
        setEllipseClip(painter, fill->Ellipse);
        for (const std::vector<double>& polygon : polygons)
        {
            const QPolygonF points = toBitmapPolygon(polygon, height);
            if (points.size() >= 3)
                painter.drawPolygon(points, Qt::WindingFill);
        }
    }
    return finish(canvas);
}

QImage InterfaceToolbox::ConvertTextToBitmap(std::string_view text, int width, int height,
                                             const TalvermindColor* color, bool isBeginningText)
{
    QImage canvas = makeCanvas(width, height);
    if (canvas.isNull())
        return canvas;
    QColor textColor = kOpaqueWhite;
    if (color)
        textColor = toQColor(*color);
    else if (isBeginningText)
        textColor = kOpaqueBlack;
    if (isBeginningText)
        canvas.fill(kOpaqueWhite);

    QPainter painter(&canvas);
    prepareTextPainter(painter);
    const double fontSize = isBeginningText ? 48.0 : PrimaryWindow::GetFontSizeWidget();
    const QFont font = makeFont(fontSize, canvas, false, false, false, false);
    drawText(painter, canvas, text, font, QRectF(0, 0, width, height), Qt::AlignHCenter,
             isBeginningText ? Qt::AlignVCenter : Qt::AlignTop, textColor);
    painter.end();
    return finish(canvas);
}

QImage InterfaceToolbox::ConvertTextToBitmapTexture(std::string_view text, double width, double height,
                                                    int textureWidth, int textureHeight, float fontSize,
                                                    const TalvermindColor* color, const PageElementFormat* format,
                                                    bool isFolder)
{
    constexpr double kFolderTab = 30.0;
    QImage canvas = makeCanvas(textureWidth, textureHeight);
    if (canvas.isNull())
        return canvas;
    width = finiteOrZero(width);
    height = finiteOrZero(height);
    const TalvermindBrush* background = format ? format->Background.get() : nullptr;
    const TalvermindColor* firstColor = background ? background->FirstColor.get() : nullptr;

    QPainter painter(&canvas);
    prepareTextPainter(painter);
    painter.setPen(Qt::NoPen);

    // The folder's tab strip keeps the first colour.
    if (isFolder && firstColor)
        painter.fillRect(QRectF(0, 0, textureWidth, textureHeight), toQColor(*firstColor));

    // The text area, also the ellipse of the radial styles.
    const QRectF textRect = isFolder ? QRectF(0, kFolderTab, width, height - kFolderTab) : QRectF(0, 0, width, height);
    const QRectF backgroundRect = isFolder ? QRectF(0, kFolderTab, textureWidth, textureHeight - kFolderTab)
                                           : QRectF(0, 0, textureWidth, textureHeight);
    if (firstColor && backgroundRect.height() > 0.0)
    {
        const QColor first = toQColor(*firstColor);
        const QColor second = background->SecondColor ? toQColor(*background->SecondColor) : first;
        QBrush brush;
        std::optional<QRectF> ellipse;
        switch (background->TheGradientStyle)
        {
        case GradientStyle::EMPTY:
            brush = QBrush(kTransparentWhite);
            break;
        case GradientStyle::SOLID:
            brush = QBrush(first);
            break;
        case GradientStyle::LINEAR_LEFT:
        case GradientStyle::LINEAR_RIGHT:
        case GradientStyle::LINEAR_UP:
        case GradientStyle::LINEAR_DOWN:
            // A folder's vertical gradients start below its tab strip.
            brush = linearStyleBrush(background->TheGradientStyle, width, height, isFolder ? kFolderTab : 0.0,
                                     isFolder ? kFolderTab - 1.0 : 0.0, first, second);
            break;
        case GradientStyle::RADIAL_IN:
        case GradientStyle::RADIAL_OUT:
        default:
        {
            // The radial styles of textures fade to or from white; the area
            // outside the ellipse is filled first (only below a folder's tab).
            const bool inward = background->TheGradientStyle == GradientStyle::RADIAL_IN;
            ellipse = textRect;
            painter.fillRect(backgroundRect, inward ? first : kOpaqueWhite);
            brush = inward ? radialBrush(*ellipse, kOpaqueWhite, first) : radialBrush(*ellipse, first, kOpaqueWhite);
            break;
        }
        }
        painter.save();
        setEllipseClip(painter, ellipse);
        painter.fillRect(backgroundRect, brush);
        painter.restore();
    }

    const QColor textColor = color ? toQColor(*color) : kOpaqueWhite;
    const bool bold = format && format->IsBold;
    const bool italic = format && format->IsItalic;
    const bool underline = format && format->IsUnderline;
    const bool strikethrough = format && format->IsStrikethrough;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (format && format->TheAlignment == PageElementAlignment::CENTER)
        horizontal = Qt::AlignHCenter;
    else if (format && format->TheAlignment == PageElementAlignment::RIGHT)
        horizontal = Qt::AlignRight;
    const QFont font = makeFont(fontSize, canvas, bold, italic, underline, strikethrough);
    drawText(painter, canvas, text, font, textRect, horizontal | Qt::AlignAbsolute, Qt::AlignVCenter, textColor);
    painter.end();
    return finish(canvas);
}

namespace
{
// A label font as measured on the scratch bitmap, with what its texts measured.
struct LabelFont
{
    double Size;
    int Style;
    int Side;
    QFont Font;
    QFontMetricsF Metrics;
    // The font alone, without the fonts that stand in for its missing letters.
    QRawFont Raw;
    // The height of one line of text in this font alone.
    double LineHeight;
    QHash<QString, QSizeF> Measured;
};

// Whether a full layout of the text would be one line of this font alone,
// measured as the font's advance: an upright font (a slanted line's width
// takes in its last letter's overhang), letters of the Latin-1 range that the
// font itself has (others may come from another, higher font), no ligature
// (f before f, i or l), no line breaks, tabs or other control characters, no
// trailing space (a line's width leaves it out), no soft hyphen (shown only
// where a line breaks), a last letter whose ink stays within its advance (a
// line's width takes in the overhang of its last letter) and narrower than
// the line.
bool measureOneLine(const QString& text, const LabelFont& font, QSizeF& size)
{
    if (text.isEmpty() || text.back().isSpace() || (font.Style & 2) != 0)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || c > 0xff || !font.Raw.supportsCharacter(QChar(c)))
            return false;
        if (c == u'f' && i + 1 < text.size() &&
            (text[i + 1] == QLatin1Char('f') || text[i + 1] == QLatin1Char('i') || text[i + 1] == QLatin1Char('l')))
            return false;
    }
    if (!(font.Metrics.rightBearing(text.back()) >= 0.0))
        return false;
    const double width = font.Metrics.horizontalAdvance(text);
    if (!(width < font.Side))
        return false;
    size = QSizeF(width, font.LineHeight);
    return true;
}
}

QSizeF InterfaceToolbox::MeasureLabelText(std::string_view text, float fontSize, bool isBold, bool isItalic,
                                          bool isUnderline, bool isStrikethrough, bool fullLayout)
{
    // Measured on a square scratch bitmap, kept for the next label (nothing
    // is drawn into it).
    const int side = std::max(1, static_cast<int>(256.0 * PrimaryWindow::GetPixelScale()) - 1);
    static QImage scratch;
    static std::vector<std::unique_ptr<LabelFont>> fonts;
    if (scratch.isNull() || scratch.width() != side)
    {
        scratch = makeCanvas(side, side);
        fonts.clear();
    }
    const QString string = toQString(text);
    if (string.isEmpty())
        return QSizeF(0.0, 0.0);
    const int style = (isBold ? 1 : 0) | (isItalic ? 2 : 0) | (isUnderline ? 4 : 0) | (isStrikethrough ? 8 : 0);
    auto measureFully = [&](const QFont& font) {
        TextBlock block(string, font, &scratch, side, Qt::AlignLeft);
        return QSizeF(std::min<double>(block.NaturalWidth(), side), std::min<double>(block.Height(), side));
    };
    if (fullLayout)
        return measureFully(makeFont(fontSize, scratch, isBold, isItalic, isUnderline, isStrikethrough));

    LabelFont* font = nullptr;
    for (const auto& candidate : fonts)
        if (candidate->Size == fontSize && candidate->Style == style && candidate->Side == side)
            font = candidate.get();
    if (!font)
    {
        const QFont made = makeFont(fontSize, scratch, isBold, isItalic, isUnderline, isStrikethrough);
        TextBlock one(QStringLiteral("X"), made, &scratch, side, Qt::AlignLeft);
        fonts.push_back(std::unique_ptr<LabelFont>(
            new LabelFont{fontSize, style, side, made, QFontMetricsF(made, &scratch), QRawFont::fromFont(made), one.Height(), {}}));
        font = fonts.back().get();
    }
    const auto found = font->Measured.constFind(string);
    if (found != font->Measured.constEnd())
        return *found;
    QSizeF size;
    if (!measureOneLine(string, *font, size))
        size = measureFully(font->Font);
    // Labels repeat (the same few words on many branches); the memory stays small.
    if (font->Measured.size() >= 4096)
        font->Measured.clear();
    font->Measured.insert(string, size);
    return size;
}

void InterfaceToolbox::MeasureLabel(std::string_view text, float fontSize, HyperConnectionBranch* branch)
{
    if (!branch)
        return;
    const QSizeF size = MeasureLabelText(text, fontSize, branch->LabelIsBold, branch->LabelIsItalic,
                                         branch->LabelIsUnderline, branch->LabelIsStrikethrough, false);
    branch->SetLabelSize(static_cast<int>(1.0 + size.width()), static_cast<int>(1.0 + size.height()));
}

QImage InterfaceToolbox::ConvertLabelToBitmapTexture(std::string_view text, float fontSize,
                                                     HyperConnectionBranch* branch)
{
    if (!branch)
        return QImage();
    MeasureLabel(text, fontSize, branch);

    QImage canvas = makeCanvas(branch->GetLabelTextureWidth(), branch->GetLabelTextureHeight());
    if (canvas.isNull())
        return canvas;
    // Black on pages with black borders and connections, white otherwise.
    const Page* page = branch->GetPage();
    const bool blackText = page && page->GetIsBlackBordersAndConnections();
    QPainter painter(&canvas);
    prepareTextPainter(painter);
    const QFont font = makeFont(fontSize, canvas, branch->LabelIsBold, branch->LabelIsItalic,
                                branch->LabelIsUnderline, branch->LabelIsStrikethrough);
    drawText(painter, canvas, text, font, QRectF(0, 0, branch->GetLabelWidth(), branch->GetLabelHeight()),
             Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignBottom, blackText ? kOpaqueBlack : kOpaqueWhite);
    painter.end();
    return finish(canvas);
}

// ---------------------------------------------------------------------------
// Textures

void InterfaceToolbox::UploadBitmapToTexture(unsigned int texture, const QImage& bitmap)
{
    if (texture == 0 || bitmap.isNull())
        return;
    const QImage pixels = (bitmap.format() == QImage::Format_ARGB32
                           || bitmap.format() == QImage::Format_ARGB32_Premultiplied)
        ? bitmap
        : bitmap.convertToFormat(QImage::Format_ARGB32);
    GlTextures::UploadBgra(texture, pixels.constBits(), pixels.width(), pixels.height(),
                           static_cast<int>(pixels.bytesPerLine() / 4));
}

unsigned int InterfaceToolbox::CreateTexture(const QImage& bitmap)
{
    const unsigned int texture = GlTextures::Generate();
    UploadBitmapToTexture(texture, bitmap);
    return texture;
}

// ---------------------------------------------------------------------------
// Files

namespace
{
// Hands what is written on to the target. Qt's PNG writer leaks its row
// buffer when a write fails part-way, so it is never told: the first failure
// is kept, what comes after it is dropped, and the caller asks HasFailed.
class FailureKeepingDevice : public QIODevice
{
public:
    explicit FailureKeepingDevice(QIODevice& target) : target_(target) { open(QIODevice::WriteOnly); }
    bool HasFailed() const { return failed_; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!failed_ && target_.write(data, size) != size)
            failed_ = true;
        return size;
    }

private:
    QIODevice& target_;
    bool failed_ = false;
};
}

bool InterfaceToolbox::SaveBufferToPngFile(const std::string& fileName, const std::uint8_t* buffer, int width,
                                           int height)
{
    if (!buffer || width <= 0 || height <= 0 || fileName.empty())
        return false;
    if (static_cast<std::int64_t>(width) * 4 > INT_MAX)
        return false;
    // The pixels are used in place: blue, green, red, alpha is ARGB32 in memory.
    const QImage image(buffer, width, height, width * 4, QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    // Written as documents are: a failed or short write leaves the file the
    // image was to replace as it was.
    return FileReplacement::Write(fileName, [&image](QIODevice& file) {
        FailureKeepingDevice device(file);
        QImageWriter writer(&device, "png");
        return writer.write(image) && !device.HasFailed();
    });
}

void InterfaceToolbox::NumberMessageBox(double number)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::number(number), QMessageBox::Ok);
    box.exec();
}
