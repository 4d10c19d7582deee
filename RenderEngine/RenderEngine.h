#pragma once
// The OpenGL drawing of pages (fixed-function, immediate mode): the primitives
// that shape kinds draw themselves with, and the editor view of a page.
//
// Every filled polygon goes through a GLU tessellator (odd winding rule, no
// combine callback). Colours are TalvermindColor byte channels. The statics
// below tell the tessellator's vertex callbacks what is being drawn; callers
// set them before a primitive runs.
//
// Drawing needs a current OpenGL context with GLEW loaded; nothing here checks
// OpenGL errors. This header includes no OpenGL header.
#include "BaseEngine/GeometryToolbox.h"

#include <memory>
#include <vector>

class DragConnector;
class ElementRenderInfo;
class HyperConnection;
class HyperConnectionBranch;
class OpenGlContext;
class Page;
class PageElement;
class TalvermindColor;

class RenderEngine
{
public:
    RenderEngine() = delete;

    // ---- Primitives ----
    // Fills a polygon (x, y pairs) of the current element (TheElementRenderInfo)
    // with its text texture, or, for the solid part of a folder, with the first
    // colour of its fill, opaque. In 2D at z 0; in 3D on the vertical plane at
    // the element's 3D place.
    static void RenderPolygonWithTexture(const Polygon& polygon, bool isFolderSolidPart);
    // Fills a polygon (x, y, z triples, z the extrusion depth) of the current
    // element's 3D extrusion in one colour; semiTransparent takes 0.8 of its alpha.
    static void Render3dPolygonWithColor(const std::vector<double>& polygon, const TalvermindColor& color,
                                         bool semiTransparent);
    // Fills a 2D polygon (x, y pairs, z 0) in one colour, alpha included.
    static void RenderPolygonWithColor(const Polygon& polygon, const TalvermindColor& color);
    // A closed line loop through the points in the colour (without its alpha);
    // afterwards the current colour is opaque white.
    static void RenderPolygonOutline(const Polygon& polygon, const TalvermindColor& color, float width);
    // White independent segments one pixel wide, each pair of points one segment.
    static void RenderLine(const std::vector<double>& points);

    // ---- Views ----
    // The editor view's visible page rectangle.
    static void SetOrthoParams(double orthoLeft, double orthoRight, double orthoBottom, double orthoTop);
    // The 2D presentation's visible page rectangle and flip angle (degrees).
    static void SetOrthoParamsPresentation(double orthoLeft, double orthoRight, double orthoBottom,
                                           double orthoTop, double rotate);
    // The 3D presentation camera's eye and centre.
    static void SetLookAtParams(double lookAtEyeX, double lookAtEyeY, double lookAtEyeZ, double lookAtCenterX,
                                double lookAtCenterY, double lookAtCenterZ);

    // ---- The editor view ----
    // One editor frame of the page (null: only the background) in the rectangle
    // last given to SetOrthoParams, on the page's editor background or the
    // default one, then the buffers are swapped.
    static void RenderPage(Page* page);
    // The full pipeline over the given page rectangle. bgR, bgG, bgB are colour
    // bytes as floats (0..255), bgA an alpha 0..1. openGlContext null means the
    // context current on this thread (the editor's). With swapBuffers the
    // context's buffers are swapped (a context that draws off screen swaps
    // nothing); otherwise the frame is flushed, for reading it back.
    static void RenderPage(Page* page, double orthoLeft, double orthoRight, double orthoBottom, double orthoTop,
                           OpenGlContext* openGlContext, bool swapBuffers, float bgR, float bgG, float bgB,
                           float bgA);

    // The editor's default background: hue 0.56, saturation 0.72, brightness 0.24.
    static std::unique_ptr<TalvermindColor> CreateDefaultBackgroundColor();

    static double GetOrthoLeft() { return orthoLeft_; }
    static double GetOrthoRight() { return orthoRight_; }
    static double GetOrthoBottom() { return orthoBottom_; }
    static double GetOrthoTop() { return orthoTop_; }
    static double GetOrthoLeftPresentation() { return orthoLeftPresentation_; }
    static double GetOrthoRightPresentation() { return orthoRightPresentation_; }
    static double GetOrthoBottomPresentation() { return orthoBottomPresentation_; }
    static double GetOrthoTopPresentation() { return orthoTopPresentation_; }
    static double GetOrthoRotatePresentation() { return orthoRotatePresentation_; }
    static double GetLookAtEyeX() { return lookAtEyeX_; }
    static double GetLookAtEyeY() { return lookAtEyeY_; }
    static double GetLookAtEyeZ() { return lookAtEyeZ_; }
    static double GetLookAtCenterX() { return lookAtCenterX_; }
    static double GetLookAtCenterY() { return lookAtCenterY_; }
    static double GetLookAtCenterZ() { return lookAtCenterZ_; }

    // What the vertex callbacks read: the element, the branch whose label and
    // the drag handle that is being drawn. Not owned.
    static ElementRenderInfo* TheElementRenderInfo;
    static HyperConnectionBranch* CurrentBranch;
    static DragConnector* TheDragConnector;

private:
    friend class RenderEngineTestAccess;

    // The branch's label rectangle with its label texture; nothing for an
    // empty label. CurrentBranch must be the same branch.
    static void RenderLabelWithTexture(HyperConnectionBranch* branch);
    // A drag handle's polygon with its texture; TheDragConnector must be the
    // same handle.
    static void renderDragPolygonWithTexture(const Polygon& polygon, DragConnector* dragConnector);

    // Steps of the editor frame.
    static void renderElements(Page* page);
    static void renderLabels(Page* page);
    static void renderConnections(Page* page);
    static void renderConnection(Page* page, HyperConnection* connection);
    static void renderDragConnectors(Page* page);
    static void finishFrame(OpenGlContext* openGlContext, bool swapBuffers);

    static double orthoLeft_;
    static double orthoRight_;
    static double orthoBottom_;
    static double orthoTop_;
    static double orthoLeftPresentation_;
    static double orthoRightPresentation_;
    static double orthoBottomPresentation_;
    static double orthoTopPresentation_;
    static double orthoRotatePresentation_;
    static double lookAtEyeX_;
    static double lookAtEyeY_;
    static double lookAtEyeZ_;
    static double lookAtCenterX_;
    static double lookAtCenterY_;
    static double lookAtCenterZ_;
};
