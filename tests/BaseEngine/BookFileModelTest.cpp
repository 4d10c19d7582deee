// What reading builds: every stored document opens to exactly the model
// (routes, label sizes and places, textures' sizes, nesting) that reading
// built before its shortcuts (labels placed once their routes are final,
// outline boxes tested before outlines, label textures drawn when first
// shown). The kept values are hashes of the model dumps (ModelDump.h) that
// the earlier reader gave for the same documents with the default display
// metrics.
#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/LimitDocuments.h"
#include "BaseEngine/ModelDump.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace bookfiletest;

namespace
{
// A book of every library shape at many sizes, crowded so that elements
// overlap (straight connections), stand nearly level (ends that snap) and lie
// in folders, joined by connections of one to four branches with labels of
// every kind: empty, one line, several lines, long, styled, at either end.
// Built from the raw output of a fixed generator, so it is the same book on
// every machine.
std::unique_ptr<Book> makeMixedShapesBook()
{
    std::mt19937 random(11);
    auto below = [&random](std::uint32_t count) { return static_cast<int>(random() % count); };
    auto between = [&random](double low, double high) {
        return low + (high - low) * static_cast<double>(random() % 100001) / 100000.0;
    };
    std::vector<std::string> shapes;
    for (const auto& group : StandardElementLibrary::Instance().ElementGroups)
        for (const auto& shape : group->Elements)
            shapes.push_back(shape->Name);
    const std::vector<std::string> labels = {"",
                                             "a",
                                             "Label",
                                             "yes",
                                             "A longer label on one line",
                                             "Two\nlines",
                                             "First line\nsecond line\nthird",
                                             "\u00c4pfel und \u00d6l",
                                             "   spaced   ",
                                             std::string(140, 'W'),
                                             "tab\there"};

    auto book = std::make_unique<Book>();
    Data* data = book->AddData(std::make_unique<Data>(book.get()));
    data->SetName("Source");
    data->AddRow("One", 3.0);
    data->AddRow("Two", 5.0);

    auto connectAll = [&](std::vector<PageElement*>& elements, int maximumBranches) {
        for (PageElement* target : elements)
        {
            std::vector<PageElement*> sources;
            const int wanted = 1 + below(static_cast<std::uint32_t>(maximumBranches));
            for (int tries = 0; tries < 20 && static_cast<int>(sources.size()) < wanted; ++tries)
            {
                PageElement* source = elements[static_cast<std::size_t>(below(static_cast<std::uint32_t>(elements.size())))];
                if (source != target && std::find(sources.begin(), sources.end(), source) == sources.end())
                    sources.push_back(source);
            }
            HyperConnection* connection = Connect(sources, target, below(3) != 0);
            if (!connection)
                continue;
            for (const auto& branch : connection->Branches)
            {
                branch->SetLabelStyle(below(4) == 0, below(4) == 0, below(6) == 0, below(6) == 0);
                branch->SetLabelPosition(below(2) ? LabelPosition::BEGINNING : LabelPosition::END);
                branch->SetLabelText(labels[static_cast<std::size_t>(below(static_cast<std::uint32_t>(labels.size())))],
                                     true);
            }
        }
    };

    // Every shape twice, at random places and sizes on a crowded page.
    {
        Page* page = AddPage(*book, "Shapes");
        std::vector<PageElement*> elements;
        for (int round = 0; round < 2; ++round)
            for (const std::string& shape : shapes)
            {
                PageElement* element = AddElement(*page, shape, between(0, 1800), between(0, 1400),
                                                  between(12, 260), between(12, 260), shape);
                if (shape == "Pie chart")
                {
                    element->SetData(data);
                    data->PageElements.push_back(element);
                }
                elements.push_back(element);
            }
        connectAll(elements, 4);
        page->SortPageElements();
    }
    // Small elements in rows whose levels differ by a few pixels, and pairs
    // laid over each other.
    {
        Page* page = AddPage(*book, "Close");
        page->SetIsBlackBordersAndConnections(true);
        std::vector<PageElement*> elements;
        for (int i = 0; i < 60; ++i)
        {
            const std::string& shape = shapes[static_cast<std::size_t>(below(static_cast<std::uint32_t>(shapes.size())))];
            const double x = (i % 12) * 70.0 + (i % 5 == 0 ? 30.0 : 0.0);
            const double y = (i / 12) * 90.0 + between(0, 8);
            elements.push_back(AddElement(*page, shape, x, y, between(20, 60), between(20, 60), "c" + std::to_string(i)));
        }
        connectAll(elements, 2);
        // Each pair laid over each other: one straight branch between their centres.
        for (int i = 0; i + 1 < 60; i += 5)
        {
            PageElement* over = AddElement(*page, "Square", elements[static_cast<std::size_t>(i)]->GetX() + 10.0,
                                           elements[static_cast<std::size_t>(i)]->GetY() + 10.0, 40.0, 40.0,
                                           "over " + std::to_string(i));
            HyperConnection* connection = Connect({over}, elements[static_cast<std::size_t>(i)], i % 2 == 0);
            connection->Branches[0]->SetLabelText(labels[static_cast<std::size_t>(i) % labels.size()], true);
        }
        page->SortPageElements();
    }
    // Folders holding elements, some folders inside others.
    {
        Page* page = AddPage(*book, "Folders");
        std::vector<PageElement*> elements;
        for (int f = 0; f < 6; ++f)
            elements.push_back(AddElement(*page, f % 2 ? "E18" : "E17", f * 300.0 - (f % 3) * 40.0,
                                          (f % 3) * 200.0, between(300, 900), between(200, 600),
                                          "Folder " + std::to_string(f)));
        for (int i = 0; i < 40; ++i)
        {
            const std::string& shape = shapes[static_cast<std::size_t>(below(static_cast<std::uint32_t>(shapes.size())))];
            if (shape == "E17" || shape == "E18" || shape == "Pie chart")
                continue;
            elements.push_back(AddElement(*page, shape, between(0, 1800), between(0, 700), between(30, 150),
                                          between(30, 150), "in " + std::to_string(i)));
        }
        connectAll(elements, 3);
        page->SortPageElements();
    }
    return book;
}

struct KeptModel
{
    const char* Name;
    std::size_t DocumentSize;
    std::uint64_t ModelHash;
};

std::string documentText(const std::string& name)
{
    if (name == "sample.tbx")
        return ReadWholeFile(SourcePath("resources/sample.tbx"));
    if (name == "limit book")
        return BookFile::WriteDocument(*limitdocuments::MakeLimitBook(false));
    if (name == "limit page")
        return BookFile::WriteDocument(*limitdocuments::MakeLimitPageBook());
    if (name == "mixed shapes")
        return BookFile::WriteDocument(*makeMixedShapesBook());
    return Fixture(name);
}

TEST(BookFileModel, EveryStructureOnlyDocumentOpensToTheSameModelAsBefore)
{
    const KeptModel kept[] = {
        {"same_AA.tbx", 1904, 0xd9f6f4553a653aa3ULL},
        {"same_AB.tbx", 2102, 0xaf56057cb53b1c71ULL},
        {"same_AC.tbx", 2213, 0xaf56057cb53b1c71ULL},
        {"same_AD.tbx", 2466, 0xe09952b20f59158dULL},
        {"same_AE.tbx", 2466, 0xe09952b20f59158dULL},
        {"sample.tbx", 48598, 0xe986ccf65dd45716ULL},
        {"limit book", 645085, 0x90fb4ab10e8a44d8ULL},
        {"limit page", 575618, 0x9e6901c7ed646ee6ULL},
        {"mixed shapes", 102144, 0x6499f2ff2cc534f8ULL},
    };
    for (const KeptModel& model : kept)
    {
        const std::string text = documentText(model.Name);
        EXPECT_EQ(text.size(), model.DocumentSize) << model.Name;
        BookFile::ReadResult result = BookFile::ReadText(text);
        ASSERT_TRUE(result.TheBook) << model.Name << ": " << result.Detail;
        EXPECT_EQ(modeldump::Hash(modeldump::Dump(*result.TheBook)), model.ModelHash) << model.Name;
    }
}

TEST(BookFileModel, ReadLabelsAreMeasuredAndPlacedButDrawnOnlyWhenShown)
{
    BookFile::ReadResult result = BookFile::ReadText(Fixture("same_AE.tbx"));
    ASSERT_TRUE(result.TheBook);
    int labels = 0;
    for (const auto& page : result.TheBook->GetPages())
        for (const auto& element : page->PageElements)
            for (HyperConnection* connection : element->GetInConnections())
                for (const auto& branch : connection->Branches)
                {
                    if (branch->GetLabelText().empty())
                        continue;
                    ++labels;
                    EXPECT_TRUE(branch->IsLabelTextureStale());
                    EXPECT_GT(branch->GetLabelWidth(), 1.0);
                    EXPECT_GE(branch->GetLabelTextureWidth(), branch->GetLabelWidth());
                    branch->PrepareLabelTexture();
                    EXPECT_FALSE(branch->IsLabelTextureStale());
                }
    EXPECT_GT(labels, 0);
}
} // namespace
