// The editor frame keeps the page's geometry between frames: the kept picture
// follows every change of the page, is exact at zoom 1 and above, and close
// to the full-detail frame when zoomed out.
#include "RenderEngine/RenderTestSupport.h"

#include "RenderEngine/RenderBatch.h"
#include "RenderEngine/RenderPageGeometry.h"

#include "Platform/GlTextures.h"

#include <chrono>
#include <functional>

using namespace rendertest;

namespace
{
class RenderPageGeometryTest : public RenderFixture
{
protected:
    void TearDown() override
    {
        // The batch switch and the kept geometry are static and outlast a test. They are reset
        // before the base TearDown, so the geometry is dropped while the fixture's context is
        // still held.
        RenderBatch::SetEnabled(true);
        RenderPageGeometry::Clear();
        RenderFixture::TearDown();
    }

    // The frame of the page rectangle, kept (the program's way) or drawn at
    // once with full detail.
    std::vector<Rgba> Frame(bool kept, double left, double right, double bottom, double top)
    {
        // With batching on, RenderPage uses the kept geometry; with it off it draws the page
        // directly, and that frame is the reference for the comparisons. The switch goes back on
        // before returning, so callers can rely on it being on.
        RenderBatch::SetEnabled(kept);
        RenderEngine::RenderPage(page_, left, right, bottom, top, context_.get(), false, 30.0f, 40.0f, 50.0f, 1.0f);
        RenderBatch::SetEnabled(true);
        return ReadPixels(0, 0, kSize, kSize);
    }

    // Pixels whose red, green, blue or alpha differ by more than levels.
    static int CountFar(const std::vector<Rgba>& a, const std::vector<Rgba>& b, int levels)
    {
        int count = 0;
        // Stops at the shorter list, so frames of different sizes would be compared only where
        // both have pixels; the callers here pass full kSize by kSize frames. With levels 0 a
        // difference of one already counts.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (std::abs(a[i].R - b[i].R) > levels || std::abs(a[i].G - b[i].G) > levels ||
                std::abs(a[i].B - b[i].B) > levels || std::abs(a[i].A - b[i].A) > levels)
                ++count;
        return count;
    }

    // A grid of columns x rows elements of several shapes, 60 by 40 page
    // units, spacingX by spacingY apart, each the target of a connection from
    // its left and lower neighbours (rounded corners, branching points), every
    // third connection labelled.
    void BuildGrid(int columns, int rows, double spacingX = 120.0, double spacingY = 90.0)
    {
        const char* shapes[] = {"Square", "Circle", "RoundRhombus", "RoundSquare", "E13"};
        const TalvermindColor colors[] = {TalvermindColor(0.0, 0.8, 0.8, 255), TalvermindColor(0.3, 0.7, 0.9, 255),
                                          TalvermindColor(0.6, 0.6, 0.7, 255)};
        std::vector<PageElement*> grid;
        // Element i stands in column i % columns and row i / columns. In a grid 4 wide with the
        // usual spacing, element 5 is in column 1 and row 1, at (10 + 120, 10 + 90) = (130, 100).
        for (int i = 0; i < columns * rows; ++i)
            grid.push_back(AddElement(shapes[i % 5], 10.0 + (i % columns) * spacingX,
                                      10.0 + (i / columns) * spacingY, 60.0, 40.0, colors[i % 3],
                                      "E" + std::to_string(i)));
        // Sorting may reorder the page's list, but the page holds its elements by unique_ptr, so
        // the pointers in grid stay good and keep their indexes.
        page_->SortPageElements();
        for (int i = 0; i < columns * rows; ++i) {
            std::vector<PageElement*> sources;
            // The first column has no left neighbour; without this check i - 1 would be the last
            // element of the row below.
            if (i % columns > 0)
                sources.push_back(grid[i - 1]);
            if (i >= columns)
                sources.push_back(grid[i - columns]);
            // The diagonal neighbour needs both a column to the left and a row below. In a grid 4
            // wide, element 5 gets the sources 4, 1 and 0 and so three branches, element 4 only
            // source 0.
            if (i >= columns + 1 && i % columns > 0)
                sources.push_back(grid[i - columns - 1]);
            if (sources.empty())
                continue;
            HyperConnection* connection = grid[i]->AddConnectionFrom(sources, true);
            // Element 0 has no sources and was passed over above, so a 4 by 3 grid labels the
            // connections into 3, 6 and 9, on their first branch.
            if (i % 3 == 0)
                connection->Branches[0]->SetLabelText("L" + std::to_string(i), true);
        }
        grid_ = grid;
    }

    // Borrowed pointers, indexed as BuildGrid placed them. An element deleted from the page leaves
    // its pointer dangling, and replacing book_ does so for all of them until BuildGrid runs
    // again.
    std::vector<PageElement*> grid_;
};

