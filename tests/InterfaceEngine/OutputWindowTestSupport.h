#pragma once
// The presentation and full-screen page windows in tests: squares on a page,
// a presentation of two of them, and the windows a failed test left open
// closed at the end; a fixture with an editor of 800 by 500 whose message
// boxes are answered OK and recorded.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/MonitorOutputWindow.h"
#include "InterfaceEngine/OutputWindows/OutputSurface.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/OpenGlContext.h"

#include <memory>
#include <string>
#include <vector>

namespace outputwindowtest
{
// A square of the standard library on the page, filled with the colour.
inline PageElement* AddSquare(Page* page, double x, double y, double width, double height,
                              const TalvermindColor& fill)
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(GradientStyle::SOLID, fill.Clone(), nullptr);
    Element* square = StandardElementLibrary::Instance().GetElementByName("Square");
    page->PageElements.push_back(
        std::make_unique<PageElement>(square, x, y, width, height, std::move(format), "", page, true));
    return page->PageElements.back().get();
}

// Two connected elements on the current page, the first red (their textures
// are made in the context current now, which the windows share), and the
// animation of that page with a stop of 5 s on each.
inline std::unique_ptr<Presentation> BuildOnCurrentPage()
{
    Page* page = InteractionEngine::GetPage();
    PageElement* a = AddSquare(page, 0, 0, 300, 200, TalvermindColor(0.0, 0.9, 0.9, 255));
    PageElement* b = AddSquare(page, 600, 0, 300, 200, TalvermindColor(0.6, 0.9, 0.9, 255));
    b->AddConnectionFrom({a}, true);
    return Presentation::BuildPresentation(InteractionEngine::GetBook(), {page}, false, true, 0, 1, 0, 5);
}

// Closes an output window a failed test left open, deletes what went with
// it and ends any failure a test set up.
inline void CloseOutputWindows()
{
    for (OutputWindow* window : {InteractionEngine::GetPresentationWindow(), InteractionEngine::GetFullScreenWindow()})
        if (auto* open = dynamic_cast<MonitorOutputWindow*>(window))
            open->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OutputSurface::FailingStepForTesting.clear();
}

class OutputWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageBox::SetAnswerer([this](QWidget*, const std::string& text, const std::string&, unsigned) {
            Shown.push_back(text);
            return static_cast<int>(MessageBox::ID_OK);
        });
        InteractionEngine::Initialize(800, 500);
    }

    void TearDown() override
    {
        CloseOutputWindows();
        InteractionEngine::ClearMemory();
        MessageBox::SetAnswerer({});
        editor_.reset();
    }

    // The texts of the message boxes shown.
    std::vector<std::string> Shown;
    // The test's context, standing for the editor's: kept until any window
    // left open is closed.
    std::unique_ptr<OpenGlContext> editor_;
};
} // namespace outputwindowtest
