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
// State: every field lives in one InteractionEngineState record that
// Initialize makes afresh (see InteractionEngineState.h for what is owned).
// The output windows are only referred to: they set and clear their pointers
// themselves when they open and close. The calls out to the windows go
// through InterfaceHooks.
//
// Sources: InteractionEngine.cpp (state, view, frame, handles' placement),
// InteractionEngineMouse.cpp (hover, selection, move, resize),
// InteractionEngineAdd.cpp (adding and connecting),
// InteractionEngineDragConnectors.cpp (releases of a pulled connection),
// InteractionEngineEditing.cpp (formats, fills, clipboards, delete, undo),
// InteractionEngineWindows.cpp (output windows and the caption).
//
// OpenGL: the floating target element and the handles' label textures are
// made once the editor's context is current (OnOpenGlContextReady); before
// that the engine works without textures.
//
// This header includes no Qt header.
#include "BaseEngine/PageElementFormat.h"
#include "InteractionEngine/InteractionEngineState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Book;
class Data;
class DragConnector;
class Element;
class OutputWindow;
class HiddenRenderWindow;
class HyperConnection;
class HyperConnectionBranch;
class Page;
class PageElement;
class Presentation;
class StandardElementLibrary;
class TalvermindBrush;
class TalvermindColor;
enum class LabelPosition : std::int32_t;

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

// What lies under the mouse (filled by GetHoverStatus; callers start from a
// zeroed record).
struct HoverStatus
{
    HyperConnectionBranch* HoveredBranch = nullptr;
    PageElement* HoveredElement = nullptr;
    DragConnector* HoveredDragConnector = nullptr;
    DragConnector* SelectedDragConnector = nullptr;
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
    // Half the width of an edge's resize zone, in view pixels.
    static constexpr double ResizeZone = 12.0;
    // Per-book limits and the counts at which the user is told.
    static constexpr int MaximumPageElements = 1000;
    static constexpr int PageElementsNotice = 800;
    static constexpr int MaximumBranches = 5000;
    static constexpr int BranchesNotice = 4000;
    // New elements whose corner lies beyond this many points are not made.
    static constexpr double PlacementBound = 990000000.0;

    // The title-bar captions.
    static constexpr const char* NoFileNameText = "No file name (*not saved*)";
    static constexpr const char* ChangesNotSavedSuffix = "  *changes not saved*";
    static constexpr const char* TooLongFileNameText = "Too long file name";
    static constexpr const char* TooLongFileNameDirtyText = "Too long file name *changes not saved*";

    // ---- Set-up and current objects ----
    // With the size of the editor view in pixels: a fresh state, the shape
    // library, a new book with one page "First Page" (clean), the four drag
    // handles, the preview connection and the fill for new elements (LINEAR_DOWN
    // from (0.17, 0.24, 0.72)). Calling it again starts over; only the
    // output-window links survive.
    static void Initialize(double width, double height);
    // Once the editor's OpenGL context is current: makes the preview
    // connection's floating target element (its texture needs the context)
    // and builds the drag handles' label textures. Does nothing without a
    // current context.
    static void OnOpenGlContextReady();
    // Closes an open output window and frees everything the engine owns (the
    // end of the program, tests).
    static void ClearMemory();

    static Book* GetBook() { return state().book_.get(); }
    // The current page, or null (a book without pages, or during SetBook).
    static Page* GetPage() { return state().page_; }
    // Makes the book current and frees the previous one; an open
    // presentation or full-screen window is closed and the preview
    // connection detached first, so nothing points into the freed book.
    // The lists are refilled and the first page (if any) becomes current and
    // is panned to its top left. Null keeps the current book.
    static void SetBook(std::unique_ptr<Book> book);
    // Makes a page of the current book current (null: none); the elements of
    // the previous page are deselected. A page of another book is refused.
    static void SetPage(Page* page);

    static InteractionTool GetInteractionTool() { return state().interactionTool_; }
    // Sets the tool and the cursor kind; a real change (other than between
    // DEFAULT and PAN_AND_ZOOM) deselects the current page; the two
    // add-and-connect tools show the Shift hint once per run.
    static void SetInteractionTool(InteractionTool tool);
    static InteractionCursor GetInteractionCursor() { return state().interactionCursor_; }

    // ---- View ----
    static double GetWidth() { return state().width_; }
    static double GetHeight() { return state().height_; }
    // One zoom step about the view centre (delta > 0 in, else out), kept in
    // MinimumZoom .. MaximumZoom. x and y are not used.
    static void OnMouseWheel(double x, double y, int delta);
    // Any zoom, unclamped, keeping the page point at the view centre fixed.
    static void SetZoom(double zoom);
    static double GetZoom() { return state().zoom_; }
    static void ChangeOrigin(double originX, double originY);
    static double GetOriginX() { return state().originX_; }
    static double GetOriginY() { return state().originY_; }
    // Frames the elements (nothing for none), zoom at most MaximumFocusZoom.
    static void FocusTo(const std::vector<PageElement*>& elements);
    // Scrolls so that the top-left of the current page's content sits 20 page
    // units inside the view's top-left corner; (0, 0) for an empty or no page.
    static void PanToTopLeft();
    // View pixels (y up) to page coordinates and back.
    static std::pair<double, double> ViewToPage(double x, double y);
    static std::pair<double, double> PageToView(double pageX, double pageY);