TEST_F(RenderPageGeometryTest, ZoomedOutFramesStayCloseToTheFullDetailFrame)
{
    // Spaced as on the largest pages (an element's size and a half apart).
    BuildGrid(12, 10, 100.0, 80.0);
    // Page units per pixel: 2.5, 4, 6 and 16 (the whole grid and beyond).
    const double widths[] = {500.0, 800.0, 1200.0, 3200.0};
    for (double width : widths) {
        const std::vector<Rgba> direct = Frame(false, -5.0, width - 5.0, -5.0, width - 5.0);
        const std::vector<Rgba> kept = Frame(true, -5.0, width - 5.0, -5.0, width - 5.0);
        const Rgba background{30, 40, 50, 255};
        int drawn = 0;
        for (const Rgba& pixel : direct)
            if (!Near(pixel, background, 8))
                ++drawn;
        // More than 800 of the 40000 pixels must differ from the background; otherwise two nearly
        // empty frames would pass the comparison below.
        EXPECT_GT(drawn, kSize * kSize / 50) << "width " << width << ": the frame shows the page";
        // Less detail is allowed here: up to 400 pixels, one in a hundred, may be off by more than
        // 8 levels.
        EXPECT_LE(CountFar(direct, kept, 8), kSize * kSize / 100) << "width " << width;
    }
}

TEST_F(RenderPageGeometryTest, AtZoomOneAndAboveTheKeptFrameIsExact)
{
    BuildGrid(4, 3);
    grid_[2]->SetIsSelected(true);
    grid_[5]->SetIsHovered(true);
    // From 1 page unit per pixel (200 wide) down to a quarter (50 wide); wider views may use less
    // detail and are left to the test above.
    const double views[][4] = {{0, 200, 0, 200}, {100, 300, 50, 250}, {40, 140, 60, 160}, {0, 50, 0, 50}};
    for (const auto& view : views) {
        const std::vector<Rgba> direct = Frame(false, view[0], view[1], view[2], view[3]);
        const std::vector<Rgba> kept = Frame(true, view[0], view[1], view[2], view[3]);
        EXPECT_EQ(CountFar(direct, kept, 0), 0) << "view " << view[0] << ".." << view[1];
    }
}

TEST_F(RenderPageGeometryTest, GeometryIsKeptWhileNothingChanges)
{
    BuildGrid(4, 3);
    Frame(true, 0, 200, 0, 200);
    // Read after the first frame, which had to build the geometry; from here on a higher number
    // means it was built again.
    const std::size_t builds = RenderPageGeometry::GetBuildCount();
    // The same view, a panned view and a closer zoom reuse what was kept.
    Frame(true, 0, 200, 0, 200);
    Frame(true, 100, 300, 50, 250);
    Frame(true, 40, 140, 60, 160);
    EXPECT_EQ(RenderPageGeometry::GetBuildCount(), builds);
    // Zooming out to another level of detail builds it again, once.
    Frame(true, 0, 800, 0, 800);
    Frame(true, 100, 900, 0, 800);
    // Both wide views have 800 / 200 = 4 page units per pixel and thus one level of detail, so the
    // second, panned frame adds no build.
    EXPECT_EQ(RenderPageGeometry::GetBuildCount(), builds + 1);
}

TEST_F(RenderPageGeometryTest, AnotherContextDrawsWithoutTakingTheKeptGeometry)
{
    BuildGrid(4, 3);
    Frame(true, 0, 200, 0, 200);
    const std::size_t builds = RenderPageGeometry::GetBuildCount();
    {
        // A second context (as an export's) while the first still exists.
        std::unique_ptr<OpenGlContext> other = MakeTestGlContext(kSize, kSize);
        ASSERT_TRUE(other);
        // Viewport, blending and line smoothing belong to an OpenGL context, so a new one starts
        // with its defaults and has to be set up before its frames can be compared.
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        // The geometry is held for the first context, which is still alive, so the second one is
        // refused and has its frames drawn without a build; that is why the count below stays put.
        EXPECT_FALSE(RenderPageGeometry::CanKeepFor(other->GetSerial()));
        const std::vector<Rgba> kept = Frame(true, 0, 200, 0, 200);
        const std::vector<Rgba> direct = Frame(false, 0, 200, 0, 200);
        EXPECT_EQ(CountFar(kept, direct, 0), 0);
        EXPECT_EQ(RenderPageGeometry::GetBuildCount(), builds);
    }
    // The second context is gone at the end of the block above, so the first must be made current
    // before any more OpenGL calls.
    ASSERT_TRUE(context_->MakeCurrent());
    Frame(true, 0, 200, 0, 200);
    EXPECT_EQ(RenderPageGeometry::GetBuildCount(), builds) << "the first context keeps its geometry";
}

