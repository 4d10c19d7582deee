// Every limit of the document format: at its bound the document opens, one
// over it the whole document is refused as a content error.
#include "BaseEngine/BookFile.h"
#include "BookFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace bookfiletest;

namespace
{
// Calls item with 0 up to count - 1 and joins the results, so items can number themselves; a count
// of zero gives an empty string.
std::string repeat(int count, const std::function<std::string(int)>& item)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += item(i);
    return text;
}

// Callers pass a zero-based index plus one, so ids start at 1.
std::string element(int id)
{
    return ElementXml({{"ei", std::to_string(id)}});
}

// count elements spread over pages of at most 100.
std::string pagesOfElements(int count, const std::string& version)
{
    std::string pages;
    // 1001 elements make eleven pages, the last with one element, far below the limit of 100
    // pages, so the page count cannot be what refuses the document.
    for (int first = 0; first < count; first += 100)
    {
        const int onPage = std::min(100, count - first);
        // Adding first keeps the ids running on from page to page: the second page starts at 101,
        // and no id occurs twice.
        pages += PageXml(repeat(onPage, [first](int i) { return element(first + i + 1); }));
    }
    return Document("", pages, "", version);
}

// 100 elements; each is the target of one connection of branchesPerTarget
// branches from the elements after it, plus extra single branches.
std::string pageOfBranches(int branchesPerTarget, int extra)
{
    std::string connections;
    for (int target = 0; target < 100; ++target)
        connections += Connection(target, repeat(branchesPerTarget, [target](int i) {
                                      // The sources wrap round: with 50 branches, target 99 gets 0
                                      // to 49. Up to 99 branches per target, the sources are
                                      // distinct and never the target itself. Targets and sources
                                      // count from 0 here, while the element ids count from 1.
                                      return Branch((target + 1 + i) % 100);
                                  }));
    // With 50 branches per target the loop above gives 100 x 50 = 5000; one extra makes 5001.
    for (int i = 0; i < extra; ++i)
        connections += Connection(0, Branch(1));
    return Document("", PageXml(repeat(100, [](int i) { return element(i + 1); }), connections));
}

// Holds a function instead of two finished texts, so the large documents are built only when their
// test runs.
struct LimitCase
{
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    // The document at the limit (false) or one over it (true).
    std::function<std::string(bool over)> Make;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LimitCase; otherwise a failure prints the raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.Name;
}

// A plain ASCII letter gives the same length in bytes and in characters.
std::string text(int units)
{
    return std::string(units, 'n');
}

