/*
 * Cuts polygons into OpenGL primitives with a GLU tessellator, keeps the pieces between frames,
 * and maps points between an element's page rectangle and its upright plane in the scene. A fill
 * converts each vertex for drawing, looks its polygon up by coordinates, tessellates it only on a
 * miss, and hands pieces and vertices to RenderBatch. AdvanceFrame belongs after a frame's
 * drawing, because its calls are what ages the polygons. The cache, its count and the frame number
 * are unlocked globals, so these calls must stay on one thread.
 */
#include "RenderEngine/RenderTessellation.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "RenderEngine/RenderBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace
{
// Half the height of a folder's flat 3D panel.
constexpr double kFolderPanelHalfHeight = 45.0;
constexpr double kFolderPanelHeight = 90.0;
// More polygons than this kept at once: the cache starts over.
constexpr std::size_t kMaximumCachedPolygons = 50000;

bool isFolder(const PageElement& pageElement)
{
    return pageElement.TheElement && pageElement.TheElement->IsFolder();
}

// The left and bottom edges of the element's front plane in 3D (scene y and z
// of the page point (X, Y)).
std::pair<double, double> planeOrigin(const PageElement& pageElement)
{
    if (isFolder(pageElement)) {
        const double folderWidth = pageElement.TheElement->GetFolder3dWidth(pageElement.GetWidth());
        // The width comes from the element but the height is fixed, so a folder's page height
        // plays no part in where its panel stands.
        return {pageElement.Y3d - folderWidth / 2.0, pageElement.Z3d - kFolderPanelHalfHeight};
    }
    return {pageElement.Y3d - pageElement.GetWidth() / 2.0, pageElement.Z3d - pageElement.GetHeight() / 2.0};
}

// What the tessellator's callbacks collect.
struct Recording
{
    const VertexCoordinates* First = nullptr;
    TessellatedPolygon* Result = nullptr;
};

void CALLBACK recordBegin(GLenum mode, void* polygonData)
{
    // Each piece opens with a zero count, so Modes and Counts stay the same length and
    // recordVertex can count into the last entry.
    auto* recording = static_cast<Recording*>(polygonData);
    recording->Result->Modes.push_back(mode);
    recording->Result->Counts.push_back(0);
}

void CALLBACK recordVertex(void* vertexData, void* polygonData)
{
    auto* recording = static_cast<Recording*>(polygonData);
    const auto* vertex = static_cast<const VertexCoordinates*>(vertexData);
    // Pointer distance gives the index, which holds only while all vertices handed to GLU come
    // from the one array that First points to.
    recording->Result->Indices.push_back(static_cast<unsigned int>(vertex - recording->First));
    ++recording->Result->Counts.back();
}

void runTessellator(const std::vector<VertexCoordinates>& vertices, TessellatedPolygon& result)
{
    GLUtesselator* tessellator = gluNewTess();
    if (!tessellator)
        return;
    Recording recording{vertices.data(), &result};
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&recordBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&recordVertex));
    // The recording's address reaches both callbacks as polygonData, so it and the vertices must
    // live until gluTessEndPolygon returns; GLU may still be emitting pieces there.
    gluTessBeginPolygon(tessellator, &recording);
    gluTessBeginContour(tessellator);
    // The tessellator only reads the locations; the vertex data is the vertex itself.
    for (const VertexCoordinates& vertex : vertices)
        gluTessVertex(tessellator, const_cast<GLdouble*>(vertex.Coordinates),
                      const_cast<VertexCoordinates*>(&vertex));
    gluTessEndContour(tessellator);
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
}

struct CachedPolygon
{
    std::vector<VertexCoordinates> Vertices;
    TessellatedPolygon Pieces;
    unsigned long LastFrame = 0;
};

std::uint64_t hashVertices(const std::vector<VertexCoordinates>& vertices)
{
    // FNV-1a over the coordinates' bytes.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const VertexCoordinates& vertex : vertices)
        for (double coordinate : vertex.Coordinates) {
            std::uint64_t bits = 0;
            // Hashing bit patterns keeps the hash in step with sameVertices: 0.0 and -0.0 count as
            // different in both, which costs at most a second entry.
            std::memcpy(&bits, &coordinate, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ULL;
        }
    return hash ^ vertices.size();
}

bool sameVertices(const std::vector<VertexCoordinates>& a, const std::vector<VertexCoordinates>& b)
{
    // Sizes are compared first so that memcmp never reads past the shorter array; a vertex is
    // three doubles without padding, so its bytes hold nothing but coordinates.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(VertexCoordinates)) == 0);
}

// Polygons whose hashes collide share a bucket. Each is held by pointer, so a growing bucket moves
// only pointers and references to Pieces given out earlier stay good.
std::unordered_map<std::uint64_t, std::vector<std::unique_ptr<CachedPolygon>>> cache;
std::size_t cachedCount = 0;
unsigned long frame = 1;
} // namespace

