// Reading documents of every version: the same content stored by each of the
// five versions, the value forms and rules of every attribute, and the
// cross-references by position.
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BookFileTestSupport.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace bookfiletest;

namespace
{
// One row per fixture. The flags and ids say what is expected of that version; the rest of the
// test expects the same content from all five.
struct VersionCase
{
    const char* File;
    bool HasPicture;
    bool HasStopTime;
    std::vector<int> Ids; // Start, Read, Pie, Folder, Inside
    // The lowest id not taken by Ids: 6 after 1 to 5, and 4 after 5, 2, 7, 1 and 3.
    int FirstFreeId;
    bool HasPageLook;
    bool HasDarkGreyEditorBackground;
};

// GoogleTest finds PrintTo by the argument's type, so it must stay in the type's namespace.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.File;
}

class BookFileVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(BookFileVersionTest, TheSameContentReadsAlikeWithTheVersionsDifferences)
{
    const VersionCase& version = GetParam();
    // result owns the book, and the references and pointers taken below lead into it, so it must
    // live to the end of the test.
    BookFile::ReadResult result = BookFile::ReadText(Fixture(version.File));
    ASSERT_TRUE(result) << result.Detail;
    Book& book = *result.TheBook;

    EXPECT_FALSE(book.GetIsDirty());
    EXPECT_TRUE(book.GetFileName().empty());
    ASSERT_EQ(book.GetData().size(), 1u);
    ASSERT_EQ(book.GetPages().size(), 2u);
    ASSERT_EQ(book.GetNavigations().size(), 2u);
    EXPECT_EQ(book.GetAllPageElementsCount(), 5);
    EXPECT_EQ(book.GetAllBranchesCount(), 4);
    EXPECT_EQ(book.GetPages()[0]->GetNumber(), 1);
    EXPECT_EQ(book.GetPages()[1]->GetNumber(), 2);

    Data& data = *book.GetData()[0];
    EXPECT_EQ(data.GetName(), "Transportation");
    ASSERT_EQ(data.GetRows().size(), 2u);
    EXPECT_EQ(data.GetRows()[0]->Name, "Walk");
    EXPECT_EQ(data.GetRows()[0]->Value, 200.0);
    EXPECT_EQ(data.GetRows()[0]->CreationIndex, 0);
    EXPECT_EQ(data.GetRows()[1]->Name, "Bus");
    EXPECT_EQ(data.GetRows()[1]->CreationIndex, 1);

    // Elements are looked up by page and text because the sort may have moved them from their
    // places in the file. The pie chart has no text and is found by the empty string, so no other
    // element of its page may be without text.
    PageElement* start = FindElement(book, 0, "Start & go");
    PageElement* read = FindElement(book, 0, "Read\r\nmore");
    PageElement* pie = FindElement(book, 0, "");
    PageElement* folder = FindElement(book, 1, "Folder");
    PageElement* inside = FindElement(book, 1, "Inside");
    ASSERT_TRUE(start && read && pie && folder && inside);

    // Shapes, sizes and formats.
    EXPECT_EQ(start->TheElement->Name, "Square");
    EXPECT_EQ(pie->TheElement->Name, "Pie chart");
    EXPECT_NEAR(start->GetWidth(), PrimaryWindow::PointToPixel(120), 1e-9);
    EXPECT_NEAR(start->GetX(), PrimaryWindow::PointToPixel(10), 1e-9);
    EXPECT_TRUE(start->GetFormat()->IsBold);
    EXPECT_EQ(start->GetFormat()->TheAlignment, PageElementAlignment::CENTER);
    EXPECT_EQ(start->GetFormat()->Background->TheGradientStyle, GradientStyle::LINEAR_DOWN);
    EXPECT_DOUBLE_EQ(start->GetFormat()->Background->SecondColor->Brightness, 0.92);
    EXPECT_TRUE(read->GetFormat()->IsItalic && read->GetFormat()->IsUnderline && read->GetFormat()->IsStrikethrough);
    EXPECT_EQ(read->GetFormat()->Background->SecondColor, nullptr);
    EXPECT_EQ(pie->GetFormat()->TheAlignment, PageElementAlignment::RIGHT);
    // An empty fill stored without colours still has a first colour to draw text with.
    ASSERT_NE(folder->GetFormat()->Background->FirstColor, nullptr);

    // The data source is held by the pie chart only.
    EXPECT_EQ(pie->GetData(), &data);
    // The link is kept on both sides: the element points to its data and the data lists its
    // elements. The two must agree, so both are checked.
    ASSERT_EQ(data.PageElements.size(), 1u);
    EXPECT_EQ(data.PageElements[0], pie);