    // ---- Mouse (InteractionEngineMouse.cpp); positions in view pixels, y up ----
    static void OnMouseMove(double x, double y, InputState inputState);
    static void OnLeftMouseDown(double x, double y, InputState inputState);
    static void OnLeftMouseUp(double x, double y, InputState inputState);
    // Repeats the last mouse move with a new modifier state (Shift and Ctrl changes).
    static void SimulateMouseMove(InputState inputState);
    // Moves every selected element (and its nested children) by page units.
    static void MoveSelected(double horizontalDiff, double verticalDiff);
    // What lies under the page point (x, y): handles, branch, element.
    static void GetHoverStatus(HoverStatus& hoverStatus, double x, double y, InputState& inputState);
    // Ends every drag of the mouse in progress as if it were called off (a
    // window took over the mouse: an output window or a modal box opened
    // while the button was held): a palette tile dragged is dropped nowhere,
    // a move or resize stops where it is, a connection pulled from a handle
    // is let go unmade. Until the next press in the view the held button
    // moves nothing and its release adds, connects or selects nothing.
    static void CancelDrags();
    static bool GetIsMoving() { return state().isMoving_; }
    static bool GetIsResizing() { return state().isResizing_; }

    // ---- Frame and windows ----
    // The per-frame step: the presentation window's step while one is open,
    // else the full-screen window's, else (no video being generated) the
    // editor view of the current page.
    static void Render();
    // After Render: true when the next frame would show the same, so that
    // the main loop may wait for an event rather than draw it: the editor
    // drew its kept frame (nothing on the page or in the view changed since
    // the frame before), nothing follows the mouse (no preview connection,
    // no palette tile dragged) and no window takes over the frame step. Also
    // true while a video is generated or nothing could be drawn: the editor
    // then draws nothing.
    static bool IsFrameAtRest() { return state().isFrameAtRest_; }
    static void SetPresentationWindow(OutputWindow* presentationWindow);
    static OutputWindow* GetPresentationWindow() { return state().presentationWindow_; }
    static bool IsPresenting() { return state().presentationWindow_ != nullptr; }
    static void SetFullScreenWindow(OutputWindow* fullScreenWindow);
    static OutputWindow* GetFullScreenWindow() { return state().fullScreenWindow_; }
    // Closes an open presentation or full-screen window, as Esc does.
    static void CloseOutputWindows();
    // true stores the presentation and the window; false clears all three.
    static void SetIsVideoRendering(bool isVideoRendering, Presentation* videoPresentation,
                                    HiddenRenderWindow* hiddenRenderWindow);
    static bool GetIsVideoRendering() { return state().isVideoRendering_; }
    static HiddenRenderWindow* GetHiddenRenderWindow() { return state().hiddenRenderWindow_; }
    static bool IsPresentingOrIsVideoRendering() { return IsPresenting() || state().isVideoRendering_; }
    // The presentation window's presentation while one is open, else the
    // video's presentation while a video is generated, else null.
    static Presentation* GetPresentation();

    // A palette tile is being dragged over the window; clearing the flag
    // hides the floating drag button.
    static void SetIsDraggingElementButton(bool isDraggingElementButton);
    static bool GetIsDraggingElementButton() { return state().isDraggingElementButton_; }

    // ---- Drag handles and the preview connection ----
    // The four handles, in the order right, up, left, down.
    static const std::vector<std::unique_ptr<DragConnector>>& GetDragConnectors() { return state().dragConnectors_; }
    // Places the handles around the one selected element of the current page
    // (DEFAULT tool only) and decides which are visible.
    static void UpdateDragConnectors();
    static bool GetIsPreviewConnectionVisible() { return state().isPreviewConnectionVisible_; }
    // The invisible element on no page that the preview connection ends in
    // over empty canvas; null until the OpenGL context is ready.
    static PageElement* GetPreviewConnectionTarget() { return state().previewConnectionTarget_.get(); }
    static HyperConnection* GetPreviewConnection() { return state().previewConnection_.get(); }

