#pragma once
// A fresh interaction engine for every test: a 1000 by 800 view, a new book
// with its first page, message boxes answered by the test, and the per-user
// settings kept in a temporary folder.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "BaseEngine/Book.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/Settings.h"

#include <memory>
#include <string>
#include <vector>

// Reaches the engine's private pan step.
class InteractionEngineTestAccess
{
public:
    static void MoveOrigin(double moveX, double moveY) { InteractionEngine::moveOrigin(moveX, moveY); }
};

namespace enginetest
{
struct ShownBox
{
    std::string Text;
    std::string Caption;
    unsigned Type;
};

class EngineTest : public ::testing::Test
{
protected:
    static constexpr double ViewWidth = 1000.0;
    static constexpr double ViewHeight = 800.0;

    void SetUp() override
    {
        ASSERT_TRUE(settingsFolder_.isValid());
        Settings::SetFolder(settingsFolder_.path().toStdString());
        PrimaryWindow::SetNoSHiftHint(false);
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string& caption,
                                       unsigned type) {
            Boxes.push_back({text, caption, type});
            return Answer;
        });
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        InteractionEngine::SetInteractionTool(InteractionTool::DEFAULT);
    }

    void TearDown() override
    {
        InteractionEngine::ClearMemory();
        MessageBox::SetAnswerer({});
        Settings::SetFolder({});
        PrimaryWindow::SetNoSHiftHint(false);
    }

    // A square element of the standard library on the page, made as the
    // editor makes them (sized, with its text set).
    static PageElement* AddSquare(Page* page, double x, double y, double width, double height,
                                  const std::string& text = "A")
    {
        auto format = std::make_unique<PageElementFormat>();
        format->Background = std::make_unique<TalvermindBrush>(
            GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.6, 0.5, 0.5, 255), nullptr);
        Element* square = StandardElementLibrary::Instance().GetElementByName("Square");
        page->PageElements.push_back(
            std::make_unique<PageElement>(square, x, y, width, height, std::move(format), text, page, true));
        return page->PageElements.back().get();
    }

    // A book with the given number of pages (named "P1", "P2", ...).
    static std::unique_ptr<Book> MakeBook(int pageCount)
    {
        auto book = std::make_unique<Book>();
        for (int i = 0; i < pageCount; ++i)
        {
            auto page = std::make_unique<Page>(book.get());
            page->SetName("P" + std::to_string(i + 1));
            book->AddPage(std::move(page));
        }
        return book;
    }

    static Page* CurrentPage() { return InteractionEngine::GetPage(); }

    std::vector<ShownBox> Boxes;
    int Answer = MessageBox::ID_NO;

private:
    QTemporaryDir settingsFolder_;
};
}
