#pragma once
// The editor's controller: a class with static members only, holding the
// current book and page, the active tool and the cursor kind to show, the
// editor view (origin and zoom), the connection drag handles with the preview
// connection, and the links to the windows that take over the per-frame step
// (presentation, full-screen page, video generation).
//
// View coordinates: pixels of the editor view, x to the right and y up from
// the bottom edge. Page coordinates: page x = originX + x / zoom, page y =
// originY + y / zoom. The visible page rectangle is handed to the render
// engine after every view change.
//
// Ownership: the engine owns the current book, the four drag handles, the
// preview connection and its floating target element. The current page
// belongs to the book. The output windows are only referred to: they set and
// clear their pointers themselves when they open and close.
//
// OpenGL: the floating target element and the handles' label textures are
// made once the editor's context is current (OnOpenGlContextReady); before
// that the engine works without textures.
//
// This header includes no Qt header.
#include "BaseEngine/PageElementFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Book;
class Data;
class Element;
class TalvermindBrush;
class TalvermindColor;
enum class LabelPosition : std::int32_t;
class DragConnector;
class HiddenRenderWindow;
class HyperConnection;
class OutputWindow;
class Page;
class PageElement;
class Presentation;
class StandardElementLibrary;

// The state that travels with every mouse event of the editor view.
struct InputState
{
    // The left button is down (mouse moves with the button held, and the move
    // simulated when Shift is pressed).
    bool IsLeftMouseButtonPressed = false;
    // Never set; nothing reads it.
    bool IsRightMouseButtonPressed = false;
    bool IsControlKeyPressed = false;
    bool IsShiftKeyPressed = false;
};

// The active tool (Ctrl+1 .. Ctrl+5 and the toolbar's tool buttons, in this order).
enum class InteractionTool : std::int32_t
{
    DEFAULT = 0, // select, move, resize, connect
    FREE_ADD_AND_CONNECT = 1,
    HIERARCHICAL_ADD_AND_CONNECT = 2,
    ADD = 3,
    PAN_AND_ZOOM = 4,
};

// The mouse cursor kind that the engine computes, the main window shows and
// the render engine reads for its hover and selection marks.
enum class InteractionCursor : std::int32_t
{
    NORMAL = 0,
    MOVE = 1,
    INSERT = 2,
    CONNECT = 3,
    PAN = 4,
    RESIZE_LEFT = 5,
    RESIZE_RIGHT = 6,
    RESIZE_TOP = 7,
    RESIZE_BOTTOM = 8,
};

class InteractionEngine
{
public:
    InteractionEngine() = delete;

    // Zoom limits of the wheel and of FocusTo.
    static constexpr double MinimumZoom = 0.2;
    static constexpr double MaximumZoom = 5.0;
    static constexpr double MaximumFocusZoom = 1.0;
    static constexpr double ZoomStep = 0.1;
    // Side of a drag handle in page units.
    static constexpr double DragConnectorSide = 32.0;

    // The title-bar captions.
    static constexpr const char* NoFileNameText = "No file name (*not saved*)";
    static constexpr const char* ChangesNotSavedSuffix = "  *changes not saved*";
    static constexpr const char* TooLongFileNameText = "Too long file name";
    static constexpr const char* TooLongFileNameDirtyText = "Too long file name *changes not saved*";

    // ---- Set-up and current objects ----
    // Once, with the size of the editor view in pixels: the shape library, a
    // new book with one page "First Page" (clean), the four drag handles and
    // the preview connection. Calling it again starts over with a new book.
    static void Initialize(double width, double height);
    // Once the editor's OpenGL context is current: makes the preview
    // connection's floating target element (its texture needs the context)
    // and builds the drag handles' label textures. Does nothing without a
    // current context.
    static void OnOpenGlContextReady();
    // Frees everything the engine owns (the end of the program, tests).
    static void ClearMemory();

    static Book* GetBook() { return book_.get(); }
    // The current page, or null (a book without pages, or during SetBook).
    static Page* GetPage() { return page_; }
    // Makes the book current and frees the previous one; the preview
    // connection is detached first, so nothing points into the freed book.
    // The first page (if any) becomes current and is panned to its top left.
    // Null keeps the current book.
    static void SetBook(std::unique_ptr<Book> book);
    // Makes a page of the current book current (null: none); the elements of
    // the previous page are deselected. A page of another book is refused.
    static void SetPage(Page* page);