std::vector<LimitCase> limitCases()
{
    // Over means outside the range, so lower bounds step downwards, as -1 below 0. Reals step by
    // 0.000001. Each pair should differ in one respect only: RowValueText adds a leading zero and
    // still reads as 1.
    return {
        {"DataSources", [](bool over) { return Document(repeat(over ? 101 : 100, [](int) { return Source(""); }), ""); }},
        {"RowsPerSource", [](bool over) { return Document(Source(repeat(over ? 11 : 10, [](int) { return Row(); })), ""); }},
        {"Pages", [](bool over) { return Document("", repeat(over ? 101 : 100, [](int) { return PageXml(""); })); }},
        // The oldest versions number elements themselves, so only the count can fail.
        {"Elements", [](bool over) { return pagesOfElements(over ? 1001 : 1000, "TBXT_ANIM_AC"); }},
        {"Branches", [](bool over) { return pageOfBranches(50, over ? 1 : 0); }},
        {"Movements",
         [](bool over) {
             return Document("", PageXml(element(1)), repeat(over ? 101 : 100, [](int) { return Movement(""); }));
         }},
        {"ElementsPerMovement",
         [](bool over) {
             // The page has 101 elements in both documents, so index 100 still has an element to
             // refer to and only the movement's count changes.
             return Document("", PageXml(repeat(101, [](int i) { return element(i + 1); })),
                             Movement(repeat(over ? 101 : 100, [](int i) { return MovementElement(i, 0); })));
         }},
        {"SourceName", [](bool over) { return Document(Source("", {{"n", text(over ? 21 : 20)}}), ""); }},
        {"RowName", [](bool over) { return Document(Source(Row({{"n", text(over ? 21 : 20)}})), ""); }},
        {"RowValueText",
         [](bool over) { return Document(Source(Row({{"v", over ? "000000000000000000001" : "00000000000000000001"}})), ""); }},
        {"RowValue", [](bool over) { return Document(Source(Row({{"v", over ? "-1000000000.000001" : "-1e9"}})), ""); }},
        {"PageName", [](bool over) { return Document("", PageXml("", "", {{"n", text(over ? 21 : 20)}})); }},
        {"MovementName", [](bool over) { return Document("", "", Movement("", {{"n", text(over ? 21 : 20)}})); }},
        {"MovementNote", [](bool over) { return Document("", "", Movement("", {{"n2", text(over ? 26 : 25)}})); }},
        {"ElementText", [](bool over) { return OneElement({{"t", text(over ? 101 : 100)}}); }},
        {"ElementX", [](bool over) { return OneElement({{"x", over ? "990000001.000001" : "990000001"}}); }},
        {"ElementY", [](bool over) { return OneElement({{"y", over ? "-990000001.000001" : "-990000001"}}); }},
        {"SquareWidth", [](bool over) { return OneElement({{"w", over ? "192.000001" : "192"}}); }},
        {"FolderHeight", [](bool over) { return OneElement({{"en", "E18"}, {"h", over ? "1535.000001" : "1535"}}); }},
        {"PieChartWidth", [](bool over) { return OneElement({{"en", "Pie chart"}, {"w", over ? "734.000001" : "734"}}); }},
        {"StopMinutes", [](bool over) { return OneElement({{"am", over ? "60" : "59"}}); }},
        {"StopSecondsBelow", [](bool over) { return OneElement({{"as", over ? "-1" : "0"}}); }},
        {"TransitionMinutes", [](bool over) { return Document("", "", Movement("", {{"tm", over ? "60" : "59"}})); }},
        {"TransitionSeconds", [](bool over) { return Document("", "", Movement("", {{"ts", over ? "60" : "59"}})); }},
        {"MovementStopMinutes", [](bool over) { return Document("", "", Movement("", {{"sm", over ? "-1" : "0"}})); }},
        {"MovementStopSeconds", [](bool over) { return Document("", "", Movement("", {{"ss", over ? "60" : "59"}})); }},
        {"OrderHint", [](bool over) { return OneElement({{"coh", over ? "11" : "10"}}); }},
        {"ElementId", [](bool over) { return OneElement({{"ei", over ? "1001" : "1000"}}); }},
    };
}

class BookFileLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

// Opening the document at the bound first shows that the rest of it is acceptable, so the refusal
// comes from the one step over.
TEST_P(BookFileLimitTest, OpensAtTheBoundAndIsRefusedOneOver)
{
    BookFile::ReadResult atBound = BookFile::ReadText(GetParam().Make(false));
    EXPECT_TRUE(atBound) << atBound.Detail;
    BookFile::ReadResult over = BookFile::ReadText(GetParam().Make(true));
    EXPECT_FALSE(over);
    EXPECT_EQ(over.Message, BookFile::ErrorOpeningFile);
    // Every limit gives this same detail, so the test cannot tell which one refused; a new case
    // must break only its own.
    EXPECT_EQ(over.Detail, BookFile::ContentError);
}

INSTANTIATE_TEST_SUITE_P(Limits, BookFileLimitTest, ::testing::ValuesIn(limitCases()),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.Name; });

TEST(BookFileLimitsTest, AFullBookHasNoFreeIdsLeft)
{
    BookFile::ReadResult result = BookFile::ReadText(pagesOfElements(1000, "TBXT_ANIM_AE"));
    // Stops here on failure, because the next lines dereference TheBook.
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_EQ(result.TheBook->GetAllPageElementsCount(), 1000);
    EXPECT_TRUE(result.TheBook->GetFreePageElementIds().empty());
}

TEST(BookFileLimitsTest, FiveThousandBranchesAreCounted)
{
    BookFile::ReadResult result = BookFile::ReadText(pageOfBranches(50, 0));
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_EQ(result.TheBook->GetAllBranchesCount(), 5000);
}
}
