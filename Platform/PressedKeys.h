#pragma once
// The keys a window had the press of, and has not had the release of yet.
//
// A key's press and release can reach different windows: the press answers
// a question or closes a dialog, and the release, or the presses a held key
// repeats, reach the window that has the keyboard next. A window that acts
// on a key's release, or on the presses a held key repeats, acts only on a
// key whose first press it had itself.
//
//   void keyPressEvent(QKeyEvent* event) override { if (pressed_.Press(*event)) act on the press; }
//   void keyReleaseEvent(QKeyEvent* event) override { if (pressed_.Release(*event)) act on the release; }
//   void focusOutEvent(QFocusEvent*) override { pressed_.Clear(); }  // held keys come up elsewhere
//
// A key is known by its scan code, so a release counts whatever Shift made
// of the key meanwhile (a key without one, as tests send it, by its Qt::Key).
// Repeats are told by QKeyEvent::isAutoRepeat, which HeldKeys makes
// dependable.
#include <cstdint>
#include <unordered_set>

class QKeyEvent;

class PressedKeys
{
public:
    // A press that reached the window: true when it is the window's own, a
    // first press (which is remembered) or a repeat of a key whose first
    // press the window had.
    bool Press(const QKeyEvent& event);
    // A release that reached the window: true when the window had the key's
    // press (which is forgotten then); false for a release whose press went
    // elsewhere and for an auto-repeat release.
    bool Release(const QKeyEvent& event);
    // The window lost the keyboard: the keys held now come up elsewhere.
    void Clear();

private:
    static std::int64_t identity(const QKeyEvent& event);

    std::unordered_set<std::int64_t> keys_;
};
