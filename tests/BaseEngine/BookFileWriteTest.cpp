// Writing documents: the exact layout, escaping, optional attributes, row
// positions, numbers, and write-read-write giving the same bytes.
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BookFileTestSupport.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace bookfiletest;

namespace
{
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The start tag of the first element named name.
std::string startTag(const std::string& document, const std::string& name)
{
    // The space after the name keeps a search for "PE" from stopping at "<PEs>" or "<PEI>". The
    // tag is taken up to the end of its line, so a line break inside an attribute value would cut
    // it short. An element that is absent gives an empty string.
    const std::size_t begin = document.find("<" + name + " ");
    if (begin == std::string::npos)
        return {};
    return document.substr(begin, document.find('\n', begin) - begin);
}

TEST(BookFileWriteTest, AnEmptyBookIsNineLines)
{
    Book book;
    // Empty containers are still written, each with its start and end tag on separate lines: the
    // declaration, the root's two tags and three pairs make nine lines.
    EXPECT_EQ(BookFile::WriteDocument(book),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<TalvermindBook TbxType=\"TBXT_ANIM_AE\" >\n"
              "<AD>\n</AD>\n<Ps>\n</Ps>\n<Ms>\n</Ms>\n"
              "</TalvermindBook>\n");
}

TEST(BookFileWriteTest, TextsAreEscapedAndLineBreaksKept)
{
    Book book;
    Page* page = AddPage(book, "P&<1>");
    // XML parsers normally turn a raw line break inside an attribute into a space. Reading the
    // document back and comparing the text therefore also checks that the reader keeps "\r\n" as
    // it is.
    const std::string text = "Say \"hi\" & go\r\nnow";
    AddElement(*page, "Square", 0, 0, 100, 100, text);
    const std::string document = BookFile::WriteDocument(book);
    EXPECT_TRUE(contains(document, "<P n=\"P&amp;&lt;1&gt;\""));
    EXPECT_TRUE(contains(document, "t=\"Say &quot;hi&quot; &amp; go\r\nnow\""));
    BookFile::ReadResult again = BookFile::ReadText(document);
    ASSERT_TRUE(again) << again.Detail;
    EXPECT_EQ(again.TheBook->GetPages()[0]->PageElements[0]->GetText(), text);
    EXPECT_EQ(again.TheBook->GetPages()[0]->GetName(), "P&<1>");
}

TEST(BookFileWriteTest, PageBackgroundsAreWrittenOnlyWhenSet)
{
    Book book;
    Page* plain = AddPage(book, "plain");
    Page* coloured = AddPage(book, "coloured");
    // Setting a colour turns id2 from 1 to 0 and adds its three components as b2h, b2s and b2b.
    // The fourth argument, 255, does not appear in the tag. The null passed on the next line
    // leaves id3 at 1 with no components after it.
    coloured->SetEditorAnd2dBackgroundColor(std::make_unique<TalvermindColor>(0.25, 0.5, 0.75, 255));
    coloured->SetThreedBackgroundColor(nullptr);
    coloured->SetIsBlackBordersAndConnections(true);
    (void)plain;
    const std::string document = BookFile::WriteDocument(book);
    EXPECT_TRUE(contains(document, "<P n=\"plain\" id2=\"1\" id3=\"1\" ibb=\"0\">\n"));
    EXPECT_TRUE(contains(document,
                         "<P n=\"coloured\" id2=\"0\" b2h=\"0.250000\" b2s=\"0.500000\" b2b=\"0.750000\" id3=\"1\" "
                         "ibb=\"1\">\n"));
}

TEST(BookFileWriteTest, FillColoursAreWrittenWhenPresent)
{
    Book book;
    Page* page = AddPage(book, "p");
    AddElement(*page, "Square", 0, 0, 100, 100, "solid");
    // A brush without colours is legal here: the style letter E is written and the colour
    // attributes are left out.
    AddElement(*page, "Square", 0, 200, 100, 100, "empty",
               std::make_unique<TalvermindBrush>(GradientStyle::EMPTY, nullptr, nullptr));
    const std::string document = BookFile::WriteDocument(book);
    const std::string solid = startTag(document, "PE");
    EXPECT_TRUE(contains(solid, "bgs=\"S\" bh1=\"0.500000\" bs1=\"0.500000\" bb1=\"0.500000\" hi=\"No\""));
    EXPECT_FALSE(contains(solid, "bh2"));
    // startTag finds only the first element, so the second is located by its text and cut at the
    // end of its line. Otherwise the check could match something written later.
    const std::string empty = document.substr(document.find("t=\"empty\""));
    EXPECT_TRUE(contains(empty.substr(0, empty.find('\n')), "bgs=\"E\" hi=\"No\""));
}

TEST(BookFileWriteTest, ElementAttributesInTheirOrder)
{
    // Lengths are written scaled by the resolution, so it must be fixed for the exact numbers
    // below. At 192 dpi the factor is 0.375, or 72/192: 150 becomes 56.25, -75 becomes -28.125 and
    // 100 becomes 37.5.
    PrimaryWindow::SetDpiForTesting(192);
    Book book;
    Page* page = AddPage(book, "p");
    PageElement* element = AddElement(*page, "Square", 150, -75, 150, 100, "x");
    element->SetAnimationStopTime(false, 1, 2);
    element->SetChangeOrderHint(-3);
    const std::string tag = startTag(BookFile::WriteDocument(book), "PE");
    // The three stop time arguments appear as uad, am and as. The ei of 1 is the first id taken
    // from the fresh pool, and ji is -1 because no jump element was set.
    EXPECT_EQ(tag,
              "<PE x=\"56.250000\" y=\"-28.125000\" w=\"56.250000\" h=\"37.500000\" en=\"Square\" t=\"x\" tb=\"0\" "
              "ti=\"0\" tu=\"0\" ts=\"0\" ta=\"L\" bgs=\"S\" bh1=\"0.500000\" bs1=\"0.500000\" bb1=\"0.500000\" "
              "hi=\"No\" uad=\"0\" am=\"1\" as=\"2\" coh=\"-3\" ei=\"1\" ji=\"-1\">");
}

TEST(BookFileWriteTest, APictureFollowsItsStartTagAsUpperCaseHex)
{
    Book book;
    Page* page = AddPage(book, "p");
    PageElement* element = AddElement(*page, "Square", 0, 0, 100, 100, "");
    // The leading zero byte shows that length, not a terminator, decides how much is written:
    // three bytes give the six digits 00AB1F.
    element->SetImage({0x00, 0xAB, 0x1F});
    const std::string document = BookFile::WriteDocument(book);
    EXPECT_TRUE(contains(document, "hi=\"Yes\""));
    EXPECT_TRUE(contains(document, "ji=\"-1\">\n<PEI>00AB1F</PEI></PE>\n"));
}

TEST(BookFileWriteTest, RowValuesAndConnections)
{
    Book book;
    Data* data = book.AddData(std::make_unique<Data>(&book));
    data->SetName("D");
    data->AddRow("big", 1000000000.0);
    Page* page = AddPage(book, "p");
    PageElement* a = AddElement(*page, "Square", 0, 0, 100, 100, "a");
    PageElement* b = AddElement(*page, "Square", 300, 0, 100, 100, "b");
    PageElement* c = AddElement(*page, "Square", 600, 0, 100, 100, "c");
    // Two sources joined to one target form a single connection with two branches. The target c is
    // written as position 2, and the sources a and b as positions 0 and 1 in their own branches.
    HyperConnection* connection = Connect({a, b}, c, false);
    // Only the second branch is changed, so the first one shows what is written for an untouched
    // label.
    connection->Branches[1]->SetLabelText("l\"l", false);
    connection->Branches[1]->LabelIsUnderline = true;
    connection->Branches[1]->TheLabelPosition = LabelPosition::END;
    const std::string document = BookFile::WriteDocument(book);
    EXPECT_TRUE(contains(document, "<DR n=\"big\" v=\"1000000000.000000\">\n</DR>\n"));
    EXPECT_TRUE(contains(document,
                         "<Cs>\n<C t=\"2\" sa=\"0\">\n<Bs>\n"
                         "<B s=\"0\" lt=\"\" lb=\"0\" li=\"0\" lu=\"0\" ls=\"0\" lp=\"B\">\n</B>\n"
                         "<B s=\"1\" lt=\"l&quot;l\" lb=\"0\" li=\"0\" lu=\"1\" ls=\"0\" lp=\"E\">\n</B>\n"
                         "</Bs>\n</C>\n</Cs>\n"));
}

TEST(BookFileWriteTest, AMovementNamesItsRowByPosition)
{
    Book book;
    Data* data = book.AddData(std::make_unique<Data>(&book));
    for (const char* name : {"r0", "r1", "r2", "r3"})
        data->AddRow(name, 1.0);
    // RemoveRow takes a position, so after r1 is gone r2 has moved up to position 1 and the second
    // call removes it. The surviving rows keep their creation indexes, which leaves a gap between
    // 0 and 3.
    ASSERT_TRUE(data->RemoveRow(1));
    ASSERT_TRUE(data->RemoveRow(1)); // rows now r0 (0), r3 (3)
    Page* page = AddPage(book, "p");
    PageElement* pie = AddElement(*page, "Pie chart", 0, 0, 300, 300, "");
    // The link is held at both ends, the element pointing to its data and the data listing its
    // elements, and the test fills in both.
    pie->SetData(data);
    data->PageElements.push_back(pie);
    PageElement* other = AddElement(*page, "Square", 500, 0, 100, 100, "o");
    auto* single = book.AddNavigation(std::make_unique<Navigation>(&book));
    single->SetPageElements({pie});
    // A movement refers to its row by creation index. Index 3 is row r3, now at position 1, so the
    // document has to say dri="1".
    single->SetDataRowIndex(3);
    auto* several = book.AddNavigation(std::make_unique<Navigation>(&book));
    several->SetPageElements({pie, other});
    // The same row is set here, but a movement with two elements is written with -1 for each of
    // them.
    several->SetDataRowIndex(3);
    auto* missingRow = book.AddNavigation(std::make_unique<Navigation>(&book));
    missingRow->SetPageElements({pie});
    // Creation index 1 belonged to the removed r1. It must be written as -1 and not be mistaken
    // for position 1, where r3 now stands.
    missingRow->SetDataRowIndex(1);

    const std::string document = BookFile::WriteDocument(book);
    // Cutting at the movements keeps matches from coming out of the pages written before them.
    const std::string movements = document.substr(document.find("<Ms>"));
    EXPECT_TRUE(contains(movements, "<PEs>\n<PE i=\"0\" pi=\"0\" dri=\"1\">\n</PE>\n</PEs>"));
    EXPECT_TRUE(contains(movements,
                         "<PEs>\n<PE i=\"0\" pi=\"0\" dri=\"-1\">\n</PE>\n<PE i=\"1\" pi=\"0\" dri=\"-1\">\n</PE>\n"));

    BookFile::ReadResult again = BookFile::ReadText(document);
    ASSERT_TRUE(again) << again.Detail;
    const Data& read = *again.TheBook->GetData()[0];
    EXPECT_EQ(read.GetRows()[1]->Name, "r3");
    // Reading numbers the rows afresh, so r3 changes its creation index from 3 to 1. The movement
    // comes back with 1 as well and still means the same row.
    EXPECT_EQ(read.GetRows()[1]->CreationIndex, 1);
    EXPECT_EQ(again.TheBook->GetNavigations()[0]->GetDataRowIndex(), 1);
    EXPECT_EQ(again.TheBook->GetNavigations()[2]->GetDataRowIndex(), -1);
}

TEST(BookFileWriteTest, TemporaryIndexesArePositions)
{
    Book book;
    Data* first = book.AddData(std::make_unique<Data>(&book));
    Data* second = book.AddData(std::make_unique<Data>(&book));
    Page* p0 = AddPage(book, "0");
    Page* p1 = AddPage(book, "1");
    AddElement(*p1, "Square", 0, 0, 100, 100, "a");
    PageElement* b = AddElement(*p1, "Square", 200, 0, 100, 100, "b");
    // The returned text is not needed: writing stores each object's position in its temporary
    // index, and that side effect is checked here.
    BookFile::WriteDocument(book);
    EXPECT_EQ(first->GetTempIndex(), 0);
    EXPECT_EQ(second->GetTempIndex(), 1);
    EXPECT_EQ(p0->GetTempIndex(), 0);
    EXPECT_EQ(p1->GetTempIndex(), 1);
    EXPECT_EQ(b->GetTempIndex(), 1);
    EXPECT_EQ(BookFile::FindPageIndex(book, p1), 1);
    // This page was constructed with the book but never added to it, so it has no position and the
    // search gives -1.
    Page stranger(&book);
    EXPECT_EQ(BookFile::FindPageIndex(book, &stranger), -1);
}

TEST(BookFileWriteTest, AMovementElementOnNoPageIsAnErrorNotACrash)
{
    Book book;
    Page* page = AddPage(book, "p");
    AddElement(*page, "Square", 0, 0, 100, 100, "on the page");
    Book elsewhere;
    Page* otherPage = AddPage(elsewhere, "other");
    PageElement* foreign = AddElement(*otherPage, "Square", 0, 0, 100, 100, "elsewhere");
    auto* movement = book.AddNavigation(std::make_unique<Navigation>(&book));
    // The element lies on a page of another book, so there is no position to write for it. Writing
    // throws instead of producing a document with a wrong reference.
    movement->SetPageElements({foreign});
    EXPECT_THROW(BookFile::WriteDocument(book), std::runtime_error);
}

TEST(BookFileWriteTest, AJumpToAnotherPageIsDropped)
{
    Book book;
    PageElement* a = AddElement(*AddPage(book, "a"), "Square", 0, 0, 100, 100, "a");
    PageElement* b = AddElement(*AddPage(book, "b"), "Square", 0, 0, 100, 100, "b");
    // Both elements are at position 0 of their own pages, so a bare position could not tell b from
    // a. The link is written as -1, the same as having no jump element.
    a->SetJumpElement(b);
    EXPECT_TRUE(contains(startTag(BookFile::WriteDocument(book), "PE"), "ji=\"-1\""));
}

// The parameter is the name of a fixture document. The class is empty because it only ties the
// tests to that parameter type.
class BookFileRoundTripTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(BookFileRoundTripTest, WriteReadWriteGivesTheSameBytes)
{
    BookFile::ReadResult result = BookFile::ReadText(Fixture(GetParam()));
    ASSERT_TRUE(result) << result.Detail;
    // Only the two written texts are compared with each other. The fixture's own bytes are not, so
    // its layout may differ from what the writer produces.
    const auto [first, second] = WriteReadWrite(*result.TheBook);
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BookFileRoundTripTest,
                         ::testing::Values("same_AA.tbx", "same_AB.tbx", "same_AC.tbx", "same_AD.tbx", "same_AE.tbx"));

TEST(BookFileWriteTest, ABuiltBookSurvivesWriteReadWrite)
{
    // The resolution changes the scale between stored and written lengths. A scale of 72/168 has
    // no finite decimal form, so at 168 dpi values are rounded to six digits on writing, and
    // reading them back must not drift to other digits on the second write.
    for (double dpi : {96.0, 168.0, 192.0})
    {
        PrimaryWindow::SetDpiForTesting(dpi);
        Book book;
        Data* data = book.AddData(std::make_unique<Data>(&book));
        data->SetName("Data \xE2\x82\xAC");
        // This is the smallest step that six decimal digits can hold, here with a sign, so it must
        // not collapse to zero.
        data->AddRow("a", -0.000001);
        data->AddRow("b", 123456.789);
        Page* page = AddPage(book, "Page");
        PageElement* a = AddElement(*page, "RoundRhombus", -990000000, 12.345678, 133.3, 77.7, "A\r\nB");
        PageElement* b = AddElement(*page, "Pie chart", 400.5, -3.25, 500, 400, "");
        b->SetData(data);
        data->PageElements.push_back(b);
        PageElement* c = AddElement(*page, "E18", 0, 0, 2000, 300, "folder",
                                    std::make_unique<TalvermindBrush>(GradientStyle::RADIAL_IN,
                                                                      std::make_unique<TalvermindColor>(1, 0, 0.1, 255),
                                                                      std::make_unique<TalvermindColor>(0.3, 1, 1, 255)));
        a->SetJumpElement(c);
        Connect({a, c}, b);
        // Sorting may change positions after the jump and the connections were made. They are held
        // as pointers, so they stay right, while the positions are worked out when the document is
        // written.
        page->SortPageElements();
        auto* movement = book.AddNavigation(std::make_unique<Navigation>(&book));
        movement->SetPageElements({b});
        movement->SetDataRowIndex(1);
        const auto [first, second] = WriteReadWrite(book);
        EXPECT_EQ(first, second) << "at " << dpi << " dpi";
    }
    // The setting outlives the test, so the loop's last value is not relied on and 192, which the
    // exact attribute test also uses, is set again.
    PrimaryWindow::SetDpiForTesting(192);
}
}
