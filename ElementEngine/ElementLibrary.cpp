/*
 * Stores the library's name; the list of groups starts empty.
 */
#include "ElementEngine/ElementLibrary.h"

#include <utility>

ElementLibrary::ElementLibrary(std::string name) : Name(std::move(name))
{
}
