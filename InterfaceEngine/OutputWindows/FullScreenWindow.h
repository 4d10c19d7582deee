#pragma once
// One page of the book drawn as the editor draws it, over the whole monitor,
// for viewing only: Right and Left step to the next and previous page,
// dragging with the left button pans, the wheel zooms about the window's
// centre, Esc closes (keys act when released). The view starts from the
// editor's origin and zoom and is then the window's own; nothing done here
// changes the document or the editor's view. While the window is open the
// main loop draws it instead of the editor.
//
// Use: new FullScreenWindow(pageIndex), then Show; the window deletes itself
// when it closes. ShowOnCurrentPage does both for the editor's current page.
//
// View coordinates: window pixels, x to the right, y up from the bottom
// edge. The visible page rectangle is x from originX to originX + width /
// zoom, y from originY to originY + height / zoom.
#include "InteractionEngine/OutputWindow.h"

#include <memory>
#include <string>

class Book;
class OpenGlContext;
class OutputSurface;
class Page;

class FullScreenWindow : public OutputWindow
{
public:
    static constexpr const char* ClassName = "FullScreenWindow";
    static constexpr const char* Title = "Talvermind Zavu full screen window";
    static constexpr const char* CreateErrorText = "Error in creating a full screen window";
    static constexpr const char* ChoosePixelFormatErrorText = "Unable to choose a pixel format";
    static constexpr const char* SetPixelFormatErrorText = "Unable to set a pixel format";
    static constexpr const char* DrawErrorText = "Error in drawing the full screen page";
    // The grey the page is drawn on (0..255), whatever its own background.
    static constexpr float Background = 73.0f;
    // Space above the topmost element after a page change, in page units.
    static constexpr double TopMargin = 20.0;

    // The page at this index of the current book, viewed with the editor's
    // origin and zoom. An index outside the book's pages shows nothing.
    explicit FullScreenWindow(int pageIndex);
    ~FullScreenWindow() override;
    FullScreenWindow(const FullScreenWindow&) = delete;
    FullScreenWindow& operator=(const FullScreenWindow&) = delete;

    // Opens the window on the editor's current page; false when there is no
    // page or the window could not be set up (the failure was shown).
    static bool ShowOnCurrentPage();

    // Creates the window over the monitor with its context sharing the
    // editor's textures, centres the editor's visible region vertically and
    // registers the window with the interaction engine. false, with the
    // failure shown and everything undone: the caller deletes the object.
    bool Show();
    // Draws the page in the window's view.
    void Render();
    // The closing steps (Esc and any close request): the editor's context
    // current again, the main window enabled; then the object is deleted.
    void Close();

    // Input, in the window's terms (also driven directly by tests).
    // A released key (Qt::Key): Right and Left change the page, Esc closes.
    void OnKeyUp(int key);
    // Mouse at window pixels (x, y from the top); pans while the left button is held.
    void OnMouseMove(double x, double y, bool leftButton);
    // One wheel step: delta > 0 zooms in, anything else out, by 0.1 within
    // 0.2 .. 5.0, keeping the page point at the window's centre.
    void OnMouseWheel(int delta);

    void RenderFrame() override;
    Presentation* GetPresentation() const override { return nullptr; }

    int GetPageIndex() const { return pageIndex_; }
    Page* GetPage() const { return page_; }
    double GetOriginX() const { return originX_; }
    double GetOriginY() const { return originY_; }
    double GetZoom() const { return zoom_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    OpenGlContext* GetOpenGlHdc() const { return hglrc_.get(); }
    // Tests: the window's size without showing it.
    void SetSizeForTesting(int width, int height);

private:
    // Shows the page at the index with its topmost element TopMargin below
    // the top edge and its leftmost element at the left edge.
    void landOnPage(int pageIndex);
    void tearDown();
    bool fail(const std::string& text);

    OutputSurface* hwnd_ = nullptr; // deleted through Qt once closed
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<OpenGlContext> hglrc_;
    int pageIndex_ = 0;
    Page* page_ = nullptr;
    Book* book_ = nullptr;
    double lastMoveX_ = 0.0;
    double lastMoveY_ = 0.0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double zoom_ = 1.0;
    OpenGlContext* previousContext_ = nullptr;
    bool isRegistered_ = false;
    bool isMainWindowDisabled_ = false;
    bool isTornDown_ = false;
};
