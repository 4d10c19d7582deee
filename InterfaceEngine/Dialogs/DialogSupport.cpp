#include "InterfaceEngine/Dialogs/DialogSupport.h"

// The wrapped controls' inline accessors need the complete QWidget.
#include <QtWidgets/QWidget>

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>

#include <algorithm>

PageElement* DialogSupport::GetSelectedElement()
{
    Page* page = InteractionEngine::GetPage();
    if (!page)
        return nullptr;
    const std::vector<PageElement*>& selected = page->GetSelectedPageElements();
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

void DialogSupport::FitToText(QWidget* control, int maxWidth)
{
    if (!control)
        return;
    const int width = std::min(std::max(control->width(), control->sizeHint().width()), maxWidth);
    control->resize(width, control->height());
}

void DialogSupport::FitLabel(QWidget* label, int width)
{
    auto* qlabel = qobject_cast<QLabel*>(label);
    if (!qlabel || width <= 0)
        return;
    qlabel->resize(width, qlabel->height());
    QFont font = qlabel->font();
    const bool isPixelSized = font.pointSizeF() <= 0;
    double size = isPixelSized ? font.pixelSize() : font.pointSizeF();
    while (size > 6.0 && QFontMetrics(font).horizontalAdvance(qlabel->text()) > width - 2)
    {
        size -= isPixelSized ? 1.0 : 0.5;
        if (isPixelSized)
            font.setPixelSize(static_cast<int>(size));
        else
            font.setPointSizeF(size);
    }
    qlabel->setWordWrap(false);
    qlabel->setFont(font);
}

void DialogSupport::FillNumbers(GoodComboBox& comboBox, int first, int last)
{
    for (int i = first; i <= last; ++i)
        comboBox.AddString(" " + std::to_string(i));
}

std::string DialogSupport::CutText(const std::string& text, int maxUnits, bool* isCut)
{
    std::u16string wide = InterfaceToolbox::Utf8ToWideString(text);
    const bool cut = static_cast<int>(wide.size()) > maxUnits;
    if (cut)
    {
        std::size_t length = static_cast<std::size_t>(maxUnits);
        // A high surrogate as the last kept unit would leave half a character.
        if (length > 0 && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF)
            --length;
        wide.resize(length);
    }
    if (isCut)
        *isCut = cut;
    return InterfaceToolbox::WideStringToUtf8(wide);
}
