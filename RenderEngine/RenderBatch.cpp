/*
 * Collects fills and lines and draws them with few OpenGL state changes, without altering the
 * picture. Between Begin and End, Fill and Line store items that wait in two queues, one for each
 * kind; a queue is drawn early only when a new item of the other kind may touch it. BeginCompile
 * and EndCompile use the same queues, but note the drawing order and turn it into vertices and
 * commands for RenderPageGeometry. Outside a recording, calls go straight to OpenGL, and during a
 * measurement they only grow a box. All modes share one state object and the static flags, so they
 * cannot be nested.
 */
#include "RenderEngine/RenderBatch.h"

#include <GL/glew.h>

#include "RenderEngine/SceneBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

// True while recording and also while measuring: this is what keeps SetColor, SetLineWidth and
// DisableTexturing from calling OpenGL.
bool RenderBatch::recording_ = false;
bool RenderBatch::enabled_ = true;
double RenderBatch::opacity_ = 1.0;
SceneBox* RenderBatch::drawnBox_ = nullptr;
// Set only between BeginMeasure and EndMeasure. Fill and Line test it before recording_, which is
// true then as well.
SceneBox* RenderBatch::measureBox_ = nullptr;
bool RenderBatch::measureLineWidths_ = false;

namespace
{
// Margins of the overlap test, in view pixels: fills may touch pixels just
// outside their vertices' box; lines reach half their width plus the
// smoothing ramp beyond their points.
constexpr double kFillMarginPixels = 1.5;
// Added to half the line width; both parts are in pixels and are scaled to page units in Line.
constexpr double kLineMarginPixels = 3.0;
// Grid cells of the overlap index, in view pixels; items covering more cells
// than kMaximumCellsPerItem are tested one by one.
constexpr double kCellPixels = 64.0;
// For example 32 by 32 cells, an item about 2048 pixels wide and high. Filing larger ones in every
// cell would cost more than comparing them directly.
constexpr long kMaximumCellsPerItem = 1024;
// Kept geometry: at most this many items share one draw command, so that
// commands stay small enough to be skipped when out of view.
constexpr std::size_t kItemsPerCommand = 48;

// An axis-aligned box with inclusive edges: boxes that merely touch intersect, and infinite edges
// cover the whole plane.
struct Box
{
    double MinX, MinY, MaxX, MaxY;
    bool Intersects(const Box& other) const
    {
        return MinX <= other.MaxX && other.MinX <= MaxX && MinY <= other.MaxY && other.MinY <= MaxY;
    }
};

// One recorded fill or line. Its vertices and pieces are ranges in the shared vectors of
// BatchState; a line has no pieces and uses LineMode. Colour and width are copied in, so later
// changes of the current ones do not affect it.
struct Item
{
    bool IsLine = false;
    unsigned int LineMode = 0;
    bool Textured = false;
    unsigned int Texture = 0;
    std::uint8_t Color[4] = {255, 255, 255, 255};
    float Width = 1.0f;
    bool Smooth = true;
    std::size_t FirstVertex = 0;
    std::size_t VertexCount = 0;
    std::size_t FirstPiece = 0;
    std::size_t PieceCount = 0;
    // Includes the margin for pixels touched outside the vertices, so it serves both the view test
    // and the overlap test.
    Box Bounds{0, 0, 0, 0};
};

// One primitive of a fill. The pieces of an item take their vertices one after another from the
// item's FirstVertex on, so only the count is kept.
struct Piece
{
    unsigned int Mode;
    std::size_t Count;
};

// Items waiting to be drawn, with a grid over their boxes.
class PendingQueue
{
public:
    // The queue is emptied before the size changes, because slots filed under the old cell size
    // would be looked up in the wrong cells.
    void Reset(double cellSize)
    {
        Clear();
        cellSize_ = cellSize;
    }

    bool Empty() const { return items_.empty(); }
    const std::vector<std::size_t>& Items() const { return items_; }

    // Files the item under every cell its box covers. A slot is the position in items_ and boxes_,
    // which grow together.
    void Add(std::size_t itemIndex, const Box& box)
    {
        items_.push_back(itemIndex);
        boxes_.push_back(box);
        const std::size_t slot = boxes_.size() - 1;
        long x0, y0, x1, y1;
        if (!cellRange(box, x0, y0, x1, y1)) {
            // Items that do not suit the grid go to a list that Overlaps always walks.
            large_.push_back(slot);
            return;
        }
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) {
                // A cell is noted in touched_ when its first slot arrives, hence once for each
                // filling, and Clear needs to visit only those cells.
                std::vector<std::size_t>& cell = cells_[key(x, y)];
                if (cell.empty())
                    touched_.push_back(key(x, y));
                cell.push_back(slot);
            }
    }

