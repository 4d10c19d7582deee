/*
 * Keeps a set of key identities that Press adds to, Release takes from and Clear empties.
 */
#include "Platform/PressedKeys.h"

#include <QtGui/QKeyEvent>

bool PressedKeys::Press(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return keys_.count(identity(event)) != 0;
    keys_.insert(identity(event));
    return true;
}

bool PressedKeys::Release(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return false;
    return keys_.erase(identity(event)) != 0;
}

void PressedKeys::Clear()
{
    keys_.clear();
}

std::int64_t PressedKeys::identity(const QKeyEvent& event)
{
    // Bit 32 keeps scan codes apart from key values: scan code 38 gives 4294967334, never 38.
    if (event.nativeScanCode() != 0)
        return (std::int64_t{1} << 32) | event.nativeScanCode();
    return event.key();
}