    // Connections.
    ASSERT_EQ(read->GetInConnections().size(), 1u);
    const HyperConnection& intoRead = *read->GetInConnections()[0];
    EXPECT_TRUE(intoRead.ShowArrow);
    ASSERT_EQ(intoRead.Branches.size(), 1u);
    EXPECT_EQ(intoRead.Branches[0]->Source, start);
    EXPECT_EQ(intoRead.Branches[0]->GetLabelText(), "yes");
    EXPECT_TRUE(intoRead.Branches[0]->LabelIsBold);
    EXPECT_EQ(intoRead.Branches[0]->TheLabelPosition, LabelPosition::END);
    ASSERT_EQ(pie->GetInConnections().size(), 1u);
    // One connection gathers several sources: the pie chart has a single incoming connection with
    // two branches, from Start and from Read. Start's two outgoing branches are the one into Read
    // and the first of these.
    const HyperConnection& intoPie = *pie->GetInConnections()[0];
    EXPECT_FALSE(intoPie.ShowArrow);
    ASSERT_EQ(intoPie.Branches.size(), 2u);
    EXPECT_EQ(intoPie.Branches[0]->Source, start);
    EXPECT_EQ(intoPie.Branches[1]->Source, read);
    EXPECT_EQ(intoPie.Branches[1]->GetLabelText(), "R&D");
    EXPECT_TRUE(intoPie.Branches[1]->LabelIsItalic);
    EXPECT_EQ(start->GetOutBranches().size(), 2u);

    // Nesting follows the sort.
    EXPECT_EQ(inside->NestedParent, folder);

    // Movements.
    const Navigation& look = *book.GetNavigations()[0];
    EXPECT_EQ(look.GetName(), "Look");
    EXPECT_EQ(look.GetNote(), "the chart");
    EXPECT_EQ(look.GetTransitionSeconds(), 2);
    EXPECT_EQ(look.GetStopSeconds(), 4);
    ASSERT_EQ(look.GetPageElements().size(), 1u);
    EXPECT_EQ(look.GetPageElements()[0], pie);
    // Row 1 is the second row, Bus; -1 in the movement below means that no row is chosen.
    EXPECT_EQ(look.GetDataRowIndex(), 1);
    const Navigation& both = *book.GetNavigations()[1];
    EXPECT_EQ(both.GetTransitionMinutes(), 1);
    ASSERT_EQ(both.GetPageElements().size(), 2u);
    EXPECT_EQ(both.GetPageElements()[0], start);
    EXPECT_EQ(both.GetPageElements()[1], read);
    EXPECT_EQ(both.GetDataRowIndex(), -1);

    // What the versions add.
    EXPECT_EQ(read->GetHasImage(), version.HasPicture);
    EXPECT_FALSE(start->GetHasImage());
    if (version.HasPicture)
    {
        EXPECT_EQ(read->GetImageSize(), 73);
    }
    if (version.HasStopTime)
    {
        EXPECT_FALSE(read->IsUseAnimationDefaultStopTime());
        EXPECT_EQ(read->GetAnimationStopMinutes(), 1);
        EXPECT_EQ(read->GetAnimationStopSeconds(), 30);
    }
    else
    {
        // A version without stop times gives the default: the default flag on, 0 minutes and 3
        // seconds.
        EXPECT_TRUE(read->IsUseAnimationDefaultStopTime());
        EXPECT_EQ(read->GetAnimationStopMinutes(), 0);
        EXPECT_EQ(read->GetAnimationStopSeconds(), 3);
    }
    // From AD on, the stored ids are kept; the earlier versions end up with 1 to 5 in the order
    // listed.
    const std::vector<int> ids = {start->GetElementId(), read->GetElementId(), pie->GetElementId(),
                                  folder->GetElementId(), inside->GetElementId()};
    EXPECT_EQ(ids, version.Ids);
    ASSERT_FALSE(book.GetFreePageElementIds().empty());
    EXPECT_EQ(book.GetFreePageElementIds().front(), version.FirstFreeId);
    // 1000 ids in all less the five in use; an empty book has all 1000 free.
    EXPECT_EQ(book.GetFreePageElementIds().size(), 995u);

    const Page& first = *book.GetPages()[0];
    const Page& second = *book.GetPages()[1];
    if (version.HasPageLook)
    {
        EXPECT_TRUE(first.GetIsBlackBordersAndConnections());
        ASSERT_NE(first.GetThreedBackgroundColor(), nullptr);
        EXPECT_DOUBLE_EQ(first.GetThreedBackgroundColor()->Saturation, 0.2);
        ASSERT_NE(second.GetEditorAnd2dBackgroundColor(), nullptr);
        EXPECT_DOUBLE_EQ(second.GetEditorAnd2dBackgroundColor()->Hue, 0.5);
        EXPECT_EQ(second.GetThreedBackgroundColor(), nullptr);
        // Jumps are stored as positions but read as pointers, and both ends lie on the same page.
        EXPECT_EQ(start->GetJumpElement(), read);
        EXPECT_EQ(inside->GetJumpElement(), folder);
        EXPECT_EQ(read->GetChangeOrderHint(), -2);
        EXPECT_EQ(pie->GetChangeOrderHint(), 10);
    }
    else
    {
        EXPECT_FALSE(first.GetIsBlackBordersAndConnections());
        EXPECT_EQ(first.GetThreedBackgroundColor(), nullptr);
        EXPECT_EQ(second.GetEditorAnd2dBackgroundColor(), nullptr);
        EXPECT_EQ(start->GetJumpElement(), nullptr);
        EXPECT_EQ(inside->GetJumpElement(), nullptr);
        EXPECT_EQ(read->GetChangeOrderHint(), 0);
    }
    if (version.HasDarkGreyEditorBackground)
    {
        ASSERT_NE(first.GetEditorAnd2dBackgroundColor(), nullptr);
        EXPECT_DOUBLE_EQ(first.GetEditorAnd2dBackgroundColor()->Hue, 0.0);
        EXPECT_DOUBLE_EQ(first.GetEditorAnd2dBackgroundColor()->Saturation, 0.0);
        EXPECT_DOUBLE_EQ(first.GetEditorAnd2dBackgroundColor()->Brightness, 0.29);
    }
    else
        EXPECT_EQ(first.GetEditorAnd2dBackgroundColor(), nullptr);
}