    // Candidates from the cells are still compared box by box, since sharing a cell does not mean
    // overlapping. A slot filed in several cells may be compared more than once, which does not
    // change the answer.
    bool Overlaps(const Box& box) const
    {
        for (std::size_t slot : large_)
            if (boxes_[slot].Intersects(box))
                return true;
        long x0, y0, x1, y1;
        // The box asked about does not fit the grid itself, so it is compared with every waiting
        // box.
        if (!cellRange(box, x0, y0, x1, y1)) {
            for (const Box& other : boxes_)
                if (other.Intersects(box))
                    return true;
            return false;
        }
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) {
                // Uses find, not the index operator, so that a query does not create empty cells.
                const auto it = cells_.find(key(x, y));
                if (it == cells_.end())
                    continue;
                for (std::size_t slot : it->second)
                    if (boxes_[slot].Intersects(box))
                        return true;
            }
        return false;
    }

    // The touched cells are emptied but stay in the map, so their storage is reused by the next
    // items in the same places.
    void Clear()
    {
        items_.clear();
        boxes_.clear();
        large_.clear();
        for (std::int64_t touched : touched_)
            cells_[touched].clear();
        touched_.clear();
    }

private:
    // Puts x in the upper and y in the lower 32 bits. Going through an unsigned 32-bit value keeps
    // the sign of a negative y out of the upper half: x 1 and y -1 give 0x00000001FFFFFFFF.
    static std::int64_t key(long x, long y)
    {
        const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32;
        return static_cast<std::int64_t>(high | static_cast<std::uint32_t>(y));
    }

    // False when the box is not finite or covers too many cells.
    bool cellRange(const Box& box, long& x0, long& y0, long& x1, long& y1) const
    {
        // Written as a negated comparison so that a cell size that is not a number is refused
        // along with zero, the value before the first Reset.
        if (!(cellSize_ > 0.0) || !std::isfinite(box.MinX) || !std::isfinite(box.MinY) ||
            !std::isfinite(box.MaxX) || !std::isfinite(box.MaxY))
            return false;
        // With cells of 64 units, a box from 10 to 130 covers cells 0 to 2. Rounding down, not
        // towards zero, keeps cells left of zero the same size as the others.
        const double fx0 = std::floor(box.MinX / cellSize_);
        const double fy0 = std::floor(box.MinY / cellSize_);
        const double fx1 = std::floor(box.MaxX / cellSize_);
        const double fy1 = std::floor(box.MaxY / cellSize_);
        // Checked while the values are still doubles, as converting one out of range to an integer
        // is undefined. The bound of 1e9 also fits the 32 bits that key keeps of each number.
        if ((fx1 - fx0 + 1.0) * (fy1 - fy0 + 1.0) > kMaximumCellsPerItem || std::fabs(fx0) > 1e9 ||
            std::fabs(fy0) > 1e9 || std::fabs(fx1) > 1e9 || std::fabs(fy1) > 1e9)
            return false;
        x0 = static_cast<long>(fx0);
        y0 = static_cast<long>(fy0);
        x1 = static_cast<long>(fx1);
        y1 = static_cast<long>(fy1);
        return true;
    }

    double cellSize_ = 0.0;
    std::vector<std::size_t> items_;
    std::vector<Box> boxes_;
    std::vector<std::size_t> large_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
    std::vector<std::int64_t> touched_;
};

// Everything a recording holds. Begin clears the vectors without replacing them, so their storage
// carries over; Color and Width are the current ones and outlive a recording.
struct BatchState
{
    // Page units per view pixel, the factor that turns the pixel margins and the grid cell into
    // page units.
    double PixelSize = 1.0;
    // The visible page rectangle: items whose box misses it draw no pixel.
    Box View{-INFINITY, -INFINITY, INFINITY, INFINITY};
    std::uint8_t Color[4] = {255, 255, 255, 255};
    float Width = 1.0f;
    std::vector<Item> Items;
    std::vector<DrawVertex> Vertices;
    std::vector<Piece> Pieces;
    PendingQueue PendingFills;
    PendingQueue PendingLines;
    // OpenGL state while drawing the queues: -1 unknown.
    int TextureEnabled = -1;
    long BoundTexture = -1;
    float DrawnWidth = -1.0f;
    // Which kind drawQueue last drew. At the end that kind goes first, which can save a switch
    // between fills and lines.
    bool LastDrawnIsLine = false;
    // Recording geometry to be kept: the items in drawing order, and the
    // level of detail (0 when everything is kept as given).
    bool Compiling = false;
    // Indexes into Items, filled by drawQueue in place of drawing.
    std::vector<std::size_t> DrawOrder;
    double MinimumSegment = 0.0;
    double SkippedTextHeight = 0.0;
    double UnsmoothedSize = 0.0;
    int DetailLevel = 0;
};

BatchState state;

// What a measurement set aside: the colour and line width before it.
std::uint8_t measuredFromColor[4] = {255, 255, 255, 255};
float measuredFromWidth = 1.0f;

// Grows the box by the point's square of half side reach. Points with a coordinate that is not
// finite are skipped, so that they cannot spoil the box; with a reach of 0 the same point is
// simply added twice.
void addMeasuredPoint(SceneBox& box, const DrawVertex& vertex, double reach)
{
    if (!std::isfinite(vertex.X) || !std::isfinite(vertex.Y) || !std::isfinite(vertex.Z))
        return;
    box.Add(vertex.X - reach, vertex.Y - reach, vertex.Z);
    box.Add(vertex.X + reach, vertex.Y + reach, vertex.Z);
}

