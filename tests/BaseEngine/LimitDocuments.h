#pragma once
// Books at the document limits, for the benchmarks of opening and saving and
// for the tests that check what reading them builds. Label texts are
// measured with fonts: a QGuiApplication must exist.
//
// - MakeLimitBook: 100 pages of 10 elements (each page's last a pie chart of
//   its own data source), every element the target of one connection of five
//   branches (5000 in all), the first branch of each labelled; 100 data
//   sources of 10 rows; 100 movements. With pictures, every element holds one
//   of the largest size the program stores.
// - MakeLimitPageBook: one page at the editor's limits: 1000 elements (ten
//   of them folders laid over blocks of the others) joined by 5000 branches,
//   each element the target of one connection of five branches from elements
//   near it (the folders' from anywhere), the first branch of each labelled,
//   every second label at the end. Built the same way every time.
// - MakePicturePageBook: one page of up to 1000 squares in a grid, every one
//   showing the same small picture file (LargeMonoPicturePng: a 1-bit PNG of
//   about 13 KB that decodes to 4096 by 4096 pixels, a black disc on white),
//   or without pictures the same squares showing their text.
#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace limitdocuments
{
inline std::unique_ptr<Book> MakeLimitBook(bool withPictures)
{
    using namespace bookfiletest;
    auto book = std::make_unique<Book>();
    std::mt19937 random(1);
    for (int d = 0; d < 100; ++d)
    {
        Data* data = book->AddData(std::make_unique<Data>(book.get()));
        data->SetName("Source " + std::to_string(d));
        for (int r = 0; r < 10; ++r)
            data->AddRow("Row " + std::to_string(r), 1000.0 * r + 0.25);
    }
    std::vector<PageElement*> all;
    for (int p = 0; p < 100; ++p)
    {
        Page* page = AddPage(*book, "Page " + std::to_string(p));
        std::vector<PageElement*> elements;
        for (int e = 0; e < 10; ++e)
        {
            const bool isPie = e == 9;
            PageElement* element = AddElement(*page, isPie ? "Pie chart" : (e % 2 ? "Circle" : "E19"),
                                              300.0 * e, 200.0 * (e % 3), 150, 100,
                                              isPie ? "" : "Element " + std::to_string(p * 10 + e));
            if (isPie)
            {
                Data* data = book->GetData()[p].get();
                element->SetData(data);
                data->PageElements.push_back(element);
            }
            if (withPictures)
            {
                std::vector<std::uint8_t> picture(PageElement::MaximumImageSize);
                for (auto& byte : picture)
                    byte = static_cast<std::uint8_t>(random());
                element->SetImage(std::move(picture));
            }
            elements.push_back(element);
            all.push_back(element);
        }
        // Each element is the target of one connection of five branches.
        for (int target = 0; target < 10; ++target)
        {
            std::vector<PageElement*> sources;
            for (int s = 1; s <= 5; ++s)
                sources.push_back(elements[(target + s) % 10]);
            HyperConnection* connection = Connect(sources, elements[target]);
            connection->Branches[0]->SetLabelText("label", false);
        }
        page->SortPageElements();
    }
    for (int m = 0; m < 100; ++m)
    {
        Navigation* navigation = book->AddNavigation(std::make_unique<Navigation>(book.get()));
        navigation->SetName("Movement " + std::to_string(m));
        std::vector<PageElement*> shown(all.begin() + 10 * m, all.begin() + 10 * m + 10);
        navigation->SetPageElements(shown);
    }
    return book;
}

inline std::unique_ptr<Book> MakeLimitPageBook()
{
    using namespace bookfiletest;
    constexpr int kColumns = 40;
    constexpr int kRows = 25;
    constexpr int kFolders = 10;
    constexpr int kBranchesPerConnection = 5;
    constexpr double kSpacingX = 250.0;
    constexpr double kSpacingY = 200.0;

    auto book = std::make_unique<Book>();
    Page* page = AddPage(*book, "Limits");
    std::vector<PageElement*> grid;
    for (int row = 0; row < kRows && static_cast<int>(grid.size()) < kColumns * kRows - kFolders; ++row)
        for (int column = 0; column < kColumns && static_cast<int>(grid.size()) < kColumns * kRows - kFolders;
             ++column)
            grid.push_back(AddElement(*page, "Square", column * kSpacingX, row * kSpacingY, 150.0, 100.0,
                                      "Element " + std::to_string(grid.size())));
    std::vector<PageElement*> folders;
    for (int f = 0; f < kFolders; ++f)
        folders.push_back(AddElement(*page, "E17", (4 * f) * kSpacingX - 40.0, (2 * f) * kSpacingY - 40.0,
                                     3 * kSpacingX, 2 * kSpacingY, "Folder " + std::to_string(f)));

    std::mt19937 random(7);
    std::uniform_int_distribution<int> offset(-3, 3);
    const int count = static_cast<int>(grid.size());
    for (int target = 0; target < count; ++target)
    {
        std::vector<PageElement*> sources;
        while (static_cast<int>(sources.size()) < kBranchesPerConnection)
        {
            const int column = target % kColumns + offset(random);
            const int row = target / kColumns + offset(random);
            const int index = row * kColumns + column;
            if (column < 0 || column >= kColumns || index < 0 || index >= count || index == target)
                continue;
            PageElement* source = grid[static_cast<std::size_t>(index)];
            if (std::find(sources.begin(), sources.end(), source) == sources.end())
                sources.push_back(source);
        }
        HyperConnection* connection = Connect(sources, grid[static_cast<std::size_t>(target)]);
        connection->Branches[0]->SetLabelText("Label " + std::to_string(target), true);
        if (target % 2 == 0)
            connection->Branches[0]->SetLabelPosition(LabelPosition::END);
    }
    std::uniform_int_distribution<int> anyElement(0, count - 1);
    for (PageElement* target : folders)
    {
        std::vector<PageElement*> sources;
        while (static_cast<int>(sources.size()) < kBranchesPerConnection)
        {
            PageElement* source = grid[static_cast<std::size_t>(anyElement(random))];
            if (std::find(sources.begin(), sources.end(), source) == sources.end())
                sources.push_back(source);
        }
        Connect(sources, target);
    }
    page->SortPageElements();
    return book;
}

inline std::vector<std::uint8_t> LargeMonoPicturePng()
{
    QImage drawn(4096, 4096, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(448.0, 448.0, 3200.0, 3200.0));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(1648.0, 1648.0, 800.0, 800.0));
    }
    const QImage mono = drawn.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    mono.save(&buffer, "PNG", 9);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

inline std::unique_ptr<Book> MakePicturePageBook(int elements, bool withPictures = true)
{
    using namespace bookfiletest;
    auto book = std::make_unique<Book>();
    Page* page = AddPage(*book, "Pictures");
    const std::vector<std::uint8_t> picture = LargeMonoPicturePng();
    for (int e = 0; e < elements; ++e)
    {
        PageElement* element =
            AddElement(*page, "Square", 250.0 * (e % 40), 200.0 * (e / 40), 150, 100, "Element " + std::to_string(e));
        if (withPictures)
            element->SetImage(picture);
    }
    page->SortPageElements();
    return book;
}
} // namespace limitdocuments