TEST_F(RenderPageGeometryTest, AnUnchangedFrameIsCopiedExactlyAndAnyChangeOfTheViewDrawsAgain)
{
    BuildGrid(4, 3);
    const std::vector<Rgba> direct = Frame(false, 0, 200, 0, 200);
    Frame(true, 0, 200, 0, 200);
    const std::size_t copies = RenderPageGeometry::GetKeptFrameDrawCount();
    // Page, view and background are those of the frame before, so the finished picture is copied
    // and the copy count goes up by one.
    const std::vector<Rgba> copied = Frame(true, 0, 200, 0, 200);
    EXPECT_EQ(RenderPageGeometry::GetKeptFrameDrawCount(), copies + 1);
    EXPECT_EQ(CountFar(copied, direct, 0), 0);

    // A pan by one pixel, a zoom and another background each draw the frame.
    struct View
    {
        double Left, Right, Bottom, Top;
        float Red;
    };
    // All are set against the base view 0..200 with red 30: at 200 units for 200 pixels the first
    // moves by one pixel, the second zooms in, and the last changes only the background.
    const View views[] = {{1, 201, 0, 200, 30.0f}, {0, 180, 0, 180, 30.0f}, {0, 200, 0, 200, 90.0f}};
    for (const View& view : views) {
        // Puts the base view back as the kept frame, so that all three cases start from the same
        // picture. The count is read after it, so this frame does not disturb the comparison.
        RenderEngine::RenderPage(page_, 0, 200, 0, 200, context_.get(), false, 30.0f, 40.0f, 50.0f, 1.0f);
        const std::size_t before = RenderPageGeometry::GetKeptFrameDrawCount();
        RenderBatch::SetEnabled(false);
        RenderEngine::RenderPage(page_, view.Left, view.Right, view.Bottom, view.Top, context_.get(), false,
                                 view.Red, 40.0f, 50.0f, 1.0f);
        RenderBatch::SetEnabled(true);
        const std::vector<Rgba> expected = ReadPixels(0, 0, kSize, kSize);
        RenderEngine::RenderPage(page_, view.Left, view.Right, view.Bottom, view.Top, context_.get(), false,
                                 view.Red, 40.0f, 50.0f, 1.0f);
        EXPECT_EQ(RenderPageGeometry::GetKeptFrameDrawCount(), before) << view.Left << " " << view.Red;
        EXPECT_EQ(CountFar(ReadPixels(0, 0, kSize, kSize), expected, 0), 0) << view.Left << " " << view.Red;
    }

    // A texture drawn again (an element's text) shows too.
    Frame(true, 0, 200, 0, 200);
    grid_[0]->SetText("Changed");
    const std::vector<Rgba> changed = Frame(false, 0, 200, 0, 200);
    // Makes sure the new text can be seen at all; otherwise the last comparison would also pass
    // for an outdated frame.
    EXPECT_GT(CountFar(changed, direct, 8), 0);
    EXPECT_EQ(CountFar(Frame(true, 0, 200, 0, 200), changed, 0), 0);
}

struct PageChange
{
    const char* Name;
    // Gets the page and the grid of BuildGrid(4, 3). A change has to show inside the view 0..200,
    // where element 5 lies with its corner at (130, 100).
    std::function<void(Page* page, const std::vector<PageElement*>& grid)> Apply;
};

