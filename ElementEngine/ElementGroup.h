#pragma once

#include "ElementEngine/Element.h"

#include <memory>
#include <string>
#include <vector>

// A named group of shape kinds in palette order. The group owns its shapes;
// elements on pages only point to them.
class ElementGroup
{
public:
    explicit ElementGroup(std::string name);

    std::string Name;
    std::vector<std::unique_ptr<Element>> Elements;
};
