#pragma once

#include "BaseEngine/GeometryToolbox.h"

#include <QtGui/QImage>

#include <string>
#include <utility>
#include <vector>

class ElementRenderInfo;
class PageElement;

// A shape kind: what an element on a page looks like. Every PageElement points
// to one (its TheElement); many elements share one shape kind, which they
// neither copy nor free. The standard library creates all shape kinds once and
// owns them; they are never changed afterwards.
//
// Geometry is given for an element box (x, y, width, height): x, y is its
// bottom-left corner in page pixels, y pointing up. Outline positions are
// fractions of the perimeter of the reference outline, 0 at its first vertex,
// in vertex order.
class Element
{
public:
    Element() = default;
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Unique name in the library; documents store elements by it.
    std::string Name;
    // The shape draws a data source (only the pie chart).
    bool RequiresData = false;
    // Ready-made palette picture from the shared look, not owned; null means
    // the palette draws the shape's polygons instead.
    const QImage* TheIcon = nullptr;
    // Folder shapes with their tab on the left or on the right.
    bool IsLeftFolder = false;
    bool IsRightFolder = false;
    // Card shape: part 0 is the picture area, part 1 the text area.
    bool IsCard = false;

    // The outline scaled into the box.
    virtual Polygon GetBoundaryPolygon(double x, double y, double width, double height) const = 0;
    // GeometryToolbox::PolygonArea of GetBoundaryPolygon(0, 0, width, height).
    virtual double GetBoundaryArea(double width, double height) const
    {
        return GeometryToolbox::PolygonArea(GetBoundaryPolygon(0.0, 0.0, width, height));
    }
    // Draws the element described by the render info through the render
    // engine's primitives (RenderEngine::TheElementRenderInfo must point at the
    // same record) and returns its outline, GetBoundaryPolygon of its box.
    virtual Polygon Render(ElementRenderInfo* elementRenderInfo) const = 0;
    // The eight outline positions of the connection ranges: left start, left
    // end, top start, top end, right start, right end, bottom start, bottom
    // end. A range whose end is below its start wraps through 0. The shape's
    // own vector.
    virtual const std::vector<double>& GetDirectionPercents() const = 0;
    // The point of the outline scaled into the box at an outline position.
    virtual std::pair<double, double> GetPointOnBoundary(double percentOnReference, double x, double y,
                                                         double width, double height) const = 0;
    // Width over height of the reference frame.
    virtual double GetDefaultAspectRatio() const = 0;
    // The bitmap (32-bit ARGB) with the element's data legend, or a null image
    // for shapes that show no data.
    virtual QImage CreateDataTexture(PageElement* pageElement) const = 0;
    // The bitmap CreateDataTexture draws when nothing is being presented,
    // whatever is being presented now (a legend drawn later than asked for).
    virtual QImage CreateEditorDataTexture(PageElement* pageElement) const { return CreateDataTexture(pageElement); }
    // The 3D extrusion: polygons of x, y, z triples (z is depth, 0 at the
    // element's front), all side quads first, then the back faces.
    virtual std::vector<std::vector<double>> Get3dPolygons(double x, double y, double width,
                                                           double height) const = 0;
    // Every part's polygon scaled into the box, in drawing order.
    virtual std::vector<Polygon> GetAllPolygons(double x, double y, double width, double height) const = 0;
    // Where the element's text texture begins relative to the element's top-left
    // corner: (X + offset X, Y + Height - offset Y).
    virtual double GetTextTextureOffsetX(double width, double height) const = 0;
    virtual double GetTextTextureOffsetY(double width, double height) const = 0;
    virtual bool IsFolder() const = 0;
    // Width of a folder's flat 3D panel for an element of this width.
    virtual double GetFolder3dWidth(double width) const = 0;
};
