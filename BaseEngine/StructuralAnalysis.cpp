/*
 * Asks for the element list's storage back, since clear() alone keeps it.
 */
#include "BaseEngine/StructuralAnalysis.h"

void StructuralAnalysis::ClearMemory()
{
    ComponentPageElements.clear();
    ComponentPageElements.shrink_to_fit();
}