// Must run between glBegin and glEnd. When a drawn box is set, it grows by the vertices sent here,
// so a compiled recording, which sends none, leaves it alone.
void emitVertices(const DrawVertex* vertices, std::size_t count, bool textured)
{
    if (SceneBox* box = RenderBatch::GetDrawnBox())
        for (std::size_t i = 0; i < count; ++i)
            box->Add(vertices[i].X, vertices[i].Y, vertices[i].Z);
    for (std::size_t i = 0; i < count; ++i) {
        const DrawVertex& vertex = vertices[i];
        // Comes before the vertex, because glVertex takes the texture coordinate that is current
        // at that moment.
        if (textured)
            glTexCoord2d(vertex.U, vertex.T);
        const GLdouble coordinates[3] = {vertex.X, vertex.Y, vertex.Z};
        glVertex3dv(coordinates);
    }
}

void emitPieces(const TessellatedPolygon& pieces, const std::vector<DrawVertex>& vertices, bool textured)
{
    // Runs on through all the pieces, which share one index list. It advances past an index that
    // is out of range too, or the following pieces would read the wrong entries.
    std::size_t next = 0;
    for (std::size_t p = 0; p < pieces.Modes.size(); ++p) {
        glBegin(pieces.Modes[p]);
        for (std::size_t k = 0; k < pieces.Counts[p]; ++k, ++next) {
            const unsigned int index = pieces.Indices[next];
            if (index < vertices.size())
                emitVertices(&vertices[index], 1, textured);
        }
        glEnd();
    }
}

// The colour goes inside glBegin/glEnd (the same per-vertex colour as a
// current colour set before), so consecutive items with the same texture and
// line width reach the driver as one draw.
void drawItem(const Item& item)
{

    if (!item.IsLine && item.Textured) {
        // The remembered state starts at -1, so the first item of a recording sets texturing
        // whatever it was before; later ones call OpenGL only on a change.
        if (state.TextureEnabled != 1) {
            glEnable(GL_TEXTURE_2D);
            state.TextureEnabled = 1;
        }
        if (state.BoundTexture != static_cast<long>(item.Texture)) {
            glBindTexture(GL_TEXTURE_2D, item.Texture);
            state.BoundTexture = item.Texture;
        }
    }
    else if (state.TextureEnabled != 0) {
        glDisable(GL_TEXTURE_2D);
        state.TextureEnabled = 0;
    }
    if (item.IsLine) {
        // OpenGL does not accept a width change between glBegin and glEnd, so this has to come
        // first.
        if (state.DrawnWidth != item.Width) {
            glLineWidth(item.Width);
            state.DrawnWidth = item.Width;
        }
        glBegin(item.LineMode);
        glColor4ub(item.Color[0], item.Color[1], item.Color[2], item.Color[3]);
        emitVertices(&state.Vertices[item.FirstVertex], item.VertexCount, false);
        glEnd();
        return;
    }
    // Walks through the item's vertices piece by piece, since pieces store only counts.
    std::size_t vertex = item.FirstVertex;
    for (std::size_t p = item.FirstPiece; p < item.FirstPiece + item.PieceCount; ++p) {
        glBegin(state.Pieces[p].Mode);
        glColor4ub(item.Color[0], item.Color[1], item.Color[2], item.Color[3]);
        emitVertices(&state.Vertices[vertex], state.Pieces[p].Count, item.Textured);
        glEnd();
        vertex += state.Pieces[p].Count;
    }
}

// Draws or, when compiling, lists the items in the order they were recorded, then empties the
// queue. An empty queue returns early and leaves LastDrawnIsLine as it was.
void drawQueue(PendingQueue& queue, bool isLine)
{
    if (queue.Empty())
        return;
    if (state.Compiling)
        state.DrawOrder.insert(state.DrawOrder.end(), queue.Items().begin(), queue.Items().end());
    else
        for (std::size_t index : queue.Items())
            drawItem(state.Items[index]);
    state.LastDrawnIsLine = isLine;
    queue.Clear();
}

// Starts from the first vertex, so count must be at least 1; Fill and Line return before this for
// empty input. The margin is in page units.
Box boundsOf(const DrawVertex* vertices, std::size_t count, double margin)
{
    Box box{vertices[0].X, vertices[0].Y, vertices[0].X, vertices[0].Y};
    for (std::size_t i = 1; i < count; ++i) {
        box.MinX = std::min(box.MinX, vertices[i].X);
        box.MinY = std::min(box.MinY, vertices[i].Y);
        box.MaxX = std::max(box.MaxX, vertices[i].X);
        box.MaxY = std::max(box.MaxY, vertices[i].Y);
    }
    // A coordinate that is not a number compares false everywhere: such an
    // item overlaps everything.
    if (!(box.MinX <= box.MaxX) || !(box.MinY <= box.MaxY))
        return Box{-INFINITY, -INFINITY, INFINITY, INFINITY};
    return Box{box.MinX - margin, box.MinY - margin, box.MaxX + margin, box.MaxY + margin};
}

