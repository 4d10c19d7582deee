#pragma once
// A page at the document limits: 1000 elements (ten of them folders laid over
// blocks of the others) joined by 5000 branches (every element the target of
// one connection of five branches, from elements near it or, for the
// folders, from anywhere), the first branch of each connection labelled.
// Built the same way every time (fixed random seed). Needs a QGuiApplication
// (label texts are measured with fonts) and the display metrics set.
#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchpage
{
inline constexpr int kColumns = 40;
inline constexpr int kRows = 25;
inline constexpr int kFolders = 10;
inline constexpr int kBranchesPerConnection = 5;
inline constexpr double kSpacingX = 250.0;
inline constexpr double kSpacingY = 200.0;

inline std::unique_ptr<PageElementFormat> makeFormat()
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::SOLID, std::make_unique<TalvermindColor>(0.6, 0.5, 0.5, 255), nullptr);
    return format;
}

struct LimitPage
{
    // Owned here until a benchmark hands it on (the interaction engine owns
    // its book); book stays valid as long as the book lives.
    std::unique_ptr<Book> ownedBook = std::make_unique<Book>();
    Book& book = *ownedBook;
    Page* page = nullptr;
    int branches = 0;

    LimitPage()
    {
        page = book.AddPage(std::make_unique<Page>(&book));
        StandardElementLibrary& library = StandardElementLibrary::Instance();
        Element* square = library.GetElementByName("Square");
        Element* folder = library.GetElementByName("E17");
        if (!square || !folder)
            throw std::runtime_error("standard shapes missing");

        auto add = [&](Element* shape, double x, double y, double w, double h) {
            auto element = std::make_unique<PageElement>(shape, x, y, w, h, makeFormat(), "Element", page, true);
            PageElement* added = element.get();
            added->ComputeArea();
            page->PageElements.push_back(std::move(element));
            book.AssignPageElementId(added);
            book.AddToAllPageElementsCount(1);
            return added;
        };

        // The grid of 990 elements, with ten folders each laid over a block of
        // 3 by 2 grid cells.
        std::vector<PageElement*> grid;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                if (static_cast<int>(grid.size()) == kColumns * kRows - kFolders)
                    break;
                grid.push_back(add(square, column * kSpacingX, row * kSpacingY, 150.0, 100.0));
            }
        std::vector<PageElement*> folders;
        for (int f = 0; f < kFolders; ++f)
            folders.push_back(
                add(folder, (4 * f) * kSpacingX - 40.0, (2 * f) * kSpacingY - 40.0, 3 * kSpacingX, 2 * kSpacingY));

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
                PageElement* source = grid[static_cast<size_t>(index)];
                if (std::find(sources.begin(), sources.end(), source) == sources.end())
                    sources.push_back(source);
            }
            HyperConnection* connection = grid[static_cast<size_t>(target)]->AddConnectionFrom(sources, true);
            branches += static_cast<int>(connection->Branches.size());
            connection->Branches[0]->SetLabelText("Label " + std::to_string(target), true);
            if (target % 2 == 0)
                connection->Branches[0]->SetLabelPosition(LabelPosition::END);
        }
        // The folders too: 990 + 10 connections of five branches, 5000 in all.
        std::uniform_int_distribution<int> anyElement(0, count - 1);
        for (PageElement* target : folders)
        {
            std::vector<PageElement*> sources;
            while (static_cast<int>(sources.size()) < kBranchesPerConnection)
            {
                PageElement* source = grid[static_cast<size_t>(anyElement(random))];
                if (std::find(sources.begin(), sources.end(), source) == sources.end())
                    sources.push_back(source);
            }
            branches += static_cast<int>(target->AddConnectionFrom(sources, true)->Branches.size());
        }
        book.AddToAllBranchesCount(branches);
        page->SortPageElements();
    }
};

// The main of a benchmark program on such a page: a GUI application without
// a window (label texts are measured with fonts), the display metrics of a
// 192 DPI screen, prepare (building the page) before any timing, then the
// benchmarks.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& prepare)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    PrimaryWindow::SetPixelScale(192.0);
    prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
}
