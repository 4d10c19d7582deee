#pragma once
// The Credits window: the picture that thanks the libraries the program uses. Its window paints only the
// picture, redrawn whole on every repaint; it is closed with its close box.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <QtCore/QRect>

class CreditsWindow : public InterfaceWindow
{
public:
    CreditsWindow();
    ~CreditsWindow() override;

    void Show();
    bool InstanceWindowProcedure(QEvent* event) override;

    // Where the picture is drawn in the window (scaled to this rectangle).
    static QRect PictureRect() { return QRect(50, 10, 900, 400); }
};
