// The editor frame's batch reorders fills and lines only where they cannot
// share a pixel, and the tessellation cache keeps the tessellator's output:
// the picture is the same as drawing every call at once.
#include "RenderEngine/RenderTestSupport.h"

#include "BaseEngine/DragConnector.h"
#include "InteractionEngine/InteractionEngine.h"
#include "RenderEngine/RenderBatch.h"
#include "RenderEngine/RenderTessellation.h"

using namespace rendertest;

namespace
{
// Holds what the tests share: Frame draws page_ once in the chosen mode, ExpectSamePicture
// compares the two modes over several views, and BuildBusyPage fills the page. The last two tests
// use RenderTessellation directly instead.
class RenderBatchTest : public RenderFixture
{
protected:
    void TearDown() override
    {
        // The switch is static and Frame changes it, so batching is turned back on here, even
        // after a failed assertion, before another test can inherit the wrong mode.
        RenderBatch::SetEnabled(true);
        RenderFixture::TearDown();
    }

    // The mode is set on every call, so the result never depends on which mode the previous frame
    // used. Nothing but the switch differs between two calls with the same view.
    std::vector<Rgba> Frame(bool batched, double left, double right, double bottom, double top)
    {
        RenderBatch::SetEnabled(batched);
        RenderEngine::RenderPage(page_, left, right, bottom, top, context_.get(), false, 30.0f, 40.0f, 50.0f, 1.0f);
        return ReadPixels(0, 0, kSize, kSize);
    }

    // Every pixel the same, batched or not, in several views at zoom 1 and
    // above; zoomed out (less detail when batched) at most 1 % of the pixels
    // more than 8 levels apart.
    void ExpectSamePicture()
    {
        const double views[][4] = {{0, 200, 0, 200}, {-30, 370, -30, 370}, {40, 140, 60, 160}, {0, 120, 0, 120}};
        for (const auto& view : views) {
            const std::vector<Rgba> direct = Frame(false, view[0], view[1], view[2], view[3]);
            const std::vector<Rgba> batched = Frame(true, view[0], view[1], view[2], view[3]);
            // Comparing only the horizontal span with kSize is enough because each view is square.
            // The strict comparison keeps a view exactly kSize wide under the exact-match rule.
            const bool zoomedOut = view[1] - view[0] > kSize;
            const int levels = zoomedOut ? 8 : 0;
            int different = 0;
            // A pixel counts once however many of its channels differ, so the total can be held
            // against a share of the kSize * kSize pixels.
            for (std::size_t i = 0; i < direct.size(); ++i)
                if (std::abs(direct[i].R - batched[i].R) > levels || std::abs(direct[i].G - batched[i].G) > levels ||
                    std::abs(direct[i].B - batched[i].B) > levels || std::abs(direct[i].A - batched[i].A) > levels)
                    ++different;
            EXPECT_LE(different, zoomedOut ? kSize * kSize / 100 : 0) << "view " << view[0] << ".." << view[1];
        }
    }

