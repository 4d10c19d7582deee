#pragma once
// What the interaction engine needs of a window that takes over the main
// loop's per-frame step while it is open (the presentation window, the
// full-screen page window). The windows register themselves with
// InteractionEngine::SetPresentationWindow or SetFullScreenWindow when they
// open and clear the link when they close; the engine knows them only
// through this interface. No Qt header here.

class Presentation;

class OutputWindow
{
public:
    virtual ~OutputWindow() = default;

    // One pass of the main loop: advance what the window shows and draw it.
    // Never throws: a window that fails here reports it and closes itself.
    virtual void RenderFrame() = 0;
    // The animation the window plays, or null (a window that shows a page).
    virtual Presentation* GetPresentation() const = 0;
    // Closes the window at once: its closing steps run (the link with the
    // engine is dropped, what it plays is freed) and the object is deleted.
    // The engine calls it before it frees the book the window shows.
    virtual void Close() = 0;
};
