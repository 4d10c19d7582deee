#pragma once
// The editor page's drawn geometry, kept in one vertex buffer across frames.
//
// The editor frame records the page's elements, labels and connections once
// (RenderBatch in its compiling form), in the order the batch draws them, and
// keeps the result here: every filled piece as triangles and every line as
// independent segments, each vertex with its colour and texture coordinate.
// Later frames that show the same page in the same state (the key below) draw
// the buffer with a few calls instead of sending every vertex again. Runs of
// items that lie wholly outside the view are skipped.
//
// The buffer belongs to the context that was current when it was made: it is
// only used, and only deleted, while that context is current. No OpenGL
// header here.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// What the kept geometry was built from.
struct PageGeometryKey
{
    // The context the buffer lives in (OpenGlContext::GetSerial).
    std::uint64_t ContextSerial = 0;
    const void* ThePage = nullptr;
    // The page's geometry version (Page::GetGeometryVersion).
    std::uint64_t Version = 0;
    // The editor state and element properties read each frame.
    std::uint64_t Signature = 0;
    // The level of detail: 0 full detail (zoom 1 and above), n > 0 for a view
    // of up to 2^n page units per pixel.
    int DetailLevel = 0;

    bool operator==(const PageGeometryKey& other) const
    {
        return ContextSerial == other.ContextSerial && ThePage == other.ThePage && Version == other.Version &&
               Signature == other.Signature && DetailLevel == other.DetailLevel;
    }
    bool operator!=(const PageGeometryKey& other) const { return !(*this == other); }
};

// What a kept frame (the page drawn from the kept geometry over the
// background, before what follows the mouse) was drawn from.
struct PageFrameKey
{
    PageGeometryKey Geometry;
    double Left = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    double Top = 0.0;
    float Background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // GlTextures::GetChangeCount when it was drawn.
    std::uint64_t TextureChanges = 0;

    bool operator==(const PageFrameKey& other) const
    {
        return Geometry == other.Geometry && Left == other.Left && Right == other.Right && Bottom == other.Bottom &&
               Top == other.Top && Background[0] == other.Background[0] && Background[1] == other.Background[1] &&
               Background[2] == other.Background[2] && Background[3] == other.Background[3] &&
               TextureChanges == other.TextureChanges;
    }
};

// One vertex as kept: position, texture coordinate and colour bytes.
struct GeometryVertex
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float U = 0.0f;
    float T = 0.0f;
    std::uint8_t Color[4] = {255, 255, 255, 255};
};

// One draw call: triangles or segments with one texture, line width and
// smoothing, over a run of vertices, with the box of its vertices (grown by
// the reach of its lines) for skipping it when it is out of view.
struct GeometryCommand
{
    bool IsLine = false;
    bool Textured = false;
    bool Smooth = true;
    unsigned int Texture = 0;
    float Width = 1.0f;
    std::size_t First = 0;
    std::size_t Count = 0;
    double MinX = 0.0;
    double MinY = 0.0;
    double MaxX = 0.0;
    double MaxY = 0.0;
};

// One recorded item of the kept geometry, in the order the page recorded
// it: a digest of what it draws (its vertices as kept, texture, kind, line
// width and smoothing) and the box of the pixels it may touch.
struct GeometryItem
{
    std::uint64_t Digest = 0;
    // Its vertices in the buffer.
    std::size_t First = 0;
    std::size_t Count = 0;
    double MinX = 0.0;
    double MinY = 0.0;
    double MaxX = 0.0;
    double MaxY = 0.0;
};

// Where one texture lies in the atlas: atlas coordinate = (U0 + u * UScale,
// T0 + t * TScale) for the texture's coordinate (u, t).
struct AtlasCell
{
    double U0 = 0.0;
    double T0 = 0.0;
    double UScale = 1.0;
    double TScale = 1.0;
};

// A texture to copy into the atlas: only its part from (0, 0) to (MaxU,
// MaxT) in texture coordinates is used.
struct AtlasRequest
{
    unsigned int Texture = 0;
    double MaxU = 1.0;
    double MaxT = 1.0;
};

class RenderPageGeometry
{
public:
    RenderPageGeometry() = delete;

    // Zoomed out, every texture a page shows (element texts, labels) would be
    // bound once per frame, which costs the software rasteriser far more than
    // drawing them. Copies the used parts of the textures, each shrunk by
    // shrink (a power of two), into one atlas texture kept with the geometry,
    // and tells each texture's cell. Textures that do not fit, or have no
    // content, get no cell. Needs framebuffer objects; false (and no atlas)
    // without them. Restores the framebuffer, viewport, matrices and the state
    // it changes.
    //
    // The atlas is kept from one call to the next for the same context,
    // level of detail and shrink: a texture whose content
    // (GlTextures::GetTextureChange) and used part are unchanged keeps its
    // cell as it is, a new or changed one is drawn into its cell (or another
    // free one), and the cells of textures no longer asked for are freed. Only
    // when a cell finds no room, or the context or the level changed, is the
    // atlas made anew. When the atlas, at its largest, cannot hold every
    // texture, those that find no room get no cell and are remembered: while
    // they stay as they were the atlas is kept, and a new or changed texture
    // without room joins them rather than making the atlas anew.
    static bool BuildAtlas(const std::vector<AtlasRequest>& requests, int detailLevel, int shrink,
                           std::unordered_map<unsigned int, AtlasCell>& cells, unsigned int& atlas);
    // Atlases made anew, and cells drawn into an atlas (tests and benchmarks).
    static std::size_t GetAtlasBuildCount() { return atlasBuilds_; }
    static std::size_t GetAtlasCellDrawCount() { return atlasCellDraws_; }

