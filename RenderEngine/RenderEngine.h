#pragma once
// The OpenGL drawing of pages (fixed-function, immediate mode): the primitives
// that shape kinds draw themselves with, and the editor view of a page.
//
// Every filled polygon goes through a GLU tessellator (odd winding rule, no
// combine callback); its output is kept for polygons drawn again in the next
// frame (RenderTessellation). Colours are TalvermindColor byte channels. The
// statics below tell the vertex callbacks what is being drawn; callers set
// them before a primitive runs. The editor frame records the primitives and
// draws them with few switches between fills and lines, leaving out what
// lies outside the view, with the same picture (RenderBatch).
//
// Drawing needs a current OpenGL context with GLEW loaded; nothing here checks
// OpenGL errors. This header includes no OpenGL header.
#include "BaseEngine/GeometryToolbox.h"
#include "RenderEngine/SceneBox.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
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
    // default one, then the buffers are swapped. While it records, shapes
    // draw only through the primitives (no direct OpenGL calls).
    static void RenderPage(Page* page);
    // What the editor frame does first: notes that the page is shown now and,
    // at most every 5 seconds, gives back the textures of the other pages of
    // its book that were not shown in the last 30 seconds (they are drawn
    // again when shown). Needs the editor's context current.
    static void ReleaseTexturesOfUnshownPages(Page* shown, std::chrono::steady_clock::time_point now);
    // The full pipeline over the given page rectangle. bgR, bgG, bgB are colour
    // bytes as floats (0..255), bgA an alpha 0..1. openGlContext null means the
    // context current on this thread (the editor's). With swapBuffers the
    // context's buffers are swapped (a context that draws off screen swaps
    // nothing); otherwise the frame is flushed, for reading it back.
    static void RenderPage(Page* page, double orthoLeft, double orthoRight, double orthoBottom, double orthoTop,
                           OpenGlContext* openGlContext, bool swapBuffers, float bgR, float bgG, float bgB,
                           float bgA);

    // The box, in page coordinates (z 0), of everything the editor frame
    // draws of the page: its elements with their pictures and legends, the
    // labels and the connections with their arrows; the marks of selected
    // and hovered elements and the outlines lie on the elements' edges and
    // count by their points, labels and connections with the reach of their
    // line widths. Found by the same steps that draw the frame, measuring
    // instead of drawing: nothing is drawn, no texture is made, no OpenGL
    // call is made. What follows the mouse (the preview connection, drag
    // handles) is not the page's. Empty when nothing is drawn (or while a
    // batch records).
    static SceneBox FindDrawnBox(Page* page);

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
    // Draws the textures of the page's elements and labels that wait to be drawn.
    static void prepareTextures(Page* page);
    static void renderElements(Page* page);
    static void renderLabels(Page* page);
    static void renderConnections(Page* page);
    // The connections into the page's elements, then those of the preview
    // connection's floating target.
    static void renderPageConnections(Page* page);
    static void renderPreviewConnections(Page* page);
    static void renderConnection(Page* page, HyperConnection* connection);
    static void renderDragConnectors(Page* page);
    static void finishFrame(OpenGlContext* openGlContext, bool swapBuffers);

    // Shared by the editor and presentation frames.
    // The element's box, fill and the element itself, drawn in 2D.
    static ElementRenderInfo elementRenderInfo(PageElement* pageElement);
    // The branches of the page's connections whose labels are drawn: those
    // that do not leave their source straight.
    static std::vector<HyperConnectionBranch*> labelledBranches(Page* page);
    // The page's connection colour: black with black borders, else white.
    static void setConnectionColor(const Page* page);
    // Where the branch lines of a connection with branches start: its
    // branching point when it has several, else its target point.
    static std::pair<double, double> branchesStart(const HyperConnection& connection);
    // The arrow head of a connection with branches, at its target, its size
    // scaled by the pixel scale. It points away from the branching point of
    // several branches, or from the last curve point (without one, the source
    // point) of a single branch. Empty unless the line into the target is
    // horizontal or vertical.
    static Polygon arrowHead(const HyperConnection& connection);
    // A branch's line from start through its curve points, last to first, to
    // its source point, in the current colour and line width.
    static void renderBranchLine(const HyperConnectionBranch& branch, std::pair<double, double> start);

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

    // ==== Presentation frames, read-back and VR 360 (RenderEnginePresentation.cpp,
    // RenderEngineReadBack.cpp) ====
