#include "InterfaceEngine/Toolkit/TextLimit.h"

#include <algorithm>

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