// The name generator takes two characters from position 5, so same_AA.tbx gives AA. GoogleTest
// wants such names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AllVersions, BookFileVersionTest,
    ::testing::Values(VersionCase{"same_AA.tbx", false, false, {1, 2, 3, 4, 5}, 6, false, false},
                      VersionCase{"same_AB.tbx", true, false, {1, 2, 3, 4, 5}, 6, false, false},
                      VersionCase{"same_AC.tbx", true, true, {1, 2, 3, 4, 5}, 6, false, false},
                      VersionCase{"same_AD.tbx", true, true, {5, 2, 7, 1, 3}, 4, true, true},
                      VersionCase{"same_AE.tbx", true, true, {5, 2, 7, 1, 3}, 4, true, false}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.File).substr(5, 2); });

TEST(BookFileReadTest, AnOlderReaderIgnoresTheAttributesOfLaterVersions)
{
    std::string document = Fixture("same_AE.tbx");
    // Both names have 12 characters and only the version changes, so the later attributes are
    // still in the text. They must be passed over, not refused or used.
    document.replace(document.find("TBXT_ANIM_AE"), 12, "TBXT_ANIM_AA");
    BookFile::ReadResult result = BookFile::ReadText(document);
    ASSERT_TRUE(result) << result.Detail;
    Book& book = *result.TheBook;
    PageElement* read = FindElement(book, 0, "Read\r\nmore");
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->GetHasImage());
    EXPECT_TRUE(read->IsUseAnimationDefaultStopTime());
    // The document says 5; a reader of AA doesn't look at ei and gives out ids itself, starting
    // with 1.
    EXPECT_EQ(FindElement(book, 0, "Start & go")->GetElementId(), 1);
    EXPECT_EQ(FindElement(book, 0, "Start & go")->GetJumpElement(), nullptr);
    EXPECT_EQ(book.GetPages()[0]->GetThreedBackgroundColor(), nullptr);
}

TEST(BookFileReadTest, AnEmptyDocumentIsAnEmptyBook)
{
    // The containers are present but empty, which is valid; leaving one out is refused, as
    // MissingContainer below shows.
    BookFile::ReadResult result = BookFile::ReadText(Document("", ""));
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_TRUE(result.TheBook->GetPages().empty());
    EXPECT_TRUE(result.TheBook->GetData().empty());
    EXPECT_TRUE(result.TheBook->GetNavigations().empty());
    EXPECT_EQ(result.TheBook->GetFreePageElementIds().size(), 1000u);
}

// One element with one attribute changed: whether it opens, and what it reads as.
struct AttributeCase
{
    const char* Name;
    // Replaces attributes of the standard element by name; std::nullopt takes the attribute out.
    Overrides Change;
    bool Opens;
    std::function<void(const PageElement&)> Check = nullptr;
    std::string Children = "";
    const char* Why = nullptr; // "XML error" or "Content error" when refused for that reason
};