    static InteractionTool GetInteractionTool() { return interactionTool_; }
    // Sets the tool and the cursor kind; a real change (other than between
    // DEFAULT and PAN_AND_ZOOM) deselects the current page; the two
    // add-and-connect tools show the Shift hint once per run.
    static void SetInteractionTool(InteractionTool tool);
    static InteractionCursor GetInteractionCursor() { return interactionCursor_; }

    // ---- View ----
    static double GetWidth() { return width_; }
    static double GetHeight() { return height_; }
    // One zoom step about the view centre (delta > 0 in, else out), kept in
    // MinimumZoom .. MaximumZoom. x and y are not used.
    static void OnMouseWheel(double x, double y, int delta);
    // Any zoom, unclamped, keeping the page point at the view centre fixed.
    static void SetZoom(double zoom);
    static double GetZoom() { return zoom_; }
    static void ChangeOrigin(double originX, double originY);
    static double GetOriginX() { return originX_; }
    static double GetOriginY() { return originY_; }
    // Frames the elements (nothing for none), zoom at most MaximumFocusZoom.
    static void FocusTo(const std::vector<PageElement*>& elements);
    // Scrolls so that the top-left of the current page's content sits 20 page
    // units inside the view's top-left corner; (0, 0) for an empty or no page.
    static void PanToTopLeft();
    // View pixels (y up) to page coordinates and back.
    static std::pair<double, double> ViewToPage(double x, double y);
    static std::pair<double, double> PageToView(double pageX, double pageY);

    // ---- Frame and windows ----
    // The per-frame step: the presentation window's step while one is open,
    // else the full-screen window's, else (no video being generated) the
    // editor view of the current page.
    static void Render();
    // The output windows register themselves when they open and pass null
    // when they close (InteractionEngine/OutputWindow.h).
    static void SetPresentationWindow(OutputWindow* presentationWindow);
    static OutputWindow* GetPresentationWindow() { return presentationWindow_; }
    static bool IsPresenting() { return presentationWindow_ != nullptr; }
    static void SetFullScreenWindow(OutputWindow* fullScreenWindow);
    static OutputWindow* GetFullScreenWindow() { return fullScreenWindow_; }
    // true stores the presentation and the window; false clears all three.
    static void SetIsVideoRendering(bool isVideoRendering, Presentation* videoPresentation,
                                    HiddenRenderWindow* hiddenRenderWindow);
    static bool GetIsVideoRendering() { return isVideoRendering_; }
    static HiddenRenderWindow* GetHiddenRenderWindow() { return hiddenRenderWindow_; }
    static bool IsPresentingOrIsVideoRendering() { return IsPresenting() || isVideoRendering_; }
    // The presentation window's presentation while one is open, else the
    // video's presentation while a video is generated, else null.
    static Presentation* GetPresentation();

    // A palette tile is being dragged over the window; clearing the flag
    // hides the floating drag button.
    static void SetIsDraggingElementButton(bool isDraggingElementButton);
    static bool GetIsDraggingElementButton() { return isDraggingElementButton_; }

    // ---- Editing ----
    static void OnLeftMouseUp(double x, double y, InputState inputState);
    // The shape for new elements; also changes the shape of the selection.
    static void SetSelectedElement(Element* element);
    static Element* GetSelectedElement();
    // The fill colour / gradient style for new elements and the selection
    // (the argument is not kept).
    static void SetSelectedColor(const TalvermindColor* color);
    static void SetSelectedBrush(const TalvermindBrush* brush);
    // The size of new elements, in pixels at 96 DPI (times the pixel scale).
    static void SetDefaultSize(double width, double height);
    static double GetDefaultWidth();
    static double GetDefaultHeight();
    static void SetIsBold(bool isBold);
    static void SetIsItalic(bool isItalic);
    static void SetIsUnderline(bool isUnderline);
    static void SetIsStrikethrough(bool isStrikethrough);
    static void SetAlignment(PageElementAlignment alignment);
    static void SetShowArrow(bool showArrow);
    static void SetLabelPosition(LabelPosition labelPosition);
    static bool ApplyDataToSelectedElements(Data* data);

