#pragma once
// The render engine's tessellation and texture mapping: polygons are handed to
// a new GLU tessellator each (begin = glBegin, end = glEnd, the vertex callback
// given, no combine callback, odd winding), and the mapping between an
// element's page plane and its vertical plane in 3D. No OpenGL header here.
#include "BaseEngine/GeometryToolbox.h"
#include "RenderEngine/VertexCoordinates.h"

#include <utility>
#include <vector>

#ifndef CALLBACK
#define CALLBACK
#endif

class ElementRenderInfo;
class PageElement;

class RenderTessellation
{
public:
    RenderTessellation() = delete;

    // A tessellator vertex callback; it receives the vertex's VertexCoordinates.
    using VertexCallback = void(CALLBACK*)(void* vertexData);

    // Fills the polygon through a new tessellator; every vertex is its own
    // location and data. A null callback emits the plain vertices.
    static void Tessellate(std::vector<VertexCoordinates>& vertices, VertexCallback vertexCallback);
    // Fills a polygon of x, y pairs at z 0 with the plain vertices.
    static void TessellatePlane(const Polygon& polygon);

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
