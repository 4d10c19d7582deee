#pragma once

#include "ElementEngine/Element.h"
#include "ElementEngine/ElementPart.h"

#include <memory>
#include <string>
#include <vector>

// The outline-based shape kind: an outline in a reference frame of
// referenceWidth by referenceHeight units (origin bottom-left, y up), eight
// outline positions of the connection ranges, and one or more parts drawn in
// order.
class SimpleElement : public Element
{
public:
    // The outline comes from a path string. Empty directionPercents stand for
    // {0, 0.24, 0.26, 0.49, 0.51, 0.74, 0.76, 0.99}; empty elementParts for one
    // proportionally scaled part covering the outline.
    SimpleElement(std::string name, const std::string& svgPath, double referenceWidth,
                  double referenceHeight, std::vector<double> directionPercents = {},
                  std::vector<ElementPart> elementParts = {});
    SimpleElement(std::string name, Polygon polygon, double referenceWidth, double referenceHeight,
                  std::vector<double> directionPercents = {}, std::vector<ElementPart> elementParts = {});

    Polygon GetBoundaryPolygon(double x, double y, double width, double height) const override;
    double GetBoundaryArea(double width, double height) const override;
    // In 2D every part is filled with the element's texture (a folder's body,
    // part 0, with the fill's first colour) and outlined in the colour of the
    // page behind it (black on black-border pages), 4 wide for folders and 2
    // for other shapes. In 3D the front is textured (a folder shows only its
    // panel) and the extrusion drawn in the fill's first colour, side quads
    // semi-transparent, back faces opaque.
    Polygon Render(ElementRenderInfo* elementRenderInfo) const override;
    const std::vector<double>& GetDirectionPercents() const override;
    // Measured along the reference outline: the point lies at the same
    // relative place on the corresponding edge of the scaled outline. 0 and 1
    // give the first vertex; a fraction above 1 gives the first vertex too.
    std::pair<double, double> GetPointOnBoundary(double percentOnReference, double x, double y,
                                                 double width, double height) const override;
    double GetDefaultAspectRatio() const override;
    // A simple shape shows no data: a null image.
    QImage CreateDataTexture(PageElement* pageElement) const override;
    std::vector<std::vector<double>> Get3dPolygons(double x, double y, double width,
                                                   double height) const override;
    std::vector<Polygon> GetAllPolygons(double x, double y, double width, double height) const override;
    // A right folder's text starts over its tab; folder texts sit 30 pixels
    // above the element's top.
    double GetTextTextureOffsetX(double width, double height) const override;
    double GetTextTextureOffsetY(double width, double height) const override;
    bool IsFolder() const override;
    // min(500, 500 * width / 800).
    double GetFolder3dWidth(double width) const override;
    // The 6-vertex outline of a folder's 3D panel, 90 pixels high with its tab
    // above 60 pixels; height is not used.
    virtual Polygon GetLeftFolderBoundaryPolygon(double x, double y, double width, double height) const;
    virtual Polygon GetRightFolderBoundaryPolygon(double x, double y, double width, double height) const;

    std::vector<ElementPart>& GetElementParts();
    const std::vector<ElementPart>& GetElementParts() const;
    double GetReferenceWidth() const;
    double GetReferenceHeight() const;
    // The outline in the reference frame.
    const Polygon& GetReferenceBoundaryPolygon() const;
    // Replace the outline or the outline positions (the parts keep theirs).
    void SetBounaryPolygon(Polygon boundaryPolygon);
    void SetDirectionPercents(std::vector<double> directionPercents);

    // A plain SimpleElement with its own copies of the outline, outline
    // positions and parts, the same reference size and the same flags and icon.
    std::unique_ptr<SimpleElement> Clone(const std::string& name) const;

private:
    std::vector<ElementPart> elementParts_;
    Polygon boundaryPolygon_;
    std::vector<double> directionPercents_;
    double referenceWidth_;
    double referenceHeight_;
    // The reference outline's length up to the end of each edge (the last is
    // its perimeter), kept with the outline.
    std::vector<double> runningLengths_;
    // Each running length as a share of a finite, positive perimeter (never
    // decreasing, so an outline position's edge is found by halving); empty
    // for other perimeters.
    std::vector<double> runningPercents_;
    void computeRunningLengths();
};
