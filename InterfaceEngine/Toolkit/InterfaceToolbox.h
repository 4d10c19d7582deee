#pragma once
// Process-wide services of the window toolkit: text conversion between UTF-8
// (the program's own encoding) and UTF-16, built-in resources, polygons and
// texts drawn into 32-bit ARGB bitmaps (tile pictures, element and label
// textures, the video's beginning text), texture upload and PNG saving.
//
// Bitmaps are QImage values in Format_ARGB32 (non-premultiplied; in memory each
// pixel is blue, green, red, alpha; rows run top to bottom). A QImage is
// implicitly shared, so it is returned by value and the caller owns it; a null
// QImage means nothing could be made (a size of 0, or beyond the limits below).
// Polygons given here use page-style coordinates with y pointing up: a point
// (x, y) is drawn at (x, height - y) of the bitmap.
//
// The themed message box has its own header (InterfaceEngine/Toolkit/MessageBox.h).
// This header includes no Qt widget header.
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TalvermindColor;
class TalvermindBrush;
class PageElementFormat;
class HyperConnectionBranch;

class InterfaceToolbox
{
public:
    InterfaceToolbox() = delete;

    // Bitmaps are made no larger than this on either side, and with no more
    // pixels than kMaxBitmapPixels (4096 x 4096, the largest video frame);
    // larger requests give a null image.
    static constexpr int kMaxBitmapSide = 8192;
    static constexpr std::int64_t kMaxBitmapPixels = 4096LL * 4096LL;

    // ---- Text conversions ----
    // The text ends at its first NUL character. Invalid UTF-8 (stray or
    // truncated sequences, overlong forms, surrogates, values above U+10FFFF)
    // becomes U+FFFD, one per maximal invalid subsequence; nothing is read
    // outside the given text.
    static std::u16string Utf8ToWideString(std::string_view text);
    // The same, copied with its NUL terminator into a new array.
    static std::unique_ptr<char16_t[]> Utf8ToWideCharArray(std::string_view text);
    // Ends at the first NUL; an unpaired surrogate becomes U+FFFD.
    static std::string WideStringToUtf8(std::u16string_view text);
    // The number of UTF-16 units of Utf8ToWideString(text): a character
    // outside the basic plane counts 2.
    static std::uint64_t Utf8WideStringLength(std::string_view text);

    // ---- Built-in resources (Qt resources) ----
    // PNG resource `id` lives at ":/png/<id>.png"; the sample document `id` at
    // ":/sample/<id>.tbx".
    static std::string PngResourcePath(int id);
    static std::string SampleResourcePath(int id);
    // The decoded image in Format_ARGB32, or a null image when it is missing.
    static QImage PngResourceToHBitmap(int id);
    // The resource's bytes followed by NUL bytes (a NUL right after the last
    // byte), or null when the resource is missing.
    static std::unique_ptr<char[]> SampleResourceToBuffer(int id);

    // ---- Bitmaps ----
    // A transparent width x height bitmap with the polygon (x, y pairs, winding
    // rule) filled in the colour, or opaque white without one.
    static QImage ConvertPolygonToBitmap(const std::vector<double>& polygon, int width, int height,
                                         const TalvermindColor* color);
    // A transparent width x height bitmap with each polygon in turn filled with
    // the brush (overlaps are painted once per polygon). A missing second
    // colour paints as the first; a brush without a first colour paints nothing.
    static QImage ConvertPolygonToBitmap(const std::vector<std::vector<double>>& polygons, int width,
                                         int height, const TalvermindBrush* brush);
    // Tile captions and the video's beginning text: "Arial" at the panel font
    // size (48 pixels for the beginning text), centred, wrapped in the bitmap;
    // white text on transparent, or, for the beginning text, black text
    // (unless a colour is given) on opaque white, vertically centred.
    static QImage ConvertTextToBitmap(std::string_view text, int width, int height,
                                      const TalvermindColor* color, bool isBeginningText);
    // Element texts: a textureWidth x textureHeight texture filled with the
    // format's background brush and the text laid out in the text area
    // width x height (for a folder, below its 30-pixel tab strip, which keeps
    // the brush's first colour). Text in the colour, or white without one.
    static QImage ConvertTextToBitmapTexture(std::string_view text, double width, double height,
                                             int textureWidth, int textureHeight, float fontSize,
                                             const TalvermindColor* color, const PageElementFormat* format,
                                             bool isFolder);
    // Connection labels: measures the text in the branch's label style, tells
    // the branch its size (SetLabelSize) and draws the text into a bitmap of
    // the branch's label texture size, black on pages with black borders and
    // connections, white otherwise.
    static QImage ConvertLabelToBitmapTexture(std::string_view text, float fontSize,
                                              HyperConnectionBranch* branch);
    // Only the measuring and SetLabelSize of ConvertLabelToBitmapTexture
    // (the same size), without drawing.
    static void MeasureLabel(std::string_view text, float fontSize, HyperConnectionBranch* branch);
    // The size MeasureLabel finds for a text in a label font: the widest
    // line's text width and the lines' height, each at most the measuring
    // square's side. A text that is one line in the font alone is measured
    // with the font's metrics, which give the same size as a full layout;
    // fullLayout lays every text out.
    static QSizeF MeasureLabelText(std::string_view text, float fontSize, bool isBold, bool isItalic,
                                   bool isUnderline, bool isStrikethrough, bool fullLayout);

    // ---- Textures (no-ops without a current OpenGL context) ----
    // Uploads the bitmap into the texture (clamped edges, linear filters).
    static void UploadBitmapToTexture(unsigned int texture, const QImage& bitmap);
    // A new texture holding the bitmap; 0 without a current context.
    static unsigned int CreateTexture(const QImage& bitmap);

    // ---- Files ----
    // The buffer holds height rows of width pixels, top row first, each pixel
    // the bytes blue, green, red, alpha. fileName is UTF-8. True only when the
    // whole PNG file was written; otherwise a file of that name stays as it was.
    static bool SaveBufferToPngFile(const std::string& fileName, const std::uint8_t* buffer, int width,
                                    int height);

    // Shows the number as text in a plain message box with an empty caption
    // (a debugging aid; nothing in the program calls it).
    static void NumberMessageBox(double number);
};
