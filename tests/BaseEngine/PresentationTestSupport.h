/*
 * Lets a test run a Presentation without drawing and then check what it did as plain data. Tests
 * fill the page through Add, AddPie, Connect and Chain, and Build then makes the presentation and
 * attaches the fixture's recorder as its output. From then on each render call adds one entry to
 * Frames, with the camera read through the pointer given to Watch, so a later Build makes the
 * recorder follow the newest presentation. Names, Steps and Times turn element pointers and
 * microseconds into short texts that can be compared directly.
 */
#pragma once
// Shared by the presentation tests: an output that records frames instead of
// drawing them, access to the camera computations, and a fixture of small
// named pages (boxes, pie charts, connections, jumps, movements, data rows).
#include <gtest/gtest.h>

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/Layout3d.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/StructuralAnalysis.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "ModelTestShapes.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One frame as the output received it, with the camera of that moment.
struct RecordedFrame
{
    Page* page = nullptr;
    bool is2d = true;
    // Face and eye stay -1 for screen and video frames; only RenderVrFace passes on the values it
    // was given.
    int face = -1;
    int eye = -1;
    // From here down the defaults remain when no presentation is being watched at the time of the
    // call.
    double originX = 0.0;
    double rotate = 0.0;
    bool isStopped = true;
    int index = 0;
};

class RecordingOutput : public PresentationOutput
{
public:
    explicit RecordingOutput(const Presentation* presentation = nullptr) : presentation_(presentation) {}

    // The presentation is not owned: it must stay alive for every later render call, or be
    // replaced here first.
    void Watch(const Presentation* presentation) { presentation_ = presentation; }

    void RenderScreen(Page* page, bool is2d) override { record(page, is2d, -1, -1); }
    std::unique_ptr<std::uint8_t[]> RenderVideoFrame(Page* page, bool is2d, int width, int height, bool isWmv,
                                                     std::unique_ptr<std::uint8_t[]> reused) override
    {
        // The buffer handed in is only noted and then freed with the parameter; the result is a
        // new one each time.
        Reused.push_back(reused != nullptr);
        record(page, is2d, -1, -1);
        auto frame = std::make_unique<std::uint8_t[]>(4);
        // The frame is already recorded here, so the first buffer starts with 1 and the second
        // with 2; the cast wraps to 0 at 256 frames. The buffer has four bytes whatever the width
        // and height, so callers must not read it as a full picture.
        frame[0] = static_cast<std::uint8_t>(Frames.size());
        return frame;
    }
    void RenderVrFace(Page* page, bool is2d, int width, int height, std::uint8_t* frame, int face, int eye,
                      PresentationVrFaces& faces) override
    {
        // Neither the pixel buffer nor the faces object is written, so both stay as the caller
        // left them.
        record(page, is2d, face, eye);
    }
    // Gives the same key for every page and size until a test assigns another to Key.
    std::vector<std::uint64_t> VrFrameKey(Page*, bool, int, int) override { return Key; }

    std::vector<RecordedFrame> Frames;
    // Per video frame, whether a buffer was given to be reused.
    std::vector<bool> Reused;
    // What VrFrameKey gives.
    std::vector<std::uint64_t> Key;

private:
    void record(Page* page, bool is2d, int face, int eye)
    {
        RecordedFrame frame;
        frame.page = page;
        frame.is2d = is2d;
        frame.face = face;
        frame.eye = eye;
        if (presentation_)
        {
            frame.originX = presentation_->GetOriginX();
            frame.rotate = presentation_->GetRotate();
            frame.isStopped = presentation_->GetIsStopped();
            frame.index = presentation_->GetCurrentIndex();
        }
        Frames.push_back(frame);
    }

    const Presentation* presentation_;
};

class PresentationTestAccess
{
public:
    static std::array<double, 4> FindFocus(const Presentation& p, const std::vector<PageElement*>& elements)
    {
        return p.findFocus(elements);
    }
    static std::array<double, 3> FindLookAt(const Presentation& p, const std::vector<PageElement*>& elements)
    {
        return p.findLookAt(elements);
    }
    // The first eight arguments are fixed, so results differ by percent alone.
    static std::array<double, 5> TransitionFocus(double percent)
    {
        return Presentation::transitionFocus(0.0, 100.0, 0.0, 10.0, 1000.0, 1100.0, 500.0, 510.0, percent);
    }
};

class Layout3dTestAccess
{
public:
    static std::int32_t LayoutComponent(const StructuralAnalysis& analysis, std::int32_t rootZ3d)
    {
        return Layout3d::layoutComponent(analysis, rootZ3d);
    }
};

constexpr std::int64_t kSecond = 1000000;

