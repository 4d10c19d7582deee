#pragma once
// A fresh editor for every dialog test: an interaction engine with a new book
// and its first page, message boxes answered (and recorded) by the test, the
// button groups and images loaded, and every dialog closed and deleted at the
// end.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/Settings.h"

#include <memory>
#include <string>
#include <vector>

namespace dialogtest
{
struct ShownBox
{
    std::string Text;
    std::string Caption;
};

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsFolder_.isValid());
        Settings::SetFolder(settingsFolder_.path().toStdString());
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption, unsigned) {
            Boxes.push_back({text, caption});
            return static_cast<int>(MessageBox::ID_OK);
        });
        ButtonCreator::Initialize();
        Images::Initialize();
        InteractionEngine::Initialize(1000.0, 800.0);
    }

    void TearDown() override
    {
        CloseAllWindows();
        InterfaceHooks::Clear();
        InteractionEngine::ClearMemory();
        MessageBox::SetAnswerer({});
        Settings::SetFolder({});
    }

    // Closes every open window and deletes the dialogs behind them.
    static void CloseAllWindows()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                widget->close();
        Flush();
    }

    // Runs what is pending, the deletions of closed dialogs included.
    static void Flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static Page* CurrentPage() { return InteractionEngine::GetPage(); }
    static Book* CurrentBook() { return InteractionEngine::GetBook(); }

    static PageElement* AddElement(const std::string& shape, const std::string& text = "A", double x = 0.0)
    {
        Page* page = CurrentPage();
        auto format = std::make_unique<PageElementFormat>();
        format->Background = std::make_unique<TalvermindBrush>(
            GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.6, 0.5, 0.5, 255), nullptr);
        Element* element = StandardElementLibrary::Instance().GetElementByName(shape);
        page->PageElements.push_back(
            std::make_unique<PageElement>(element, x, 0.0, 100.0, 100.0, std::move(format), text, page, true));
        return page->PageElements.back().get();
    }

    // A data source of the current book with these rows, shown by the element.
    static Data* AddData(const std::vector<std::string>& rowNames, PageElement* shownBy = nullptr)
    {
        Data* data = CurrentBook()->AddData(std::make_unique<Data>(CurrentBook()));
        data->SetName("Sales");
        for (std::size_t i = 0; i < rowNames.size(); ++i)
            data->AddRow(rowNames[i], static_cast<double>(i + 1));
        if (shownBy)
        {
            shownBy->SetData(data);
            data->PageElements.push_back(shownBy);
        }
        return data;
    }

    static Navigation* AddNavigation(const std::vector<PageElement*>& elements)
    {
        Navigation* navigation = CurrentBook()->AddNavigation(std::make_unique<Navigation>(CurrentBook()));
        navigation->SetName("Tour");
        navigation->SetPageElements(elements);
        return navigation;
    }

    static void SelectOnly(const std::vector<PageElement*>& elements)
    {
        for (auto& element : CurrentPage()->PageElements)
            element->SetIsSelected(false);
        for (PageElement* element : elements)
            element->SetIsSelected(true);
    }

    // The dialog's button with that caption, or null.
    static ButtonInfo* FindButton(InterfaceWindow* dialog, const std::string& text)
    {
        for (QWidget* child : dialog->GetHwnd()->findChildren<QWidget*>())
            if (ButtonInfo* button = ButtonCreator::GetButtonInfo(child))
                if (button->Text == text)
                    return button;
        return nullptr;
    }

    // A left click in the middle of a widget, as the mouse gives it.
    static void Click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QCoreApplication::processEvents();
    }
    static void Click(ButtonInfo* button)
    {
        ASSERT_NE(button, nullptr);
        Click(button->Hwnd);
    }

    // The dialog still has its window on screen.
    static bool IsOpen(InterfaceWindow* dialog) { return dialog->GetHwnd() && dialog->GetHwnd()->isVisible(); }

    // Asks the window to close, as its close box does.
    static void CloseBox(QWidget* window)
    {
        window->close();
        QCoreApplication::processEvents();
    }

    std::vector<ShownBox> Boxes;

private:
    QTemporaryDir settingsFolder_;
};
} // namespace dialogtest
