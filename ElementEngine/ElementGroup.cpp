/*
 * Stores the group's name; the list of shapes starts empty.
 */
#include "ElementEngine/ElementGroup.h"

#include <utility>

ElementGroup::ElementGroup(std::string name) : Name(std::move(name))
{
}
