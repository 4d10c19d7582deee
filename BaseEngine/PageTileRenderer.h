#pragma once
// Renders rectangles of a page, one page pixel per image pixel, for the page
// image export. The program's renderer draws them off screen in the hidden
// render window; tests give their own.
#include <cstdint>
#include <memory>

class PageTileRenderer
{
public:
    // Background of a tile: colour bytes as 0..255, alpha as 0..1.
    struct Background
    {
        float R = 0.0f;
        float G = 0.0f;
        float B = 0.0f;
        float A = 1.0f;
    };

    virtual ~PageTileRenderer() = default;

    // Prepares for tiles of up to side x side pixels; false when it cannot.
    // End follows every successful Begin.
    virtual bool Begin(int side) = 0;
    // The pixels of the page rectangle whose inclusive pixel bounds are
    // left..right and bottom..top (page coordinates, y up): width x height
    // pixels of the bytes blue, green, red, alpha, first row the top one.
    // Null when the tile cannot be rendered.
    virtual std::unique_ptr<std::uint8_t[]> RenderTile(int left, int right, int bottom, int top, int width,
                                                       int height, const Background& background) = 0;
    virtual void End() = 0;
};
