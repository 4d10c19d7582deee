#pragma once
// The program's application-wide event filters, asked in one fixed order
// whatever order they were made in.
//
// Qt asks the filters installed on the application object from the one
// installed last to the one installed first. The program's filters are made
// at different moments (at start-up, with the main window and its menu, while
// the questions at start are asked, while an output window is open, with the
// main loop), and tests build windows without the program's start-up: with
// Qt's order, which filter saw an event first would depend on who happened
// to come first, and a filter that acts on key presses could see a press
// before HeldKeys marked it as a repeat. Here every such filter takes its
// stage's place: one filter installed on the application asks them from the
// first stage to the last, and the first that drops an event (returns true)
// ends it for the stages after it, as with Qt's own filters. A filter that
// drops an event it changed and sends again (HeldKeys) has it asked of every
// stage again, its own included.
//
//   ApplicationFilters::Add(ApplicationFilters::CLOSE_KEY, filter);  // its eventFilter is asked in that place
//   ApplicationFilters::Remove(filter);                              // or filter is deleted (it is skipped)
//
// DESIGN.md ("Windows, focus and input") has the table of the stages: what
// each looks at, whether it drops events, and who adds it when.
class QObject;

class ApplicationFilters
{
public:
    ApplicationFilters() = delete;

    // The stages, in the order they are asked.
    enum Stage
    {
        HELD_KEYS,           // HeldKeys: marks each press that repeats a held key
        STARTUP_INPUT_BLOCK, // StartupInputBlock: drops input until the questions at start are answered
        MAIN_WINDOW_BLOCK,   // MainWindowBlock: drops input to the main window while an output window is open
        CLOSE_KEY,           // CloseKey: Alt+F4 to the window that has the keyboard
        MENU_RELEASE,        // TheMenu: a left-button release closes the open drop-down
        MODAL_FOCUS,         // ModalFocus: a window that goes gives the keyboard back
        DRAG_END,            // the palette's drag: a window that comes up calls the drags off
        EVENT_COUNTER,       // MainLoop: counts the events that may change the view
        STAGE_COUNT
    };

    // Asks filter (of the main thread) in stage's place from the next event
    // on (or, added while an event is being filtered, from that event's next
    // stage on when its stage comes later); adding it twice to a stage does
    // nothing. The first call installs the one filter on the application.
    static void Add(Stage stage, QObject* filter);
    // filter is asked no more.
    static void Remove(QObject* filter);
};
