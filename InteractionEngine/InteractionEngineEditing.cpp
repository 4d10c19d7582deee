// Editing operations that the bottom panel calls: what new elements get
// (shape, size, fill, text style) and the palette drag flag. The operations
// on the selection itself come with the editing work; until then these keep
// the values for new elements only.
#include "InteractionEngine/InteractionEngine.h"

#include "BaseEngine/HyperConnection.h"
#include "InteractionEngine/InterfaceHooks.h"

namespace
{
Element* selectedElement = nullptr;
double defaultWidth = 150.0;
double defaultHeight = 150.0;
}

void InteractionEngine::SetIsDraggingElementButton(bool isDraggingElementButton)
{
    isDraggingElementButton_ = isDraggingElementButton;
    if (!isDraggingElementButton)
        InterfaceHooks::Call(InterfaceHooks::HideDragAndDropElementButton);
}

void InteractionEngine::OnLeftMouseUp(double x, double y, InputState inputState) {}

void InteractionEngine::SetSelectedElement(Element* element)
{
    selectedElement = element;
}

Element* InteractionEngine::GetSelectedElement()
{
    return selectedElement;
}

void InteractionEngine::SetSelectedColor(const TalvermindColor* color) {}
void InteractionEngine::SetSelectedBrush(const TalvermindBrush* brush) {}

void InteractionEngine::SetDefaultSize(double width, double height)
{
    defaultWidth = width;
    defaultHeight = height;
}

double InteractionEngine::GetDefaultWidth()
{
    return defaultWidth;
}

double InteractionEngine::GetDefaultHeight()
{
    return defaultHeight;
}

void InteractionEngine::SetIsBold(bool isBold)
{
    isBold_ = isBold;
}

void InteractionEngine::SetIsItalic(bool isItalic)
{
    isItalic_ = isItalic;
}

void InteractionEngine::SetIsUnderline(bool isUnderline)
{
    isUnderline_ = isUnderline;
}

void InteractionEngine::SetIsStrikethrough(bool isStrikethrough)
{
    isStrikethrough_ = isStrikethrough;
}

void InteractionEngine::SetAlignment(PageElementAlignment alignment)
{
    pageElementAlignment_ = alignment;
}

void InteractionEngine::SetShowArrow(bool showArrow) {}
void InteractionEngine::SetLabelPosition(LabelPosition labelPosition) {}

bool InteractionEngine::ApplyDataToSelectedElements(Data* data)
{
    return false;
}
