#pragma once
// One branch of a HyperConnection: from its source element to the connection's
// target point (one branch) or to the branching point (several). Holds its
// route (corner points and their rounded curve) and its label.
//
// A branch is owned by its connection. Its destructor takes it out of its
// source's outgoing branches, clears the page's selected and hovered branch when
// it was this one, and deletes the label texture, so freeing a branch leaves no
// pointer to it in the model.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BaseEngine/HyperConnection.h"

class PageElement;
class Page;

class HyperConnectionBranch
{
public:
    using Point = std::pair<double, double>;

    // source may be null only for the editor's detached preview connection.
    explicit HyperConnectionBranch(PageElement* source);
    ~HyperConnectionBranch();
    HyperConnectionBranch(const HyperConnectionBranch&) = delete;
    HyperConnectionBranch& operator=(const HyperConnectionBranch&) = delete;

    Point GetSourceConnectionPoint() const { return sourceConnectionPoint_; }
    void SetSourceConnectionPoint(Point point);
    ConnectionDirection GetSourceConnectionDirection() const { return sourceConnectionDirection_; }
    void SetSourceConnectionDirection(ConnectionDirection direction);

    // The route's corner points, source side first: x0, y0, x1, y1, ...
    const std::vector<double>& GetMidPoints() const { return midPoints_; }
    // The corners with each corner rounded (x, y pairs); empty for a straight branch.
    const std::vector<double>& GetMidPointsCurve() const { return midPointsCurve_; }
    // Replaces the corner points and recomputes the rounded curve.
    void SetMidPoints(std::vector<double> midPoints);

    // Where the branch ends: its connection's target point (one branch) or
    // branching point (several).
    Point GetEndPoint() const;

    // The editor's hover test, in page pixels.
    bool IsPointCloseToBranch(double x, double y) const;

    // Stores the label text; marks the book dirty (true, true) when it differs.
    // A non-empty text is measured (which sizes the label and its texture) and
    // its texture drawn when the label is next shown (PrepareLabelTexture);
    // with calculateLabelPosition the label is then placed.
    void SetLabelText(const std::string& text, bool calculateLabelPosition);
    // Draws the label texture when the label changed since it was last drawn.
    // Needs the current OpenGL context (or one sharing its textures).
    void PrepareLabelTexture();
    // Whether the label texture waits to be drawn.
    bool IsLabelTextureStale() const { return labelTextureStale_; }
    // Gives a drawn label texture's memory back; it is drawn again when next
    // shown. Needs a current OpenGL context.
    void ReleaseLabelTexture();
    const std::string& GetLabelText() const { return labelText_; }
    // The measured text size; derives the label size and the texture size.
    void SetLabelSize(int width, int height);
    void CalculateLabelPosition();
    double GetLabelX() const { return labelX_; }
    double GetLabelY() const { return labelY_; }
    double GetLabelWidth() const { return labelWidth_; }
    double GetLabelHeight() const { return labelHeight_; }
    int GetLabelTextureWidth() const { return labelTextureWidth_; }
    int GetLabelTextureHeight() const { return labelTextureHeight_; }

    // The editor's label changes: each stores, draws and places the label again
    // and marks the book dirty (true, true).
    void SetLabelStyle(bool isBold, bool isItalic, bool isUnderline, bool isStrikethrough);
    void SetLabelPosition(LabelPosition position);

    // Frees the route and the label texture.
    void ClearMemory();

    // The page this branch is drawn on (its source's page, else its target's), or null.
    Page* GetPage() const;

    PageElement* Source;
    HyperConnection* Connection = nullptr;
    bool LabelIsBold = false;
    bool LabelIsItalic = false;
    bool LabelIsUnderline = false;
    bool LabelIsStrikethrough = false;
    LabelPosition TheLabelPosition = LabelPosition::BEGINNING;
    unsigned int LabelTexture = 0;

private:
    friend class HyperConnection;
    // SetMidPoints in the corner vector's own memory.
    void setCorners(std::initializer_list<double> corners);
    void calculateMidPointsCurve();
    void drawLabel();
    void measureLabel();
    void clearRenderedGeometry() const;
    void detach();
    void markBookDirty() const;

    Point sourceConnectionPoint_{0.0, 0.0};
    std::vector<double> midPoints_;
    ConnectionLimitation sourceConnectionLimitation_ = ConnectionLimitation::NONE;
    ConnectionDirection sourceConnectionDirection_ = ConnectionDirection::LEFT;
    int labelTextureWidth_ = 64;
    int labelTextureHeight_ = 64;
    int labelWidth_ = 256;
    int labelHeight_ = 256;
    std::string labelText_;
    double labelX_ = 0.0;
    double labelY_ = 0.0;
    std::vector<double> midPointsCurve_;
    bool labelTextureStale_ = false;
};
