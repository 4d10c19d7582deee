#pragma once
// A connection drag handle: the small round button with an arrow glyph that
// the editor shows beside the one selected element, one at the middle of each
// side. Pressing one and dragging pulls a new connection out of the element.
//
// The handle knows its place and size in page units, the element it belongs
// to (not owned), its hover, selection and visibility flags and its label
// texture (the gradient-filled face with the glyph, 128 by 128 texels, of
// which the top-left width by height texels show).
//
// Textures: UpdateTextTexture needs a current OpenGL context; without one it
// builds nothing and the handle keeps no texture (TextTexture stays 0).
#include "BaseEngine/GeometryToolbox.h"

#include <QtGui/QImage>

#include <memory>
#include <string>

class PageElement;
class TalvermindColor;

class DragConnector
{
public:
    // Label texture size in texels.
    static constexpr int TextureSide = 128;

    DragConnector(double x, double y, double width, double height, std::string text, PageElement* pageElement);
    // Frees the label texture.
    ~DragConnector();
    DragConnector(const DragConnector&) = delete;
    DragConnector& operator=(const DragConnector&) = delete;

    double GetX() const { return x_; }
    double GetY() const { return y_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    const std::string& GetText() const { return text_; }
    int GetTextTextureWidth() const { return textTextureWidth_; }
    int GetTextTextureHeight() const { return textTextureHeight_; }
    PageElement* GetPageElement() const { return pageElement_; }
    bool IsVisible() const { return isVisible_; }
    bool IsSelected() const { return isSelected_; }
    bool IsHovered() const { return isHovered_; }
    bool IsTextureGenerated() const { return isTextureGenerated_; }
    // How many times the label texture has been drawn (a redraw happens only
    // when the selected or hovered flag really changes).
    int GetTextureBuildCount() const { return textureBuildCount_; }

    // Sets the bottom-left corner (page coordinates).
    void MoveTo(double x, double y);
    void SetPageElement(PageElement* pageElement) { pageElement_ = pageElement; }
    void SetIsVisible(bool isVisible) { isVisible_ = isVisible; }
    // On a change, store the flag and draw the label texture again.
    void SetIsSelected(bool isSelected);
    void SetIsHovered(bool isHovered);

    // (Re)builds the label texture for the present state; nothing without a
    // current OpenGL context.
    void UpdateTextTexture();

    // The face colour of the present state: selected, else hovered, else the
    // resting colour.
    std::unique_ptr<TalvermindColor> CreateStateColor() const;
    // The label bitmap of the present state (ARGB, 128 by 128): the face
    // filled downwards from the state colour to white, the glyph centred in
    // black in the top-left width by height texels.
    QImage CreateTextBitmap() const;

    // The handle's circle at its place: the circle in its own box from (0, 0)
    // moved by (x, y).
    Polygon GetMovedPolygon() const;
    // The circle in the handle's own box from (0, 0).
    const Polygon& GetPolygon() const { return polygon_; }

    // The label texture name; 0 until a texture was built.
    unsigned int TextTexture = 0;

private:
    PageElement* pageElement_;
    double width_;
    double height_;
    double x_;
    double y_;
    std::string text_;
    int textTextureWidth_ = TextureSide;
    int textTextureHeight_ = TextureSide;
    bool isSelected_ = false;
    bool isHovered_ = false;
    bool isVisible_ = false;
    Polygon polygon_;
    bool isTextureGenerated_ = false;
    int textureBuildCount_ = 0;
};