const TessellatedPolygon& RenderTessellation::Tessellate(const std::vector<VertexCoordinates>& vertices)
{
    std::vector<std::unique_ptr<CachedPolygon>>& bucket = cache[hashVertices(vertices)];
    for (const std::unique_ptr<CachedPolygon>& cached : bucket)
        if (sameVertices(cached->Vertices, vertices)) {
            // A hit renews the stamp, so the polygon outlives the coming AdvanceFrame unless the
            // cache has grown past its limit.
            cached->LastFrame = frame;
            return cached->Pieces;
        }
    auto cached = std::make_unique<CachedPolygon>();
    cached->Vertices = vertices;
    cached->LastFrame = frame;
    runTessellator(cached->Vertices, cached->Pieces);
    bucket.push_back(std::move(cached));
    ++cachedCount;
    return bucket.back()->Pieces;
}

void RenderTessellation::Fill(const std::vector<VertexCoordinates>& vertices, DrawVertexFunction toDrawVertex,
                              bool textured, unsigned int texture)
{
    std::vector<DrawVertex> drawVertices;
    drawVertices.reserve(vertices.size());
    for (const VertexCoordinates& vertex : vertices)
        drawVertices.push_back(toDrawVertex(vertex));
    RenderBatch::Fill(Tessellate(vertices), drawVertices, textured, texture);
}

void RenderTessellation::FillPlane(const Polygon& polygon, DrawVertexFunction toDrawVertex, bool textured,
                                   unsigned int texture)
{
    std::vector<VertexCoordinates> vertices;
    vertices.reserve(polygon.size() / 2);
    // An odd last value has no partner and is dropped: 7 values give 3 points.
    for (std::size_t i = 0; i + 1 < polygon.size(); i += 2)
        vertices.push_back({{polygon[i], polygon[i + 1], 0.0}});
    Fill(vertices, toDrawVertex, textured, texture);
}

void RenderTessellation::TessellatePlane(const Polygon& polygon)
{
    FillPlane(polygon, DrawVertex::Plain, false, 0);
}

void RenderTessellation::AdvanceFrame()
{
    // The limit is tested only here, so a frame may go past it while drawing without losing pieces
    // in use.
    if (cachedCount > kMaximumCachedPolygons) {
        cache.clear();
        cachedCount = 0;
    }
    else {
        for (auto it = cache.begin(); it != cache.end();) {
            auto& bucket = it->second;
            const std::size_t before = bucket.size();
            bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                                        [](const std::unique_ptr<CachedPolygon>& cached) {
                                            // At the end of frame 7, a polygon last met in frame 5
                                            // goes (5 + 1 < 7) and one from frame 6 stays.
                                            return cached->LastFrame + 1 < frame;
                                        }),
                         bucket.end());
            cachedCount -= before - bucket.size();
            it = bucket.empty() ? cache.erase(it) : std::next(it);
        }
    }
    ++frame;
}

std::size_t RenderTessellation::GetCachedPolygonCount()
{
    return cachedCount;
}

VertexCoordinates RenderTessellation::PagePointTo3d(const PageElement& pageElement, double x, double y,
                                                    double depth)
{
    const auto [left, bottom] = planeOrigin(pageElement);
    return {{pageElement.X3d + depth, x - pageElement.GetX() + left, y - pageElement.GetY() + bottom}};
}

std::pair<double, double> RenderTessellation::ScenePointToPage(const PageElement& pageElement,
                                                               const double* coordinates)
{
    const auto [left, bottom] = planeOrigin(pageElement);
    // The depth in coordinates[0] is ignored, so points straight behind one another give the same
    // page point.
    return {coordinates[1] - left + pageElement.GetX(), coordinates[2] - bottom + pageElement.GetY()};
}

std::pair<double, double> RenderTessellation::TextTextureCoordinate(const ElementRenderInfo& info,
                                                                    const double* coordinates)
{
    const PageElement* pageElement = info.ThePageElement;
    if (!pageElement || !pageElement->TheElement)
        return {0.0, 0.0};
    // Values below 1 are raised to 1, so the divisions at the end never divide by zero.
    const double scale = std::max(1, pageElement->GetTextTextureScale());
    const double textureWidth = std::max(1, pageElement->GetTextTextureWidth()) * scale;
    const double textureHeight = std::max(1, pageElement->GetTextTextureHeight()) * scale;
    double offsetX = pageElement->TheElement->GetTextTextureOffsetX(info.Width, info.Height);
    double offsetY = pageElement->TheElement->GetTextTextureOffsetY(info.Width, info.Height);
    double height = info.Height;

    double x = coordinates[0];
    double y = coordinates[1];
    if (!info.Is2d) {
        std::tie(x, y) = ScenePointToPage(*pageElement, coordinates);
        if (isFolder(*pageElement)) {
            // The panel shows the texture's tab strip, from its top-left corner.
            height = kFolderPanelHeight;
            offsetX = 0.0;
            offsetY = 0.0;
        }
    }
    // U grows to the right and T downwards. With info.X 10, offsetX 5, texture width 100 and scale
    // 2, x = 65 gives (65 - 5 - 10) / 200 = 0.25. A positive offsetY lowers the first row: with
    // info.Y 20, height 50 and offsetY 10 it lies at y = 60.
    return {(x - offsetX - info.X) / textureWidth, (info.Y + height - (y + offsetY)) / textureHeight};
}