    // ---- Drag handles and the preview connection ----
    // The four handles, in the order right, up, left, down.
    static const std::vector<std::unique_ptr<DragConnector>>& GetDragConnectors() { return dragConnectors_; }
    // Places the handles around the one selected element of the current page
    // (DEFAULT tool only) and decides which are visible.
    static void UpdateDragConnectors();
    static bool GetIsPreviewConnectionVisible() { return isPreviewConnectionVisible_; }
    // The invisible element on no page that the preview connection ends in
    // over empty canvas; null until the OpenGL context is ready.
    static PageElement* GetPreviewConnectionTarget() { return previewConnectionTarget_.get(); }
    static HyperConnection* GetPreviewConnection() { return previewConnection_.get(); }

    // ---- Caption ----
    // Recomputes the title bar's file-name caption and hands it to
    // InterfaceHooks::OnFileNameTextChanged.
    static void UpdateFileNameText();
    static const std::string& GetFileNameText() { return fileNameText_; }
    // The caption for a book: "No file name (*not saved*)" without a file
    // name, else the file's name and extension with "  *changes not saved*"
    // when dirty; when the text's width (measureWidth) is at least labelWidth
    // - 4, "Too long file name" (or its dirty variant).
    static std::string MakeFileNameText(const Book* book, const std::function<int(const std::string&)>& measureWidth,
                                        int labelWidth);
    // The width of the title bar's file-name label (12 title-bar heights
    // unless the shell sets it).
    static void SetFileNameLabelWidth(int width) { fileNameLabelWidth_ = width; }
    static int GetFileNameLabelWidth();

    // ---- Input that the main window handles itself ----
    static void OnKeyDown(int key, bool isControl, bool isShift) {}
    static void OnKeyUp(int key, bool isControl, bool isShift) {}
    static void OnRightMouseDown(double x, double y, InputState inputState) {}
    static void OnRightMouseUp(double x, double y, InputState inputState) {}

    // The shape library (the process-wide standard library), set by Initialize.
    static StandardElementLibrary* TheStandardElementLibrary;

private:
    friend class InteractionEngineTestAccess;

    // Pans the view by page units (the pan tool).
    static void moveOrigin(double moveX, double moveY);
    // Hands the visible page rectangle to the render engine.
    static void updateOrthoParams();
    // Keeps the page point at the view centre fixed while the zoom becomes newZoom.
    static void zoomAboutCentre(double newZoom);
    // Takes the preview connection off its source and target, hides it and
    // the handles, and detaches the handles from their element.
    static void detachPreviewConnection();
    // The floating target of the preview connection (needs the context for its texture).
    static std::unique_ptr<PageElement> createPreviewConnectionTarget();
    // Deselects every element of the current page and clears its selected branch.
    static void deselectAll(bool notifySelectionChange);
    static void showShiftHint();

    static InteractionTool interactionTool_;
    static InteractionCursor interactionCursor_;
    static Page* page_;
    static std::unique_ptr<Book> book_;
    static double width_;
    static double height_;
    static double originX_;
    static double originY_;
    static double zoom_;
    static bool isDraggingElementButton_;
    static std::vector<std::unique_ptr<DragConnector>> dragConnectors_;
    static std::unique_ptr<HyperConnection> previewConnection_;
    static std::unique_ptr<PageElement> previewConnectionTarget_;
    static bool isPreviewConnectionVisible_;
    // Text style and alignment given to new elements.
    static bool isBold_;
    static bool isItalic_;
    static bool isUnderline_;
    static bool isStrikethrough_;
    static PageElementAlignment pageElementAlignment_;
    static OutputWindow* presentationWindow_;
    static OutputWindow* fullScreenWindow_;
    static bool isVideoRendering_;
    static Presentation* videoPresentation_;
    static HiddenRenderWindow* hiddenRenderWindow_;
    static std::string fileNameText_;
    static int fileNameLabelWidth_;
};
