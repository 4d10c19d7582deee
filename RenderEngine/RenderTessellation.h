#pragma once
// The render engine's tessellation and texture mapping: polygons are cut into
// triangles by a GLU tessellator (a new one per polygon: begin, vertex and end
// callbacks, no combine callback, odd winding), and the mapping between an
// element's page plane and its vertical plane in 3D. No OpenGL header here.
//
// The tessellator's output depends only on the vertex coordinates, so it is
// kept for polygons met again in the next frames (a moved, resized or changed
// shape has other coordinates and is tessellated anew); the pieces drawn are
// exactly those the tessellator gives.
#include "BaseEngine/GeometryToolbox.h"
#include "RenderEngine/VertexCoordinates.h"

#include <utility>
#include <vector>

#ifndef CALLBACK
#define CALLBACK
#endif

class ElementRenderInfo;
class PageElement;

// The tessellator's output for one polygon: pieces of an OpenGL primitive
// (triangles, a fan or a strip), each a run of indices into the polygon's
// vertices, in the order the tessellator gave them.
struct TessellatedPolygon
{
    std::vector<unsigned int> Modes;
    std::vector<unsigned int> Counts;
    std::vector<unsigned int> Indices;
};

class RenderTessellation
{
public:
    RenderTessellation() = delete;

    // The pieces of the polygon (fewer than three points, or a polygon the
    // tessellator cannot fill without a combine callback, may give none or
    // only part). The reference stays valid until AdvanceFrame.
    static const TessellatedPolygon& Tessellate(const std::vector<VertexCoordinates>& vertices);
    // How a vertex of a filled polygon is drawn: its position and, for a
    // textured fill, its texture coordinate.
    using DrawVertexFunction = DrawVertex (*)(const VertexCoordinates& vertex);
    // Fills the polygon of the vertices in the current colour (RenderBatch),
    // each vertex as toDrawVertex gives it; textured with the texture when
    // textured is set.
    static void Fill(const std::vector<VertexCoordinates>& vertices, DrawVertexFunction toDrawVertex, bool textured,
                     unsigned int texture);
    // The same for a polygon of x, y pairs at z 0.
    static void FillPlane(const Polygon& polygon, DrawVertexFunction toDrawVertex, bool textured,
                          unsigned int texture);
    // Fills a polygon of x, y pairs at z 0 in the current colour.
    static void TessellatePlane(const Polygon& polygon);
    // Ends a frame: polygons not met in this frame or the one before are
    // forgotten.
    static void AdvanceFrame();
    // Polygons kept (tests).
    static std::size_t GetCachedPolygonCount();

    // The 3D scene point of a page point (x, y) of the element at extrusion
    // depth (0 at the front): (X3d + depth, x - X + Y3d - width / 2,
    // y - Y + Z3d - height / 2), a folder being centred on its 90-pixel panel
    // of width GetFolder3dWidth(width) instead.
    static VertexCoordinates PagePointTo3d(const PageElement& pageElement, double x, double y, double depth);
    // The page point of a scene point on the element's front plane (the
    // inverse of PagePointTo3d).
    static std::pair<double, double> ScenePointToPage(const PageElement& pageElement, const double* coordinates);
    // The text-texture coordinate (u, t) of a vertex of the element being drawn
    // (t = 0 at the texture's first row, the top of the text area).
    static std::pair<double, double> TextTextureCoordinate(const ElementRenderInfo& info,
                                                           const double* coordinates);
};
