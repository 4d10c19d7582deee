/*
 * Forwards one call to three installers, whose filters are placed by ApplicationFilters' own
 * order.
 */
#include "InterfaceEngine/Toolkit/KeyboardRules.h"

#include "InterfaceEngine/Toolkit/CloseKey.h"
#include "InterfaceEngine/Toolkit/ModalFocus.h"
#include "Platform/HeldKeys.h"

void KeyboardRules::Install()
{
    HeldKeys::Install();
    CloseKey::Install();
    ModalFocus::Install();
}
