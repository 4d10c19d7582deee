#pragma once
// The editor view: the OpenGL window inside the main window. Its mouse
// events go to the interaction engine with positions in view pixels, x to
// the right and y up from the view's bottom (render height - Qt's y), as
// doubles; its keys go through the keyboard table; its cursor shows the
// engine's cursor kind. It never takes the keyboard focus itself: a click on
// it takes the focus from the main window's controls, so that the keys typed
// next reach the keyboard table.
#include "InteractionEngine/InteractionEngine.h"

#include <QtGui/QCursor>
#include <QtGui/QWindow>

class OpenGlView : public QWindow
{
public:
    OpenGlView();

    // The cursor for an engine cursor kind: the size-all arrow while moving,
    // the program's insert and connect cursors, the hand for panning, the
    // west-east and north-south arrows for resizing, else the arrow.
    static QCursor CursorFor(InteractionCursor cursor);
    // The engine's input state of a Qt event's buttons and modifiers.
    static InputState MakeInputState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, bool withLeftButton);
    // Shows the cursor of the engine's present cursor kind.
    void UpdateCursor();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Qt's y (down from the top) to the engine's (up from the bottom).
    static double viewY(double qtY);
};
