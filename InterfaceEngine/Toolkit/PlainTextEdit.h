#pragma once
// The program's multi-line text control: a QPlainTextEdit that takes only
// plain text from the clipboard, the selection and drops. A paste or drop
// that carries no text (an empty clipboard, a picture, a file list) inserts
// nothing; text goes in as plain text, whatever other formats come with it.
//
// Qt 6.4's own insertion reads the first format of the data without looking
// whether there is one, and an empty clipboard (one nobody owns) crashes it,
// so the base class never sees the data.
//
// With a limit, a paste or drop is cut to the room left before it goes in:
// a long text on the clipboard is never laid out whole (a wrapped line of a
// few hundred thousand characters takes the control seconds).
#include <QtWidgets/QPlainTextEdit>

class QMimeData;

class PlainTextEdit : public QPlainTextEdit
{
public:
    explicit PlainTextEdit(QWidget* parent);

    // Whether the data carries text this control would insert.
    static bool CarriesText(const QMimeData* source);

    // The length (TextLimit::Length, a line break counting lineBreakUnits)
    // that a paste or drop may bring the text to; 0 or less: no limit. A
    // paste takes at most the limit less the text's length plus the length
    // of the selection it replaces. Typing is the owner's to limit.
    void SetInsertionLimit(int limit, int lineBreakUnits);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int insertionLimit_ = 0;
    int lineBreakUnits_ = 1;
};
