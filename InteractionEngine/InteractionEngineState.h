#pragma once
// Everything the interaction engine remembers between calls, in one record:
// InteractionEngine::Initialize makes a fresh one (so a test starts from the
// same state whatever ran before), ClearMemory frees it.
//
// Ownership: the record owns the current book, the four drag handles, the
// preview connection with its floating target, the current fill and the
// three clipboards. The current page belongs to the book; the output windows
// and the shape for new elements are only referred to.
//
// This header includes no Qt header.
#include "BaseEngine/PageElementFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Book;
class DragConnector;
class Element;
class OutputWindow;
class HiddenRenderWindow;
class HyperConnection;
class Page;
class PageElement;
class Presentation;
class TalvermindBrush;
class TalvermindColor;
enum class InteractionTool : std::int32_t;
enum class InteractionCursor : std::int32_t;

struct InteractionEngineState
{
    InteractionEngineState();
    ~InteractionEngineState();
    InteractionEngineState(const InteractionEngineState&) = delete;
    InteractionEngineState& operator=(const InteractionEngineState&) = delete;

    InteractionTool interactionTool_;
    InteractionCursor interactionCursor_;
    // Declared before everything that may point into it, so it goes last.
    std::unique_ptr<Book> book_;
    Page* page_ = nullptr;
    double width_ = 0.0;
    double height_ = 0.0;
    // View position of the last mouse move (drag deltas, SimulateMouseMove).
    double lastMoveX_ = 0.0;
    double lastMoveY_ = 0.0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double zoom_ = 1.0;
    bool isDraggingElementButton_ = false;
    std::vector<std::unique_ptr<DragConnector>> dragConnectors_;
    std::unique_ptr<PageElement> previewConnectionTarget_;
    std::unique_ptr<HyperConnection> previewConnection_;
    bool isPreviewConnectionVisible_ = false;
    // The last Render showed the editor's kept frame again (IsFrameAtRest).
    bool isFrameAtRest_ = false;

    // What new elements get.
    Element* selectedElement_ = nullptr;
    std::unique_ptr<TalvermindColor> selectedColor_;
    std::unique_ptr<TalvermindBrush> selectedBrush_;
    bool isResizing_ = false;
    bool isMoving_ = false;
    // The press of the left button was called off (CancelDrags): its moves
    // and its release do nothing until the next press.
    bool isPressCancelled_ = false;
    bool isBold_ = false;
    bool isItalic_ = false;
    bool isUnderline_ = false;
    bool isStrikethrough_ = false;
    PageElementAlignment pageElementAlignment_ = PageElementAlignment::CENTER;
    bool showArrow_ = true;
    double defaultWidth_ = 150.0;
    double defaultHeight_ = 150.0;

    // The selection version (Page::GetSelectionVersion) of the current page
    // that the panel was last told about; 0 for no page.
    std::uint64_t noticedSelectionVersion_ = 0;

    // The clipboards.
    std::unique_ptr<PageElement> copiedPageElement_;
    double copiedWidth_ = -1.0;
    double copiedHeight_ = -1.0;
    std::unique_ptr<PageElementFormat> copiedPageElementFormat_;

    // The output windows that take over the frame step (not owned).
    OutputWindow* presentationWindow_ = nullptr;
    OutputWindow* fullScreenWindow_ = nullptr;
    bool isVideoRendering_ = false;
    Presentation* videoPresentation_ = nullptr;
    HiddenRenderWindow* hiddenRenderWindow_ = nullptr;

    std::string fileNameText_;
    int fileNameLabelWidth_ = 0;
};