    // True when the kept geometry was built for this key (and its buffer is usable).
    static bool Matches(const PageGeometryKey& key);
    // Whether frames drawn in the context of that serial may keep geometry:
    // not while another context that still exists holds the kept buffer and
    // atlas (they are freed only in their own context).
    static bool CanKeepFor(std::uint64_t contextSerial);
    // Replaces the kept geometry: uploads the vertices into the buffer. The
    // items (in recording order) tell where the new geometry differs from
    // the one before: when the kept frame shows the one before, the boxes of
    // the items that are not in both, in the same order, are remembered for
    // DrawKeptFrameChanges.
    static void Store(const PageGeometryKey& key, const std::vector<GeometryVertex>& vertices,
                      std::vector<GeometryCommand> commands, std::vector<GeometryItem> items = {});
    // Draws the kept geometry, skipping commands wholly outside the page
    // rectangle (with byItem, the items of a command wholly outside it too).
    // Leaves texturing off, no buffer bound and line smoothing as it was.
    static void Draw(double left, double right, double bottom, double top, bool byItem = false);
    // The editor redraws continuously: while neither the page nor the view
    // changes, its frames are the same. DrawKeptFrame copies the frame kept
    // for this key (and the current framebuffer, viewport and line
    // smoothing) into the viewport and tells whether it did; KeepFrame keeps
    // a copy of what the viewport shows now (the frame just drawn) for the
    // key. Both need framebuffer objects and do nothing without them.
    static bool DrawKeptFrame(const PageFrameKey& key);
    static void KeepFrame(const PageFrameKey& key);
    // When the kept frame shows the same view of the geometry stored just
    // before the current one (the same key but for the geometry), copies it
    // and draws again, over the background, only the pixels of the items
    // that differ, each clipped to its place; those pixels come out as a
    // whole frame would draw them, every other pixel is the same in both.
    // Tells whether it did (not when the changes cover most of the view).
    static bool DrawKeptFrameChanges(const PageFrameKey& key);
    // How often a kept frame was drawn with its changes (tests and benchmarks).
    static std::size_t GetChangedFrameDrawCount() { return changedFrameDraws_; }
    // How often a kept frame was drawn (tests and benchmarks).
    static std::size_t GetKeptFrameDrawCount() { return keptFrameDraws_; }

    // Forgets the kept geometry; the buffer is deleted when its context is current.
    static void Clear();

    // How often geometry was stored (tests and benchmarks).
    static std::size_t GetBuildCount() { return buildCount_; }
    static std::size_t GetCommandCount() { return commands_.size(); }

private:
    static PageGeometryKey key_;
    static bool valid_;
    static unsigned int buffer_;
    static unsigned int atlas_;
    static std::uint64_t atlasContext_;
    static std::size_t atlasBuilds_;
    static std::size_t atlasCellDraws_;
    static void deleteAtlas();
    // The kept frame: a texture in a framebuffer, its size and what it shows.
    static unsigned int frameTexture_;
    static unsigned int frameBuffer_;
    static int frameWidth_;
    static int frameHeight_;
    static std::uint64_t frameContext_;
    static bool frameValid_;
    static PageFrameKey frameKey_;
    static int frameTarget_[6];
    static std::size_t keptFrameDraws_;
    // The items of the kept geometry, and the boxes where it differs from the
    // geometry of the kept frame (Changed holds them while ChangedFrom, the
    // kept frame's geometry, is the one they were found against).
    static std::vector<GeometryItem> items_;
    // The same items in the order of their vertices.
    static std::vector<GeometryItem> itemsDrawn_;
    static std::vector<GeometryItem> changed_;
    static bool changedValid_;
    static PageGeometryKey changedFrom_;
    // The atlas's counters when the kept frame was drawn: a frame drawn
    // since the atlas changed is not patched.
    static std::size_t frameAtlasBuilds_;
    static std::size_t frameAtlasCellDraws_;
    static std::size_t changedFrameDraws_;
    static void deleteFrame();
    // Copies the kept frame into the drawing target (currentTarget's values).
    static void copyKeptFrame(const int* target);
    static void releaseBuffer();
    static std::vector<GeometryCommand> commands_;
    static std::size_t buildCount_;
};
