#include "InterfaceEngine/Toolkit/PlainTextEdit.h"

#include <QtCore/QMimeData>

PlainTextEdit::PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
}

bool PlainTextEdit::CarriesText(const QMimeData* source)
{
    return source && source->hasText() && !source->text().isEmpty();
}

bool PlainTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return CarriesText(source);
}

void PlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !CarriesText(source))
        return;
    // As typed text: one undo step, the cursor after it, kept in view.
    insertPlainText(source->text());
}
