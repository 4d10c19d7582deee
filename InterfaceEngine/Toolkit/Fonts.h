#pragma once
// The fonts of the program's look: "Arial" (Liberation Sans here), normal
// weight, sized by pixel height (the character cell).
//
// The four fixed fonts are made as soon as the application object exists
// (they need no call); the two scaled fonts follow the display and are made
// by Fonts::Intialize, which the start-up calls once with the interface font
// size. The fonts live for the whole run; callers share them by pointer and
// never free them.
class QFont;

class Fonts
{
public:
    Fonts() = delete;

    // 28 pixels: buttons without a font of their own, simple buttons, combo
    // boxes and labels.
    static QFont* Font1;
    // 28 pixels: multi-line text boxes.
    static QFont* Font2;
    // 28 pixels: single-line text boxes and radio buttons.
    static QFont* Font3;
    // 18 pixels: every form control when the small form font is in use.
    static QFont* Font4;
    // The interface font size: title-bar buttons, the menu, the general panel,
    // the panel's multi-line text boxes.
    static QFont* Font1Scaled;
    // The interface font size: the panels' second-row buttons.
    static QFont* Font2Scaled;

    // Makes the fixed fonts if they are not there yet, and the two scaled
    // fonts with the given pixel height (whole part of 0.56 x the title-bar
    // height). A later call gives the same two objects the new height.
    static void Intialize(int fontSize);

    // The pixel size (em) of font whose character cell (ascent and descent)
    // is at most cellHeight pixels high: the look's sizes are cell heights.
    static int PixelSizeForCellHeight(const QFont& font, int cellHeight);

    // Makes the four fixed fonts (once); called when the application object
    // is constructed, and by Intialize. Needs the application object.
    static void CreateFixedFonts();
};