void PrintTo(const AttributeCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Numbers are read from their start: " 12.5cm" gives 12.5 and " +5 hints" gives 5. Text with no
// digits, an empty flag, 1e999 and 2147483648, one more than a signed 32-bit integer holds, are
// refused. A flag of 2 counts as true.
class BookFileAttributeTest : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(BookFileAttributeTest, OneElement)
{
    const AttributeCase& c = GetParam();
    BookFile::ReadResult result = BookFile::ReadText(OneElement(c.Change, c.Children));
    // Compares both ways, so a document that opens against expectation fails too, and Detail tells
    // why one was refused. It must stop the test, because a refused result has no book to look at.
    ASSERT_EQ(static_cast<bool>(result), c.Opens) << result.Detail;
    if (!c.Opens)
    {
        EXPECT_EQ(result.Message, BookFile::ErrorOpeningFile);
        if (c.Why)
        {
            EXPECT_EQ(result.Detail, c.Why);
        }
        return;
    }
    ASSERT_EQ(result.TheBook->GetPages()[0]->PageElements.size(), 1u);
    if (c.Check)
        c.Check(*result.TheBook->GetPages()[0]->PageElements[0]);
}

// Limits are written in points as in the file; using the program's own conversion to pixels lets
// the checks ask for EXPECT_DOUBLE_EQ.
double px(double points)
{
    return PrimaryWindow::PointToPixel(points);
}

// In the cases below, the XML error stands for missing attributes and unknown names or letters,
// and the content error for values outside their range. Case matters in letters and names: c and
// square are refused.
const char* const kXml = BookFile::XmlError;
const char* const kContent = BookFile::ContentError;

// A value up to one point over its maximum is clamped, and one further over is refused: width
// 191.5 becomes 191 and 192.5 fails. The full point is still clamped, as -990000001 becomes
// -990000000. Maximums depend on the shape, 1534 wide for E17 and 550 high for a pie chart. Below
// zero there is no such tolerance for a width: -0.000001 fails, while 0 is raised to 7.5.
std::vector<AttributeCase> attributeCases()
{
    // Text length is counted in UTF-16 units, at most 100. 98 letters with CR and LF make 100 and
    // pass; 99 letters with one character outside the basic plane make 101 and fail, as do 101
    // letters.
    const std::string hundred(100, 'a');
    return {
        {"XJustBeyondTheLimitIsClamped", {{"x", "990000000.5"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetX(), px(990000000)); }},
        {"XAboveTheRefusalLimitFails", {{"x", "990000001.5"}}, false, {}, "", kContent},
        {"NegativeXAtTheRefusalLimitIsClamped", {{"x", "-990000001"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetX(), px(-990000000)); }},
        {"WidthWithinOnePointIsClamped", {{"w", "191.5"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetWidth(), px(191)); }},
        {"WidthMoreThanOnePointOverFails", {{"w", "192.5"}}, false, {}, "", kContent},
        {"FolderWidthIsClampedToItsMaximum", {{"en", "E17"}, {"w", "1535"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetWidth(), px(1534)); }},
        {"PieChartHeightIsClampedToItsMaximum", {{"en", "Pie chart"}, {"h", "551"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetHeight(), px(550)); }},
        {"NegativeWidthFails", {{"w", "-0.000001"}}, false, {}, "", kContent},
        {"ZeroWidthTakesTheMinimum", {{"w", "0"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetWidth(), px(7.5)); }},
        {"InfiniteYFails", {{"y", "inf"}}, false, {}, "", kContent},
        {"NanHeightFails", {{"h", "nan"}}, false, {}, "", kContent},
        {"ARealWithoutDigitsFails", {{"x", "abc"}}, false},
        {"AHugeRealFails", {{"x", "1e999"}}, false},
        {"ARealWithTrailingTextReadsItsPrefix", {{"w", " 12.5cm"}}, true,
         [](const PageElement& e) { EXPECT_DOUBLE_EQ(e.GetWidth(), px(12.5)); }},
        {"AFlagOfTwoIsTrue", {{"tb", "2"}}, true, [](const PageElement& e) { EXPECT_TRUE(e.GetFormat()->IsBold); }},
        {"AnEmptyFlagFails", {{"tb", ""}}, false},
        {"AnIntegerOutsideThirtyTwoBitsFails", {{"coh", "2147483648"}}, false},
        {"AnIntegerWithSignAndTrailingText", {{"coh", " +5 hints"}}, true,
         [](const PageElement& e) { EXPECT_EQ(e.GetChangeOrderHint(), 5); }},
        {"LowerCaseAlignmentFails", {{"ta", "c"}}, false, {}, "", kXml},
        {"UnknownFillStyleFails", {{"bgs", "X"}}, false, {}, "", kXml},
        {"MissingRequiredAttributeFails", {{"tu", std::nullopt}}, false, {}, "", kXml},
        {"UnknownShapeNameFails", {{"en", "square"}}, false, {}, "", kXml},
        {"UnknownAttributesAreIgnored", {{"zz", "whatever"}}, true, {}},
        {"SolidWithoutFirstColourFails",
         {{"bh1", std::nullopt}, {"bs1", std::nullopt}, {"bb1", std::nullopt}}, false, {}, "", kXml},
        {"GradientWithoutSecondColourFails", {{"bgs", "LD"}}, false, {}, "", kXml},
        {"FirstColourWithoutSaturationFails", {{"bs1", std::nullopt}}, false, {}, "", kXml},
        {"EmptyFillKeepsBothColours",
         {{"bgs", "E"}, {"bh2", "0.1"}, {"bs2", "0.2"}, {"bb2", "0.3"}}, true,
         [](const PageElement& e) {
             // An empty fill may carry both colours, and they are kept. The first comes from the
             // standard element, the second from the overrides. A solid fill without its first
             // colour or a gradient without its second is refused instead.
             const TalvermindBrush& brush = *e.GetFormat()->Background;
             EXPECT_EQ(brush.TheGradientStyle, GradientStyle::EMPTY);
             ASSERT_NE(brush.FirstColor, nullptr);
             EXPECT_DOUBLE_EQ(brush.FirstColor->Hue, 0.5);
             ASSERT_NE(brush.SecondColor, nullptr);
             EXPECT_DOUBLE_EQ(brush.SecondColor->Brightness, 0.3);
         }},
        {"EmptyFillWithoutColoursGetsAFirstColour",
         {{"bgs", "E"}, {"bh1", std::nullopt}, {"bs1", std::nullopt}, {"bb1", std::nullopt}}, true,
         [](const PageElement& e) {
             // With no colours stored, the reader supplies a first one with hue 0.17 and leaves
             // the second null. Code that draws text may thus rely on a first colour.
             const TalvermindBrush& brush = *e.GetFormat()->Background;
             ASSERT_NE(brush.FirstColor, nullptr);
             EXPECT_DOUBLE_EQ(brush.FirstColor->Hue, 0.17);
             EXPECT_EQ(brush.SecondColor, nullptr);
         }},
        {"LowerCaseYesMeansNoPicture", {{"hi", "yes"}}, true,
         [](const PageElement& e) { EXPECT_FALSE(e.GetHasImage()); }, "<PEI>0102</PEI>"},
        {"YesWithoutPictureFails", {{"hi", "Yes"}}, false, {}, "", kXml},
        {"PictureDigitsInEitherCaseWithSpaces", {{"hi", "Yes"}}, true,
         [](const PageElement& e) {
             // Spaces and line breaks between digits are skipped and either case is accepted. The
             // seven digits abCdef1 give three bytes; the odd one at the end is dropped.
             ASSERT_EQ(e.GetImageSize(), 3);
             EXPECT_EQ(e.GetImage()[0], 0xAB);
             EXPECT_EQ(e.GetImage()[1], 0xCD);
             EXPECT_EQ(e.GetImage()[2], 0xEF);
         },
         "<PEI>ab Cd\nef 1</PEI>"},
        {"StopMinutesOutOfRangeFail", {{"am", "60"}}, false, {}, "", kContent},
        {"StopSecondsAreCheckedEvenWithTheDefaultTime", {{"uad", "1"}, {"as", "-1"}}, false, {}, "", kContent},
        {"OrderHintAtItsBound", {{"coh", "-10"}}, true,
         [](const PageElement& e) { EXPECT_EQ(e.GetChangeOrderHint(), -10); }},
        {"OrderHintOverItsBoundFails", {{"coh", "11"}}, false, {}, "", kContent},
        {"ElementIdZeroFails", {{"ei", "0"}}, false, {}, "", kContent},
        {"ElementIdAboveTheLastFails", {{"ei", "1001"}}, false, {}, "", kContent},
        {"JumpToAMissingPositionFails", {{"ji", "1"}}, false, {}, "", kContent},
        {"JumpBelowMinusOneFails", {{"ji", "-2"}}, false, {}, "", kContent},
        {"EscapedAmpersandReadsAsOne", {{"t", "A &amp; B &lt;&gt;&quot;&apos;"}}, true,
         [](const PageElement& e) { EXPECT_EQ(e.GetText(), "A & B <>\"'"); }},
        {"ABareAmpersandStays", {{"t", "VP of R&D"}}, true,
         [](const PageElement& e) { EXPECT_EQ(e.GetText(), "VP of R&D"); }},
        {"NumericReferencesBecomeUtf8", {{"t", "caf&#233; &#x1F600;"}}, true,
         [](const PageElement& e) { EXPECT_EQ(e.GetText(), "caf\xC3\xA9 \xF0\x9F\x98\x80"); }},
        {"ANumericReferenceWithoutSemicolonFails", {{"t", "&#233 x"}}, false},
        {"AHundredUnitTextWithALineBreak", {{"t", hundred.substr(0, 98) + "\r\n"}}, true,
         [](const PageElement& e) { EXPECT_EQ(e.GetText().size(), 100u); }},
        {"ACharacterOutsideTheBasicPlaneCountsTwo", {{"t", hundred.substr(0, 99) + "\xF0\x9F\x98\x80"}}, false, {}, "",
         kContent},
        {"AHundredAndOneUnitTextFails", {{"t", hundred + "a"}}, false, {}, "", kContent},
        {"ADataSourcePositionOutsideTheListFails", {{"d", "5"}}, false, {}, "", kContent},
    };
}

INSTANTIATE_TEST_SUITE_P(Rules, BookFileAttributeTest, ::testing::ValuesIn(attributeCases()),
                         [](const ::testing::TestParamInfo<AttributeCase>& info) { return info.param.Name; });

TEST(BookFileReadTest, ADataSourceOnAShapeThatNeedsNoneIsIgnored)
{
    // Position 0 does name a source, so the reference is valid; the shape simply has no use for
    // it. It must be dropped on both sides, or the source would list an element that doesn't hold
    // it.
    BookFile::ReadResult result = BookFile::ReadText(Document(Source(Row()), PageXml(ElementXml({{"d", "0"}}))));
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_EQ(result.TheBook->GetPages()[0]->PageElements[0]->GetData(), nullptr);
    EXPECT_TRUE(result.TheBook->GetData()[0]->PageElements.empty());
}

TEST(BookFileReadTest, TwoElementsWithOneIdFail)
{
    // ElementXml writes the same ei unless told otherwise, so two of them clash although each is
    // in range. The reader reports this as an XML error, not a content error.
    BookFile::ReadResult result = BookFile::ReadText(Document("", PageXml(ElementXml() + ElementXml({{"t", "Other"}}))));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Detail, BookFile::XmlError);
}

