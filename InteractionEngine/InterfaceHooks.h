#pragma once
// The engine's calls out to the windows (bottom panel, menu, main window,
// drag button). Each window sets the hooks it answers when it is created and
// clears them when it goes; an empty hook does nothing, so the engine runs
// the same with or without the windows (tests set the hooks to record).
//
// This header includes no Qt header.
#include <functional>
#include <string>

class Element;
class Page;

class InterfaceHooks
{
public:
    InterfaceHooks() = delete;

    // The selection of the current page (elements or branch) has changed.
    static std::function<void()> OnSelectedChanged;
    // The panel shows the selected element's text, all selected, with the keyboard focus.
    static std::function<void()> SelectAndFocusText;
    // The floating drag button of the palette is hidden (the drag ended).
    static std::function<void()> HideDragAndDropElementButton;
    // The shape carried by the floating drag button (null: none).
    static std::function<Element*()> GetDragAndDropElement;
    // The View menu's borders item; true offers "black" (the page draws white ones now).
    static std::function<void(bool)> SetBlackOrWhiteBordersAndConnections;
    // Refill the data-source tiles from the current book.
    static std::function<void()> RefillDataList;
    // Refill the page tiles from the current book (the first one selected).
    static std::function<void()> RefillPageList;
    // Refill the user-defined movement tiles from the current book.
    static std::function<void()> RefillMovementList;
    // The page list selects the tile of this page (the editor now shows it).
    static std::function<void(Page*)> SelectPageTile;
    // The title bar's file-name caption has a new text.
    static std::function<void(const std::string&)> OnFileNameTextChanged;
    // The cursor kind changed outside a mouse event: the view sets its cursor again.
    static std::function<void()> OnCursorChanged;

    // Opens the hidden render window of width x height pixels and makes its context current; false on failure.
    static std::function<bool(int width, int height)> ActivateHiddenRenderWindow;
    // Closes the hidden render window and makes the editor's context current again.
    static std::function<void()> DeactivateHiddenRenderWindow;

    // Empties every hook (tests, and the end of the program).
    static void Clear();

    // Calls a hook when it is set.
    template <typename Hook, typename... Args>
    static void Call(const Hook& hook, Args&&... args)
    {
        if (hook)
            hook(std::forward<Args>(args)...);
    }
};
