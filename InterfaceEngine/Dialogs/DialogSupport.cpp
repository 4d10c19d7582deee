/*
 * Helpers without state of their own: they read the current page's selection and the form font
 * setting, fill combos and shorten text.
 */
#include "InterfaceEngine/Dialogs/DialogSupport.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

PageElement* DialogSupport::GetSelectedElement()
{
    Page* page = InteractionEngine::GetPage();
    if (!page)
        return nullptr;
    const std::vector<PageElement*>& selected = page->GetSelectedPageElements();
    // With several elements selected the first one is taken; the pointer still belongs to others,
    // so callers must not delete it.
    return selected.empty() ? nullptr : selected[0];
}

int DialogSupport::Pick(int normal, int small)
{
    return PrimaryWindow::UseSmallFontForForms() ? small : normal;
}

QRect DialogSupport::PickBox(const QRect& normal, const QRect& small)
{
    return PrimaryWindow::UseSmallFontForForms() ? small : normal;
}

void DialogSupport::FillNumbers(GoodComboBox& comboBox, int first, int last)
{
    // Both ends are included, so index i holds first + i; nothing is added when first is above
    // last.
    for (int i = first; i <= last; ++i)
        comboBox.AddString(" " + std::to_string(i));
}

std::string DialogSupport::CutText(const std::string& text, int maxUnits, bool* isCut)
{
    std::u16string wide = InterfaceToolbox::Utf8ToWideString(text);
    // Text of exactly maxUnits units is not cut.
    const bool cut = static_cast<int>(wide.size()) > maxUnits;
    if (cut)
    {
        // With "ab" and an emoji (4 units) and maxUnits 3, the third unit is a high surrogate, so
        // only "ab" remains.
        std::size_t length = static_cast<std::size_t>(maxUnits);
        // A high surrogate as the last kept unit would leave half a character.
        if (length > 0 && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF)
            --length;
        wide.resize(length);
    }
    // Callers that don't need the answer may pass null.
    if (isCut)
        *isCut = cut;
    return InterfaceToolbox::WideStringToUtf8(wide);
}