TEST(BookFileReadTest, PositionsNameElementsInFileOrderBeforeTheSort)
{
    // Smallest first in the file: the sort turns each page around.
    const std::string small = ElementXml({{"t", "small"}, {"w", "20"}, {"h", "20"}, {"ei", "1"}, {"ji", "1"}});
    // ji counts positions within the page from 0, and -1 means no jump. On the first page small
    // jumps to large, on the second large2 jumps to small2.
    const std::string large = ElementXml({{"t", "large"}, {"w", "150"}, {"h", "150"}, {"ei", "2"}, {"ji", "-1"}});
    const std::string small2 = ElementXml({{"t", "small"}, {"w", "20"}, {"h", "20"}, {"ei", "3"}, {"ji", "-1"}});
    const std::string large2 = ElementXml({{"t", "large"}, {"w", "150"}, {"h", "150"}, {"ei", "4"}, {"ji", "0"}});
    // Connection takes the target's position and Branch the source's; MovementElement takes the
    // element's position and then the page's.
    const std::string document =
        Document("",
                 PageXml(small + large, Connection(1, Branch(0))) + PageXml(small2 + large2, Connection(0, Branch(1))),
                 Movement(MovementElement(0, 1)));
    // After the sort, large is at 0 and small at 1. Positions looked up only then would make small
    // jump to itself and turn the first connection round, so references have to be settled while
    // the file order is still known.
    BookFile::ReadResult result = BookFile::ReadText(document);
    ASSERT_TRUE(result) << result.Detail;
    Book& book = *result.TheBook;
    // Shows that the sort did happen; without it the checks below would pass even for a reader
    // that used sorted positions.
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(book.GetPages()[p]->PageElements[0]->GetText(), "large");
    PageElement* small1 = FindElement(book, 0, "small");
    PageElement* large1 = FindElement(book, 0, "large");
    EXPECT_EQ(small1->GetJumpElement(), large1);
    ASSERT_EQ(large1->GetInConnections().size(), 1u);
    EXPECT_EQ(large1->GetInConnections()[0]->Branches[0]->Source, small1);
    PageElement* small2Element = FindElement(book, 1, "small");
    PageElement* large2Element = FindElement(book, 1, "large");
    EXPECT_EQ(large2Element->GetJumpElement(), small2Element);
    ASSERT_EQ(small2Element->GetInConnections().size(), 1u);
    EXPECT_EQ(small2Element->GetInConnections()[0]->Branches[0]->Source, large2Element);
    EXPECT_EQ(book.GetNavigations()[0]->GetPageElements()[0], small2Element);
}