    // ---- Editing (InteractionEngineEditing.cpp) ----
    // The shape for new elements; also changes the shape of the selection.
    static void SetSelectedElement(Element* element);
    static Element* GetSelectedElement() { return state().selectedElement_; }
    // The fill colour / gradient style for new elements and the selection
    // (the argument is not kept).
    static void SetSelectedColor(const TalvermindColor* color);
    static void SetSelectedBrush(const TalvermindBrush* brush);
    static TalvermindColor* GetSelectedColor() { return state().selectedColor_.get(); }
    static TalvermindBrush* GetSelectedBrush() { return state().selectedBrush_.get(); }
    // The second gradient colour derived from a fill colour.
    static std::unique_ptr<TalvermindColor> DeriveSecondColor(const TalvermindColor& color);
    // The size of new elements, in pixels at 96 DPI (times the pixel scale).
    static void SetDefaultSize(double width, double height);
    static double GetDefaultWidth() { return state().defaultWidth_; }
    static double GetDefaultHeight() { return state().defaultHeight_; }
    static void SetIsBold(bool isBold);
    static void SetIsItalic(bool isItalic);
    static void SetIsUnderline(bool isUnderline);
    static void SetIsStrikethrough(bool isStrikethrough);
    static void SetAlignment(PageElementAlignment alignment);
    static void SetShowArrow(bool showArrow);
    static bool GetShowArrow() { return state().showArrow_; }
    static void SetLabelPosition(LabelPosition labelPosition);
    static void Copy();
    static void Paste();
    static void CopySize();
    static void PasteSize();
    static void CopyFormat();
    static void PasteFormat();
    static PageElement* GetCopiedPageElement() { return state().copiedPageElement_.get(); }
    static void DeleteSelected();
    static bool ApplyDataToSelectedElements(Data* data);
    static void Undo();
    // The panel shows the selected element's text, selected, with the focus.
    static void EditText();

    // ---- Caption ----
    // Recomputes the title bar's file-name caption and hands it to
    // InterfaceHooks::OnFileNameTextChanged.
    static void UpdateFileNameText();
    static const std::string& GetFileNameText() { return state().fileNameText_; }
    // The caption for a book: "No file name (*not saved*)" without a file
    // name, else the file's name and extension with "  *changes not saved*"
    // when dirty; when the text's width (measureWidth) is at least labelWidth
    // - 4, "Too long file name" (or its dirty variant).
    static std::string MakeFileNameText(const Book* book, const std::function<int(const std::string&)>& measureWidth,
                                        int labelWidth);
    // The width of the title bar's file-name label (12 title-bar heights
    // unless the shell sets it).
    static void SetFileNameLabelWidth(int width) { state().fileNameLabelWidth_ = width; }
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

    static InteractionEngineState& state() { return state_ ? *state_ : createState(); }
    static InteractionEngineState& createState();
    static std::unique_ptr<InteractionEngineState> state_;

    // Pans the view by page units (the pan tool).
    static void moveOrigin(double moveX, double moveY);
    // Hands the visible page rectangle to the render engine.
    static void updateOrthoParams();
    // Keeps the page point at the view centre fixed while the zoom becomes newZoom.
    static void zoomAboutCentre(double newZoom);
    // Takes the preview connection off its source and target, hides it and
    // the handles, and detaches the handles from their element.
    static void detachPreviewConnection();
    // Takes the preview connection off its ends; it stays the preview.
    static void releasePreviewConnection();
    // The preview connection, now connected at both ends, becomes a real one
    // (owned by its target) and a fresh preview takes its place.
    static void makePreviewConnectionReal();
    // The floating target of the preview connection (needs the context for its texture).
    static std::unique_ptr<PageElement> createPreviewConnectionTarget();
    // Deselects every element of the current page and clears its selected branch.
    static void deselectAll(bool notifySelectionChange);
    // Tells the panel when the selection of the current page (or the current
    // page itself) differs from what it was last told. Every operation that
    // may change the selection ends with it, however the change was made.
    static void notifySelectionChangedIfChanged();
    // A book is about to free one of its pages: the clipboard, the handles
    // and the current page let go of it.
    static void onRemovingPage(Page* page);
    static void showShiftHint();
    static void showMessage(const char* text, const char* caption);

    // Mouse (InteractionEngineMouse.cpp).
    static void onLeftMouseUpDefault(double x, double y, InputState inputState, HoverStatus& hoverStatus);
    static void onLeftMouseUpDefaultShift(double x, double y, InputState inputState, HoverStatus& hoverStatus);
    static void endResize();
    static void endMove();
    static void deselectDragConnectors();
    // Moves the selected elements and their nested children by page units,
    // routing every connection they and their neighbours have once.
    static void moveSelectionBy(const std::vector<PageElement*>& selected, double dx, double dy);

    // Adding and connecting (InteractionEngineAdd.cpp, InteractionEngineDragConnectors.cpp).
    static void onLeftMouseUpDraggingElement(double x, double y, InputState inputState);
    static void onLeftMouseUpAdd(double x, double y, InputState inputState);
    static void onLeftMouseUpDefaultPreview(double x, double y, InputState inputState, HoverStatus& hoverStatus);
    static void onLeftMouseUpFreeAddAndConnect(double x, double y, InputState inputState, HoverStatus& hoverStatus);
    static void onLeftMouseUpHierarchicalAddAndConnect(double x, double y, InputState inputState,
                                                       HoverStatus& hoverStatus);
    static PageElement* addNewElement(Element* shape, double x, double y);
    static void addAndSelect(Element* shape, double x, double y);
    static bool refuseMoreElements();
    static bool refuseMoreBranches(int newBranches);
    static bool isOutsidePlacementBound(double x, double y);
    static void noticeCounts(int branchesBefore, bool elementAdded);
    static void selectOnlyHovered(HoverStatus& hoverStatus);

    // Editing (InteractionEngineEditing.cpp).
    static void formatChanged();
    static void applyFillToSelection(bool recordUndo);
    static bool checkOneElementSelected();
};
