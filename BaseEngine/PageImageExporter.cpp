/*
 * Turns a page into one top-down pixel buffer and hands that to the PNG writer. Export drives the
 * order: FindImageArea measures the page, CropArea replaces an area over the pixel limit once the
 * user agrees, and AssembleTiles fills the buffer through a PageTileRenderer between Begin and
 * End. A failing step ends the export with a message and an Outcome. Bounds are inclusive and
 * 64-bit until FitsRenderCall has shown that they can be narrowed to int. The only state kept
 * between calls is the allocation limit.
 */
#include "BaseEngine/PageImageExporter.h"

#include "BaseEngine/Page.h"
#include "BaseEngine/TalvermindColor.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The 10000x10000 is written out here, so it must be changed together with MaxCropSide.
const char* const kTooBigText = "Whole page is too big for exporting to image,\r\n"
                                "Instead, do you want to export an at most 10000x10000 image from bottom left "
                                "corner of current view?\r\n";
const char* const kExportFailedText = "Error in exporting to image";
const char* const kSaveFailedText = "Error in saving the exported image";
const char* const kSuccessText = "Exported to image successfully";

// Zero means no limit; a value set once stays in force for later exports.
std::size_t imageAllocationLimit = 0;

// Page coordinates are far below this; larger values (or a view panned that
// far) are held here so the area's sizes never overflow.
constexpr double kCoordinateLimit = 4503599627370496.0; // 2^52

// Drops the fraction toward zero, so 30.9 gives 30 and -20.7 gives -20. The clamp comes before the
// cast because converting a double outside the int64 range is undefined.
std::optional<std::int64_t> wholePixel(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

bool fitsInt(std::int64_t value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

void showMessage(const char* text, const char* caption)
{
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::OK);
}

// The hidden render window draws the tiles through the render engine.
class HiddenRenderWindowTiles : public PageTileRenderer
{
public:
    explicit HiddenRenderWindowTiles(Page* page) : page_(page) {}

    bool Begin(int side) override
    {
        // An unset hook counts as a failed Begin, so the export ends with an error message instead
        // of calling an empty target.
        return InterfaceHooks::ActivateHiddenRenderWindow && InterfaceHooks::ActivateHiddenRenderWindow(side, side);
    }

    std::unique_ptr<std::uint8_t[]> RenderTile(int left, int right, int bottom, int top, int width, int height,
                                               const Background& background) override
    {
        // The view's edges lie on the pixels' outer edges: pixel p covers p..p + 1,
        // so tiles meet without a seam and one page unit is one pixel.
        return RenderEngine::RenderPageToPixelBuffer(page_, left, right + 1, bottom, top + 1, width, height,
                                                     background.R, background.G, background.B, background.A);
    }

    void End() override
    {
        if (InterfaceHooks::DeactivateHiddenRenderWindow)
            InterfaceHooks::DeactivateHiddenRenderWindow();
    }

private:
    // Borrowed: the page must outlive this object.
    Page* page_;
};

// Ends what a successful Begin started, however the tiles are left.
class RendererSession
{
public:
    explicit RendererSession(PageTileRenderer& renderer) : renderer_(renderer) {}
    ~RendererSession()
    {
        if (begun_)
            renderer_.End();
    }
    // Stores the result and returns it. If the renderer's Begin throws, begun_ stays false and the
    // destructor does not call End.
    bool Begin(int side) { return begun_ = renderer_.Begin(side); }

private:
    PageTileRenderer& renderer_;
    bool begun_ = false;
};
}

