#pragma once

class PageElement;
class TalvermindBrush;

// What a shape kind is given to draw one element: the element's box in page
// pixels, its fill and the element itself. The render engine makes one per
// element and frame, points RenderEngine::TheElementRenderInfo at it while the
// shape draws (the primitives' texture callbacks read it), and drops it
// afterwards. Nothing here is owned.
class ElementRenderInfo
{
public:
    ElementRenderInfo() = default;

    // Bottom-left corner and size in page pixels.
    double X = 0.0;
    double Y = 0.0;
    double Width = 0.0;
    double Height = 0.0;
    // The element's fill, from its format; not owned.
    TalvermindBrush* Background = nullptr;
    // The element being drawn; not owned.
    PageElement* ThePageElement = nullptr;
    // False only while a page is drawn in 3D.
    bool Is2d = true;
};
