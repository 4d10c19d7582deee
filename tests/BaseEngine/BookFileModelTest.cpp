// What reading builds: every stored document opens to exactly the model
// (routes, label sizes and places, textures' sizes, nesting) that reading
// built before its shortcuts (labels placed once their routes are final,
// outline boxes tested before outlines, label textures drawn when first
// shown). The kept values are hashes of the model dumps (ModelDump.h) that
// the earlier reader gave for the same documents with the default display
// metrics.
#include "BaseEngine/BookFileTestSupport.h"
#include "BaseEngine/LimitDocuments.h"
#include "BaseEngine/ModelDump.h"

#include <gtest/gtest.h>

using namespace bookfiletest;

namespace
{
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
