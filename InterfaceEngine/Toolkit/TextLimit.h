#pragma once
// The text limit of the program's text boxes. A limit counts UTF-16 units (a
// character outside the basic plane counts 2) and applies only to what the
// user adds: typing, pasting, dropping or an input method's commit. Text that
// is already longer than the limit (set by the program, or before the limit
// was set) is never cut; the user can only shorten it.
//
// This header includes no Qt widget header.
#include <QtCore/QString>

class TextLimit
{
public:
    TextLimit() = delete;

    // The text that an edit from before to after may leave when the limit is
    // limit (0 or less: no limit). The inserted part of the edit (the middle
    // that differs once the common start and end are set aside) is shortened
    // from its end until the result fits, or until nothing of it is left;
    // a surrogate pair or a CR LF line break is never split. cursor receives
    // the position just after what was kept of the insertion.
    static QString Clip(const QString& before, const QString& after, int limit, int* cursor = nullptr);

    // The length of text in UTF-16 units, each line break (CR LF, CR, LF, a
    // line or paragraph separator, as a text control turns them all into one
    // break) counted lineBreakUnits.
    static int Length(const QString& text, int lineBreakUnits);

    // The longest start of text whose Length is at most room (nothing when
    // room is 0 or less); a surrogate pair or a CR LF line break is never
    // split. Reads no further than what it keeps.
    static QString Fit(const QString& text, int room, int lineBreakUnits);
};
