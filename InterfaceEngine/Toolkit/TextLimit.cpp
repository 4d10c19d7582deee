#include "InterfaceEngine/Toolkit/TextLimit.h"

#include <algorithm>

namespace
{
struct Step
{
    int Characters; // UTF-16 units of the text it takes
    int Units;      // what they count towards a limit
};

// The character (a surrogate pair, a line break with its CR LF) that starts
// at index, and what it counts.
Step stepAt(const QString& text, qsizetype index, int lineBreakUnits)
{
    const QChar character = text.at(index);
    const bool hasNext = index + 1 < text.size();
    if (character == QLatin1Char('\r') && hasNext && text.at(index + 1) == QLatin1Char('\n'))
        return {2, lineBreakUnits};
    if (character == QLatin1Char('\r') || character == QLatin1Char('\n') || character == QChar::LineSeparator ||
        character == QChar::ParagraphSeparator)
        return {1, lineBreakUnits};
    if (character.isHighSurrogate() && hasNext && text.at(index + 1).isLowSurrogate())
        return {2, 2};
    return {1, 1};
}
} // namespace

QString TextLimit::Clip(const QString& before, const QString& after, int limit, int* cursor)
{
    if (limit <= 0 || after.size() <= limit || after.size() <= before.size())
    {
        if (cursor)
            *cursor = -1;
        return after;
    }
    // The common start and end of the two texts; what lies between them in
    // after is what the edit inserted.
    const int shorter = static_cast<int>(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    // Do not start the insertion in the middle of a surrogate pair.
    if (prefix > 0 && after[prefix - 1].isHighSurrogate())
        --prefix;
    int suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate())
        --suffix;
    const int insertedLength = static_cast<int>(after.size()) - prefix - suffix;
    const int excess = static_cast<int>(after.size()) - limit;
    int keep = std::max(0, insertedLength - excess);
    // Keep whole characters and whole CR LF line breaks only.
    if (keep > 0 && (after[prefix + keep - 1].isHighSurrogate() ||
                     (after[prefix + keep - 1] == QLatin1Char('\r') && after[prefix + keep] == QLatin1Char('\n'))))
        --keep;
    QString result = after.left(prefix + keep) + after.right(suffix);
    if (cursor)
        *cursor = prefix + keep;
    return result;
}

int TextLimit::Length(const QString& text, int lineBreakUnits)
{
    int length = 0;
    for (qsizetype index = 0; index < text.size();)
    {
        const Step step = stepAt(text, index, lineBreakUnits);
        index += step.Characters;
        length += step.Units;
    }
    return length;
}

QString TextLimit::Fit(const QString& text, int room, int lineBreakUnits)
{
    qsizetype kept = 0;
    int used = 0;
    while (kept < text.size())
    {
        const Step step = stepAt(text, kept, lineBreakUnits);
        if (used + step.Units > room)
            break;
        kept += step.Characters;
        used += step.Units;
    }
    return text.left(kept);
}