// Queues a recorded item: first the other kind's queue is drawn when the item
// may touch one of its pixels. An item that cannot reach the view is dropped.
void queueItem(std::size_t itemIndex)
{
    const Item& item = state.Items[itemIndex];
    if (!item.Bounds.Intersects(state.View)) {

        // The item being dropped is the last one recorded, so cutting the vectors back to its
        // starts removes just its own data. The item is a reference into Items and may not be read
        // after pop_back.
        state.Vertices.resize(item.FirstVertex);
        state.Pieces.resize(item.FirstPiece);
        state.Items.pop_back();
        return;
    }
    PendingQueue& own = item.IsLine ? state.PendingLines : state.PendingFills;
    PendingQueue& other = item.IsLine ? state.PendingFills : state.PendingLines;
    // Keeps the rule that no waiting fill may touch a waiting line. Say a fill waits and a line
    // crosses it: the fills are drawn first, then the line waits. Overlaps within one kind need no
    // test, as a queue keeps the recording order.
    if (other.Overlaps(item.Bounds))
        drawQueue(other, !item.IsLine);
    own.Add(itemIndex, item.Bounds);
}
} // namespace

// The points of a line strip or loop without those closer than the minimum
// segment to the point kept before them; a strip keeps its two ends.
std::vector<DrawVertex> simplifiedLine(unsigned int mode, const std::vector<DrawVertex>& points, double minimum)
{
    const double minimumSquared = minimum * minimum;
    auto far = [minimumSquared](const DrawVertex& a, const DrawVertex& b) {
        const double dx = a.X - b.X;
        const double dy = a.Y - b.Y;
        // Compares squares to avoid a root. The negation makes a distance that is not a number
        // count as far, so such points are kept.
        return !(dx * dx + dy * dy < minimumSquared);
    };
    std::vector<DrawVertex> kept;
    kept.reserve(points.size());
    kept.push_back(points.front());
    // Compares with the last point kept, not the previous point given, so a run of tiny steps
    // still adds up to a segment.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        if (far(points[i], kept.back()))
            kept.push_back(points[i]);
    const DrawVertex& last = points.back();
    // With a minimum of 2 and points at 0, 1, 3 and 4, the loop above keeps 0 and 3. A strip then
    // replaces 3 by its end 4. A loop drops 4 as too close to 3 and closes from 3 to 0.
    if (mode == GL_LINE_STRIP) {
        if (kept.size() > 1 && !far(last, kept.back()))
            kept.back() = last;
        else
            kept.push_back(last);
    }
    else if (far(last, kept.back()) && far(last, kept.front())) {
        // A loop's last point must also be far from its first, since the closing segment joins the
        // two.
        kept.push_back(last);
    }
    return kept;
}

// Narrows the double coordinates to the floats of the kept format and stores the colour in each
// vertex, so items of different colours can share a command.
void appendVertex(std::vector<GeometryVertex>& out, const DrawVertex& vertex, const std::uint8_t* color)
{
    GeometryVertex kept;
    kept.X = static_cast<float>(vertex.X);
    kept.Y = static_cast<float>(vertex.Y);
    kept.Z = static_cast<float>(vertex.Z);
    kept.U = static_cast<float>(vertex.U);
    kept.T = static_cast<float>(vertex.T);
    std::copy(color, color + 4, kept.Color);
    out.push_back(kept);
}

// The item as independent segments or triangles, in the order OpenGL would
// draw its strips, loops and fans.
void appendItem(std::vector<GeometryVertex>& out, const Item& item, const AtlasCell* cell)
{
    const DrawVertex* v = &state.Vertices[item.FirstVertex];
    const std::uint8_t* color = item.Color;
    if (cell) {
        // The texture's coordinates moved into its cell of the atlas.
        const std::size_t start = out.size();
        // The recursive call passes no cell, so it appends the plain vertices and goes no deeper;
        // only those from start on are then moved.
        Item plain = item;
        appendItem(out, plain, nullptr);
        for (std::size_t i = start; i < out.size(); ++i) {
            // For a cell with U0 0.25 and UScale 0.5, a coordinate of 0.5 becomes 0.25 + 0.5 * 0.5
            // = 0.5.
            out[i].U = static_cast<float>(cell->U0 + out[i].U * cell->UScale);
            out[i].T = static_cast<float>(cell->T0 + out[i].T * cell->TScale);
        }
        return;
    }
    if (item.IsLine) {
        const std::size_t n = item.VertexCount;
        if (item.LineMode == GL_LINES) {
            // An odd last point has no partner and is left out, as OpenGL does.
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                appendVertex(out, v[i], color);
                appendVertex(out, v[i + 1], color);
            }
            return;
        }
        // A strip of n points becomes n - 1 segments with the inner points repeated; a single
        // point gives nothing.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            appendVertex(out, v[i], color);
            appendVertex(out, v[i + 1], color);
        }
        // The loop's closing segment, from the last point back to the first.
        if (item.LineMode == GL_LINE_LOOP && n >= 2) {
            appendVertex(out, v[n - 1], color);
            appendVertex(out, v[0], color);
        }
        return;
    }
    std::size_t first = 0;
    for (std::size_t p = item.FirstPiece; p < item.FirstPiece + item.PieceCount; ++p) {
        const Piece& piece = state.Pieces[p];
        // The piece's vertices start after those of the pieces before it; first is moved on at the
        // end of each round, also for a mode that appends nothing.
        const DrawVertex* w = v + first;
        const std::size_t n = piece.Count;
        if (piece.Mode == GL_TRIANGLES) {
            for (std::size_t i = 0; i + 2 < n; i += 3)
                for (std::size_t k = 0; k < 3; ++k)
                    appendVertex(out, w[i + k], color);
        }
        else if (piece.Mode == GL_TRIANGLE_FAN) {
            // A fan of n vertices gives n - 2 triangles around the first: five vertices give 0 1
            // 2, 0 2 3 and 0 3 4.
            for (std::size_t i = 1; i + 1 < n; ++i) {
                appendVertex(out, w[0], color);
                appendVertex(out, w[i], color);
                appendVertex(out, w[i + 1], color);
            }
        }
        else if (piece.Mode == GL_TRIANGLE_STRIP) {
            // Every second triangle swaps its first two vertices, so that all keep the same
            // winding: four vertices give 0 1 2 and then 2 1 3.
            for (std::size_t i = 0; i + 2 < n; ++i) {
                appendVertex(out, w[i % 2 ? i + 1 : i], color);
                appendVertex(out, w[i % 2 ? i : i + 1], color);
                appendVertex(out, w[i + 2], color);
            }
        }
        first += n;
    }
}