TEST(BookFileReadTest, TheLastElementOfAMovementDecidesItsRow)
{
    // The third argument is the row. The first element asks for row 2 and the second for none, and
    // the book keeps one row per movement, so the later -1 wins.
    const std::string document =
        Document("", PageXml(ElementXml() + ElementXml({{"ei", "2"}})), Movement(MovementElement(0, 0, 2) + MovementElement(1, 0, -1)));
    BookFile::ReadResult result = BookFile::ReadText(document);
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_EQ(result.TheBook->GetNavigations()[0]->GetDataRowIndex(), -1);
}

TEST(BookFileReadTest, ALabelPositionChangesNoStyle)
{
    const std::string document = Document(
        "", PageXml(ElementXml() + ElementXml({{"ei", "2"}}), Connection(1, Branch(0, {{"lb", "1"}, {"lp", "E"}}))));
    BookFile::ReadResult result = BookFile::ReadText(document);
    ASSERT_TRUE(result) << result.Detail;
    // Both elements are the same size, so the sort leaves them in file order and index 1 is the
    // connection's target.
    const PageElement& target = *result.TheBook->GetPages()[0]->PageElements[1];
    const HyperConnectionBranch& branch = *target.GetInConnections()[0]->Branches[0];
    EXPECT_TRUE(branch.LabelIsBold);
    EXPECT_FALSE(branch.LabelIsItalic);
    EXPECT_EQ(branch.TheLabelPosition, LabelPosition::END);
}

// Whole documents that are refused.
struct RefusedCase
{
    const char* Name;
    std::string Text;
    const char* Message;
};

// Printing just the name keeps Text, which is some 600000 characters long for DeepNesting, out of
// the test output.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class BookFileRefusedTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(BookFileRefusedTest, IsRefusedWithItsMessage)
{
    BookFile::ReadResult result = BookFile::ReadText(GetParam().Text);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Message, GetParam().Message);
}

