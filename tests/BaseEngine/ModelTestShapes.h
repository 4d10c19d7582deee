#pragma once
// Shapes, formats and element helpers shared by the model tests. Nothing here
// needs an OpenGL context: texture names stay 0 and no bitmap is uploaded.
#include "BaseEngine/Book.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/SimpleElement.h"
#include "ElementEngine/StandardLibrary/PieChart.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <memory>
#include <string>

namespace modeltest
{
inline const char* const kSquarePath = "M 0 0 L 0 100 L 100 100 L 100 0 Z";

// A 100 by 100 square whose left connection range is 0.1..0.3.
inline SimpleElement& Square()
{
    static SimpleElement shape("Test square", kSquarePath, 100.0, 100.0,
                               {0.1, 0.3, 0.35, 0.45, 0.55, 0.7, 0.8, 0.95});
    return shape;
}

// A square whose left range wraps through the outline's beginning: 0.9..0.1.
inline SimpleElement& WrappingSquare()
{
    static SimpleElement shape("Test wrapping square", kSquarePath, 100.0, 100.0,
                               {0.9, 0.1, 0.15, 0.35, 0.4, 0.6, 0.65, 0.85});
    return shape;
}

// A folder: an 800 by 100 rectangle with its tab on the left.
inline SimpleElement& Folder()
{
    static SimpleElement& shape = [] () -> SimpleElement& {
        static SimpleElement folder("Test folder", "M 0 0 L 0 100 L 800 100 L 800 0 Z", 800.0, 100.0);
        folder.IsLeftFolder = true;
        return folder;
    }();
    return shape;
}

inline PieChart& Pie()
{
    static PieChart shape("Test pie chart", kSquarePath, 100.0, 100.0,
                          {0.05, 0.2, 0.3, 0.45, 0.55, 0.7, 0.8, 0.95});
    return shape;
}

inline std::unique_ptr<PageElementFormat> SolidFormat(double hue = 0.6, double saturation = 0.5,
                                                      double brightness = 0.5)
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::SOLID, std::make_unique<TalvermindColor>(hue, saturation, brightness, 255), nullptr);
    return format;
}

inline double Points(double points)
{
    return PrimaryWindow::PointToPixel(points);
}

// An element placed on the page as the editor adds one: sized, given its
// text, appended, given an id and counted.
inline PageElement* AddElement(Page& page, Element& shape, double x, double y, double width = 40.0,
                               double height = 40.0, const std::string& text = "Text")
{
    auto element = std::make_unique<PageElement>(&shape, x, y, width, height, SolidFormat(), text, &page, true);
    PageElement* added = element.get();
    added->ComputeArea();
    page.PageElements.push_back(std::move(element));
    if (Book* book = page.GetBook())
    {
        book->AssignPageElementId(added);
        book->AddToAllPageElementsCount(1);
    }
    return added;
}

// A new page added to the book.
inline Page* AddPage(Book& book, const std::string& name = "Page")
{
    Page* page = book.AddPage(std::make_unique<Page>(&book));
    page->SetName(name);
    return page;
}
}
