#pragma once
// Shared helpers of the dialogs and editors: the element the element dialogs
// act on, the two layouts and the standard list entries.
#include <QtCore/QRect>

#include <string>

class PageElement;
class GoodComboBox;

class DialogSupport
{
public:
    DialogSupport() = delete;

    // The first selected element of the current page, or null.
    static PageElement* GetSelectedElement();
    // The first figure, or the second with the small form font.
    static int Pick(int normal, int small);
    // The white box from (left, top) to (right, bottom) of the normal layout,
    // or of the small one with the small form font.
    static QRect PickBox(const QRect& normal, const QRect& small);
    static QRect Box(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }
    // Fills the combo with " first" to " last" (a space before each number).
    static void FillNumbers(GoodComboBox& comboBox, int first, int last);
    // The first maxUnits UTF-16 units of the text, never ending inside a
    // surrogate pair (one unit fewer then); isCut tells whether anything was
    // left out.
    static std::string CutText(const std::string& text, int maxUnits, bool* isCut);
};