// An unknown version gets its own message, but a missing one is an ordinary opening error. Row
// values have no tolerance such as x has: 1000000000.000001 is refused, not clamped. The row value
// with the many leading zeros is only 1 as a number, so its length alone refuses it.
std::vector<RefusedCase> refusedCases()
{
    // The two elements have positions 0 and 1, so 2 and -1 name none. A branch may not start at
    // its own target either, as Branch(1) in Connection(1) does. Movements can fail on the page or
    // on the element position.
    const std::string two = ElementXml() + ElementXml({{"ei", "2"}});
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    return {
        {"Empty", "", BookFile::ErrorOpeningFile},
        {"NotXml", "hello", BookFile::ErrorOpeningFile},
        {"RootInOtherCase", "<talvermindbook TbxType=\"TBXT_ANIM_AE\"><AD/><Ps/><Ms/></talvermindbook>",
         BookFile::ErrorOpeningFile},
        {"NoVersion", "<TalvermindBook><AD/><Ps/><Ms/></TalvermindBook>", BookFile::ErrorOpeningFile},
        {"UnknownVersion", "<TalvermindBook TbxType=\"TBXT_ANIM_AF\"><AD/><Ps/><Ms/></TalvermindBook>",
         BookFile::NotSupported},
        {"VersionInOtherCase", "<TalvermindBook TbxType=\"tbxt_anim_ae\"><AD/><Ps/><Ms/></TalvermindBook>",
         BookFile::NotSupported},
        {"MissingContainer", "<TalvermindBook TbxType=\"TBXT_ANIM_AE\"><AD/><Ps/></TalvermindBook>",
         BookFile::ErrorOpeningFile},
        {"UnclosedRoot", "<TalvermindBook TbxType=\"TBXT_ANIM_AE\"><AD/><Ps/><Ms/>", BookFile::ErrorOpeningFile},
        {"DeepNesting", "<TalvermindBook TbxType=\"TBXT_ANIM_AE\">" + deep, BookFile::ErrorOpeningFile},
        {"ConnectionToNoElement", Document("", PageXml(two, Connection(2, Branch(0)))), BookFile::ErrorOpeningFile},
        {"BranchFromNoElement", Document("", PageXml(two, Connection(1, Branch(-1)))), BookFile::ErrorOpeningFile},
        {"ElementConnectedToItself", Document("", PageXml(two, Connection(1, Branch(1)))),
         BookFile::ErrorOpeningFile},
        {"UnknownLabelPosition", Document("", PageXml(two, Connection(1, Branch(0, {{"lp", "e"}})))),
         BookFile::ErrorOpeningFile},
        {"MovementOnNoPage", Document("", PageXml(two), Movement(MovementElement(0, 1))), BookFile::ErrorOpeningFile},
        {"MovementOfNoElement", Document("", PageXml(two), Movement(MovementElement(2, 0))),
         BookFile::ErrorOpeningFile},
        {"DataSourceOfNoSource", Document("", PageXml(ElementXml({{"en", "Pie chart"}, {"d", "0"}}))),
         BookFile::ErrorOpeningFile},
        {"SomethingElseAfterTheFirstItem",
         Document("", "<P n=\"x\" id2=\"1\" id3=\"1\" ibb=\"0\"><PEs></PEs><Cs></Cs></P>\n<Q></Q>\n"),
         BookFile::ErrorOpeningFile},
        {"TextAfterTheFirstItem",
         Document("", "<P n=\"x\" id2=\"1\" id3=\"1\" ibb=\"0\"><PEs></PEs><Cs></Cs></P>\nstray\n"),
         BookFile::ErrorOpeningFile},
        {"MissingPageBackgroundComponent", Document("", PageXml("", "", {{"id2", "0"}, {"b2h", "0.1"}, {"b2s", "0.1"}})),
         BookFile::ErrorOpeningFile},
        {"RowValueTextTooLong", Document(Source(Row({{"v", "000000000000000000001"}})), ""),
         BookFile::ErrorOpeningFile},
        {"RowValueNotANumber", Document(Source(Row({{"v", "nan"}})), ""), BookFile::ErrorOpeningFile},
        {"RowValueInfinite", Document(Source(Row({{"v", "inf"}})), ""), BookFile::ErrorOpeningFile},
        {"RowValueJustOverTheLimit", Document(Source(Row({{"v", "1000000000.000001"}})), ""),
         BookFile::ErrorOpeningFile},
    };
}

INSTANTIATE_TEST_SUITE_P(Documents, BookFileRefusedTest, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.Name; });

TEST(BookFileReadTest, TheSampleMessageIsUsedForTheSample)
{
    // The flag changes only the general message. The last document also lacks its containers, yet
    // the version decides the message, so it must be checked first.
    EXPECT_EQ(BookFile::ReadText("", true).Message, BookFile::ErrorOpeningSample);
    EXPECT_EQ(BookFile::ReadText("<TalvermindBook TbxType=\"X\"/>", true).Message, BookFile::NotSupported);
}

TEST(BookFileReadTest, LexicalFreedoms)
{
    // A byte-order mark, a document type, comments and processing
    // instructions anywhere, single quotes and empty-element tags.
    const std::string document =
        "\xEF\xBB\xBF<?xml version='1.0'?>\n<!DOCTYPE TalvermindBook [ <!ELEMENT x ANY> ]>\n<!-- a comment -->\n"
        "<TalvermindBook TbxType='TBXT_ANIM_AE'><?pi data?><AD><D n='S'><DRs/></D></AD><!-- <Ps> -->"
        "<Ps><P n='p' id2='1' id3='1' ibb='0'><PEs/><Cs/></P></Ps><Ms/></TalvermindBook>";
    // The Ps inside the comment must not count as the container, and the processing instruction
    // between root and AD must not count as an item. Self-closed containers mean the same as empty
    // pairs.
    BookFile::ReadResult result = BookFile::ReadText(document);
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_EQ(result.TheBook->GetData()[0]->GetName(), "S");
    EXPECT_EQ(result.TheBook->GetPages()[0]->GetName(), "p");
}

// An attribute given twice counts with its first value, on elements of few
// attributes and of very many, beside attributes with long names.
TEST(BookFileReadTest, AnAttributeGivenTwiceCountsWithItsFirstValue)
{
    BookFile::ReadResult plain = BookFile::ReadText(OneElement());
    ASSERT_TRUE(plain) << plain.Detail;
    const PageElement& expected = *plain.TheBook->GetPages()[0]->PageElements[0];
    for (int extra : {0, 10, 100}) {
        std::string more;
        for (int i = 0; i < extra; ++i)
            more += " z" + std::to_string(i) + "=\"1\"";
        // Comes after the element's own attributes, so these are the second values. If ji counted
        // here, 0 would make the element jump to itself.
        more += " t=\"Second\" x=\"99\" anattributewithalongname=\"1\" ji=\"0\"";
        std::string document = OneElement();
        // The blank in the search text keeps it from matching the surrounding PEs tag. The text
        // goes in before the next closing bracket, so no attribute value of the element may
        // contain that sign.
        document.insert(document.find('>', document.find("<PE ")), more);
        BookFile::ReadResult result = BookFile::ReadText(document);
        ASSERT_TRUE(result) << extra << ": " << result.Detail;
        const PageElement& element = *result.TheBook->GetPages()[0]->PageElements[0];
        EXPECT_EQ(element.GetText(), expected.GetText()) << extra;
        EXPECT_EQ(element.GetX(), expected.GetX()) << extra;
        EXPECT_EQ(element.GetJumpElement(), nullptr) << extra;
    }
}

