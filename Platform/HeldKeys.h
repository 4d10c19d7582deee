#pragma once
// A key held down acts as one press and one release.
//
// An X server repeats a held key as a release and a press with one time
// stamp. Qt 6.4 calls such a pair an auto-repeat only when the press is
// already queued as the release is read, so at a busy moment a held key
// reaches the program as real releases and real presses: Enter held in a
// presentation pauses and resumes it over and over, and Esc held on a
// question closes the window that the answer opened.
//
// HeldKeys makes the keyboard behave as the program expects of it: a held
// key sends repeated presses, each marked as an auto-repeat
// (QKeyEvent::isAutoRepeat), and one release when it is let go. It asks the
// X server for detectable auto-repeat (XKB), so that no release comes until
// the key is up, watches every key event the server sends the program, and
// hands a press of a key that is already down to its window as an
// auto-repeat. Every handler that acts on a release, or on a first press
// only, then acts once however long the key is held. Qt's shortcuts (a
// button's underlined letter with Alt) never see a repeat: they would act on
// every one. Its filter is asked before every other filter of the program's
// (ApplicationFilters), so they all see the marks.
//
//   QApplication application(argc, argv);
//   HeldKeys::Install();
//
// Off X11, or where the server has no detectable auto-repeat, Install leaves
// the keyboard as Qt delivers it.
#include <cstdint>
#include <deque>
#include <unordered_map>

class HeldKeys
{
public:
    HeldKeys() = delete;

    // Once, after the application object exists; later calls do nothing.
    static void Install();
    // Whether the server gives detectable auto-repeat to the program.
    static bool IsDetectable();

    // Which presses repeat a key that is down, from the server's key events
    // (key codes and server times in milliseconds).
    class Tracker
    {
    public:
        // A press that comes later than this after the last press of its
        // key (or its last repeat) is a new press, not a repeat: the release
        // between them went to another program.
        void SetRepeatTiming(std::uint32_t delayMilliseconds, std::uint32_t intervalMilliseconds);

        // A press as the server sent it; true when it repeats a key that is down.
        bool Press(std::uint32_t keyCode, std::uint32_t time);
        void Release(std::uint32_t keyCode);
        // Whether the press of this key at this time was a repeat; each is
        // answered once.
        bool TakeRepeat(std::uint32_t keyCode, std::uint32_t time);
        // The same, without taking the answer (asked before the press is
        // delivered).
        bool IsRepeat(std::uint32_t keyCode, std::uint32_t time) const;

    private:
        // How many repeats are remembered until their press is delivered
        // (presses for windows Qt drops are never asked for).
        static constexpr std::size_t kRemembered = 64;
        // Keys that are down: the time of their last press or repeat.
        std::unordered_map<std::uint32_t, std::uint32_t> down_;
        std::deque<std::pair<std::uint32_t, std::uint32_t>> repeats_;
        std::uint32_t repeatWithin_ = 660 + 500;
    };
};
