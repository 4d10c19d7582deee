#pragma once
// A fresh interaction engine for every test: a 1000 by 800 view, a new book
// with its first page, message boxes answered by the test, and the per-user
// settings kept in a temporary folder.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"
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

// A fresh interaction engine with the test's message-box answers and the
// calls out to the windows recorded.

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
        InterfaceHooks::Clear();
        InterfaceHooks::OnSelectedChanged = [this] { ++SelectionNotices; };
        InterfaceHooks::SelectAndFocusText = [this] { ++TextEdits; };
        InteractionEngine::Initialize(ViewWidth, ViewHeight);
        InteractionEngine::SetInteractionTool(InteractionTool::DEFAULT);
    }

    void TearDown() override
    {
        InteractionEngine::ClearMemory();
        InterfaceHooks::Clear();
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

    // An element counted and numbered by the book, as the editor adds them.
    static PageElement* AddCounted(double x, double y, double width = 200.0, double height = 100.0,
                                   const std::string& text = "A")
    {
        PageElement* element = AddSquare(CurrentPage(), x, y, width, height, text);
        InteractionEngine::GetBook()->AssignPageElementId(element);
        InteractionEngine::GetBook()->AddToAllPageElementsCount(1);
        element->ComputeArea();
        CurrentPage()->SortPageElements();
        return element;
    }

    // A connection from the sources into the target, counted by the book.
    static HyperConnection* Connect(const std::vector<PageElement*>& sources, PageElement* target)
    {
        InteractionEngine::GetBook()->AddToAllBranchesCount(static_cast<int>(sources.size()));
        return target->AddConnectionFrom(sources, true);
    }

    // Mouse input at page points (the engine receives view pixels, y up).
    static InputState Keys(bool control = false, bool shift = false, bool left = false)
    {
        InputState state;
        state.IsControlKeyPressed = control;
        state.IsShiftKeyPressed = shift;
        state.IsLeftMouseButtonPressed = left;
        return state;
    }
    static std::pair<double, double> View(double px, double py) { return InteractionEngine::PageToView(px, py); }
    static void MoveTo(double px, double py, InputState state = {})
    {
        const auto [x, y] = View(px, py);
        InteractionEngine::OnMouseMove(x, y, state);
    }
    static void Press(double px, double py, InputState state = {})
    {
        MoveTo(px, py, state);
        const auto [x, y] = View(px, py);
        state.IsLeftMouseButtonPressed = false;
        InteractionEngine::OnLeftMouseDown(x, y, state);
    }
    static void Release(double px, double py, InputState state = {})
    {
        const auto [x, y] = View(px, py);
        state.IsLeftMouseButtonPressed = false;
        InteractionEngine::OnLeftMouseUp(x, y, state);
    }
    static void Click(double px, double py, InputState state = {})
    {
        Press(px, py, state);
        Release(px, py, state);
    }
    // Press at the first point, move with the button held to the second, release there.
    static void Drag(double fromX, double fromY, double toX, double toY, InputState state = {})
    {
        Press(fromX, fromY, state);
        state.IsLeftMouseButtonPressed = true;
        MoveTo(toX, toY, state);
        Release(toX, toY, state);
    }
    static std::vector<PageElement*> Selected() { return CurrentPage()->GetSelectedPageElements(); }
    static int Branches() { return InteractionEngine::GetBook()->GetAllBranchesCount(); }
    static int Elements() { return InteractionEngine::GetBook()->GetAllPageElementsCount(); }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const auto& box : Boxes)
            captions.push_back(box.Caption);
        return captions;
    }

    std::vector<ShownBox> Boxes;
    int SelectionNotices = 0;
    int TextEdits = 0;
    int Answer = MessageBox::ID_NO;

private:
    QTemporaryDir settingsFolder_;
};
}
