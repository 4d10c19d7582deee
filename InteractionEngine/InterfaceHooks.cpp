#include "InteractionEngine/InterfaceHooks.h"

std::function<bool(int width, int height)> InterfaceHooks::ActivateHiddenRenderWindow;
std::function<void()> InterfaceHooks::DeactivateHiddenRenderWindow;