namespace
{
// A digest of what an item appended from start draws.
std::uint64_t itemDigest(const std::vector<GeometryVertex>& vertices, std::size_t start, const Item& item,
                         bool textured)
{
    // Each value is folded into the result so far, so the order of the vertices counts as well as
    // their content.
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    const auto add = [&digest](std::uint64_t value) {
        digest = (digest ^ value) * 0x100000001b3ULL;
        digest ^= digest >> 29;
    };
    std::uint32_t width = 0;
    // Copies the bits of the width, so any difference in it alters the digest. The bits go above
    // bit 31, clear of the three flags.
    std::memcpy(&width, &item.Width, sizeof width);
    add(static_cast<std::uint64_t>(item.IsLine) | static_cast<std::uint64_t>(textured) << 1 |
        static_cast<std::uint64_t>(item.Smooth) << 2 | static_cast<std::uint64_t>(width) << 32);
    // Untextured items add 0, so a texture name that was passed along but not used makes no
    // difference.
    add(textured ? item.Texture : 0);
    add(vertices.size() - start);
    // The loop below copies a vertex as three 64-bit words; a change of the vertex's size would
    // leave bytes out or read past it.
    static_assert(sizeof(GeometryVertex) == 3 * sizeof(std::uint64_t), "a kept vertex is three words");
    for (std::size_t i = start; i < vertices.size(); ++i) {
        std::uint64_t words[3];
        std::memcpy(words, &vertices[i], sizeof words);
        add(words[0]);
        add(words[1]);
        add(words[2]);
    }
    return digest;
}
} // namespace

