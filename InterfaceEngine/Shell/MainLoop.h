#pragma once
// The program's one main loop: every pending event, then a frame when one is
// wanted and due, else a wait for the next event.
//
// A frame is wanted after any event (input, a window exposed, a timer, a
// dialog closing: anything that may have changed what the view shows) and,
// without one, for as long as the last frame was not at rest (the hook tells
// whether the next frame would be the same: not while the editor's picture
// changes, something follows the mouse or a window plays an animation).
// Frames are paced to the display's period (FramePacing), since not every
// driver waits for the display when the buffers are swapped. While no frame
// is wanted the loop sleeps until an event arrives, so an editor that shows a
// still picture costs nothing; events are still handled at once, timers run
// at their rate, and the wait never lasts longer than IDLE_WAIT.
#include "InterfaceEngine/Shell/FramePacing.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QEvent;
class QObject;

class MainLoop
{
public:
    struct Hooks
    {
        // Draws one frame.
        std::function<void()> DrawFrame;
        // Asked after each frame: true when the next frame would be the same
        // until an event changes something.
        std::function<bool()> IsAtRest;
        // True once the program is to end.
        std::function<bool()> IsQuitPosted;
    };

    // The longest wait while no frame is wanted.
    static constexpr std::chrono::milliseconds IDLE_WAIT{100};

    MainLoop(Hooks hooks, FramePacing::Clock::duration period);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Passes until the quit is posted; the pass in which it arrives still
    // draws once.
    void Run();
    // One pass: the pending events, then a frame when one is wanted and due,
    // else a wait for an event (or until the frame is due). False after the
    // pass in which the quit arrived.
    bool RunPass();
    // Frames drawn so far.
    std::uint64_t GetFrameCount() const;

    // Whether an event delivered to receiver may change what the view shows
    // (and so asks for a frame): input, a window exposed or resized, queued
    // calls, timers (QTimer and single-shot calls), objects deleted, anything
    // else; but not widgets painting themselves, nor the timers that widgets
    // and their text controls run for themselves (a text cursor's blinking, a
    // scroll bar's repeat, a tooltip's delay), which change nothing but the
    // widget.
    static bool MayChangeView(const QObject* receiver, const QEvent* event);

    // The primary screen's refresh period; that of 60 Hz when the screen
    // tells none.
    static FramePacing::Clock::duration DisplayPeriod();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
