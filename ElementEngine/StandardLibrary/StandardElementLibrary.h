#pragma once

#include "ElementEngine/ElementLibrary.h"
#include "ElementEngine/SimpleElement.h"

#include <map>
#include <memory>
#include <string>

// The one catalogue of shape kinds: the group "Basic" of 60 shapes, the 26 base
// shapes ("Square" first, "Pie chart" last) followed by the card variants "E19"
// to "E52". Built once, never changed.
class StandardElementLibrary : public ElementLibrary
{
public:
    StandardElementLibrary();

    // The process-wide library, built on first use and kept until the process
    // ends. The interaction engine, the palette and the document readers all
    // share it.
    static StandardElementLibrary& Instance();

    // The shape registered under exactly this name (case-sensitive), or null.
    Element* GetElementByName(const std::string& name) const;

    // A card made from a base shape with a single part: the base squeezed into
    // the top (bottom) 45 % as picture area, a text area below (above) it, and
    // the square outline.
    static std::unique_ptr<SimpleElement> CreateTopCard(const SimpleElement& baseElement,
                                                        const std::string& name);
    static std::unique_ptr<SimpleElement> CreateBottomCard(const SimpleElement& baseElement,
                                                           const std::string& name);

private:
    void addBasicElements();

    std::map<std::string, Element*> elementNames_;
};