TEST_F(RenderPageGeometryTest, EveryChangeOfThePageShowsInTheNextKeptFrame)
{
    const PageChange changes[] = {
        {"move an element", [](Page*, const std::vector<PageElement*>& g) { g[5]->MoveTo(g[5]->GetX() + 37, g[5]->GetY() + 11); }},
        {"resize an element", [](Page*, const std::vector<PageElement*>& g) { g[5]->SetSize(90, 70); }},
        {"change a text", [](Page*, const std::vector<PageElement*>& g) { g[5]->SetText("Another text"); }},
        {"change a shape",
         [](Page*, const std::vector<PageElement*>& g) {
             g[5]->TheElement = Shape("Circle");
             g[5]->SetSize(g[5]->GetWidth(), g[5]->GetHeight());
         }},
        {"change a fill",
         [](Page*, const std::vector<PageElement*>& g) {
             g[5]->SetFormat(SolidFormat(TalvermindColor(0.15, 1.0, 1.0, 255)));
             g[5]->SetText(g[5]->GetText());
         }},
        {"hover an element", [](Page*, const std::vector<PageElement*>& g) { g[5]->SetIsHovered(true); }},
        {"select an element", [](Page*, const std::vector<PageElement*>& g) { g[5]->SetIsSelected(true); }},
        {"hover a branch",
         [](Page* page, const std::vector<PageElement*>& g) {
             page->SetHoveredBranch(g[5]->GetInConnections()[0]->Branches[0].get());
         }},
        {"change a label",
         [](Page*, const std::vector<PageElement*>& g) {
             g[4]->GetInConnections()[0]->Branches[0]->SetLabelText("A label", true);
         }},
        {"hide an arrow", [](Page*, const std::vector<PageElement*>& g) { g[4]->GetInConnections()[0]->ShowArrow = false; }},
        {"remove a branch",
         [](Page*, const std::vector<PageElement*>& g) {
             HyperConnection* connection = g[5]->GetInConnections()[0];
             // Element 5 has three incoming branches, from 4, 1 and 0, so two are left after this
             // and their points are worked out anew.
             connection->RemoveBranch(connection->Branches[0].get());
             g[5]->RecalculatePoints(true);
         }},
        {"add a connection", [](Page*, const std::vector<PageElement*>& g) { g[0]->AddConnectionFrom({g[10]}, true); }},
        {"delete an element", [](Page* page, const std::vector<PageElement*>& g) { page->DeletePageElement(g[5]); }},
        {"black borders", [](Page* page, const std::vector<PageElement*>&) { page->SetIsBlackBordersAndConnections(true); }},
        {"background colour",
         [](Page* page, const std::vector<PageElement*>&) {
             page->SetEditorAnd2dBackgroundColor(std::make_unique<TalvermindColor>(0.1, 0.2, 0.9, 255));
         }},
    };
    for (const PageChange& change : changes) {
        // A new book for each change keeps the changes from adding up. The kept geometry is not
        // cleared, so the first frame below must also give up that of the page before.
        book_ = std::make_unique<Book>();
        page_ = book_->AddPage(std::make_unique<Page>(book_.get()));
        BuildGrid(4, 3);
        const std::vector<Rgba> before = Frame(true, 0, 200, 0, 200);
        const std::size_t builds = RenderPageGeometry::GetBuildCount();
        change.Apply(page_, grid_);
        const std::vector<Rgba> kept = Frame(true, 0, 200, 0, 200);
        const std::vector<Rgba> direct = Frame(false, 0, 200, 0, 200);
        EXPECT_GT(CountFar(before, direct, 8), 0) << change.Name << ": the change shows";
        EXPECT_EQ(CountFar(kept, direct, 0), 0) << change.Name;
        EXPECT_LE(RenderPageGeometry::GetBuildCount(), builds + 1) << change.Name;
    }
}

struct PlaceChange
{
    const char* Name;
    std::function<void(Page* page, const std::vector<PageElement*>& grid)> Apply;
    // Whether the change covers little enough of the view to be drawn over
    // the kept frame.
    bool DrawnOverKept;
};

TEST_F(RenderPageGeometryTest, AFrameDrawnAgainOnlyWhereThePageChangedEqualsTheWholeFrame)
{
    // Elements 0, 1, 8, 9, 16 and 17 lie in the view at zoom 1.
    const PlaceChange changes[] = {
        {"hover an element", [](Page*, const std::vector<PageElement*>& g) { g[9]->SetIsHovered(true); }, true},
        {"hover another element",
         [](Page*, const std::vector<PageElement*>& g) {
             // Element 1 was hovered when the grid was set up, so this change touches two places:
             // the outline that goes and the one that comes.
             g[1]->SetIsHovered(false);
             g[8]->SetIsHovered(true);
         },
         true},
        {"select an element", [](Page*, const std::vector<PageElement*>& g) { g[9]->SetIsSelected(true); }, true},
        {"hover a branch",
         [](Page* page, const std::vector<PageElement*>& g) {
             page->SetHoveredBranch(g[9]->GetInConnections()[0]->Branches[0].get());
         },
         false},
        {"move an element",
         [](Page*, const std::vector<PageElement*>& g) { g[9]->MoveTo(g[9]->GetX() + 3, g[9]->GetY() + 2); },
         false},
        {"bring an element to the front",
         [](Page* page, const std::vector<PageElement*>& g) {
             // Moves element 8 to (110, 110), where its 60 by 40 box overlaps element 9 at (130,
             // 100); without an overlap the order of the two in the list would not show.
             g[8]->MoveTo(g[9]->GetX() - 20, g[9]->GetY() + 10);
             for (std::size_t i = 0; i < page->PageElements.size(); ++i)
                 if (page->PageElements[i].get() == g[8]) {
                     // The pointer is taken out before the erase, which would otherwise destroy
                     // the element, and goes back in at the end of the list. The loop must stop
                     // then, as the indexes have shifted.
                     std::unique_ptr<PageElement> moved = std::move(page->PageElements[i]);
                     page->PageElements.erase(page->PageElements.begin() + static_cast<std::ptrdiff_t>(i));
                     page->PageElements.push_back(std::move(moved));
                     break;
                 }
         },
         false},
    };
    // At zoom 1 and zoomed out by eight (the atlas).
    const double widths[] = {200.0, 1600.0};
    for (double width : widths)
        for (const PlaceChange& change : changes) {
            book_ = std::make_unique<Book>();
            page_ = book_->AddPage(std::make_unique<Page>(book_.get()));
            RenderPageGeometry::Clear();
            BuildGrid(8, 6);
            grid_[1]->SetIsHovered(true);
            const std::vector<Rgba> before = Frame(true, 0, width, 0, width);
            const std::size_t drawnOver = RenderPageGeometry::GetChangedFrameDrawCount();
            change.Apply(page_, grid_);
            const std::vector<Rgba> changed = Frame(true, 0, width, 0, width);
            // At zoom 1 only the changes marked for it have to be drawn over the kept frame; for
            // the others the count is left open. At 1600 / 200 = 8 units per pixel all of them
            // have to be.
            if (change.DrawnOverKept || width > 1000.0) {
                EXPECT_EQ(RenderPageGeometry::GetChangedFrameDrawCount(), drawnOver + 1) << change.Name << " " << width;
            }
            // Clearing forces a frame built from nothing. It serves as the reference because a
            // zoomed-out kept frame is only close to the directly drawn one, while two kept frames
            // must match exactly.
            RenderPageGeometry::Clear();
            const std::vector<Rgba> whole = Frame(true, 0, width, 0, width);
            EXPECT_GT(CountFar(before, whole, 8), 0) << change.Name << " " << width << ": the change shows";
            EXPECT_EQ(CountFar(changed, whole, 0), 0) << change.Name << " " << width;
        }
}

