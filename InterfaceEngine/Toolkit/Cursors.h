#pragma once
// The two mouse cursors of the program's own: Cursor1 while the editor would
// insert an element, Cursor2 while it would connect. Made once from the
// pictures Images::Image81 and Images::Image82 after the images and the pixel
// scale exist; they live for the whole run. Null until Initialize has run.
class QCursor;
class QImage;

class Cursors
{
public:
    Cursors() = delete;

    static QCursor* Cursor1;
    static QCursor* Cursor2;

    // Makes both cursors at the display's pixel scale (PrimaryWindow).
    static void Initialize();
    // Makes both cursors with side = whole part of pixelScale x the picture's
    // width, hot spot in the middle. Loads the images when needed. Runs once;
    // later calls keep the cursors made first.
    static void Initialize(double pixelScale);

    // A cursor from the picture drawn into a side x side bitmap, side = whole
    // part of pixelScale x the picture's width; the hot spot is its centre.
    static QCursor CreateCursor(const QImage& picture, double pixelScale);
};
