#pragma once

#include "ElementEngine/ElementGroup.h"

#include <memory>
#include <string>
#include <vector>

// A named library of groups of shape kinds, in order.
class ElementLibrary
{
public:
    explicit ElementLibrary(std::string name);
    virtual ~ElementLibrary() = default;
    ElementLibrary(const ElementLibrary&) = delete;
    ElementLibrary& operator=(const ElementLibrary&) = delete;

    std::string Name;
    std::vector<std::unique_ptr<ElementGroup>> ElementGroups;
};