TEST(BookFileReadTest, RowValuesAtTheirLimits)
{
    // The limits themselves, 1e9 and -1e9, are allowed. 1e-400 is too small for a double and reads
    // as 0, whereas the too large 1e999 is refused for x.
    BookFile::ReadResult result = BookFile::ReadText(
        Document(Source(Row({{"v", "1e9"}}) + Row({{"v", "-1000000000.000000"}}) + Row({{"v", "1e-400"}})), ""));
    ASSERT_TRUE(result) << result.Detail;
    const auto& rows = result.TheBook->GetData()[0]->GetRows();
    EXPECT_EQ(rows[0]->Value, 1e9);
    EXPECT_EQ(rows[1]->Value, -1e9);
    EXPECT_EQ(rows[2]->Value, 0.0);
    EXPECT_EQ(rows[2]->CreationIndex, 2);
}

TEST(BookFileReadTest, EveryTruncationOfADocumentIsRefused)
{
    const std::string document = Fixture("same_AE.tbx");
    const std::size_t end = document.rfind("</TalvermindBook>");
    // The longest piece still lacks the whole closing tag of the root, so no piece is a complete
    // document. The text is read once for each length, so the time grows with the square of the
    // fixture's size.
    for (std::size_t length = 0; length < end; ++length)
        EXPECT_FALSE(BookFile::ReadText(document.substr(0, length))) << "length " << length;
}

TEST(BookFileReadTest, APictureLargerThanTheProgramStoresIsKeptUnshownAndWrittenBackUnchanged)
{
    std::string hex;
    // Two digits per byte, one more byte than the maximum, starting 0F1E2D. The digits repeat with
    // periods 16 and 7, so the pattern starts over only after 112 bytes and a lost or moved byte
    // shows.
    for (int i = 0; i < PageElement::MaximumImageSize + 1; ++i)
        hex += "0123456789ABCDEF"[i % 16] + std::string(1, "FEDCBA9876543210"[i % 7]);
    BookFile::ReadResult result = BookFile::ReadText(OneElement({{"hi", "Yes"}}, "<PEI>" + hex + "</PEI>"));
    ASSERT_TRUE(result) << result.Detail;
    PageElement* element = result.TheBook->GetPages()[0]->PageElements[0].get();
    ASSERT_TRUE(element->GetHasImage());
    EXPECT_EQ(element->GetImageSize(), PageElement::MaximumImageSize + 1);
    EXPECT_TRUE(element->DecodeImage().isNull()) << "too large to be shown";
    // The written text must match digit for digit, so the digits above are upper case without
    // spaces.
    const std::string written = BookFile::WriteDocument(*result.TheBook);
    EXPECT_NE(written.find("<PEI>" + hex + "</PEI>"), std::string::npos);

    const std::string fits(2 * PageElement::MaximumImageSize, 'A');
    // Assigning frees the first book, so element must not be used after this line.
    result = BookFile::ReadText(OneElement({{"hi", "Yes"}}, "<PEI>" + fits + "</PEI>"));
    ASSERT_TRUE(result) << result.Detail;
    EXPECT_EQ(result.TheBook->GetPages()[0]->PageElements[0]->GetImageSize(), PageElement::MaximumImageSize);
}

TEST(BookFileReadTest, AHugeLabelIsRefused)
{
    const std::string two = ElementXml() + ElementXml({{"ei", "2"}});
    // 1001 characters; without its first it has 1000 and is accepted, so the limit is inclusive.
    const std::string label(1001, 'x');
    EXPECT_TRUE(BookFile::ReadText(Document("", PageXml(two, Connection(1, Branch(0, {{"lt", label.substr(1)}}))))));
    EXPECT_FALSE(BookFile::ReadText(Document("", PageXml(two, Connection(1, Branch(0, {{"lt", label}}))))));
}
}

TEST(BookFileReadTest, ALabelIsMeasuredWithItsStoredStyle)
{
    // A bold label is wider than the same text in regular weight: the label is
    // measured and drawn only after its style has been read.
    auto labelWidth = [](const char* bold) {
        const std::string document = Document(
            "", PageXml(ElementXml() + ElementXml({{"ei", "2"}}),
                        Connection(1, Branch(0, {{"lt", "Wide label text for measuring"}, {"lb", bold}}))));
        BookFile::ReadResult result = BookFile::ReadText(document);
        EXPECT_TRUE(result) << result.Detail;
        // A refused document has no book, so the width is given as 0.0, a double like the other
        // return, as a lambda needs one type.
        if (!result)
            return 0.0;
        const PageElement& target = *result.TheBook->GetPages()[0]->PageElements[1];
        return target.GetInConnections()[0]->Branches[0]->GetLabelWidth();
    };
    // Both documents differ in lb alone, so a difference in width can come only from the style. A
    // label measured before lb was read would give equal widths.
    EXPECT_GT(labelWidth("1"), labelWidth("0"));
}