    // A busy page: overlapping and nested shapes, a folder, marks, crossing
    // connections with several branches, labels and arrows.
    void BuildBusyPage()
    {
        const TalvermindColor colors[] = {TalvermindColor(0.0, 0.8, 0.8, 255), TalvermindColor(0.3, 0.7, 0.9, 255),
                                          TalvermindColor(0.6, 0.6, 0.7, 255)};
        AddElement("E17", 10, 10, 180, 120, colors[0], "Folder");
        PageElement* a = AddElement("Circle", 20, 20, 50, 50, colors[1], "A");
        PageElement* b = AddElement("RoundRhombus", 55, 40, 60, 40, colors[2], "B");
        PageElement* c = AddElement("Square", 130, 140, 50, 40, colors[1], "C");
        PageElement* d = AddElement("E13", 120, 30, 60, 50, colors[0], "D");
        PageElement* e = AddElement("RoundSquare", 20, 150, 60, 35, colors[2], "E");
        page_->SortPageElements();
        // The branch indices here and below rely on this connection being made from three
        // elements: 1 gets the label and 2 is hovered.
        c->AddConnectionFrom({a, b, d}, true)->Branches[1]->SetLabelText("yes", true);
        e->AddConnectionFrom({b}, true)->Branches[0]->SetLabelText("no", true);
        a->AddConnectionFrom({d}, true);
        b->SetIsSelected(true);
        d->SetIsHovered(true);
        page_->SetHoveredBranch(c->GetInConnections()[0]->Branches[2].get());
    }
};

TEST_F(RenderBatchTest, BusyPageIsTheSameBatchedOrNot)
{
    BuildBusyPage();
    ExpectSamePicture();
}

TEST_F(RenderBatchTest, BlackBordersPageWithABackgroundIsTheSameBatchedOrNot)
{
    BuildBusyPage();
    page_->SetIsBlackBordersAndConnections(true);
    page_->SetEditorAnd2dBackgroundColor(std::make_unique<TalvermindColor>(0.1, 0.2, 0.9, 255));
    // Which element ends up last depends on the sorting in BuildBusyPage, and it may have no
    // incoming connection. The check avoids indexing an empty list; in that case no branch is
    // selected.
    page_->SetSelectedBranch(page_->PageElements.back()->GetInConnections().empty()
                                 ? nullptr
                                 : page_->PageElements.back()->GetInConnections()[0]->Branches[0].get());
    ExpectSamePicture();
}

TEST_F(RenderBatchTest, DragHandlesAreTheSameBatchedOrNot)
{
    InteractionEngine::Initialize(kSize, kSize);
    InteractionEngine::OnOpenGlContextReady();
    // The engine's page replaces the fixture's before elements are added, so that the helpers fill
    // and Frame draws the same page UpdateDragConnectors works on.
    page_ = InteractionEngine::GetPage();
    PageElement* element = AddElement("Square", 70, 70, 50, 50, TalvermindColor(0.3, 0.7, 0.9, 255), "H");
    AddElement("Circle", 110, 80, 40, 40, TalvermindColor(0.0, 0.7, 0.9, 255), "O");
    element->SetIsSelected(true);
    // Runs after the selection is set, since the handles under test are those of the selected
    // element.
    InteractionEngine::UpdateDragConnectors();
    ExpectSamePicture();
    // Comes after the last Frame call, because page_ was taken from the engine.
    InteractionEngine::ClearMemory();
}

TEST_F(RenderBatchTest, TessellationIsKeptWhileThePolygonIsDrawn)
{
    UsePageView();
    // Nothing drawn for three frames: whatever earlier tests left is gone.
    for (int i = 0; i < 3; ++i)
        RenderTessellation::AdvanceFrame();
    const std::size_t before = RenderTessellation::GetCachedPolygonCount();
    // Stops the test if the cache isn't empty, since the counts of 1 and 0 expected at the end are
    // absolute.
    ASSERT_EQ(before, 0u);
    const Polygon triangle = {10.0, 10.0, 190.0, 10.0, 10.0, 190.0};
    // The first three components are not red, green and blue: 0, 1, 1 is read back as kRed below.
    const TalvermindColor color(0.0, 1.0, 1.0, 255);
    RenderEngine::RenderPolygonWithColor(triangle, color);
    RenderEngine::RenderPolygonWithColor(triangle, color);
    // Two draws of equal coordinates add one entry, so the second draw reused the first result.
    EXPECT_EQ(RenderTessellation::GetCachedPolygonCount(), before + 1);
    // A moved polygon is tessellated anew.
    RenderEngine::RenderPolygonWithColor({11.0, 10.0, 190.0, 10.0, 10.0, 190.0}, color);
    EXPECT_EQ(RenderTessellation::GetCachedPolygonCount(), before + 2);
    // In page coordinates the point lies well inside both triangles: x + y is 100 there and 200
    // along the slanted edge.
    EXPECT_TRUE(Near(ReadPixel(50, 50), kRed, 0));

    // Polygons not drawn in two frames are forgotten.
    RenderTessellation::AdvanceFrame();
    RenderEngine::RenderPolygonWithColor(triangle, color);
    RenderTessellation::AdvanceFrame();
    RenderTessellation::AdvanceFrame();
    // The moved polygon has now missed two whole frames and is gone. The first triangle was drawn
    // again after the first advance, so it has missed only one; the next advance makes it two.
    EXPECT_EQ(RenderTessellation::GetCachedPolygonCount(), 1u);
    RenderTessellation::AdvanceFrame();
    EXPECT_EQ(RenderTessellation::GetCachedPolygonCount(), 0u);
}

TEST_F(RenderBatchTest, PiecesIndexTheVerticesInTheTessellatorsOrder)
{
    // A concave "L" of six corners: four triangles, every index valid.
    const std::vector<VertexCoordinates> l = {{{0, 0, 0}}, {{100, 0, 0}}, {{100, 30, 0}},
                                               {{30, 30, 0}}, {{30, 100, 0}}, {{0, 100, 0}}};
    const TessellatedPolygon& pieces = RenderTessellation::Tessellate(l);
    ASSERT_EQ(pieces.Modes.size(), pieces.Counts.size());
    std::size_t total = 0;
    std::size_t triangles = 0;
    for (std::size_t p = 0; p < pieces.Modes.size(); ++p) {
        total += pieces.Counts[p];
        // Separate triangles take three indices each, while a strip or fan of n indices gives n -
        // 2. A single fan over all six corners would thus count as 4, the same as two lists of six
        // indices.
        triangles += pieces.Modes[p] == GL_TRIANGLES ? pieces.Counts[p] / 3 : pieces.Counts[p] - 2;
    }
    // The pieces share one index list, so their counts must add up to its length with nothing left
    // over.
    EXPECT_EQ(total, pieces.Indices.size());
    EXPECT_EQ(triangles, 4u);
    for (unsigned int index : pieces.Indices)
        EXPECT_LT(index, l.size());
    // Two points enclose no area, so the result must have no pieces at all.
    const std::vector<VertexCoordinates> line = {{{0, 0, 0}}, {{100, 0, 0}}};
    EXPECT_TRUE(RenderTessellation::Tessellate(line).Modes.empty());
}
} // namespace
