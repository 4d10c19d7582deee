#include "RenderEngine/RenderPageGeometry.h"

#include <GL/glew.h>

#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

PageGeometryKey RenderPageGeometry::key_;
bool RenderPageGeometry::valid_ = false;
unsigned int RenderPageGeometry::buffer_ = 0;
unsigned int RenderPageGeometry::atlas_ = 0;
std::uint64_t RenderPageGeometry::atlasContext_ = 0;
std::size_t RenderPageGeometry::atlasBuilds_ = 0;
std::size_t RenderPageGeometry::atlasCellDraws_ = 0;
std::vector<GeometryCommand> RenderPageGeometry::commands_;
std::size_t RenderPageGeometry::buildCount_ = 0;
unsigned int RenderPageGeometry::frameTexture_ = 0;
unsigned int RenderPageGeometry::frameBuffer_ = 0;
int RenderPageGeometry::frameWidth_ = 0;
int RenderPageGeometry::frameHeight_ = 0;
std::uint64_t RenderPageGeometry::frameContext_ = 0;
bool RenderPageGeometry::frameValid_ = false;
PageFrameKey RenderPageGeometry::frameKey_;
int RenderPageGeometry::frameTarget_[6] = {0, 0, 0, 0, 0, 0};
std::size_t RenderPageGeometry::keptFrameDraws_ = 0;
std::vector<GeometryItem> RenderPageGeometry::items_;
std::vector<GeometryItem> RenderPageGeometry::itemsDrawn_;
std::vector<GeometryItem> RenderPageGeometry::changed_;
bool RenderPageGeometry::changedValid_ = false;
PageGeometryKey RenderPageGeometry::changedFrom_;
std::size_t RenderPageGeometry::frameAtlasBuilds_ = 0;
std::size_t RenderPageGeometry::frameAtlasCellDraws_ = 0;
std::size_t RenderPageGeometry::changedFrameDraws_ = 0;

namespace
{
std::uint64_t currentSerial()
{
    const OpenGlContext* context = OpenGlContext::Current();
    return context ? context->GetSerial() : 0;
}
} // namespace

bool RenderPageGeometry::Matches(const PageGeometryKey& key)
{
    return valid_ && key.ContextSerial != 0 && key == key_;
}

bool RenderPageGeometry::CanKeepFor(std::uint64_t contextSerial)
{
    for (std::uint64_t owner : {buffer_ != 0 ? key_.ContextSerial : 0, atlas_ != 0 ? atlasContext_ : 0,
                                frameBuffer_ != 0 ? frameContext_ : 0})
        if (owner != 0 && owner != contextSerial && OpenGlContext::IsAlive(owner))
            return false;
    return contextSerial != 0;
}

namespace
{
// Cells lie in shelves, two texels apart (and from the atlas's edges) so
// that filtering at a cell's edge never reaches its neighbour.
constexpr int kAtlasGap = 2;

// A row of cells of one height; Free holds the gaps left by freed cells
// (x, width, each with the gap after it).
struct AtlasShelf
{
    int Y = 0;
    int Height = 0;
    int End = kAtlasGap;
    std::vector<std::pair<int, int>> Free;
};

// A texture's cell as kept: where it lies (X, Y; Width texels of shelf Shelf
// reserved), the texture's size in the atlas (FullW, FullH),
// the part of it copied (UsedU, UsedT) and the texture's content it shows
// (Change, GlTextures::GetTextureChange).
struct KeptCell
{
    std::size_t Shelf = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    double FullW = 0.0;
    double FullH = 0.0;
    double UsedU = 0.0;
    double UsedT = 0.0;
    std::uint64_t Change = 0;
    bool Wanted = false;
};

// A texture the atlas is asked for: its content and the part copied, and
// the room it needs (W by H texels).
struct AtlasEntry
{
    unsigned int Texture = 0;
    KeptCell Cell;
    int W = 0;
    int H = 0;
};

// The kept atlas: its size, what it was made for and where its cells are.
// LeftOut holds the textures asked for that found no room (drawn from their
// own textures), and Full tells that some did when it was made: while they
// stay as they were, the atlas is kept as it is rather than made anew for them.
struct AtlasLayout
{
    int Width = 0;
    int Height = 0;
    int HeightLimit = 0;
    int DetailLevel = -1;
    int Shrink = 0;
    std::vector<AtlasShelf> Shelves;
    std::unordered_map<unsigned int, KeptCell> Cells;
    std::unordered_map<unsigned int, AtlasEntry> LeftOut;
    bool Full = false;

