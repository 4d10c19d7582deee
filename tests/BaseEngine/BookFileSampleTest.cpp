// The sample book that the program offers at start: built here with the
// program's own model and writer. With ZAVU_REGENERATE_SAMPLE=1 the test
// writes resources/sample.tbx anew; otherwise it checks that the stored
// sample is what the program reads, writes back byte for byte, and finds in
// its resources.
#include "BaseEngine/BookFile.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Navigation.h"
#include "BookFileTestSupport.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace bookfiletest;

namespace
{
// Relative to the source root: SourcePath puts ZAVU_SOURCE_DIR in front, so the tests don't depend
// on the working directory.
const char* const kSamplePath = "resources/sample.tbx";

// Coordinates in this file are given in points and pass through here before they reach AddElement.
// The result follows the DPI that PrimaryWindow holds at the time of the call, so the DPI has to
// be settled before buildSample runs.
double pt(double points)
{
    return PrimaryWindow::PointToPixel(points);
}

// A brush from a colour by the editor's fill rule (the derived second colour).
std::unique_ptr<TalvermindBrush> fill(GradientStyle style, double h, double s, double b)
{
    // The second colour keeps the hue and loses 0.4 of saturation, not going below 0. A black
    // first colour (b of 0) keeps its saturation.
    double s2 = b > 0 ? std::max(s - 0.4, 0.0) : s;
    double b2 = std::min(b, 1.0);
    // A nearly grey second colour is also brightened by 0.2, capped at 1, so it still differs from
    // the first. The cards (s 0.24, b 0.72) get s2 = 0 and b2 = 0.92; the decisions (s 0.75, b
    // 0.98) get s2 = 0.35 and keep 0.98.
    if (s2 < 0.1)
        b2 = std::min(b2 + 0.2, 1.0);
    return std::make_unique<TalvermindBrush>(style, std::make_unique<TalvermindColor>(h, s, b, 255),
                                             std::make_unique<TalvermindColor>(h, s2, b2, 255));
}

// A small portrait for the org chart, drawn by the program itself.
std::vector<std::uint8_t> portrait(QColor background, QColor hair, QColor shirt, bool longHair)
{
    // All shapes below are laid out for this 96 by 96 canvas, centred on x = 48, with y growing
    // downwards.
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(background);
    {
        // The block ends the painter before the image is saved; the drawing must be finished by
        // then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shirt);
        // The shoulders reach down to y = 126, so the lower edge of the picture cuts them off.
        painter.drawEllipse(QRectF(14, 66, 68, 60));
        if (longHair)
        {
            // Long hair goes on after the shirt and before the face: the face then covers its
            // middle and leaves hair visible on both sides.
            painter.setBrush(hair);
            painter.drawRoundedRect(QRectF(24, 18, 48, 52), 18, 18);
        }
        painter.setBrush(QColor(241, 200, 160));
        painter.drawEllipse(QRectF(30, 24, 36, 42));
        painter.setBrush(hair);
        QPainterPath top;
        // The fringe is one closed outline: the first curve arches over the head from (28, 40) to
        // (68, 40), the second returns along the forehead to the start.
        top.moveTo(28, 40);
        top.cubicTo(28, 12, 68, 12, 68, 40);
        top.cubicTo(60, 30, 40, 28, 28, 40);
        painter.drawPath(top);
        painter.setBrush(QColor(40, 40, 50));
        painter.drawEllipse(QRectF(40, 42, 4, 4));
        painter.drawEllipse(QRectF(52, 42, 4, 4));
        painter.setPen(QPen(QColor(150, 60, 60), 2));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 200 degrees and spanning 140, the arc passes 270, the lowest point, which
        // makes a smile.
        painter.drawArc(QRectF(41, 48, 14, 9), 200 * 16, 140 * 16);
    }
    QByteArray bytes;
    // The PNG is encoded into memory through the buffer, so no temporary file is needed; SetImage
    // receives these bytes.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Joins one source to one target through the shared Connect helper, which also counts the branch.
// The returned connection is not owned by the caller.
HyperConnection* connect(PageElement* source, PageElement* target, const std::string& label = "")
{
    HyperConnection* connection = Connect({source}, target);
    if (!label.empty())
    {
        // With a single source the connection's first branch is the one to label. An empty label
        // leaves the branch as it was made.
        HyperConnectionBranch* branch = connection->Branches[0].get();
        branch->LabelIsBold = true;
        branch->SetLabelText(label, true);
    }
    return connection;
}

// Builds the pages first, then centres the texts and sorts each page, and adds the animation steps
// last, when all the elements they name exist. The order of the AddPage calls matters, because the
// test below looks pages up by index 0 to 3.
std::unique_ptr<Book> buildSample()
{
    auto book = std::make_unique<Book>();
    // Short keys for elements of all pages, used to wire connections and steps. The pages own the
    // elements; the map only points at them. Keys must be unique across the whole book, since a
    // reused key would replace the earlier pointer.
    std::map<std::string, PageElement*> e;

    // A decision flow: how to spend an evening.
    Page* flow = AddPage(*book, "Free time");
    // Each call makes a new brush, because AddElement takes ownership of the one it is given.
    auto decision = [] { return fill(GradientStyle::RADIAL_OUT, 0.08, 0.75, 0.98); };
    auto action = [] { return fill(GradientStyle::LINEAR_DOWN, 0.58, 0.55, 0.85); };
    auto terminal = [] { return fill(GradientStyle::SOLID, 0.33, 0.55, 0.7); };
    // On a page y grows upwards, unlike in the portrait: the flow starts at the top at 620 and
    // ends at the bottom at -270.
    e["start"] = AddElement(*flow, "Circle", pt(290), pt(620), pt(90), pt(90), "Free time!", terminal());
    e["sunny"] = AddElement(*flow, "RoundRhombus", pt(280), pt(480), pt(110), pt(110), "Is it sunny?", decision());
    e["friends"] = AddElement(*flow, "RoundRhombus", pt(110), pt(340), pt(110), pt(110), "Friends around?", decision());
    e["tired"] = AddElement(*flow, "RoundRhombus", pt(450), pt(340), pt(110), pt(110), "Tired?", decision());
    e["football"] = AddElement(*flow, "Square", pt(0), pt(210), pt(120), pt(70), "Play football", action());
    e["bike"] = AddElement(*flow, "Square", pt(170), pt(210), pt(120), pt(70), "Ride a bike", action());
    e["book"] = AddElement(*flow, "Square", pt(370), pt(210), pt(130), pt(70), "Read the book\r\nby the window", action());
    e["film"] = AddElement(*flow, "Square", pt(550), pt(210), pt(120), pt(70), "Watch a film", action());
    e["hungry"] = AddElement(*flow, "RoundRhombus", pt(280), pt(20), pt(110), pt(110), "Hungry?", decision());
    e["cook"] = AddElement(*flow, "Square", pt(120), pt(-120), pt(120), pt(70), "Cook dinner", action());
    e["call"] = AddElement(*flow, "Square", pt(430), pt(-120), pt(120), pt(70), "Call a friend", action());
    e["night"] = AddElement(*flow, "Circle", pt(290), pt(-270), pt(90), pt(90), "Good night", terminal());
    e["start"]->GetFormat()->IsBold = true;
    e["night"]->GetFormat()->IsItalic = true;
    // The same text is assigned again once the format flag is set; the centring pass and the
    // underlined note follow the same order of format first, text second.
    for (const char* name : {"start", "night"})
        e[name]->SetText(e[name]->GetText());
    // Seven single connections, the gathering one with four branches and three more after it give
    // this page the 14 branches that the test expects.
    connect(e["start"], e["sunny"]);
    connect(e["sunny"], e["friends"], "yes");
    connect(e["sunny"], e["tired"], "no");
    connect(e["friends"], e["football"], "yes");
    connect(e["friends"], e["bike"], "no");
    connect(e["tired"], e["book"], "yes");
    connect(e["tired"], e["film"], "no");
    // The four evenings meet in one connection: its branches run down to a
    // common line below the row and on to "Hungry?", so no line crosses a box.
    Connect({e["football"], e["bike"], e["book"], e["film"]}, e["hungry"]);
    connect(e["hungry"], e["cook"], "yes");
    connect(e["hungry"], e["call"], "no");
    connect(e["cook"], e["night"]);
    // Animations: stay longer on the book, show the bike later, and jump from
    // the call straight to the night.
    e["book"]->SetAnimationStopTime(false, 0, 5);
    e["bike"]->SetChangeOrderHint(1);
    // The jump needs a pointer to its destination, so it can only be set after "night" has been
    // added.
    e["call"]->SetJumpElement(e["night"]);

    // An org chart of cards with pictures; one connection gathers many branches.
    Page* org = AddPage(*book, "Org chart");
    auto card = [] { return fill(GradientStyle::LINEAR_DOWN, 0.17, 0.24, 0.72); };
    // X and Y are in points and name the card's corner; the loop converts them and gives each card
    // the same size of 110 by 130.
    struct Person
    {
        const char* Key;
        const char* Text;
        double X, Y;
        QColor Background, Hair, Shirt;
        bool LongHair;
    };
    const Person people[] = {
        {"ceo", "Mia Stone\r\nCEO", 330, 420, QColor(70, 110, 170), QColor(90, 60, 40), QColor(40, 40, 60), true},
        {"rnd", "VP of R&D", 80, 220, QColor(90, 150, 110), QColor(30, 30, 30), QColor(200, 80, 60), false},
        {"sales", "VP of Sales", 330, 220, QColor(170, 120, 60), QColor(200, 170, 90), QColor(60, 90, 160), true},
        {"design", "VP of Design", 580, 220, QColor(140, 90, 160), QColor(120, 40, 30), QColor(240, 200, 60), false},
        {"lab", "Lab lead", -60, 20, QColor(60, 140, 150), QColor(60, 40, 30), QColor(90, 160, 90), true},
        {"engineer", "Engineer", 80, 20, QColor(150, 80, 90), QColor(20, 20, 20), QColor(100, 100, 110), false},
        {"tester", "Tester", 220, 20, QColor(110, 110, 170), QColor(230, 200, 150), QColor(180, 60, 120), true},
    };
    for (const Person& p : people)
    {
        e[p.Key] = AddElement(*org, "E19", pt(p.X), pt(p.Y), pt(110), pt(130), p.Text, card());
        // The picture is set on the finished element, and the text is then assigned once more with
        // the picture in place.
        e[p.Key]->SetImage(portrait(p.Background, p.Hair, p.Shirt, p.LongHair));
        e[p.Key]->SetText(p.Text);
    }
    // The subordinates are the sources and the superior is the target. The last argument turns the
    // arrows off, and the two calls add three branches each.
    Connect({e["rnd"], e["sales"], e["design"]}, e["ceo"], false);
    Connect({e["lab"], e["engineer"], e["tester"]}, e["rnd"], false);

    // A pie chart drawn from a data source, on a page of its own colours.
    Data* transport = book->AddData(std::make_unique<Data>(book.get()));
    transport->SetName("Transportation");
    transport->AddRow("Walk", 200);
    transport->AddRow("Bus", 150);
    transport->AddRow("Car", 100);
    transport->AddRow("Other", 75);
    Page* chart = AddPage(*book, "Pie chart");
    chart->SetEditorAnd2dBackgroundColor(std::make_unique<TalvermindColor>(0.58, 0.08, 0.96, 255));
    chart->SetThreedBackgroundColor(std::make_unique<TalvermindColor>(0.6, 0.3, 0.25, 255));
    chart->SetIsBlackBordersAndConnections(true);
    e["pie"] = AddElement(*chart, "Pie chart", pt(0), pt(0), pt(480), pt(360), "",
                          fill(GradientStyle::SOLID, 0.0, 0.0, 1.0));
    e["pie"]->SetData(transport);
    // The link is entered on both sides: the element refers to its source, and the source lists
    // the elements that show it.
    transport->PageElements.push_back(e["pie"]);

    // Folders: whatever lies in a folder moves with it.
    Page* nested = AddPage(*book, "Nested");
    auto folder = [] { return fill(GradientStyle::LINEAR_UP, 0.75, 0.45, 0.8); };
    auto inner = [] { return fill(GradientStyle::LINEAR_RIGHT, 0.5, 0.6, 0.75); };
    auto person = [] { return fill(GradientStyle::RADIAL_IN, 0.95, 0.5, 0.95); };
    // "Build" sits a little lower than "Design" and "Team" is raised so that
    // both labelled connections run straight: a jog would pass under the label.
    e["project"] = AddElement(*nested, "E17", pt(0), pt(0), pt(960), pt(520), "Project", folder());
    // The key is "design folder" because "design" already belongs to the VP card on the org chart
    // page.
    e["design folder"] = AddElement(*nested, "E17", pt(30), pt(230), pt(400), pt(200), "Design", folder());
    e["build"] = AddElement(*nested, "E18", pt(530), pt(222), pt(400), pt(200), "Build", folder());
    e["notes"] = AddElement(*nested, "Square", pt(30), pt(30), pt(190), pt(100),
                            "Move a folder and all it holds moves with it", inner());
    e["sketch"] = AddElement(*nested, "Square", pt(45), pt(250), pt(110), pt(60), "Sketch", inner());
    e["review"] = AddElement(*nested, "Square", pt(175), pt(250), pt(110), pt(60), "Review", inner());
    e["approve"] = AddElement(*nested, "Square", pt(305), pt(250), pt(110), pt(60), "Approve", inner());
    e["code"] = AddElement(*nested, "Square", pt(545), pt(242), pt(110), pt(60), "Code", inner());
    e["test"] = AddElement(*nested, "Square", pt(675), pt(242), pt(110), pt(60), "Test", inner());
    e["ship"] = AddElement(*nested, "Square", pt(805), pt(242), pt(110), pt(60), "Ship", inner());
    // "Team" starts at x = 1080, beyond the right edge of "Project" at 960, so it is a folder of
    // its own beside it.
    e["team"] = AddElement(*nested, "E18", pt(1080), pt(115), pt(420), pt(260), "Team", folder());
    e["ana"] = AddElement(*nested, "Circle", pt(1100), pt(155), pt(90), pt(90), "Ana", person());
    e["ben"] = AddElement(*nested, "Circle", pt(1245), pt(155), pt(90), pt(90), "Ben", person());
    e["chen"] = AddElement(*nested, "Circle", pt(1390), pt(155), pt(90), pt(90), "Chen", person());
    e["notes"]->GetFormat()->IsUnderline = true;
    e["notes"]->SetText(e["notes"]->GetText());
    connect(e["sketch"], e["review"]);
    connect(e["review"], e["approve"]);
    connect(e["design folder"], e["build"], "then");
    connect(e["code"], e["test"]);
    connect(e["test"], e["ship"]);
    connect(e["team"], e["project"], "works on");

    // Texts are centred, as the editor makes them.
    for (const auto& page : book->GetPages())
    {
        for (const auto& element : page->PageElements)
        {
            element->GetFormat()->TheAlignment = PageElementAlignment::CENTER;
            element->SetText(element->GetText());
        }
        // Sorting may change positions within PageElements, which is harmless to the map: it
        // points at the elements themselves, not at their places in the list.
        page->SortPageElements();
    }

    // Hand-made animation steps.
    struct Step
    {
        const char* Name;
        // Keys of the map above, not element texts. Each must match one exactly, since looking up
        // an unknown key would add a null pointer to the step.
        std::vector<const char*> Elements;
        int TransitionSeconds, StopSeconds;
        const char* Note;
    };
    const Step steps[] = {
        {"Start", {"start", "sunny", "friends"}, 2, 3, "Where it begins"},
        {"Book", {"sunny", "tired", "book", "hungry", "cook", "night"}, 2, 4, "A quiet evening"},
        {"Sport", {"sunny", "friends", "football", "bike", "hungry"}, 1, 3, "Out and about"},
    };
    for (const Step& step : steps)
    {
        Navigation* navigation = book->AddNavigation(std::make_unique<Navigation>(book.get()));
        navigation->SetName(step.Name);
        navigation->SetNote(step.Note);
        navigation->SetTransitionSeconds(step.TransitionSeconds);
        navigation->SetStopSeconds(step.StopSeconds);
        std::vector<PageElement*> shown;
        for (const char* key : step.Elements)
            shown.push_back(e[key]);
        // An element may appear in several steps: "sunny" is part of all three.
        navigation->SetPageElements(shown);
    }
    return book;
}

TEST(BookFileSampleTest, TheSampleIsTheProgramsOwnDocument)
{
    const std::string path = SourcePath(kSamplePath);
    // Only the exact value "1" rewrites the file; unset or any other value goes straight to the
    // checks. After a rewrite the same checks run on the new file.
    if (const char* regenerate = std::getenv("ZAVU_REGENERATE_SAMPLE"); regenerate && std::strcmp(regenerate, "1") == 0)
    {
        // Must come before buildSample, whose coordinates are converted through PrimaryWindow.
        PrimaryWindow::SetDpiForTesting(192);
        auto book = buildSample();
        const std::string document = BookFile::WriteDocument(*book);
        WriteWholeFile(path, document);
        std::cout << "[          ] wrote " << path << " (" << document.size() << " bytes)\n";
    }
    const std::string stored = ReadWholeFile(path);
    // A file that cannot be opened reads as an empty string, so this also catches a missing
    // sample.
    ASSERT_FALSE(stored.empty()) << path;
    BookFile::ReadResult result = BookFile::ReadText(stored, true);
    ASSERT_TRUE(result) << result.Detail;
    // Comparing inside EXPECT_TRUE keeps a failure short: it prints the message instead of two
    // whole documents.
    EXPECT_TRUE(BookFile::WriteDocument(*result.TheBook) == stored) << "the sample does not write back the same";

    const Book& book = *result.TheBook;
    ASSERT_EQ(book.GetPages().size(), 4u);
    // Page names and element counts in the order in which buildSample adds them; a change to the
    // sample has to be repeated here.
    const std::vector<std::pair<const char*, std::size_t>> pages = {
        {"Free time", 12}, {"Org chart", 7}, {"Pie chart", 1}, {"Nested", 14}};
    for (std::size_t i = 0; i < pages.size(); ++i)
    {
        EXPECT_EQ(book.GetPages()[i]->GetName(), pages[i].first);
        EXPECT_EQ(book.GetPages()[i]->PageElements.size(), pages[i].second);
    }
    // Branches of "Free time", "Org chart" and "Nested"; the pie chart page has no connections.
    EXPECT_EQ(book.GetAllBranchesCount(), 14 + 6 + 6);
    ASSERT_EQ(book.GetNavigations().size(), 3u);
    EXPECT_EQ(book.GetNavigations()[1]->GetName(), "Book");
    EXPECT_EQ(book.GetNavigations()[1]->GetPageElements().size(), 6u);
    ASSERT_EQ(book.GetData().size(), 1u);
    EXPECT_EQ(book.GetData()[0]->GetRows().size(), 4u);
    int pictures = 0;
    for (const auto& element : book.GetPages()[1]->PageElements)
    {
        // Counting the pictures shows that all seven cards kept theirs, while the two checks below
        // cover the size limit and the decoding of each.
        pictures += element->GetHasImage() ? 1 : 0;
        EXPECT_LE(element->GetImageSize(), PageElement::MaximumImageSize);
        EXPECT_FALSE(element->DecodeImage().isNull());
    }
    EXPECT_EQ(pictures, 7);
    EXPECT_NE(FindElement(book, 1, "VP of R&D"), nullptr);
    EXPECT_NE(FindElement(book, 0, "Read the book\r\nby the window"), nullptr);
    // Folders hold their contents.
    EXPECT_EQ(FindElement(book, 3, "Sketch")->NestedParent, FindElement(book, 3, "Design"));
    EXPECT_EQ(FindElement(book, 3, "Design")->NestedParent, FindElement(book, 3, "Project"));
    EXPECT_EQ(FindElement(book, 3, "Ana")->NestedParent, FindElement(book, 3, "Team"));
}

TEST(BookFileSampleTest, TheProgramsResourcesHoldTheSample)
{
    // The text is read up to its terminating zero and compared with the file in the source tree.
    // The resources are fixed when the program is built, so a rewritten file differs from them
    // until the next build.
    std::unique_ptr<char[]> buffer = BookFile::SampleBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(std::string(buffer.get()) == ReadWholeFile(SourcePath(kSamplePath)))
        << "the program's resources hold another sample: build again after regenerating it";
}

TEST(BookFileSampleTest, OpenSampleHandsOverAnUntitledCleanBook)
{
    // Both recorders must exist before OpenSample runs, so that a message is answered without a
    // window and the book lands in the recorder.
    MessageRecorder messages;
    BookInstallRecorder installs;
    BookFile::OpenSample();
    EXPECT_TRUE(messages.Messages.empty());
    // Stops the test unless exactly one book arrived, because the lines below dereference Current.
    ASSERT_EQ(installs.Installs, 1);
    EXPECT_TRUE(installs.Current->GetFileName().empty());
    EXPECT_FALSE(installs.Current->GetIsDirty());
    EXPECT_EQ(installs.Current->GetPages().size(), 4u);
}
}
