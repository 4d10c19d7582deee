#pragma once
// The program's multi-line text control: a QPlainTextEdit that takes only
// plain text from the clipboard, the selection and drops. A paste or drop
// that carries no text (an empty clipboard, a picture, a file list) inserts
// nothing; text goes in as plain text, whatever other formats come with it.
//
// Qt 6.4's own insertion reads the first format of the data without looking
// whether there is one, and an empty clipboard (one nobody owns) crashes it,
// so the base class never sees the data.
#include <QtWidgets/QPlainTextEdit>

class QMimeData;

class PlainTextEdit : public QPlainTextEdit
{
public:
    explicit PlainTextEdit(QWidget* parent);

    // Whether the data carries text this control would insert.
    static bool CarriesText(const QMimeData* source);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
