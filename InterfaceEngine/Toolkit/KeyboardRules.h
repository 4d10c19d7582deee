#pragma once
// The keyboard's rules for every window of the program, from the first box
// on, installed once at start-up (by the program's entry point and by the
// tests' shared main, so tests that build windows without the program's
// start-up have them too):
// - a held key is one press, marked repeats and one release (HeldKeys);
// - Alt+F4 closes the window that has the keyboard as its close box does
//   (CloseKey);
// - the keyboard stays with the open modal window, and a window that goes
//   gives it back to the one that opened it (ModalFocus).
// Their filters take their places in ApplicationFilters' order.
//
//   QApplication application(argc, argv);
//   KeyboardRules::Install();
class KeyboardRules
{
public:
    KeyboardRules() = delete;

    // Once the application object exists; later calls do nothing.
    static void Install();
};