// Starts a recording for a view and discards what an earlier one left. OpenGL's texture and width
// state counts as unknown, since other code may have changed it in between.
void RenderBatch::Begin(double left, double right, double bottom, double top, double pixelSize)
{
    // A size that is zero, negative or not finite becomes 1, because the margins and the grid
    // cells are multiplied by it.
    state.PixelSize = pixelSize > 0.0 && std::isfinite(pixelSize) ? pixelSize : 1.0;
    // The edges may be given in either order: a left of 100 and a right of 0 give the range 0 to
    // 100.
    state.View = Box{std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
    if (!(state.View.MinX <= state.View.MaxX) || !(state.View.MinY <= state.View.MaxY))
        state.View = Box{-INFINITY, -INFINITY, INFINITY, INFINITY};
    state.Items.clear();
    state.Vertices.clear();
    state.Pieces.clear();
    // A cell covers 64 view pixels at any zoom: at 2 page units per pixel it is 128 units wide.
    state.PendingFills.Reset(kCellPixels * state.PixelSize);
    state.PendingLines.Reset(kCellPixels * state.PixelSize);
    state.TextureEnabled = -1;
    state.BoundTexture = -1;
    state.DrawnWidth = -1.0f;
    state.Compiling = false;
    state.DetailLevel = 0;
    state.MinimumSegment = 0.0;
    state.SkippedTextHeight = 0.0;
    state.UnsmoothedSize = 0.0;
    recording_ = true;
}

void RenderBatch::BeginCompile(double pixelSize, int detailLevel)
{
    // The view is the whole plane, because kept geometry is meant for views not known yet. Begin
    // clears the compile fields, so they are set after it.
    Begin(INFINITY, -INFINITY, INFINITY, -INFINITY, pixelSize);
    state.Compiling = true;
    state.DrawOrder.clear();
    state.DetailLevel = detailLevel;
    if (detailLevel > 0) {
        // Views of up to 2^level page units per pixel: a text lower than
        // half of it is below a pixel at every zoom of the level. Points of a
        // line closer than a quarter of it (at most half a pixel) are left
        // out: more would move smoothed lines by visible fractions of a pixel.
        const double largestPixel = std::ldexp(1.0, detailLevel);
        // At level 3 the largest pixel is 8 page units: line points closer than 2 are merged, and
        // text lower than 4 and lines smaller than 4 both ways count as tiny.
        state.MinimumSegment = largestPixel / 4.0;
        state.SkippedTextHeight = largestPixel / 2.0;
        state.UnsmoothedSize = largestPixel / 2.0;
    }
}

// Flushes both queues into DrawOrder, expands the listed items into independent triangles and
// segments, joins neighbours into commands and stores the result under the key.
void RenderBatch::EndCompile(const PageGeometryKey& key)
{
    // Without a compiling recording this is a plain End, which draws an ordinary recording and
    // does nothing if there is none.
    if (!recording_ || !state.Compiling) {
        End();
        return;
    }
    if (state.LastDrawnIsLine) {
        drawQueue(state.PendingLines, true);
        drawQueue(state.PendingFills, false);
    }
    else {
        drawQueue(state.PendingFills, false);
        drawQueue(state.PendingLines, true);
    }
    // Zoomed out by more than four, the textures of fills whose coordinates
    // stay inside their texture are drawn from one atlas, each at half the
    // size of the largest pixel of the level or finer.
    std::vector<AtlasRequest> atlasTextures;
    // Finds the place of a texture in atlasTextures, so that each texture is requested once
    // however many items use it.
    std::unordered_map<unsigned int, std::size_t> requestOf;
    requestOf.reserve(state.Items.size() / 4 + 16);
    if (state.DetailLevel >= 3) {
        for (std::size_t index : state.DrawOrder) {
            const Item& item = state.Items[index];
            if (item.IsLine || !item.Textured || item.Texture == 0)
                continue;
            bool inside = true;
            double maxU = 0.0;
            double maxT = 0.0;
            for (std::size_t k = 0; k < item.VertexCount && inside; ++k) {
                const DrawVertex& vertex = state.Vertices[item.FirstVertex + k];
                // The small tolerance accepts coordinates that rounding pushed just outside 0 to
                // 1. Beyond that a fill repeats its texture, which a cell of an atlas cannot do.
                inside = vertex.U >= -1e-6 && vertex.U <= 1.0 + 1e-6 && vertex.T >= -1e-6 && vertex.T <= 1.0 + 1e-6;
                maxU = std::max(maxU, vertex.U);
                maxT = std::max(maxT, vertex.T);
            }
            if (!inside)
                continue;
            const auto found = requestOf.find(item.Texture);
            if (found == requestOf.end()) {
                requestOf[item.Texture] = atlasTextures.size();
                atlasTextures.push_back({item.Texture, maxU, maxT});
            }
            else {
                AtlasRequest& request = atlasTextures[found->second];
                // One cell has to serve all items of the texture: items reaching 0.4 and 0.7 ask
                // for 0.7.
                request.MaxU = std::max(request.MaxU, maxU);
                request.MaxT = std::max(request.MaxT, maxT);
            }
        }
    }
    std::unordered_map<unsigned int, AtlasCell> cells;
    unsigned int atlas = 0;
    // The third argument is 1 up to level 3 and then doubles, 2 at level 4 and 4 at level 5. Below
    // level 3 the request list is empty.
    RenderPageGeometry::BuildAtlas(atlasTextures, state.DetailLevel, 1 << std::max(0, state.DetailLevel - 3), cells,
                                   atlas);

    std::vector<GeometryVertex> vertices;
    vertices.reserve(state.Vertices.size() * 2);
    std::vector<GeometryCommand> commands;
    // What each item drew, by recording order.
    std::vector<GeometryItem> drawnItems(state.Items.size());
    std::vector<bool> isDrawn(state.Items.size(), false);
    std::size_t itemsInCommand = 0;
    for (std::size_t index : state.DrawOrder) {
        // A copy, so that pointing it at the atlas leaves the recorded item alone.
        Item item = state.Items[index];
        const std::size_t start = vertices.size();
        const AtlasCell* cell = nullptr;
        if (atlas != 0 && !item.IsLine && item.Textured) {
            // Tested again for each item, because a texture can have a cell for one fill while
            // another fill repeats it; the latter keeps its own texture.
            bool inside = true;
            for (std::size_t k = 0; k < item.VertexCount && inside; ++k) {
                const DrawVertex& vertex = state.Vertices[item.FirstVertex + k];
                inside = vertex.U >= -1e-6 && vertex.U <= 1.0 + 1e-6 && vertex.T >= -1e-6 && vertex.T <= 1.0 + 1e-6;
            }
            const auto found = cells.find(item.Texture);
            if (inside && found != cells.end()) {
                cell = &found->second;
                item.Texture = atlas;
            }
        }
        appendItem(vertices, item, cell);
        // An item that expands to nothing, such as a strip of one point, gets neither a command
        // nor an entry among the items.
        if (vertices.size() == start)
            continue;
        const bool textured = !item.IsLine && item.Textured;
        if (index < drawnItems.size()) {
            GeometryItem& drawn = drawnItems[index];
            // Taken after the texture was switched, so an item drawn from the atlas is digested
            // with the atlas name and its moved coordinates.
            drawn.Digest = itemDigest(vertices, start, item, textured);
            drawn.First = start;
            drawn.Count = vertices.size() - start;
            drawn.MinX = item.Bounds.MinX;
            drawn.MinY = item.Bounds.MinY;
            drawn.MaxX = item.Bounds.MaxX;
            drawn.MaxY = item.Bounds.MaxY;
            isDrawn[index] = true;
        }
        GeometryCommand* last = commands.empty() ? nullptr : &commands.back();
        // Only the latest command is considered, so joining does not change the drawing order.
        // Width and smoothing matter for lines, the texture for textured fills; colours are in the
        // vertices.
        const bool joins = last && itemsInCommand < kItemsPerCommand && last->IsLine == item.IsLine &&
                           last->Textured == textured && (!textured || last->Texture == item.Texture) &&
                           (!item.IsLine || (last->Width == item.Width && last->Smooth == item.Smooth));
        if (!joins) {
            GeometryCommand command;
            command.IsLine = item.IsLine;
            command.Textured = textured;
            command.Texture = textured ? item.Texture : 0;
            command.Width = item.IsLine ? item.Width : 1.0f;
            command.Smooth = item.Smooth;
            command.First = start;
            command.MinX = item.Bounds.MinX;
            command.MinY = item.Bounds.MinY;
            command.MaxX = item.Bounds.MaxX;
            command.MaxY = item.Bounds.MaxY;
            commands.push_back(command);
            // The count goes to 1 below and joining stops at 48, so a 49th matching item in a row
            // opens a new command.
            itemsInCommand = 0;
            last = &commands.back();
        }
        // Vertices of joined items lie next to each other, so a command is one range from First to
        // the present end. Its box grows to enclose all its items.
        last->Count = vertices.size() - last->First;
        last->MinX = std::min(last->MinX, item.Bounds.MinX);
        last->MinY = std::min(last->MinY, item.Bounds.MinY);
        last->MaxX = std::max(last->MaxX, item.Bounds.MaxX);
        last->MaxY = std::max(last->MaxY, item.Bounds.MaxY);
        ++itemsInCommand;
    }
    std::vector<GeometryItem> items;
    items.reserve(drawnItems.size());
    // Leaves out items that drew nothing. The rest follow in recording order, though their
    // vertices lie in drawing order.
    for (std::size_t index = 0; index < drawnItems.size(); ++index)
        if (isDrawn[index])
            items.push_back(drawnItems[index]);
    RenderPageGeometry::Store(key, vertices, std::move(commands), std::move(items));
    state.DrawOrder.clear();
    state.Compiling = false;
    state.DetailLevel = 0;
    state.MinimumSegment = 0.0;
    state.SkippedTextHeight = 0.0;
    state.UnsmoothedSize = 0.0;
    // Brings OpenGL up to date with the colour and width set during the recording, which were only
    // remembered until now.
    glColor4ub(state.Color[0], state.Color[1], state.Color[2], state.Color[3]);
    glLineWidth(state.Width);
    recording_ = false;
}

// Lets a caller leave out text too low to see. The 0 outside a compiling recording means that
// nothing is to be skipped.
double RenderBatch::GetSkippedTextHeight()
{
    return recording_ && state.Compiling ? state.SkippedTextHeight : 0.0;
}

void RenderBatch::End()
{
    if (!recording_)
        return;
    // The two queues never share a pixel: the one of the kind drawn last goes first.
    if (state.LastDrawnIsLine) {
        // The same choice as in EndCompile: going on with the kind drawn last may join its items
        // to the previous draw.
        drawQueue(state.PendingLines, true);
        drawQueue(state.PendingFills, false);
    }
    else {
        drawQueue(state.PendingFills, false);
        drawQueue(state.PendingLines, true);
    }
    // Also runs when the state is still unknown, so texturing is off after a recording that drew
    // nothing.
    if (state.TextureEnabled != 0)
        glDisable(GL_TEXTURE_2D);
    glColor4ub(state.Color[0], state.Color[1], state.Color[2], state.Color[3]);
    glLineWidth(state.Width);
    // A compiling recording ended this way is dropped.
    state.Compiling = false;
    state.DrawOrder.clear();
    recording_ = false;
}

// Starts a measurement, in which Fill and Line add their points to the box and draw nothing.
// False, with nothing changed, for a null box or while a recording or another measurement runs.
// The box must live until EndMeasure.
bool RenderBatch::BeginMeasure(SceneBox* box, bool withLineWidths)
{
    if (recording_ || !box)
        return false;
    std::copy(state.Color, state.Color + 4, measuredFromColor);
    measuredFromWidth = state.Width;
    measureBox_ = box;
    measureLineWidths_ = withLineWidths;
    // Recording as far as the colour, width and texturing are concerned:
    // they are remembered, not sent to OpenGL.
    recording_ = true;
    return true;
}

void RenderBatch::EndMeasure()
{
    if (!measureBox_)
        return;
    measureBox_ = nullptr;
    measureLineWidths_ = false;
    recording_ = false;
    // Only the remembered values are put back. OpenGL needs no call, as it was not told of the
    // changes made while measuring.
    std::copy(measuredFromColor, measuredFromColor + 4, state.Color);
    state.Width = measuredFromWidth;
}

void RenderBatch::SetOpacity(double opacity)
{
    // A value that is not finite means fully opaque; others are limited to 0 to 1.
    opacity_ = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
}

// The opacity is applied here and not at drawing time, so a later SetOpacity affects only colours
// set after it.
void RenderBatch::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // An alpha of 200 at an opacity of 0.5 is stored as 100. The clamped opacity keeps the result
    // within a byte.
    if (opacity_ < 1.0)
        a = static_cast<std::uint8_t>(std::lround(a * opacity_));
    state.Color[0] = r;
    state.Color[1] = g;
    state.Color[2] = b;
    state.Color[3] = a;
    if (!recording_)
        glColor4ub(r, g, b, a);
}