    void Reset()
    {
        Shelves.clear();
        Cells.clear();
        LeftOut.clear();
        Full = false;
        DetailLevel = -1;
        Shrink = 0;
    }

    int Top() const { return Shelves.empty() ? kAtlasGap : Shelves.back().Y + Shelves.back().Height + kAtlasGap; }

    // Reserves width by height texels within the given height of the atlas:
    // in a gap of a shelf high enough (the lowest such shelf first), at the
    // end of one, or on a new shelf; false when there is no room.
    bool Place(int width, int height, int atlasHeight, KeptCell& cell)
    {
        if (width + 2 * kAtlasGap > Width)
            return false;
        const int needed = width + kAtlasGap;
        std::size_t best = Shelves.size();
        int bestFree = -1;
        for (std::size_t i = 0; i < Shelves.size(); ++i) {
            const AtlasShelf& shelf = Shelves[i];
            // A shelf much higher than the cell would waste its room.
            if (shelf.Height < height || shelf.Height > 2 * height + 8)
                continue;
            if (best < Shelves.size() && Shelves[best].Height <= shelf.Height)
                continue;
            int found = -1;
            for (std::size_t k = 0; k < shelf.Free.size() && found < 0; ++k)
                if (shelf.Free[k].second >= needed)
                    found = static_cast<int>(k);
            if (found >= 0 || shelf.End + needed <= Width) {
                best = i;
                bestFree = found;
            }
        }
        if (best == Shelves.size()) {
            // The topmost shelf grows when it has room; else a new shelf.
            if (!Shelves.empty() && Shelves.back().End + needed <= Width && Shelves.back().Height < height &&
                Shelves.back().Y + height + kAtlasGap <= atlasHeight && Shelves.back().Height * 2 + 8 >= height) {
                Shelves.back().Height = height;
                best = Shelves.size() - 1;
            }
            else {
                const int y = Top();
                if (y + height + kAtlasGap > atlasHeight)
                    return false;
                AtlasShelf shelf;
                shelf.Y = y;
                shelf.Height = height;
                Shelves.push_back(shelf);
                best = Shelves.size() - 1;
            }
            bestFree = -1;
        }
        AtlasShelf& shelf = Shelves[best];
        cell.Shelf = best;
        cell.Y = shelf.Y;
        cell.Width = width;
        if (bestFree >= 0) {
            std::pair<int, int>& gap = shelf.Free[static_cast<std::size_t>(bestFree)];
            cell.X = gap.first;
            gap.first += needed;
            gap.second -= needed;
            if (gap.second <= kAtlasGap)
                shelf.Free.erase(shelf.Free.begin() + bestFree);
        }
        else {
            cell.X = shelf.End;
            shelf.End += needed;
        }
        return true;
    }