public:
    // The six cube faces of one eye of a VR 360 frame (the presentation's).
    using VrFaces = std::array<std::unique_ptr<std::uint8_t[]>, 6>;

    // One frame of a playing animation with the camera of the last
    // SetOrthoParamsPresentation (2D) or SetLookAtParams (3D). cubeMapFace -1
    // is an ordinary frame; 0..5 a VR cube face seen by eye eyeNumber (0 left,
    // 1 right). Without swapBuffers the frame is only flushed, for reading it
    // back. A null page gives the cleared background only.
    static void RenderPagePresentation(Page* page, bool is2d, bool swapBuffers, int cubeMapFace, int eyeNumber);

    // Read-back into new buffers of width x height pixels, bytes blue, green,
    // red, alpha, rows packed; they need a current context whose framebuffer
    // is at least width x height and pixel-buffer objects. Null when the size
    // is unusable or a buffer object cannot be made or mapped.
    //
    // An editor-style view of the page rectangle, first row the rectangle's
    // top; bgR, bgG, bgB colour bytes as floats 0..255, bgA 0..1. Alpha is
    // 255 on an opaque background (bgA 1); on a transparent one the pixels
    // keep the alpha drawn, with plain (not premultiplied) colours.
    static std::unique_ptr<std::uint8_t[]> RenderPageToPixelBuffer(Page* page, int orthoLeft, int orthoRight,
                                                                   int orthoBottom, int orthoTop, int width,
                                                                   int height, float bgR, float bgG, float bgB,
                                                                   float bgA);
    // One presentation frame: bottom row first for WMV, top row first
    // otherwise (WebM); alpha 255. into, when given, is a buffer of width x
    // height pixels that the frame may be read into instead of a new one.
    static std::unique_ptr<std::uint8_t[]> RenderPagePresentationPixelBuffer(
        Page* page, bool is2d, int width, int height, bool isWmv, std::unique_ptr<std::uint8_t[]> into = nullptr);
    // One cube face (width x height) of one eye, kept in facesData[face]
    // (bottom row first). After face 5 the six faces are resampled into the
    // eye's band of data, a frame of 2 width x 2 height pixels (eye 0 the
    // lower band, eye 1 the upper, first row the top), and released.
    static void RenderPagePresentationPixelBufferVr(Page* page, bool is2d, int width, int height, std::uint8_t* data,
                                                    int face, int eye, VrFaces& facesData);
    // The read-backs of one context share one pixel-pack buffer object, and
    // VR cube faces reuse their memory and the resampling's map, all kept
    // between frames; this frees them. Call it while that context is current, before the context goes
    // (the hidden render window does).
    static void ReleaseReadBackBuffers();
    // Makes the memory that VR faces of this size are read back into, and
    // the resampling's map, ahead of the first frame (which does it
    // otherwise). Needs no context.
    static void PrepareVrReadBack(int width, int height);
    // Whether the faces of a 3D VR frame leave out the elements they cannot
    // see, and a face that sees none is not drawn at all (on by default; the
    // frames are the same either way, which tests compare).
    static void SetCubeFaceCulling(bool enabled) { cubeFaceCulling_ = enabled; }
    static bool GetCubeFaceCulling() { return cubeFaceCulling_; }
    // What decides the pixels of a 3D VR frame of faces width x height made
    // now in the current context: the context, the textures, the page and
    // its geometry version, every element's place, the camera and the
    // background. Two frames of one key are the same frame. Empty (never the
    // same) for 2D, without a context or page, or when switched off.
    static std::vector<std::uint64_t> VrFrameKey(const Page* page, bool is2d, int width, int height);
    // Whether VrFrameKey gives keys (on by default; the frames are the same
    // either way, which tests compare).
    static void SetVrFrameKeys(bool enabled) { vrFrameKeys_ = enabled; }

private:
    // Steps of the presentation frame. drawn, when given, tells by page
    // order which elements are drawn; boxes, when given, receives the scene
    // box of what each element drew.
    static void renderPresentationFrame(Page* page, bool is2d, bool swapBuffers, int cubeMapFace, int eyeNumber,
                                        const std::vector<char>* drawn, std::vector<SceneBox>* boxes);
    static void setPresentationCamera(bool is2d, int cubeMapFace, int eyeNumber);
    static void renderPresentationLabels(Page* page, double opacity);
    static void renderPresentationElements(Page* page, bool is2d, double opacity, const std::vector<char>* drawn,
                                           std::vector<SceneBox>* boxes);
    static void renderPresentationConnections(Page* page, const float* clearColor);
    // One cube face of a VR frame for read-back (faces 0..5 of eye 0, then
    // of eye 1, with nothing else drawn between them), leaving out what the
    // face cannot see. False when the face sees nothing: nothing is drawn
    // then and the face is the clear colour alone. clearColor receives the
    // frame's clear colour (0..1).
    static bool renderCubeFace(Page* page, bool is2d, int face, int eye, float* clearColor);
    static bool cubeFaceCulling_;
    static bool vrFrameKeys_;
    // Presentation frames leave the framebuffer's alpha as cleared.
    static bool isAlphaKept_;
    // ==== end of presentation frames ====
};
