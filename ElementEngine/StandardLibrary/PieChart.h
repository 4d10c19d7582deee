#pragma once

#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/SimpleElement.h"

#include <string>
#include <vector>

class Data;

// The shape kind that shows a data source: a disc divided into slices, one per
// row, with a legend beside it. Its outline, connection points and 3D
// polygons are those of its SimpleElement outline.
//
// Slices: row i is slice i up to the last colour; every further row is added
// to the last slice. Rows whose value is negative (or not a number) count as
// 0. A chart whose slices add up to 0 is drawn as a white disc and its legend
// gives "0.00 %" for every row.
//
// In the editor the chart shows every row with the first row's slice pointing
// right. While a presentation plays (or a video is rendered) it turns so that
// the slice of the row being shown points right, animating between rows, and
// the legend shows only that row (or the two rows of a transition).
class PieChart : public SimpleElement
{
public:
    // Colours of the palette; rows beyond them share the last slice ("Other").
    static constexpr int SliceColorCount = 12;

    // What the chart needs of the playing presentation. Row indices are
    // positions in the element's data source; they are limited to the slices
    // before use.
    struct PresentationState
    {
        bool IsPresenting = false;
        bool IsStopped = true;
        int StopDataRowIndex = 0;
        int TransitionFromDataRowIndex = 0;
        int TransitionToDataRowIndex = 0;
        // Progress of the transition, 0..1.
        double TransitionPercent = 0.0;
    };

    // The presentation's rows limited to the slices (all 0 without slices).
    struct CurrentRows
    {
        int Stop = 0;
        int From = 0;
        int To = 0;
    };

    // One line of the legend bitmap: a colour square with its top-left corner
    // at (X, Y) (pixels from the bitmap's top-left, y down) and the text
    // beside it.
    struct LegendLine
    {
        int SliceIndex = 0;
        double X = 0.0;
        double Y = 0.0;
        // Name, percentage with two decimals and " %", UTF-8.
        std::string Text;
        // Texts of 20 bytes or more use the smaller font.
        bool IsSmallFont = false;
    };

    PieChart(std::string name, const std::string& svgPath, double referenceWidth, double referenceHeight,
             std::vector<double> directionPercents);

    // Draws the disc (2D: flat slices and white radius lines; 3D: spaced and
    // extruded slices) and, when the element is wide enough, the legend quad
    // with the element's texture. Returns the element's outline.
    Polygon Render(ElementRenderInfo* elementRenderInfo) const override;
    // Render for a given presentation state.
    Polygon RenderChart(ElementRenderInfo* elementRenderInfo, const PresentationState& state) const;

    // The legend bitmap of the element's texture size (32-bit ARGB),
    // transparent where nothing is drawn; a null image without an element.
    QImage CreateDataTexture(PageElement* pageElement) const override;
    QImage CreateEditorDataTexture(PageElement* pageElement) const override;
    // The legend bitmap of that size for a data source (null: empty bitmap)
    // and presentation state, at the display's pixel scale and font size.
    static QImage CreateLegendBitmap(int width, int height, const Data* data, const PresentationState& state);

    // The legend begins at the right edge of the disc, min(width, height).
    double GetTextTextureOffsetX(double width, double height) const override;
    // While presenting, the legend starts 40 x pixel scale above the disc's
    // centre line (never above the element's top); otherwise 0.
    double GetTextTextureOffsetY(double width, double height) const override;

    // The vertical offset for a given presentation state and pixel scale.
    static double ComputeTextTextureOffsetY(double width, double height, bool isPresenting,
                                            double pixelScale);

    // ---- The computations behind the drawing ----

    // The interaction engine's presentation state (not presenting: the editor's).
    static PresentationState GetPresentationState();
    // The 12 slice colours: hues 0, 0.34, 0.6, 0.17, 0.094, 0.8, each at
    // brightness 0.48 then 0.96, saturation 1, alpha 255.
    static std::vector<TalvermindColor> CreatePalette();
    // One value per slice (at most SliceColorCount), none for no source.
    static std::vector<double> ComputeSliceValues(const Data* data);
    static CurrentRows ComputeCurrentRows(const PresentationState& state, int sliceCount);
    // How far along the total the chart is turned: the middle of the shown
    // slice, or between the middles of the two slices of a transition.
    static double ComputeRotationValue(const std::vector<double>& sliceValues, const PresentationState& state);
    // Each slice's polygon (x, y pairs): the centre, then its arc points
    // counter-clockwise, turned back by the rotation. In 3D the slices leave a
    // 2-degree gap after each. Empty when the slices add up to 0.
    static std::vector<Polygon> ComputeSlicePolygons(const std::vector<double>& sliceValues, double centerX,
                                                     double centerY, double radius, double rotationValue,
                                                     bool is2d);
    // The lines of the legend bitmap, in drawing order.
    static std::vector<LegendLine> ComputeLegendLines(const Data* data, const PresentationState& state,
                                                      double pixelScale);
    // The legend quad (left, bottom), (right, bottom), (right, top), (left,
    // top) in page pixels, or an empty polygon when there is no room for it
    // beside the disc.
    static Polygon ComputeLegendQuad(double x, double y, double width, double height, int textureWidth,
                                     int textureHeight, bool isPresenting, double pixelScale);

private:
    void renderWhiteDisc(const ElementRenderInfo& info) const;
    void renderSlices3d(const ElementRenderInfo& info, const std::vector<Polygon>& slices,
                        const std::vector<TalvermindColor>& palette) const;
};