    // Gives the cell's room back to its shelf.
    void Release(const KeptCell& cell)
    {
        if (cell.Shelf >= Shelves.size())
            return;
        AtlasShelf& shelf = Shelves[cell.Shelf];
        shelf.Free.emplace_back(cell.X, cell.Width + kAtlasGap);
        std::sort(shelf.Free.begin(), shelf.Free.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& gap : shelf.Free) {
            if (!merged.empty() && merged.back().first + merged.back().second == gap.first)
                merged.back().second += gap.second;
            else
                merged.push_back(gap);
        }
        if (!merged.empty() && merged.back().first + merged.back().second == shelf.End) {
            shelf.End = merged.back().first;
            merged.pop_back();
        }
        shelf.Free = std::move(merged);
    }
};

AtlasLayout atlasLayout;

// The size of a texture's level 0 (0 by 0 without content).
void textureSize(unsigned int texture, int& width, int& height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0;
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    width = w;
    height = h;
}

// Draws the textures into their cells of the atlas through a framebuffer:
// with clearAll the whole atlas is cleared first, else each cell's column of
// its shelf with the gaps around it. False when the framebuffer is not complete.
bool drawCells(unsigned int atlas, const std::vector<std::pair<unsigned int, const KeptCell*>>& cells, bool clearAll)
{
    const AtlasLayout& layout = atlasLayout;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT |
                     GL_SCISSOR_BIT);
        glViewport(0, 0, layout.Width, layout.Height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, layout.Width, 0.0, layout.Height, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_SMOOTH);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        if (clearAll) {
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        else {
            glEnable(GL_SCISSOR_TEST);
            for (const auto& entry : cells) {
                const KeptCell& cell = *entry.second;
                const AtlasShelf& shelf = layout.Shelves[cell.Shelf];
                glScissor(cell.X - kAtlasGap, shelf.Y - kAtlasGap, cell.Width + 2 * kAtlasGap,
                          shelf.Height + 2 * kAtlasGap);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glDisable(GL_SCISSOR_TEST);
        }
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor4ub(255, 255, 255, 255);
        for (const auto& entry : cells) {
            const KeptCell& cell = *entry.second;
            glBindTexture(GL_TEXTURE_2D, entry.first);
            // The texture laid at its (shrunk) size from the cell's corner;
            // only the used part is drawn.
            const double right = cell.X + cell.UsedU * cell.FullW;
            const double top = cell.Y + cell.UsedT * cell.FullH;
            glBegin(GL_QUADS);
            glTexCoord2d(0.0, 0.0);
            glVertex2d(cell.X, cell.Y);
            glTexCoord2d(cell.UsedU, 0.0);
            glVertex2d(right, cell.Y);
            glTexCoord2d(cell.UsedU, cell.UsedT);
            glVertex2d(right, top);
            glTexCoord2d(0.0, cell.UsedT);
            glVertex2d(cell.X, top);
            glEnd();
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return complete;
}
} // namespace

void RenderPageGeometry::deleteAtlas()
{
    if (atlas_ != 0 && atlasContext_ != 0 && atlasContext_ == currentSerial())
        glDeleteTextures(1, &atlas_);
    atlas_ = 0;
    atlasContext_ = 0;
    atlasLayout.Reset();
}

bool RenderPageGeometry::BuildAtlas(const std::vector<AtlasRequest>& requests, int detailLevel, int shrink,
                                    std::unordered_map<unsigned int, AtlasCell>& cells, unsigned int& atlas)
{
    cells.clear();
    atlas = 0;
    const std::uint64_t serial = currentSerial();
    if (serial == 0 || requests.empty() || shrink < 1 || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) {
        deleteAtlas();
        return false;
    }
    AtlasLayout& layout = atlasLayout;
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    // What each wanted texture needs: its content, its size in the atlas and
    // the part copied (one texel more than used, for filtering).
    using Wanted = AtlasEntry;
    auto describe = [shrink](unsigned int texture, const AtlasRequest& request, int tw, int th, Wanted& wanted) {
        wanted.Texture = texture;
        wanted.Cell.FullW = static_cast<double>(tw) / shrink;
        wanted.Cell.FullH = static_cast<double>(th) / shrink;
        wanted.Cell.UsedU = std::min(1.0, std::max(0.0, request.MaxU) + 1.0 / tw);
        wanted.Cell.UsedT = std::min(1.0, std::max(0.0, request.MaxT) + 1.0 / th);
        wanted.W = std::max(1, static_cast<int>(std::ceil(wanted.Cell.UsedU * wanted.Cell.FullW)));
        wanted.H = std::max(1, static_cast<int>(std::ceil(wanted.Cell.UsedT * wanted.Cell.FullH)));
    };
    // The same content whose copied part covers what is used now.
    auto covers = [shrink](const KeptCell& kept, std::uint64_t change, const AtlasRequest& request) {
        return change != 0 && kept.Change == change && kept.FullW > 0.0 &&
               std::min(1.0, request.MaxU + 1.0 / (kept.FullW * shrink)) <= kept.UsedU &&
               std::min(1.0, request.MaxT + 1.0 / (kept.FullH * shrink)) <= kept.UsedT;
    };

    const bool keep = atlas_ != 0 && atlasContext_ == serial && layout.DetailLevel == detailLevel &&
                      layout.Shrink == shrink;
    std::vector<std::pair<unsigned int, const KeptCell*>> toDraw;
    bool rebuild = !keep;
    if (keep) {
        for (auto& entry : layout.Cells)
            entry.second.Wanted = false;
        for (auto& entry : layout.LeftOut)
            entry.second.Cell.Wanted = false;
        std::vector<Wanted> changed;
        for (const AtlasRequest& request : requests) {
            const unsigned int texture = request.Texture;
            if (texture == 0)
                continue;
            const std::uint64_t change = GlTextures::GetTextureChange(texture);
            const auto found = layout.Cells.find(texture);
            if (found != layout.Cells.end()) {
                KeptCell& kept = found->second;
                if (kept.Wanted)
                    continue;
                if (covers(kept, change, request)) {
                    kept.Wanted = true;
                    continue;
                }
            }
            else {
                // Left out as it was: it stays out.
                const auto out = layout.LeftOut.find(texture);
                if (out != layout.LeftOut.end()) {
                    if (out->second.Cell.Wanted)
                        continue;
                    if (covers(out->second.Cell, change, request)) {
                        out->second.Cell.Wanted = true;
                        continue;
                    }
                    layout.LeftOut.erase(out);
                }
            }
            int tw = 0;
            int th = 0;
            textureSize(texture, tw, th);
            if (tw <= 0 || th <= 0) {
                if (found != layout.Cells.end()) {
                    layout.Release(found->second);
                    layout.Cells.erase(found);
                }
                continue;
            }
            Wanted wanted;
            describe(texture, request, tw, th, wanted);
            wanted.Cell.Change = change;
            if (found != layout.Cells.end()) {
                KeptCell& kept = found->second;
                if (wanted.W <= kept.Width && wanted.H <= layout.Shelves[kept.Shelf].Height) {
                    // Drawn again in its own room.
                    wanted.Cell.Shelf = kept.Shelf;
                    wanted.Cell.X = kept.X;
                    wanted.Cell.Y = kept.Y;
                    wanted.Cell.Width = kept.Width;
                    wanted.Cell.Wanted = true;
                    kept = wanted.Cell;
                    toDraw.emplace_back(texture, &kept);
                    continue;
                }
                layout.Release(kept);
                layout.Cells.erase(found);
            }
            changed.push_back(wanted);
        }
        // The cells no longer wanted give their room back before new ones are
        // placed, and the textures left out that are no longer wanted are forgotten.
        bool freed = false;
        for (auto it = layout.Cells.begin(); it != layout.Cells.end();) {
            if (!it->second.Wanted) {
                layout.Release(it->second);
                it = layout.Cells.erase(it);
                freed = true;
            }
            else {
                ++it;
            }
        }
        for (auto it = layout.LeftOut.begin(); it != layout.LeftOut.end();) {
            if (!it->second.Cell.Wanted)
                it = layout.LeftOut.erase(it);
            else
                ++it;
        }
        // Room given back may take textures left out before.
        if (freed && layout.Full) {
            for (auto it = layout.LeftOut.begin(); it != layout.LeftOut.end();) {
                KeptCell cell = it->second.Cell;
                if (layout.Place(it->second.W, it->second.H, layout.Height, cell)) {
                    KeptCell& kept = layout.Cells[it->first] = cell;
                    toDraw.emplace_back(it->first, &kept);
                    it = layout.LeftOut.erase(it);
                }
                else {
                    ++it;
                }
            }
            layout.Full = !layout.LeftOut.empty();
        }
        for (Wanted& wanted : changed) {
            if (layout.Cells.count(wanted.Texture) || layout.LeftOut.count(wanted.Texture))
                continue;
            wanted.Cell.Wanted = true;
            if (!layout.Place(wanted.W, wanted.H, layout.Height, wanted.Cell)) {
                // An atlas that already left textures out would leave some
                // out again if it were made anew: this one stays out instead.
                if (!layout.Full) {
                    rebuild = true;
                    break;
                }
                layout.LeftOut[wanted.Texture] = wanted;
                continue;
            }
            KeptCell& kept = layout.Cells[wanted.Texture] = wanted.Cell;
            toDraw.emplace_back(wanted.Texture, &kept);
        }
    }

    if (rebuild) {
        // Made anew: every wanted texture, the lowest first (the most
        // textures fit), the atlas as high as they need with room for a
        // quarter more, at least 512 rows, for cells that change later (at
        // most 4096 by 6144 texels, 96 MiB). Those that find no room (the
        // page's textures grow with the screen's pixel scale) are left out,
        // drawn from their own textures, and remembered, so that the next
        // frames keep this atlas.
        deleteAtlas();
        toDraw.clear();
        GLint maximumSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximumSide);
        layout.Width = std::min(4096, static_cast<int>(maximumSide));
        layout.HeightLimit = std::min(6144, static_cast<int>(maximumSide));
        if (layout.Width < 64) {
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
            return false;
        }
        struct Asked
        {
            const AtlasRequest* Request;
            int TW, TH;
            std::uint64_t Change;
        };
        std::vector<Asked> asked;
        asked.reserve(requests.size());
        {
            std::unordered_map<unsigned int, bool> seen;
            for (const AtlasRequest& request : requests) {
                if (request.Texture == 0 || !seen.emplace(request.Texture, true).second)
                    continue;
                int tw = 0;
                int th = 0;
                textureSize(request.Texture, tw, th);
                if (tw > 0 && th > 0)
                    asked.push_back({&request, tw, th, GlTextures::GetTextureChange(request.Texture)});
            }
        }
        std::stable_sort(asked.begin(), asked.end(), [](const Asked& a, const Asked& b) {
            return a.Request->MaxT * a.TH < b.Request->MaxT * b.TH;
        });
        bool full = false;
        for (const Asked& entry : asked) {
            const unsigned int texture = entry.Request->Texture;
            Wanted wanted;
            describe(texture, *entry.Request, entry.TW, entry.TH, wanted);
            wanted.Cell.Change = entry.Change;
            wanted.Cell.Wanted = true;
            if (full || wanted.W + 2 * kAtlasGap > layout.Width) {
                layout.LeftOut[texture] = wanted;
                continue;
            }
            // Shelf after shelf, as far as the atlas reaches.
            AtlasShelf* shelf = layout.Shelves.empty() ? nullptr : &layout.Shelves.back();
            if (!shelf || shelf->End + wanted.W + kAtlasGap > layout.Width) {
                const int y = layout.Top();
                if (y + wanted.H + kAtlasGap > layout.HeightLimit) {
                    full = true;
                    layout.LeftOut[texture] = wanted;
                    continue;
                }
                layout.Shelves.push_back(AtlasShelf());
                layout.Shelves.back().Y = y;
                shelf = &layout.Shelves.back();
            }
            if (shelf->Y + wanted.H + kAtlasGap > layout.HeightLimit) {
                full = true;
                layout.LeftOut[texture] = wanted;
                continue;
            }
            shelf->Height = std::max(shelf->Height, wanted.H);
            wanted.Cell.Shelf = layout.Shelves.size() - 1;
            wanted.Cell.X = shelf->End;
            wanted.Cell.Y = shelf->Y;
            wanted.Cell.Width = wanted.W;
            shelf->End += wanted.W + kAtlasGap;
            layout.Cells[texture] = wanted.Cell;
        }
        layout.Full = !layout.LeftOut.empty();
        if (layout.Cells.empty()) {
            layout.Reset();
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
            return false;
        }
        const int used = layout.Top();
        layout.Height = std::min(layout.HeightLimit, used + std::max(512, used / 4));
        GLuint texture = 0;
        glGenTextures(1, &texture);
        if (texture == 0) {
            layout.Reset();
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layout.Width, layout.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        atlas_ = texture;
        atlasContext_ = serial;
        layout.DetailLevel = detailLevel;
        layout.Shrink = shrink;
        for (const auto& entry : layout.Cells)
            toDraw.emplace_back(entry.first, &entry.second);
        ++atlasBuilds_;
    }

    if (!toDraw.empty() && !drawCells(atlas_, toDraw, rebuild)) {
        deleteAtlas();
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        return false;
    }
    atlasCellDraws_ += toDraw.size();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    for (const auto& entry : layout.Cells) {
        const KeptCell& kept = entry.second;
        AtlasCell& cell = cells[entry.first];
        cell.U0 = static_cast<double>(kept.X) / layout.Width;
        cell.T0 = static_cast<double>(kept.Y) / layout.Height;
        cell.UScale = kept.FullW / layout.Width;
        cell.TScale = kept.FullH / layout.Height;
    }
    atlas = atlas_;
    return true;
}

namespace
{
// Where a frame is drawn: the draw framebuffer, the viewport and whether
// lines are smoothed.
void currentTarget(int target[6])
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    target[0] = framebuffer;
    for (int i = 0; i < 4; ++i)
        target[1 + i] = viewport[i];
    target[5] = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE ? 1 : 0;
}

bool canBlit()
{
    return GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
}
} // namespace

namespace
{
// The items of before and after that are not matched, in order, by an equal
// item of the other: every pixel outside their boxes is touched by the same
// items in the same order in both. Equal items are matched from the start,
// each with the first equal item after the one matched last.
std::vector<GeometryItem> itemsChanged(const std::vector<GeometryItem>& before,
                                       const std::vector<GeometryItem>& after)
{
    // The items before by digest, each digest's in order, and for each
    // digest the first of them not yet passed; sorted when an item is not
    // the one following the last matched.
    std::vector<std::pair<std::uint64_t, std::size_t>> places;
    std::vector<std::size_t> cursor;
    std::vector<bool> matched(before.size(), false);
    std::vector<GeometryItem> changed;
    std::size_t next = 0;
    for (const GeometryItem& item : after) {
        if (next < before.size() && before[next].Digest == item.Digest) {
            matched[next] = true;
            ++next;
            continue;
        }
        if (places.empty() && !before.empty()) {
            places.resize(before.size());
            for (std::size_t i = 0; i < before.size(); ++i)
                places[i] = {before[i].Digest, i};
            std::sort(places.begin(), places.end());
            cursor.resize(places.size());
            for (std::size_t i = 0; i < places.size(); ++i)
                cursor[i] = i;
        }
        const auto first = std::lower_bound(places.begin(), places.end(), std::make_pair(item.Digest, std::size_t{0}));
        bool isMatched = false;
        if (first != places.end() && first->first == item.Digest) {
            std::size_t& at = cursor[static_cast<std::size_t>(first - places.begin())];
            while (at < places.size() && places[at].first == item.Digest && places[at].second < next)
                ++at;
            if (at < places.size() && places[at].first == item.Digest) {
                matched[places[at].second] = true;
                next = places[at].second + 1;
                ++at;
                isMatched = true;
            }
        }
        if (!isMatched)
            changed.push_back(item);
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!matched[i])
            changed.push_back(before[i]);
    return changed;
}

struct PixelBox
{
    int X0, Y0, X1, Y1;
    bool Overlaps(const PixelBox& other) const
    {
        return X0 < other.X1 && other.X0 < X1 && Y0 < other.Y1 && other.Y0 < Y1;
    }
};
} // namespace

bool RenderPageGeometry::DrawKeptFrameChanges(const PageFrameKey& key)
{
    if (!frameValid_ || !changedValid_ || !valid_ || frameBuffer_ == 0 || key.Geometry.ContextSerial == 0 ||
        frameContext_ != key.Geometry.ContextSerial || frameContext_ != currentSerial() ||
        !(frameKey_.Geometry == changedFrom_) || !(key.Geometry == key_) || atlasBuilds_ != frameAtlasBuilds_ ||
        atlasCellDraws_ != frameAtlasCellDraws_)
        return false;
    PageFrameKey asKept = key;
    asKept.Geometry = frameKey_.Geometry;
    if (!(asKept == frameKey_))
        return false;
    int target[6];
    currentTarget(target);
    if (!std::equal(target, target + 6, frameTarget_))
        return false;
    const int width = target[3];
    const int height = target[4];
    const double spanX = key.Right - key.Left;
    const double spanY = key.Top - key.Bottom;
    if (width <= 0 || height <= 0 || !std::isfinite(spanX) || !std::isfinite(spanY) || spanX == 0.0 || spanY == 0.0)
        return false;
    // The changed items' boxes in viewport pixels, grown by a pixel, joined
    // until none overlaps another (a pixel is drawn once).
    std::vector<PixelBox> boxes;
    const auto toPixelX = [&](double x) { return (x - key.Left) / spanX * width; };
    const auto toPixelY = [&](double y) { return (y - key.Bottom) / spanY * height; };
    const auto clampPixel = [](double value, int limit) {
        if (!(value > 0.0))
            return 0;
        return value < limit ? static_cast<int>(value) : limit;
    };
    for (const GeometryItem& item : changed_) {
        const double x0 = toPixelX(item.MinX);
        const double x1 = toPixelX(item.MaxX);
        const double y0 = toPixelY(item.MinY);
        const double y1 = toPixelY(item.MaxY);
        // A box not a number is everywhere.
        const bool unknown = std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1);
        PixelBox box{clampPixel(unknown ? 0.0 : std::floor(std::min(x0, x1)) - 1.0, width),
                     clampPixel(unknown ? 0.0 : std::floor(std::min(y0, y1)) - 1.0, height),
                     clampPixel(unknown ? width : std::ceil(std::max(x0, x1)) + 1.0, width),
                     clampPixel(unknown ? height : std::ceil(std::max(y0, y1)) + 1.0, height)};
        if (box.X0 >= box.X1 || box.Y0 >= box.Y1)
            continue;
        boxes.push_back(box);
    }
    constexpr std::size_t kMostBoxes = 32;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j)
                if (boxes[i].Overlaps(boxes[j]) || boxes.size() > kMostBoxes) {
                    boxes[i] = {std::min(boxes[i].X0, boxes[j].X0), std::min(boxes[i].Y0, boxes[j].Y0),
                                std::max(boxes[i].X1, boxes[j].X1), std::max(boxes[i].Y1, boxes[j].Y1)};
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
    }
    double area = 0.0;
    for (const PixelBox& box : boxes)
        area += static_cast<double>(box.X1 - box.X0) * (box.Y1 - box.Y0);
    if (area > 0.5 * width * height)
        return false;

    copyKeptFrame(target);
    if (!boxes.empty()) {
        const GLboolean scissoring = glIsEnabled(GL_SCISSOR_TEST);
        GLint scissor[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(key.Background[0] / 255.0f, key.Background[1] / 255.0f, key.Background[2] / 255.0f,
                     key.Background[3]);
        for (const PixelBox& box : boxes) {
            glScissor(target[1] + box.X0, target[2] + box.Y0, box.X1 - box.X0, box.Y1 - box.Y0);
            glClear(GL_COLOR_BUFFER_BIT);
            // Every command that may touch a pixel of the box (a pixel more
            // on each side): the scissor keeps the rest.
            Draw(key.Left + (box.X0 - 1.0) / width * spanX, key.Left + (box.X1 + 1.0) / width * spanX,
                 key.Bottom + (box.Y0 - 1.0) / height * spanY, key.Bottom + (box.Y1 + 1.0) / height * spanY, true);
        }
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        if (scissoring != GL_TRUE)
            glDisable(GL_SCISSOR_TEST);
    }
    ++changedFrameDraws_;
    return true;
}