void RenderBatch::SetLineWidth(float width)
{
    state.Width = width;
    if (!recording_)
        glLineWidth(width);
}

void RenderBatch::DisableTexturing()
{
    // Nothing to do while recording, because drawItem switches texturing for each item as needed.
    if (!recording_)
        glDisable(GL_TEXTURE_2D);
}

// Measures, draws at once or records, depending on the mode. The colour is the current one, and
// indexes outside vertices are skipped in all three cases.
void RenderBatch::Fill(const TessellatedPolygon& pieces, const std::vector<DrawVertex>& vertices, bool textured,
                       unsigned int texture)
{
    // Walks the indexes, not the vertices, so points that no piece uses do not widen the box. A
    // fill has no line width, hence the reach of 0.
    if (measureBox_) {
        std::size_t next = 0;
        for (std::size_t p = 0; p < pieces.Modes.size(); ++p)
            for (std::size_t k = 0; k < pieces.Counts[p]; ++k, ++next)
                if (pieces.Indices[next] < vertices.size())
                    addMeasuredPoint(*measureBox_, vertices[pieces.Indices[next]], 0.0);
        return;
    }
    if (!recording_) {
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        // Sets no colour itself: outside a recording SetColor has already sent it.
        emitPieces(pieces, vertices, textured);
        if (textured)
            glDisable(GL_TEXTURE_2D);
        return;
    }
    if (pieces.Modes.empty())
        return;
    Item item;
    item.Textured = textured;
    item.Texture = texture;
    std::copy(state.Color, state.Color + 4, item.Color);
    item.FirstVertex = state.Vertices.size();
    item.FirstPiece = state.Pieces.size();
    std::size_t next = 0;
    for (std::size_t p = 0; p < pieces.Modes.size(); ++p) {
        std::size_t count = 0;
        for (std::size_t k = 0; k < pieces.Counts[p]; ++k, ++next) {
            const unsigned int index = pieces.Indices[next];
            if (index < vertices.size()) {
                // The vertices are copied in index order, so the caller's polygon and vertices
                // need not outlive the call.
                state.Vertices.push_back(vertices[index]);
                ++count;
            }
        }
        // Stores the number of vertices actually copied; with the given count, later pieces would
        // start at the wrong vertex.
        state.Pieces.push_back({pieces.Modes[p], count});
    }
    item.VertexCount = state.Vertices.size() - item.FirstVertex;
    item.PieceCount = state.Pieces.size() - item.FirstPiece;
    // boundsOf needs at least one vertex, so a fill whose indexes were all out of range is not
    // recorded.
    if (item.VertexCount == 0)
        return;
    item.Bounds = boundsOf(&state.Vertices[item.FirstVertex], item.VertexCount, kFillMarginPixels * state.PixelSize);
    // The item must be the last in Items when queueItem runs, as a drop cuts off the end of the
    // vectors.
    state.Items.push_back(item);
    queueItem(state.Items.size() - 1);
}