TEST_F(RenderPageGeometryTest, LabelTexturesAreDrawnWhenFirstShown)
{
    BuildGrid(4, 3);
    HyperConnectionBranch* label = grid_[3]->GetInConnections()[0]->Branches[0].get();
    ASSERT_FALSE(label->GetLabelText().empty());
    // Setting a text only marks the label's texture as out of date; the drawing waits for the next
    // frame of the page.
    EXPECT_TRUE(label->IsLabelTextureStale());
    Frame(true, 0, 800, 0, 800);
    EXPECT_FALSE(label->IsLabelTextureStale());
    label->SetLabelText("Changed", true);
    EXPECT_TRUE(label->IsLabelTextureStale());
}
TEST_F(RenderPageGeometryTest, ElementTexturesAreDrawnWhenTheirPageIsFirstShown)
{
    Page* first = page_;
    BuildGrid(4, 3);
    const std::vector<PageElement*> firstGrid = grid_;
    // BuildGrid fills the page that page_ points to, so the second grid lands on a second page of
    // the same book.
    page_ = book_->AddPage(std::make_unique<Page>(book_.get()));
    BuildGrid(3, 2);
    const std::vector<PageElement*> secondGrid = grid_;
    for (const std::vector<PageElement*>* grid : {&firstGrid, &secondGrid})
        for (PageElement* element : *grid) {
            EXPECT_TRUE(element->IsTextureStale());
            EXPECT_EQ(GlTextures::GetTextureChange(element->TextTexture), 0u) << "nothing drawn yet";
        }
    page_ = first;
    Frame(true, 0, 200, 0, 200);
    for (PageElement* element : firstGrid) {
        // The view ends at 200 while column 3 starts at x = 370, so textures are drawn for the
        // whole page and not only for what is in view.
        EXPECT_FALSE(element->IsTextureStale());
        EXPECT_NE(GlTextures::GetTextureChange(element->TextTexture), 0u);
    }
    for (PageElement* element : secondGrid)
        EXPECT_EQ(GlTextures::GetTextureChange(element->TextTexture), 0u) << "the other page is not shown";
}