void RenderPageGeometry::copyKeptFrame(const int* target)
{
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
    glBlitFramebuffer(0, 0, frameWidth_, frameHeight_, target[1], target[2], target[1] + frameWidth_,
                      target[2] + frameHeight_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
}

void RenderPageGeometry::deleteFrame()
{
    if (frameContext_ != 0 && frameContext_ == currentSerial()) {
        if (frameBuffer_ != 0)
            glDeleteFramebuffers(1, &frameBuffer_);
        if (frameTexture_ != 0)
            glDeleteTextures(1, &frameTexture_);
    }
    frameBuffer_ = 0;
    frameTexture_ = 0;
    frameWidth_ = 0;
    frameHeight_ = 0;
    frameContext_ = 0;
    frameValid_ = false;
}

bool RenderPageGeometry::DrawKeptFrame(const PageFrameKey& key)
{
    if (!frameValid_ || frameBuffer_ == 0 || key.Geometry.ContextSerial == 0 ||
        frameContext_ != key.Geometry.ContextSerial || frameContext_ != currentSerial() || !(key == frameKey_))
        return false;
    int target[6];
    currentTarget(target);
    if (!std::equal(target, target + 6, frameTarget_))
        return false;
    copyKeptFrame(target);
    ++keptFrameDraws_;
    return true;
}

void RenderPageGeometry::KeepFrame(const PageFrameKey& key)
{
    frameValid_ = false;
    changedValid_ = false;
    const std::uint64_t serial = currentSerial();
    if (serial == 0 || key.Geometry.ContextSerial != serial || !canBlit())
        return;
    int target[6];
    currentTarget(target);
    const int width = target[3];
    const int height = target[4];
    if (width <= 0 || height <= 0)
        return;
    if (frameContext_ != serial || width != frameWidth_ || height != frameHeight_)
        deleteFrame();
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    if (frameBuffer_ == 0) {
        glGenTextures(1, &frameTexture_);
        glBindTexture(GL_TEXTURE_2D, frameTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        glGenFramebuffers(1, &frameBuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTexture_, 0);
        const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        frameContext_ = serial;
        frameWidth_ = width;
        frameHeight_ = height;
        if (!complete) {
            deleteFrame();
            return;
        }
    }
    // The frame just drawn, from the draw framebuffer into the kept one.
    GLint drawFramebuffer = target[0];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer_);
    glBlitFramebuffer(target[1], target[2], target[1] + width, target[2] + height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    std::copy(target, target + 6, frameTarget_);
    frameKey_ = key;
    frameAtlasBuilds_ = atlasBuilds_;
    frameAtlasCellDraws_ = atlasCellDraws_;
    frameValid_ = true;
}

void RenderPageGeometry::Clear()
{
    deleteFrame();
    deleteAtlas();
    releaseBuffer();
}

void RenderPageGeometry::releaseBuffer()
{
    // A buffer of another context (or of one that is gone) is only forgotten:
    // its name may mean another buffer here.
    if (buffer_ != 0 && key_.ContextSerial != 0 && key_.ContextSerial == currentSerial())
        glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    valid_ = false;
    commands_.clear();
    items_.clear();
    itemsDrawn_.clear();
    changed_.clear();
    changedValid_ = false;
    key_ = PageGeometryKey();
}

void RenderPageGeometry::Store(const PageGeometryKey& key, const std::vector<GeometryVertex>& vertices,
                               std::vector<GeometryCommand> commands, std::vector<GeometryItem> items)
{
    if (key.ContextSerial == 0 || key.ContextSerial != currentSerial()) {
        Clear();
        return;
    }
    if (key_.ContextSerial != key.ContextSerial)
        releaseBuffer();
    if (buffer_ == 0)
        glGenBuffers(1, &buffer_);
    if (buffer_ == 0) {
        Clear();
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The kept frame stays while it shows the geometry replaced here, so
    // that the places where the two differ may be drawn over it.
    changedValid_ = false;
    changed_.clear();
    if (frameValid_ && valid_ && !items_.empty() && !items.empty() && frameKey_.Geometry == key_ &&
        key_.ContextSerial == key.ContextSerial && !(key == key_)) {
        changed_ = itemsChanged(items_, items);
        changedFrom_ = key_;
        changedValid_ = true;
    }
    frameValid_ = changedValid_;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GeometryVertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    key_ = key;
    commands_ = std::move(commands);
    items_ = std::move(items);
    itemsDrawn_ = items_;
    std::sort(itemsDrawn_.begin(), itemsDrawn_.end(),
              [](const GeometryItem& a, const GeometryItem& b) { return a.First < b.First; });
    valid_ = true;
    ++buildCount_;
}

void RenderPageGeometry::Draw(double left, double right, double bottom, double top, bool byItem)
{
    if (!valid_ || buffer_ == 0 || commands_.empty())
        return;
    const double minX = left < right ? left : right;
    const double maxX = left < right ? right : left;
    const double minY = bottom < top ? bottom : top;
    const double maxY = bottom < top ? top : bottom;
    const bool wholeView = !(minX <= maxX && minY <= maxY);

    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLsizei stride = sizeof(GeometryVertex);
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GeometryVertex, X)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GeometryVertex, U)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(GeometryVertex, Color)));

    const bool smoothing = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    bool smoothOn = smoothing;
    int textureOn = -1;
    long boundTexture = -1;
    float width = -1.0f;
    // Mesa's software rasteriser copies its whole sampler state (about 40 KB)
    // into the scene it bins at every change of texture (switching texturing
    // on or off too), starts a new scene when one is full and fills new ones
    // while its threads rasterise those before; each scene keeps its memory
    // until it is used again. A frame of thousands of labels left hundreds of
    // MB behind that way, more with each such frame. Waiting for the
    // rasteriser every so many changes (about 10 MB of state, less than a
    // scene holds) keeps such a frame to one scene at a time.
    constexpr int kTextureChangesPerWait = 256;
    int textureChanges = 0;
    const auto changeTexturing = [&textureChanges] {
        if (++textureChanges % kTextureChangesPerWait == 0)
            glFinish();
    };
    for (const GeometryCommand& command : commands_) {
        if (!wholeView && (command.MaxX < minX || command.MinX > maxX || command.MaxY < minY || command.MinY > maxY))
            continue;
        if (command.Textured) {
            if (textureOn != 1) {
                changeTexturing();
                glEnable(GL_TEXTURE_2D);
                textureOn = 1;
            }
            if (boundTexture != static_cast<long>(command.Texture)) {
                changeTexturing();
                glBindTexture(GL_TEXTURE_2D, command.Texture);
                boundTexture = command.Texture;
            }
        }
        else if (textureOn != 0) {
            changeTexturing();
            glDisable(GL_TEXTURE_2D);
            textureOn = 0;
        }
        if (command.IsLine) {
            if (width != command.Width) {
                glLineWidth(command.Width);
                width = command.Width;
            }
            const bool smooth = smoothing && command.Smooth;
            if (smooth != smoothOn) {
                if (smooth)
                    glEnable(GL_LINE_SMOOTH);
                else
                    glDisable(GL_LINE_SMOOTH);
                smoothOn = smooth;
            }
        }
        const GLenum mode = command.IsLine ? GL_LINES : GL_TRIANGLES;
        if (!byItem || wholeView) {
            glDrawArrays(mode, static_cast<GLint>(command.First), static_cast<GLsizei>(command.Count));
            continue;
        }
        // Runs of the command's items that reach the rectangle, in order.
        auto item = std::lower_bound(itemsDrawn_.begin(), itemsDrawn_.end(), command.First,
                                     [](const GeometryItem& a, std::size_t first) { return a.First < first; });
        const std::size_t end = command.First + command.Count;
        std::size_t runFirst = 0;
        std::size_t runCount = 0;
        for (; item != itemsDrawn_.end() && item->First < end; ++item) {
            if (item->MaxX < minX || item->MinX > maxX || item->MaxY < minY || item->MinY > maxY)
                continue;
            if (runCount != 0 && runFirst + runCount == item->First) {
                runCount += item->Count;
                continue;
            }
            if (runCount != 0)
                glDrawArrays(mode, static_cast<GLint>(runFirst), static_cast<GLsizei>(runCount));
            runFirst = item->First;
            runCount = item->Count;
        }
        if (runCount != 0)
            glDrawArrays(mode, static_cast<GLint>(runFirst), static_cast<GLsizei>(runCount));
    }
    if (smoothOn != smoothing)
        glEnable(GL_LINE_SMOOTH);
    if (textureOn != 0)
        glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