void RenderBatch::Line(unsigned int mode, const std::vector<DrawVertex>& points)
{
    if (measureBox_) {
        const double reach = measureLineWidths_ ? state.Width / 2.0 : 0.0;
        for (const DrawVertex& point : points)
            addMeasuredPoint(*measureBox_, point, reach);
        return;
    }
    if (!recording_) {
        glBegin(mode);
        emitVertices(points.data(), points.size(), false);
        glEnd();
        return;
    }
    if (points.empty())
        return;
    Item item;
    item.IsLine = true;
    item.LineMode = mode;
    std::copy(state.Color, state.Color + 4, item.Color);
    item.Width = state.Width;
    item.FirstVertex = state.Vertices.size();
    item.FirstPiece = state.Pieces.size();
    const double margin = (item.Width / 2.0 + kLineMarginPixels) * state.PixelSize;
    // Taken from all the points given, before any are left out, so the box also covers the parts
    // that simplifying removes.
    item.Bounds = boundsOf(points.data(), points.size(), margin);
    if (state.MinimumSegment > 0.0) {
        // A line that fits in a pixel is drawn unsmoothed.
        const Box tight = boundsOf(points.data(), points.size(), 0.0);
        // Both sides must be below the limit: a long horizontal line has no height but stays
        // smoothed.
        item.Smooth = !(tight.MaxX - tight.MinX < state.UnsmoothedSize && tight.MaxY - tight.MinY < state.UnsmoothedSize);
        // Only connected lines are thinned. In GL_LINES each pair of points is a segment of its
        // own, so dropping one would pair up the wrong points.
        if ((mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) && points.size() > 2) {
            const std::vector<DrawVertex> kept = simplifiedLine(mode, points, state.MinimumSegment);
            state.Vertices.insert(state.Vertices.end(), kept.begin(), kept.end());
        }
        else {
            state.Vertices.insert(state.Vertices.end(), points.begin(), points.end());
        }
    }
    else {
        state.Vertices.insert(state.Vertices.end(), points.begin(), points.end());
    }
    // Counted from the vector, not from points, because simplifying may have kept fewer.
    item.VertexCount = state.Vertices.size() - item.FirstVertex;
    state.Items.push_back(item);
    queueItem(state.Items.size() - 1);
}