std::optional<PageImageExporter::Area> PageImageExporter::FindImageArea(Page& page)
{
    // The elements' rectangles, widened to whatever the page draws beyond
    // them (labels, arrows, connections): the renderer tells where it draws.
    auto [minX, maxY] = page.FindLeftTop();
    auto [maxX, minY] = page.FindRightBottom();
    const SceneBox drawn = RenderEngine::FindDrawnBox(&page);
    if (!drawn.IsEmpty() && drawn.IsFinite()) {
        // An elements' bound that is not a number stays one (and fails below).
        const auto lower = [](double bound, double other) {
            return std::isnan(bound) ? bound : std::min(bound, other);
        };
        const auto higher = [](double bound, double other) {
            return std::isnan(bound) ? bound : std::max(bound, other);
        };
        minX = lower(minX, drawn.MinX());
        minY = lower(minY, drawn.MinY());
        maxX = higher(maxX, drawn.MaxX());
        maxY = higher(maxY, drawn.MaxY());
    }
    // y points up, so the margin is added to the top and taken from the bottom.
    const auto left = wholePixel(minX - Margin);
    const auto top = wholePixel(maxY + Margin);
    const auto right = wholePixel(maxX + Margin);
    const auto bottom = wholePixel(minY - Margin);
    // Equal bounds pass, since inclusive bounds that are equal still describe one pixel.
    if (!left || !top || !right || !bottom || *right < *left || *top < *bottom)
        return std::nullopt;
    return Area{*left, *right, *bottom, *top};
}

std::optional<PageImageExporter::Area> PageImageExporter::CropArea(const Area& whole, double originX,
                                                                   double originY)
{
    const auto x = wholePixel(originX);
    const auto y = wholePixel(originY);
    if (!x || !y)
        return std::nullopt;
    Area crop;
    crop.Left = *x - 1;
    crop.Bottom = *y - 1;
    // With the origin at (0, 0) and a whole area of 30000 x 5000, Left and Bottom are -1, Right is
    // -1 + 10000 - 1 = 9998 and Top is -1 + 5000 - 1 = 4998. The final -1 is there because the
    // bounds are inclusive.
    crop.Right = crop.Left + std::min<std::int64_t>(whole.Width(), MaxCropSide) - 1;
    crop.Top = crop.Bottom + std::min<std::int64_t>(whole.Height(), MaxCropSide) - 1;
    return crop;
}

// Right and Top are tested one further because the renderer receives the outer edges, right + 1
// and top + 1, as ints. An area ending at INT_MAX is therefore refused.
bool PageImageExporter::FitsRenderCall(const Area& area)
{
    return area.Width() > 0 && area.Height() > 0 && fitsInt(area.Left) && fitsInt(area.Bottom) &&
           fitsInt(area.Right + 1) && fitsInt(area.Top + 1);
}

bool PageImageExporter::AssembleTiles(const Area& area, PageTileRenderer& renderer,
                                      const PageTileRenderer::Background& background, std::uint8_t* image)
{
    if (!image || !FitsRenderCall(area) || area.IsTooBig())
        return false;
    const std::size_t imageRowBytes = static_cast<std::size_t>(area.Width()) * 4u;
    for (std::int64_t tileLeft = area.Left; tileLeft <= area.Right; tileLeft += TileSide) {
        for (std::int64_t tileTop = area.Top; tileTop >= area.Bottom; tileTop -= TileSide) {
            // Tiles at the right and bottom edges are cut to the area. A width of 5000 from Left
            // -20 gives columns -20..2027, 2028..4075 and 4076..4979, the last 904 pixels wide.
            const std::int64_t tileRight = std::min<std::int64_t>(tileLeft + TileSide - 1, area.Right);
            const std::int64_t tileBottom = std::max<std::int64_t>(tileTop - TileSide + 1, area.Bottom);
            const int tileWidth = static_cast<int>(tileRight - tileLeft + 1);
            const int tileHeight = static_cast<int>(tileTop - tileBottom + 1);
            if (!fitsInt(tileLeft) || !fitsInt(tileRight + 1) || !fitsInt(tileBottom) || !fitsInt(tileTop + 1))
                return false;
            const std::unique_ptr<std::uint8_t[]> tile =
                renderer.RenderTile(static_cast<int>(tileLeft), static_cast<int>(tileRight),
                                    static_cast<int>(tileBottom), static_cast<int>(tileTop), tileWidth, tileHeight,
                                    background);
            if (!tile)
                return false;
            const std::size_t tileRowBytes = static_cast<std::size_t>(tileWidth) * 4u;
            // Page y grows upward while image rows grow downward, so the distance from area.Top is
            // the tile's first row: the second tile down starts at row 2048. Rows are copied
            // singly because a tile's row can be shorter than the image's.
            const std::size_t column = static_cast<std::size_t>(tileLeft - area.Left);
            const std::size_t firstRow = static_cast<std::size_t>(area.Top - tileTop);
            for (int row = 0; row < tileHeight; ++row)
                std::memcpy(image + (firstRow + static_cast<std::size_t>(row)) * imageRowBytes + column * 4u,
                            tile.get() + static_cast<std::size_t>(row) * tileRowBytes, tileRowBytes);
        }
    }
    return true;
}