TEST_F(RenderPageGeometryTest, TexturesOfAPageNotShownForAWhileAreGivenBackAndDrawnAgainAlike)
{
    Page* shown = page_;
    BuildGrid(2, 2);
    page_ = book_->AddPage(std::make_unique<Page>(book_.get()));
    BuildGrid(4, 3);
    HyperConnectionBranch* label = grid_[3]->GetInConnections()[0]->Branches[0].get();
    ASSERT_FALSE(label->GetLabelText().empty());
    const std::vector<Rgba> before = Frame(false, 0, 400, 0, 400);
    ASSERT_FALSE(grid_[0]->IsTextureStale());
    ASSERT_FALSE(label->IsLabelTextureStale());

    // The editor showed the grid's page, then went to the other page.
    const auto now = std::chrono::steady_clock::now() + std::chrono::hours(1);
    // The time is passed in, so nothing has to wait; an hour ahead puts it past the frames drawn
    // so far. The grid's page is reported as shown at now, the other one 10 and 40 seconds later,
    // so 10 seconds must be too short for a release and 40 long enough.
    RenderEngine::ReleaseTexturesOfUnshownPages(page_, now);
    RenderEngine::ReleaseTexturesOfUnshownPages(shown, now + std::chrono::seconds(10));
    EXPECT_FALSE(grid_[0]->IsTextureStale()) << "shown 10 seconds ago";
    RenderEngine::ReleaseTexturesOfUnshownPages(shown, now + std::chrono::seconds(40));
    for (PageElement* element : grid_) {
        EXPECT_TRUE(element->IsTextureStale());
        EXPECT_EQ(GlTextures::GetTextureChange(element->TextTexture), 0u) << "its memory is given back";
    }
    EXPECT_TRUE(label->IsLabelTextureStale());
    EXPECT_EQ(GlTextures::GetTextureChange(label->LabelTexture), 0u);

    // Shown again, it looks the same.
    const std::vector<Rgba> after = Frame(false, 0, 400, 0, 400);
    // Both frames are drawn directly from the same page, so the match is exact: textures made
    // again must not differ from the ones given back.
    EXPECT_EQ(CountFar(before, after, 0), 0);
    EXPECT_FALSE(grid_[0]->IsTextureStale());
}

struct AtlasChange
{
    const char* Name;
    std::function<void(Page* page, const std::vector<PageElement*>& grid)> Apply;
    // Cells the next frame draws into the kept atlas.
    std::size_t CellsDrawn;
};

TEST_F(RenderPageGeometryTest, ZoomedOutTheAtlasKeepsItsCellsAndDrawsOnlyWhatChanged)
{
    // Element 13 is in column 1 and row 1 and is made larger below. Hovering, selecting and moving
    // leave its texture as it is and cost no cell; a new text, fill or label changes one texture
    // and costs one.
    const AtlasChange changes[] = {
        {"hover an element", [](Page*, const std::vector<PageElement*>& g) { g[13]->SetIsHovered(true); }, 0},
        {"select an element", [](Page*, const std::vector<PageElement*>& g) { g[13]->SetIsSelected(true); }, 0},
        {"move an element",
         [](Page*, const std::vector<PageElement*>& g) { g[13]->MoveTo(g[13]->GetX() + 45, g[13]->GetY() + 30); },
         0},
        {"change a text", [](Page*, const std::vector<PageElement*>& g) { g[13]->SetText("WWWW WWWW"); }, 1},
        {"change a fill",
         [](Page*, const std::vector<PageElement*>& g) {
             g[13]->SetFormat(SolidFormat(TalvermindColor(0.15, 1.0, 1.0, 255)));
             g[13]->SetText(g[13]->GetText());
         },
         1},
        {"change a label",
         [](Page*, const std::vector<PageElement*>& g) {
             g[15]->GetInConnections()[0]->Branches[0]->SetLabelText("WWWWWWWWWWWW", true);
         },
         1},
        {"grow an element past its texture",
         [](Page*, const std::vector<PageElement*>& g) { g[13]->SetSize(380, 380); }, 1},
        {"add an element",
         [this](Page*, const std::vector<PageElement*>&) {
             AddElement("Square", 400, 850, 250, 160, TalvermindColor(0.5, 0.8, 0.8, 255), "New text");
         },
         1},
        {"delete an element", [](Page* page, const std::vector<PageElement*>& g) { page->DeletePageElement(g[13]); }, 0},
    };
    // Page units per pixel 6 (level 3) and 16 (level 4, textures at half size).
    for (double width : {1200.0, 3200.0}) {
        for (const AtlasChange& change : changes) {
            RenderPageGeometry::Clear();
            book_ = std::make_unique<Book>();
            page_ = book_->AddPage(std::make_unique<Page>(book_.get()));
            BuildGrid(12, 10, 100.0, 80.0);
            // Large enough to show its text zoomed out.
            grid_[13]->SetSize(250, 160);
            const std::vector<Rgba> before = Frame(true, -5.0, width - 5.0, -5.0, width - 5.0);
            // Both counts are read after the first frame, so the differences below show only the
            // cost of the change.
            const std::size_t atlases = RenderPageGeometry::GetAtlasBuildCount();
            const std::size_t cells = RenderPageGeometry::GetAtlasCellDrawCount();
            change.Apply(page_, grid_);
            const std::vector<Rgba> kept = Frame(true, -5.0, width - 5.0, -5.0, width - 5.0);
            EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), atlases) << change.Name << " at " << width;
            EXPECT_EQ(RenderPageGeometry::GetAtlasCellDrawCount() - cells, change.CellsDrawn)
                << change.Name << " at " << width;
            // The same picture as an atlas made anew for the changed page.
            RenderPageGeometry::Clear();
            const std::vector<Rgba> fresh = Frame(true, -5.0, width - 5.0, -5.0, width - 5.0);
            EXPECT_GT(CountFar(before, fresh, 8), 0) << change.Name << " at " << width << ": the change shows";
            // Up to 8 levels are allowed, where the tests at zoom 1 ask for an exact match.
            EXPECT_EQ(CountFar(kept, fresh, 8), 0) << change.Name << " at " << width;
        }
    }
}

