#pragma once
// Writes a whole page into a PNG image, one image pixel per page pixel, with
// a margin around everything the page draws. The page is rendered in tiles
// of at most 2048 x 2048 pixels that are put together into one image buffer.
// A page of more than 104,857,600 pixels is offered as a crop of at most
// 10000 x 10000 pixels from the bottom-left corner of the editor's view.
//
// Page coordinates reach far beyond 32 bits once multiplied: the area and the
// tile positions are 64-bit, and tiles whose bounds do not fit the renderer's
// int arguments are refused, never wrapped.
#include "BaseEngine/PageTileRenderer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class Page;

class PageImageExporter
{
public:
    PageImageExporter() = delete;

    static constexpr int Margin = 20;
    static constexpr int TileSide = 2048;
    static constexpr std::int64_t MaxPixels = 100LL * 1024 * 1024;
    static constexpr int MaxCropSide = 10000;

    // An image area in whole page pixels, bounds inclusive (y up).
    struct Area
    {
        std::int64_t Left = 0;
        std::int64_t Right = 0;
        std::int64_t Bottom = 0;
        std::int64_t Top = 0;

        std::int64_t Width() const { return Right - Left + 1; }
        std::int64_t Height() const { return Top - Bottom + 1; }
        // More than MaxPixels pixels (the product taken only once it cannot overflow).
        bool IsTooBig() const
        {
            return Width() > MaxPixels || Height() > MaxPixels || Width() * Height() > MaxPixels;
        }
    };

    enum class Outcome
    {
        EXPORTED,      // the file was written
        DECLINED,      // the crop offer was declined; nothing was written
        EXPORT_FAILED, // the image could not be made; nothing was written
        SAVE_FAILED,   // the image was made but the file could not be written
    };

    // The bounds of the elements and of everything the editor draws of the
    // page beyond them (labels, connections, arrows; RenderEngine::
    // FindDrawnBox) with the margin, truncated to whole pixels; an empty page
    // gives (-20, -10) to (30, 20). Nothing when a bound is not a finite
    // number.
    static std::optional<Area> FindImageArea(Page& page);
    // The crop offered for a page that is too big: at most 10000 x 10000
    // pixels (never more than the whole area) whose bottom-left pixel is one
    // left of and below the view's bottom-left corner. Nothing when the
    // corner is not a finite number.
    static std::optional<Area> CropArea(const Area& whole, double originX, double originY);
    // Every tile of the area can be handed to the renderer: its bounds and
    // the edges one past them are ints.
    static bool FitsRenderCall(const Area& area);
    // Renders the area tile by tile, column by column from the left and in a
    // column from the top down, into image (Width() x Height() pixels, top
    // row first). False, with the image partly written, when a tile fails.
    static bool AssembleTiles(const Area& area, PageTileRenderer& renderer,
                              const PageTileRenderer::Background& background, std::uint8_t* image);

    // The whole export with its questions and messages: area (or crop offer),
    // image buffer, tiles, PNG file. originX and originY are the page
    // coordinates of the view's bottom-left corner.
    static Outcome Export(Page& page, const std::string& fileName, bool isTransparent, PageTileRenderer& renderer,
                          double originX, double originY);
    // The export of Page::ExportToImage: the hidden render window draws the
    // tiles and the crop starts at the editor's view.
    static Outcome ExportWithHiddenRenderWindow(Page& page, const std::string& fileName, bool isTransparent);

    // Test seam: image buffers of more bytes than this fail to allocate, as
    // on a machine short of memory. 0 restores the default (no limit).
    static void SetImageAllocationLimit(std::size_t bytes);
};
