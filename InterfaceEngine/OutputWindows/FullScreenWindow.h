#pragma once
// One page of the book drawn as the editor draws it, over the whole monitor,
// for viewing only: Right and Left step to the next and previous page,
// dragging with the left button pans, the wheel zooms about the window's
// centre, Esc closes (keys act when released). The view starts from the
// editor's origin and zoom and is then the window's own; nothing done here
// changes the document or the editor's view. While the window is open the
// main loop draws it instead of the editor.
//
// Use: ShowOnPage(pageIndex) or ShowOnCurrentPage; the window deletes itself
// when it closes. The lifecycle is MonitorOutputWindow's.
//
// View coordinates: window pixels, x to the right, y up from the bottom
// edge. The visible page rectangle is x from originX to originX + width /
// zoom, y from originY to originY + height / zoom.
#include "InterfaceEngine/OutputWindows/MonitorOutputWindow.h"

class Book;
class Page;

class FullScreenWindow : public MonitorOutputWindow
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

    // Opens the window on the page at this index of the current book; false
    // when there is no such page, another output window is open, or the
    // window could not be set up (the failure was shown).
    static bool ShowOnPage(int pageIndex);
    // The same on the editor's current page.
    static bool ShowOnCurrentPage();

    // Draws the page in the window's view.
    void Render();
    // Mouse at window pixels (x, y from the top); pans while the left button is held.
    void OnMouseMove(double x, double y, bool leftButton) override;
    // One wheel step: delta > 0 zooms in, anything else out, by 0.1 within
    // 0.2 .. 5.0, keeping the page point at the window's centre.
    void OnMouseWheel(int delta) override;

    Presentation* GetPresentation() const override { return nullptr; }

    int GetPageIndex() const { return pageIndex_; }
    Page* GetPage() const { return page_; }
    double GetOriginX() const { return originX_; }
    double GetOriginY() const { return originY_; }
    double GetZoom() const { return zoom_; }
    // Tests: the window's size without showing it.
    void SetSizeForTesting(int width, int height);

protected:
    // The editor's visible region in the middle of the taller window.
    void onSized() override;
    void advance() override { Render(); }
    void drawAgain() override { Render(); }
    // Right and Left change the page.
    void onKeyUp(int key) override;

private:
    // Shows the page at the index with its topmost element TopMargin below
    // the top edge and its leftmost element at the left edge.
    void landOnPage(int pageIndex);

    int pageIndex_ = 0;
    Page* page_ = nullptr;
    Book* book_ = nullptr;
    double lastMoveX_ = 0.0;
    double lastMoveY_ = 0.0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double zoom_ = 1.0;
};
