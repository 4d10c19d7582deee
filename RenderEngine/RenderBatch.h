#pragma once
// How the render engine's primitives reach OpenGL: filled pieces (the
// tessellator's triangles, fans and strips) and lines, with the current colour,
// line width and texture.
//
// Outside a batch every call draws at once, exactly as immediate-mode calls
// in the caller's place would (fills and lines take OpenGL's current colour).
//
// Inside a batch (the editor frame) the calls are recorded, those wholly
// outside the view are dropped, and the rest are drawn at End
// in an order that needs few switches between filled pieces and lines: with
// smoothed lines every such switch is expensive on software rasterisers. An
// item moves only past items of the other kind whose pixels it cannot touch
// (their bounding boxes, grown by the line widths and a margin, are
// disjoint); items of one kind keep their order. So the picture is the same
// as drawing every call at once. While a batch records, colours must be set
// through SetColor (the recorded items take it, not OpenGL's current colour)
// and nothing may change the matrices.
#include "RenderEngine/RenderPageGeometry.h"
#include "RenderEngine/RenderTessellation.h"

#include <cstdint>
#include <vector>

class SceneBox;

class RenderBatch
{
public:
    RenderBatch() = delete;

    // Starts recording for a view of the page rectangle (left, right, bottom,
    // top) with no other transformation; pixelSize is the size of one view
    // pixel in page units (the margin of the overlap tests). Items that cannot
    // reach a pixel of the view are left out. Nested calls are not supported.
    static void Begin(double left, double right, double bottom, double top, double pixelSize);
    // Draws what was recorded and stops recording.
    static void End();

    // Starts recording the page's geometry to be kept (RenderPageGeometry)
    // rather than drawn: nothing is left out for the view. pixelSize is the
    // largest size of a view pixel the geometry will be drawn at. With a
    // level of detail (detailLevel > 0, views of up to 2^detailLevel page
    // units per pixel) lines lose points closer than half a pixel to the
    // previous one, lines smaller than a pixel are not smoothed,
    // GetSkippedTextHeight tells the texts too small to be seen, and from
    // level 3 on the textures are drawn from one atlas
    // (RenderPageGeometry::BuildAtlas).
    static void BeginCompile(double pixelSize, int detailLevel);
    // Stops recording and keeps the geometry for key (nothing is drawn).
    static void EndCompile(const PageGeometryKey& key);
    // Page height under which a text or label is less than a pixel high in
    // the geometry being recorded; 0 when everything is drawn.
    static double GetSkippedTextHeight();
    static bool IsRecording() { return recording_; }

    // Starts measuring instead of drawing: the calls that follow make no
    // OpenGL call and keep nothing, and every point they would draw is added
    // to box (z as given): each vertex of a fill, and each point of a line,
    // grown by half the line width when withLineWidths is set. Points that
    // are not finite numbers are left out. Not while a batch records (false,
    // and nothing is measured).
    static bool BeginMeasure(SceneBox* box, bool withLineWidths);
    // Stops measuring; the current colour and line width are what they were
    // before it began.
    static void EndMeasure();
    static bool IsMeasuring() { return measureBox_ != nullptr; }
    // Whether the editor frame uses a batch (on by default; off draws every
    // call at once, which tests compare with).
    static void SetEnabled(bool enabled) { enabled_ = enabled; }
    static bool IsEnabled() { return enabled_; }

    // The current colour: glColor4ub now, and remembered for recorded items.
    // Its alpha is multiplied by the opacity (below).
    static void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    // 0..1, multiplies the alpha of every colour set from now on, so that
    // every part, outline and line of an element fades alike (the fading
    // elements of a presentation frame). 1 draws colours as they are.
    static void SetOpacity(double opacity);
    static double GetOpacity() { return opacity_; }
    static void SetLineWidth(float width);
    // Texturing off (recorded untextured items are drawn without it anyway).
    static void DisableTexturing();

    // The tessellated pieces of vertices in the current colour; textured with
    // the texture (its coordinates in the vertices) when textured is set, and
    // texturing is then switched off again.
    static void Fill(const TessellatedPolygon& pieces, const std::vector<DrawVertex>& vertices, bool textured,
                     unsigned int texture);
    // A line primitive (GL_LINES, GL_LINE_STRIP or GL_LINE_LOOP) through the
    // points in the current colour and line width.
    static void Line(unsigned int mode, const std::vector<DrawVertex>& points);

    // While a box is set, every vertex sent to OpenGL is added to it, as
    // given (before the matrices); null stops it. The presentation learns
    // this way where an element lies in its scene.
    static void SetDrawnBox(SceneBox* box) { drawnBox_ = box; }
    static SceneBox* GetDrawnBox() { return drawnBox_; }

private:
    static bool recording_;
    static bool enabled_;
    static double opacity_;
    static SceneBox* drawnBox_;
    static SceneBox* measureBox_;
    static bool measureLineWidths_;
};