TEST_F(RenderPageGeometryTest, AnotherLevelOfDetailMakesTheAtlasAnew)
{
    BuildGrid(12, 10, 100.0, 80.0);
    Frame(true, -5.0, 1195.0, -5.0, 1195.0);
    std::size_t atlases = RenderPageGeometry::GetAtlasBuildCount();
    // A pan within the level keeps it; a zoom to another level makes it anew,
    // and so does the way back.
    Frame(true, 5.0, 1205.0, -5.0, 1195.0);
    EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), atlases);
    Frame(true, -5.0, 3195.0, -5.0, 3195.0);
    // The expected count is raised before the comparison: one atlas for 3200 / 200 = 16 units per
    // pixel, then another for the way back to 6, since the atlas of the former level was not kept.
    EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), ++atlases);
    const std::vector<Rgba> back = Frame(true, -5.0, 1195.0, -5.0, 1195.0);
    EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), ++atlases);
    EXPECT_LE(CountFar(Frame(false, -5.0, 1195.0, -5.0, 1195.0), back, 8), kSize * kSize / 100);
}

// Textures of the program's elements (256 by 256 at the usual screen
// scale), more than the largest atlas holds, each used whole.
class FullAtlasTest : public RenderPageGeometryTest
{
protected:
    static constexpr int kTextureSide = 256;
    static constexpr int kTextures = 400;

    void SetUp() override
    {
        RenderPageGeometryTest::SetUp();
        if (IsSkipped())
            return;
        // Both factors are 1.0, so the whole width and height of a texture is wanted in the atlas.
        for (int i = 0; i < kTextures; ++i)
            requests_.push_back({NewTexture(), 1.0, 1.0});
    }

    void TearDown() override
    {
        // Clear goes first, so the atlas is dropped before the textures it was made from. After a
        // skipped SetUp the list is empty and the loop does nothing.
        RenderPageGeometry::Clear();
        for (unsigned int texture : textures_)
            GlTextures::Delete(texture);
        RenderPageGeometryTest::TearDown();
    }

public:
    // Public, like Draw, because the changes below call it through a reference to the test. The
    // texture is noted for TearDown, even if its request is dropped later.
    unsigned int NewTexture()
    {
        const unsigned int texture = GlTextures::Generate();
        Draw(texture);
        textures_.push_back(texture);
        return texture;
    }

    void Draw(unsigned int texture, int width = kTextureSide, int height = kTextureSide)
    {
        // Four bytes per pixel, all set to the low byte of the texture's number. Drawing a texture
        // again at the same size uploads the same bytes, so the atlas has to notice the upload and
        // not a different picture.
        const std::vector<std::uint8_t> pixels(4u * width * height, static_cast<std::uint8_t>(texture));
        GlTextures::UploadBgra(texture, pixels.data(), width, height, width);
    }

protected:
    // The atlas at level 3 (textures at full size), and its cells.
    std::unordered_map<unsigned int, AtlasCell> Build()
    {
        std::unordered_map<unsigned int, AtlasCell> cells;
        unsigned int atlas = 0;
        // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(RenderPageGeometry::BuildAtlas(requests_, 3, 1, cells, atlas));
        EXPECT_NE(atlas, 0u);
        return cells;
    }

    std::vector<AtlasRequest> requests_;
    std::vector<unsigned int> textures_;
};

using Cells = std::unordered_map<unsigned int, AtlasCell>;

struct FullAtlasChange
{
    const char* Name;
    std::function<void(FullAtlasTest& test, std::vector<AtlasRequest>& requests,
                       const std::unordered_map<unsigned int, AtlasCell>& cells)>
        Apply;
    // Cells the next build draws, and the change in the number of cells.
    std::size_t CellsDrawn;
    int MoreCells;
};