PageImageExporter::Outcome PageImageExporter::Export(Page& page, const std::string& fileName, bool isTransparent,
                                                     PageTileRenderer& renderer, double originX, double originY)
{
    std::optional<Area> area = FindImageArea(page);
    if (area && area->IsTooBig()) {
        if (MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kTooBigText, "Attention", MessageBox::YES_NO) !=
            MessageBox::ID_YES)
            return Outcome::DECLINED;
        // A corner that is not finite yields no area, and the check below then reports the
        // failure. A crop holds at most 100,000,000 pixels, under the limit of 104,857,600.
        area = CropArea(*area, originX, originY);
    }
    if (!area || !FitsRenderCall(*area) || area->IsTooBig()) {
        showMessage(kExportFailedText, "Error");
        return Outcome::EXPORT_FAILED;
    }

    PageTileRenderer::Background background;
    // A page that returns no colour gets an opaque dark grey; a transparent export clears the
    // colour as well as the alpha.
    if (!isTransparent) {
        if (const TalvermindColor* color = page.GetEditorAnd2dBackgroundColor())
            background = {static_cast<float>(color->R), static_cast<float>(color->G), static_cast<float>(color->B),
                          1.0f};
        else
            background = {73.0f, 73.0f, 73.0f, 1.0f};
    } else {
        background = {0.0f, 0.0f, 0.0f, 0.0f};
    }

    // Up to 400 MiB: a machine short of memory refuses it, and the editor
    // goes on with nothing lost.
    const std::size_t bytes = static_cast<std::size_t>(area->Width()) * static_cast<std::size_t>(area->Height()) * 4u;
    std::unique_ptr<std::uint8_t[]> image;
    if (imageAllocationLimit == 0 || bytes <= imageAllocationLimit)
        image.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!image) {
        showMessage(kExportFailedText, "Error");
        return Outcome::EXPORT_FAILED;
    }

    bool assembled = false;
    try {
        // The session ends with this block, so End runs before any message or the save, also when
        // a tile throws. Without a successful Begin no tile is requested.
        RendererSession session(renderer);
        assembled = session.Begin(TileSide) && AssembleTiles(*area, renderer, background, image.get());
    } catch (...) {
        assembled = false;
    }
    if (!assembled) {
        // The buffer is freed before the message box opens, so it is not held while the user reads
        // the message.
        image.reset();
        showMessage(kExportFailedText, "Error");
        return Outcome::EXPORT_FAILED;
    }

    bool saved = false;
    // A writer that throws is treated like one that returns false. The int casts hold because an
    // area within MaxPixels has no side longer than 104,857,600.
    try {
        saved = InterfaceToolbox::SaveBufferToPngFile(fileName, image.get(), static_cast<int>(area->Width()),
                                                      static_cast<int>(area->Height()));
    } catch (...) {
        saved = false;
    }
    image.reset();
    if (!saved) {
        showMessage(kSaveFailedText, "Error");
        return Outcome::SAVE_FAILED;
    }
    showMessage(kSuccessText, "Successful");
    return Outcome::EXPORTED;
}

PageImageExporter::Outcome PageImageExporter::ExportWithHiddenRenderWindow(Page& page, const std::string& fileName,
                                                                           bool isTransparent)
{
    // The view's corner is read as the export starts; it matters only when the page has to be
    // cropped.
    HiddenRenderWindowTiles renderer(&page);
    return Export(page, fileName, isTransparent, renderer, InteractionEngine::GetOriginX(),
                  InteractionEngine::GetOriginY());
}

void PageImageExporter::SetImageAllocationLimit(std::size_t bytes)
{
    imageAllocationLimit = bytes;
}
