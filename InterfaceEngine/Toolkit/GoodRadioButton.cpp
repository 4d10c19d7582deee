#include "InterfaceEngine/Toolkit/GoodRadioButton.h"

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Fonts.h"

#include <QtCore/QVariant>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>

#include <stdexcept>

namespace
{
// The parent's property naming the group started last under it.
constexpr const char* kCurrentGroupProperty = "zavuRadioGroup";
}

GoodRadioButton::~GoodRadioButton()
{
    delete hwnd_.data();
}

void GoodRadioButton::Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isFirstInGroup,
                           const std::string& text)
{
    if (!parentHwnd)
        throw std::runtime_error("Error in creating a radio button window");
    width_ = width;
    height_ = height;
    auto* radio = new QRadioButton(QString::fromStdString(text), parentHwnd);
    hwnd_ = radio;
    radio->setGeometry(left, top, width, height);
    radio->setFocusPolicy(Qt::StrongFocus);
    if (QFont* font = PrimaryWindow::UseSmallFontForForms() ? Fonts::Font4 : Fonts::Font3)
        radio->setFont(*font);
    // Qt makes all radio buttons of one parent one group unless they belong
    // to a button group: every button gets the group of its run.
    auto* group = parentHwnd->property(kCurrentGroupProperty).value<QButtonGroup*>();
    if (isFirstInGroup || !group)
    {
        group = new QButtonGroup(parentHwnd);
        group->setExclusive(true);
        parentHwnd->setProperty(kCurrentGroupProperty, QVariant::fromValue(group));
    }
    group->addButton(radio);
    radio->setVisible(true);
}

bool GoodRadioButton::GetIsSelected() const
{
    return hwnd_ && static_cast<QRadioButton*>(hwnd_.data())->isChecked();
}

void GoodRadioButton::SetChecked()
{
    if (hwnd_)
        static_cast<QRadioButton*>(hwnd_.data())->setChecked(true);
}
