#include "InterfaceEngine/Toolkit/PlainTextEdit.h"

#include "InterfaceEngine/Toolkit/TextLimit.h"

#include <QtCore/QMimeData>

PlainTextEdit::PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
}

bool PlainTextEdit::CarriesText(const QMimeData* source)
{
    return source && source->hasText() && !source->text().isEmpty();
}

void PlainTextEdit::SetInsertionLimit(int limit, int lineBreakUnits)
{
    insertionLimit_ = limit;
    lineBreakUnits_ = lineBreakUnits;
}

bool PlainTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return CarriesText(source);
}

void PlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !CarriesText(source))
        return;
    QString text = source->text();
    if (insertionLimit_ > 0)
    {
        // A middle click or a drop has already put the cursor where the text
        // goes, without a selection.
        const QString selected = textCursor().selectedText();
        const int room = insertionLimit_ - TextLimit::Length(toPlainText(), lineBreakUnits_) +
                         TextLimit::Length(selected, lineBreakUnits_);
        text = TextLimit::Fit(text, room, lineBreakUnits_);
        if (text.isEmpty() && selected.isEmpty())
            return;
    }
    // As typed text: one undo step, the cursor after it, kept in view.
    insertPlainText(text);
}