TEST_F(FullAtlasTest, AnAtlasThatCannotHoldEveryTextureIsKept)
{
    // Gives the first requested texture that is in the atlas, or with in = false the first one
    // left out; 0 if there is none.
    auto inAtlas = [](const std::vector<AtlasRequest>& requests,
                      const std::unordered_map<unsigned int, AtlasCell>& cells, bool in) {
        for (const AtlasRequest& request : requests)
            if ((cells.count(request.Texture) != 0) == in)
                return request.Texture;
        return 0u;
    };
    const FullAtlasChange changes[] = {
        {"nothing", [](FullAtlasTest&, std::vector<AtlasRequest>&, const Cells&) {}, 0, 0},
        {"a texture in the atlas drawn anew",
         [&](FullAtlasTest& test, std::vector<AtlasRequest>& r, const Cells& c) { test.Draw(inAtlas(r, c, true)); }, 1,
         0},
        {"a texture left out drawn anew",
         [&](FullAtlasTest& test, std::vector<AtlasRequest>& r, const Cells& c) { test.Draw(inAtlas(r, c, false)); },
         0, 0},
        {"a new texture",
         [](FullAtlasTest& test, std::vector<AtlasRequest>& r, const Cells&) {
             r.push_back({test.NewTexture(), 1.0, 1.0});
         },
         0, 0},
        {"ten textures in the atlas no longer shown, their room to ten left out",
         [](FullAtlasTest&, std::vector<AtlasRequest>& r, const Cells&) { r.erase(r.begin(), r.begin() + 10); }, 10,
         0},
    };
    for (const FullAtlasChange& change : changes) {
        RenderPageGeometry::Clear();
        // Drops the request the new-texture case added. This works only for shrinking: after the
        // last case, which removes ten, resize would fill up with default-made requests, so a case
        // that removes requests has to stay at the end.
        requests_.resize(kTextures);
        const std::unordered_map<unsigned int, AtlasCell> first = Build();
        ASSERT_GT(first.size(), 100u);
        ASSERT_LT(first.size(), requests_.size()) << "the textures do not all fit";
        const std::size_t atlases = RenderPageGeometry::GetAtlasBuildCount();
        const std::size_t drawn = RenderPageGeometry::GetAtlasCellDrawCount();
        change.Apply(*this, requests_, first);
        const std::unordered_map<unsigned int, AtlasCell> next = Build();
        EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), atlases) << change.Name;
        EXPECT_EQ(RenderPageGeometry::GetAtlasCellDrawCount() - drawn, change.CellsDrawn) << change.Name;
        // Converted to int first, as the difference of two unsigned sizes could not go below zero.
        EXPECT_EQ(static_cast<int>(next.size()) - static_cast<int>(first.size()), change.MoreCells) << change.Name;
        // The textures kept in the atlas keep their cells.
        for (const auto& entry : next) {
            const auto before = first.find(entry.first);
            if (before != first.end()) {
                // A kept cell that moved would have to be drawn again, so its corner must be the
                // same as before.
                EXPECT_EQ(entry.second.U0, before->second.U0) << change.Name;
                EXPECT_EQ(entry.second.T0, before->second.T0) << change.Name;
            }
        }
        // And a third build with nothing changed draws nothing.
        const std::size_t settled = RenderPageGeometry::GetAtlasCellDrawCount();
        EXPECT_EQ(Build().size(), next.size()) << change.Name;
        EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), atlases) << change.Name;
        EXPECT_EQ(RenderPageGeometry::GetAtlasCellDrawCount(), settled) << change.Name;
    }
}

TEST_F(FullAtlasTest, TheLowestTexturesTakeTheAtlasFirst)
{
    // Labels (128 by 32) asked for after the element texts: each one the
    // atlas holds is a texture fewer to bind in every frame.
    std::vector<unsigned int> labels;
    for (int i = 0; i < 300; ++i) {
        const unsigned int label = GlTextures::Generate();
        Draw(label, 128, 32);
        textures_.push_back(label);
        labels.push_back(label);
        // Added behind the 400 large textures, so in the order of the requests they would come
        // last, when the atlas is full. Being 32 high against 256, they have to be placed first.
        requests_.push_back({label, 0.7, 0.75});
    }
    const std::unordered_map<unsigned int, AtlasCell> cells = Build();
    ASSERT_LT(cells.size(), requests_.size()) << "the textures do not all fit";
    for (unsigned int label : labels)
        EXPECT_EQ(cells.count(label), 1u);
}

TEST_F(FullAtlasTest, TheOnlyTextureLeftOutStaysOutWhileItChanges)
{
    // One texture more than the atlas holds, the last one drawn anew in every frame.
    std::size_t fit = Build().size();
    ASSERT_LT(fit, requests_.size());
    RenderPageGeometry::Clear();
    // The assertion above keeps fit below the length of the list, so this only cuts it and adds no
    // default-made request. The atlas was cleared so that it is made for this shorter list.
    requests_.resize(fit + 1);
    ASSERT_EQ(Build().size(), fit);
    const std::size_t atlases = RenderPageGeometry::GetAtlasBuildCount();
    for (int frame = 0; frame < 3; ++frame) {
        // The upload marks the texture as changed in each round, yet there is no room for it, so
        // it must neither get a cell nor set off a new atlas.
        Draw(requests_.back().Texture);
        EXPECT_EQ(Build().count(requests_.back().Texture), 0u);
    }
    EXPECT_EQ(RenderPageGeometry::GetAtlasBuildCount(), atlases);
}
} // namespace
