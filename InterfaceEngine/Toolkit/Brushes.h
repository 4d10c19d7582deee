#pragma once
// The six solid brushes of the program's look. They are plain colour values,
// created when the program loads (they need no application object), and live
// for the whole run; callers share them by pointer and never free them.
class QBrush;

class Brushes
{
public:
    Brushes() = delete;

    // 73, 73, 73: background of the main window, the OpenGL view and buttons
    // that name no brush of their own.
    static QBrush* const Brush1;
    // 41, 41, 41: title bar and toolbar band, title-bar buttons, the message
    // box's erased background, simple buttons, the general panel.
    static QBrush* const Brush2;
    // 29, 29, 29: the message box, hovered simple buttons, menu drop-downs,
    // dialogs, the general panel, the output and wait windows.
    static QBrush* const Brush3;
    // 102, 0, 0: hovered minimise and close buttons.
    static QBrush* const Brush4;
    // 255, 255, 255: the white boxes of the main window and of dialogs.
    static QBrush* const Brush5;
    // 17, 45, 61: the main window behind the OpenGL view and beside the panel.
    static QBrush* const Brush6;
};