// Small named pages of 100 by 100 boxes; names make step lists readable.
class PresentationFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        PrimaryWindow::SetDpiForTesting(192.0);
        page = modeltest::AddPage(book, "First");
    }
    // The DPI is a static setting, so a test that changed it would otherwise pass its value on to
    // later tests.
    void TearDown() override { PrimaryWindow::SetDpiForTesting(192.0); }

    // Without a page given, the element goes on the fixture's first page.
    PageElement* Add(const std::string& name, double x, double y, Page* on = nullptr, double w = 100.0,
                     double h = 100.0)
    {
        PageElement* e = modeltest::AddElement(on ? *on : *page, modeltest::Square(), x, y, w, h, name);
        names[e] = name;
        return e;
    }
    // A pie chart showing a new data source with these row values (none: no source).
    PageElement* AddPie(const std::string& name, double x, double y, std::vector<double> rows, bool withData = true)
    {
        PageElement* e = modeltest::AddElement(*page, modeltest::Pie(), x, y, 100.0, 100.0, name);
        names[e] = name;
        if (withData)
        {
            Data* data = book.AddData(std::make_unique<Data>(&book));
            // Row names count from zero: {3, 5} gives "Row 0" with 3 and "Row 1" with 5. An empty
            // list still leaves a source, only without rows, unlike withData false.
            for (size_t i = 0; i < rows.size(); ++i)
                data->AddRow("Row " + std::to_string(i), rows[i]);
            e->SetData(data);
            // The link is also entered on the data's side, so the pie can be found from its
            // source.
            data->PageElements.push_back(e);
        }
        return e;
    }
    // Connect(c, {a, b}) makes one connection with two branches, while two calls make two separate
    // connections.
    void Connect(PageElement* target, std::vector<PageElement*> sources) { target->AddConnectionFrom(sources, true); }
    // Named elements in a row from left to right, each connected into the next.
    std::vector<PageElement*> Chain(const std::vector<std::string>& chainNames)
    {
        std::vector<PageElement*> chain;
        for (const std::string& name : chainNames)
        {
            // The size is read before the push, so x runs 0, 300, 600, leaving gaps of 200 between
            // the boxes.
            chain.push_back(Add(name, 300.0 * static_cast<double>(chain.size()), 0));
            // The first element has no predecessor, and size() - 2 would wrap around for it.
            if (chain.size() > 1)
                Connect(chain.back(), {chain[chain.size() - 2]});
        }
        return chain;
    }
    // The book takes ownership, so the returned pointer must not be deleted and is valid only as
    // long as the book keeps it.
    Navigation* AddMovement(std::vector<PageElement*> elements, int transitionSeconds, int stopSeconds,
                            int dataRowIndex = -1)
    {
        Navigation* n = book.AddNavigation(std::make_unique<Navigation>(&book));
        n->SetPageElements(std::move(elements));
        n->SetTransitionSeconds(transitionSeconds);
        n->SetStopSeconds(stopSeconds);
        n->SetDataRowIndex(dataRowIndex);
        return n;
    }

    // An element that Add or AddPie did not register gets an empty name, which the lookup also
    // inserts into the map.
    std::string Names(const std::vector<PageElement*>& elements)
    {
        std::string text;
        for (PageElement* e : elements)
            text += (text.empty() ? "" : " ") + names[e];
        return text;
    }
    // Every step as "[names]", separated by spaces.
    std::string Steps(const Presentation& p)
    {
        std::string text;
        for (const Navigation* n : p.GetNavigations())
            text += (text.empty() ? "[" : " [") + Names(n->GetPageElements()) + "]";
        return text;
    }
    // Transition/stop seconds of every step as "t/s", separated by spaces.
    static std::string Times(const Presentation& p)
    {
        // Integer division drops fractions: 2500000 and 5000000 microseconds read as "2/5".
        std::string text;
        for (const Navigation* n : p.GetNavigations())
            text += (text.empty() ? "" : " ") + std::to_string(n->GetTransitionMicroSeconds() / kSecond) + "/" +
                    std::to_string(n->GetStopMicroSeconds() / kSecond);
        return text;
    }

    std::unique_ptr<Presentation> Build(bool all3d, bool autoNavigate = true, int transitionSeconds = 2,
                                        int stopSeconds = 5, std::vector<Page*> pages = {})
    {
        if (pages.empty())
            pages.push_back(page);
        auto p = Presentation::BuildPresentation(&book, pages, all3d, autoNavigate, 0, transitionSeconds, 0,
                                                 stopSeconds);
        // Watching starts before the output is attached, so even the first frame received carries
        // camera values.
        output.Watch(p.get());
        p->SetOutput(&output);
        return p;
    }

    // The presentation window's start: into the first stop by a real change.
    static void Start(Presentation& p)
    {
        // Moving first makes the second call a change from moving to stopped, whatever the state
        // was before.
        p.SetIsStopped(false);
        p.SetIsStopped(true);
    }

    // Declared first and so destroyed last, after the map and the records whose pointers refer to
    // its elements and pages.
    Book book;
    Page* page = nullptr;
    std::map<const PageElement*, std::string> names;
    RecordingOutput output;
};
