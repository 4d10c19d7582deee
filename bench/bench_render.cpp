// Frame time of the editor view at 1920x1080, rendered into an off-screen
// framebuffer (run under Xvfb; on this machine Mesa's llvmpipe).
//
// Pages:
//  - Flow: a decision flow like the first page of the built-in sample, 12
//    elements (circles, rounded rhombuses and squares, one with a two-line
//    text) joined by 14 connections, some labelled, one element selected.
//  - Large: the editor's limits, 1000 elements in a grid joined by 5000
//    branches (1000 connections of 5 branches), every tenth branch labelled,
//    seen whole (zoomed out) and at zoom 1 (a part of it).
// Each iteration draws one complete frame and waits for it (glFinish).
// Argument 1 is the program's way (the editor frame's batch: fewer switches
// between fills and lines, nothing drawn outside the view); argument 0 draws
// every primitive at once. Both use the kept tessellations.
// Counter fps = frames per second of wall time.
//
// Measured here (8 cores, lightly loaded; llvmpipe):
//   flow page            ~6 ms (165-175 fps)     every call at once ~10-11 ms
//   large page, whole    ~70-90 ms (11-14 fps)   at once ~76-92 ms
//   large page, zoom 1   ~22-23 ms (43-46 fps)   at once ~27-30 ms
// The first version (no kept tessellations, no batch) took ~9 ms, ~88-117 ms
// and ~52-55 ms. The whole large page is bound by the driver's smoothed-line
// work on about 125,000 line segments per frame, on the calling thread.
//
// Limit page (LimitPage.h), side by side with the batch drawn every frame
// (before: no kept geometry, no kept frame). 3 alternating runs each, 8
// shared cores, load 2.5-4; min / median / max, wall time:
//   whole, unchanged view     2.4 / 2.8 / 3.0 ms   before 73 / 84 / 108 ms  (30x)
//   zoom 1, unchanged view    2.4 / 2.8 / 3.2 ms   before 13.1 / 15.0 / 18.2 (5.4x)
//   whole, panning          25.5 / 29.5 / 53 ms    (2.8x at the median)
//   zoom 1, panning          7.6 / 8.4 / 13.3 ms   (1.8x at the median)
// An unchanged view copies the frame drawn last (the editor redraws
// continuously); a pan draws the kept geometry. Earlier, on an idle machine,
// the kept geometry alone: whole 24 ms against 54-63 ms, zoom 1 7 ms against
// 12.6-13.9 ms. Whole, most of a drawn frame is the driver's per-segment work
// for about 43,000 smoothed line segments on the calling thread.
//
// Program: the limit page written by the tests (MakeLimitPageBook), opened
// with File > Open in the real main window, at the smallest zoom (0.2) and
// panned to the top left, the mouse sent to the editor's view as Qt events:
// hover (the hovered element changes every frame) and drag (an element moved
// 4 pixels back and forth). At the program's display metrics (96 DPI screen,
// pixel scale 0.75) the page is 1.5 times as large in page units as the one
// drawn off-screen above, and its element textures are 256 by 256: more than
// the atlas holds. Counter atlases = atlases made anew in the timed frames.
// Figures in bench/README.md.
//
// Counters: builds (kept geometry built in the timed frames), copies (kept
// frames drawn).

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BaseEngine/Book.h"
#include "BaseEngine/BookFile.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/LimitDocuments.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/FileCommands.h"
#include "InterfaceEngine/Shell/MenuCommands.h"
#include "InterfaceEngine/Shell/OpenGlView.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/FileDialog.h"
#include "Platform/Settings.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderBatch.h"
#include "RenderEngine/RenderEngine.h"
#include "RenderEngine/RenderPageGeometry.h"

#include "LimitPage.h"

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::unique_ptr<OpenGlContext> gContext;

std::unique_ptr<PageElementFormat> gradientFormat(double hue)
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(GradientStyle::LINEAR_DOWN,
                                                           std::make_unique<TalvermindColor>(hue, 0.72, 0.72, 255),
                                                           std::make_unique<TalvermindColor>(hue, 0.24, 0.96, 255));
    format->TheAlignment = PageElementAlignment::CENTER;
    return format;
}

PageElement* addElement(Page* page, const char* shape, double x, double y, double width, double height,
                        const std::string& text, double hue)
{
    Element* element = StandardElementLibrary::Instance().GetElementByName(shape);
    auto pageElement = std::make_unique<PageElement>(element, x, y, width, height, gradientFormat(hue), text, page,
                                                     true);
    PageElement* added = pageElement.get();
    added->ComputeArea();
    page->PageElements.push_back(std::move(pageElement));
    return added;
}

struct FlowPage
{
    std::unique_ptr<Book> TheBook = std::make_unique<Book>();
    Page* ThePage = TheBook->AddPage(std::make_unique<Page>(TheBook.get()));

    FlowPage()
    {
        const char* shapes[] = {"Circle", "RoundRhombus", "Square", "RoundRhombus", "Square", "Circle",
                                "Square", "RoundRhombus", "Square", "Circle", "Square", "Circle"};
        const char* texts[] = {"Free time", "Sunny?", "Go out", "Friends\nnearby?", "Read a book", "Cinema",
                               "Call them", "Hungry?", "Cook", "Sport", "Walk", "Sleep"};
        std::vector<PageElement*> elements;
        for (int i = 0; i < 12; ++i) {
            const double x = 120.0 + (i % 4) * 440.0;
            const double y = 120.0 + (i / 4) * 320.0;
            elements.push_back(addElement(ThePage, shapes[i], x, y, 220.0, 140.0, texts[i], 0.08 * i));
        }
        const int links[][2] = {{0, 1}, {1, 2}, {1, 4}, {2, 3}, {3, 6},  {3, 5},  {4, 7},
                                {7, 8}, {7, 9}, {5, 10}, {6, 10}, {8, 11}, {9, 11}, {10, 11}};
        int n = 0;
        for (const auto& link : links) {
            HyperConnection* connection = elements[link[1]]->AddConnectionFrom({elements[link[0]]}, true);
            if (n++ % 3 == 0)
                connection->Branches.front()->SetLabelText(n % 2 ? "Yes" : "No", true);
        }
        ThePage->SortPageElements();
        elements[1]->SetIsSelected(true);
        elements[2]->SetIsHovered(true);
    }
};

struct LargePage
{
    std::unique_ptr<Book> TheBook = std::make_unique<Book>();
    Page* ThePage = TheBook->AddPage(std::make_unique<Page>(TheBook.get()));
    static constexpr int kColumns = 40;
    static constexpr int kRows = 25;
    static constexpr double kSpacingX = 160.0;
    static constexpr double kSpacingY = 120.0;

    LargePage()
    {
        const char* shapes[] = {"Square", "Circle", "RoundRhombus", "RoundSquare", "Rhombus"};
        std::vector<PageElement*> elements;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const double x = (i % kColumns) * kSpacingX;
            const double y = (i / kColumns) * kSpacingY;
            elements.push_back(
                addElement(ThePage, shapes[i % 5], x, y, 100.0, 60.0, "E" + std::to_string(i), 0.1 * (i % 10)));
        }
        // Each element is the target of one connection from 5 neighbours.
        const int offsets[] = {-1, 1, -kColumns, kColumns, kColumns + 1};
        int branches = 0;
        for (int i = 0; i < kColumns * kRows; ++i) {
            std::vector<PageElement*> sources;
            for (int offset : offsets) {
                const int j = (i + offset + kColumns * kRows) % (kColumns * kRows);
                sources.push_back(elements[j]);
            }
            HyperConnection* connection = elements[i]->AddConnectionFrom(sources, true);
            for (auto& branch : connection->Branches)
                if (branches++ % 10 == 0)
                    branch->SetLabelText("L", true);
        }
        ThePage->SortPageElements();
        std::fprintf(stderr, "large page: %zu elements, %d branches\n", ThePage->PageElements.size(), branches);
    }
    double Right() const { return kColumns * kSpacingX; }
};

void renderFrame(Page* page, double left, double right, double bottom, double top)
{
    RenderEngine::RenderPage(page, left, right, bottom, top, gContext.get(), false, 73.0f, 73.0f, 73.0f, 1.0f);
    glFinish();
}

// Argument 1: the editor frame's batch (the program's way); 0: every call
// drawn at once.
void runFrames(benchmark::State& state, Page* page, double left, double right, double bottom, double top)
{
    RenderBatch::SetEnabled(state.range(0) != 0);
    // The first frame of a page also draws its label textures: not timed.
    renderFrame(page, left, right, bottom, top);
    const std::size_t builds = RenderPageGeometry::GetBuildCount();
    const std::size_t copies = RenderPageGeometry::GetKeptFrameDrawCount();
    for (auto _ : state)
        renderFrame(page, left, right, bottom, top);
    RenderBatch::SetEnabled(true);
    state.counters["builds"] = static_cast<double>(RenderPageGeometry::GetBuildCount() - builds);
    state.counters["copies"] = static_cast<double>(RenderPageGeometry::GetKeptFrameDrawCount() - copies);
    state.counters["commands"] = static_cast<double>(RenderPageGeometry::GetCommandCount());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FlowPage(benchmark::State& state)
{
    static FlowPage flow;
    runFrames(state, flow.ThePage, 0.0, kWidth, 0.0, kHeight);
}

LargePage& largePage()
{
    static LargePage large;
    return large;
}

void BM_LargePageWhole(benchmark::State& state)
{
    LargePage& large = largePage();
    const double right = large.Right();
    runFrames(state, large.ThePage, -20.0, right, -20.0, -20.0 + (right + 20.0) * kHeight / kWidth);
}

void BM_LargePageZoomOne(benchmark::State& state)
{
    runFrames(state, largePage().ThePage, 0.0, kWidth, 0.0, kHeight);
}

// The limit page of LimitPage.h (1000 elements, ten of them folders, 5000
// branches, 1000 labels): whole (zoomed out) and at zoom 1 around its middle.
benchpage::LimitPage& limitPage()
{
    static benchpage::LimitPage page;
    return page;
}

void limitPageWhole(double& left, double& right, double& bottom, double& top)
{
    const double width = benchpage::kColumns * benchpage::kSpacingX + 200.0;
    left = -100.0;
    right = left + width;
    bottom = -100.0;
    top = bottom + width * kHeight / kWidth;
}

void BM_LimitPageWhole(benchmark::State& state)
{
    double left, right, bottom, top;
    limitPageWhole(left, right, bottom, top);
    runFrames(state, limitPage().page, left, right, bottom, top);
}

void BM_LimitPageZoomOne(benchmark::State& state)
{
    runFrames(state, limitPage().page, 3000.0, 3000.0 + kWidth, 2000.0, 2000.0 + kHeight);
}

// The view moved by a pixel every frame (a pan): the kept geometry is drawn
// each frame, no frame is copied.
void runPanning(benchmark::State& state, double left, double right, double bottom, double top)
{
    Page* page = limitPage().page;
    const double pixel = (right - left) / kWidth;
    RenderBatch::SetEnabled(state.range(0) != 0);
    renderFrame(page, left, right, bottom, top);
    const std::size_t builds = RenderPageGeometry::GetBuildCount();
    const std::size_t copies = RenderPageGeometry::GetKeptFrameDrawCount();
    double shift = pixel;
    for (auto _ : state) {
        renderFrame(page, left + shift, right + shift, bottom, top);
        shift = shift > 0.0 ? 0.0 : pixel;
    }
    RenderBatch::SetEnabled(true);
    state.counters["builds"] = static_cast<double>(RenderPageGeometry::GetBuildCount() - builds);
    state.counters["copies"] = static_cast<double>(RenderPageGeometry::GetKeptFrameDrawCount() - copies);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LimitPageWholePanning(benchmark::State& state)
{
    double left, right, bottom, top;
    limitPageWhole(left, right, bottom, top);
    runPanning(state, left, right, bottom, top);
}

void BM_LimitPageZoomOnePanning(benchmark::State& state)
{
    runPanning(state, 3000.0, 3000.0 + kWidth, 2000.0, 2000.0 + kHeight);
}

// Zoom 1 while an element is dragged: it moves every frame, so what the page
// shows changes every frame.
void BM_LimitPageZoomOneMoving(benchmark::State& state)
{
    Page* page = limitPage().page;
    PageElement* moved = page->PageElements.back().get();
    RenderBatch::SetEnabled(state.range(0) != 0);
    double step = 1.0;
    renderFrame(page, 3000.0, 3000.0 + kWidth, 2000.0, 2000.0 + kHeight);
    for (auto _ : state) {
        moved->MoveTo(moved->GetX() + step, moved->GetY());
        step = -step;
        renderFrame(page, 3000.0, 3000.0 + kWidth, 2000.0, 2000.0 + kHeight);
    }
    RenderBatch::SetEnabled(true);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit page as the program shows it: the real main window with its
// OpenGL view (the program's display metrics), the page written by the
// tests' MakeLimitPageBook and opened with File > Open, wheeled out to the
// smallest zoom (0.2) and panned to the top left. The mouse reaches the
// editor as the view's Qt events, and each frame is the main loop's
// (InteractionEngine::Render, finished). The window is made by the first of
// these benchmarks, after the off-screen ones (registered last).
std::unique_ptr<QTemporaryDir> gFolder;
std::string gLimitPagePath;
OpenGlView* gView = nullptr;

OpenGlView* findView()
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (auto* view = dynamic_cast<OpenGlView*>(window))
            return view;
    return nullptr;
}

// The frame the main loop draws next, finished.
void drawProgramFrame()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    InteractionEngine::Render();
    glFinish();
}

bool openProgramPage()
{
    if (gView)
        return true;
    // The kept geometry of the off-screen frames is freed in their context,
    // so that the window's context may keep its own.
    gContext->MakeCurrent();
    RenderPageGeometry::Clear();
    gContext->DoneCurrent();
    MessageBox::SetAnswerer([](QWidget*, const std::string&, const std::string& caption, unsigned) {
        return caption == "Sample Talvermind book" ? MessageBox::ID_NO : MessageBox::ID_YES;
    });
    Images::Initialize();
    PrimaryWindow::Lunch();
    FileDialog::SetAnswerer(
        [](QWidget*, const FileDialog::Request&) { return std::optional<std::string>(gLimitPagePath); });
    OnOpenMenuClick(nullptr);
    FileDialog::SetAnswerer({});
    drawProgramFrame();
    while (InteractionEngine::GetZoom() > InteractionEngine::MinimumZoom) {
        OnZoomOutMenuClick(nullptr);
        drawProgramFrame();
    }
    OnPanToTopLeftMenuClick(nullptr);
    drawProgramFrame();
    gView = findView();
    return gView && InteractionEngine::GetBook()->GetFileName() == gLimitPagePath;
}

// Where the centre of the element lies in the view (Qt's coordinates).
QPointF viewCentre(const PageElement* element)
{
    const auto [x, y] = InteractionEngine::PageToView(element->GetX() + element->GetWidth() / 2,
                                                      element->GetY() + element->GetHeight() / 2);
    return QPointF(x, PrimaryWindow::GetRenderHeight() - y);
}

// A mouse event as the view receives it.
void sendMouse(QEvent::Type type, const QPointF& local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, gView->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(gView, &event);
}

void programCounters(benchmark::State& state, std::size_t builds, std::size_t atlases, std::size_t patched)
{
    state.counters["patched"] = static_cast<double>(RenderPageGeometry::GetChangedFrameDrawCount() - patched);
    state.counters["builds"] = static_cast<double>(RenderPageGeometry::GetBuildCount() - builds);
    state.counters["atlases"] = static_cast<double>(RenderPageGeometry::GetAtlasBuildCount() - atlases);
    state.counters["zoom"] = InteractionEngine::GetZoom();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The mouse moves between two elements: the hover changes every frame, so
// the page's geometry is built again each frame.
void BM_ProgramLimitPageHover(benchmark::State& state)
{
    if (!openProgramPage()) {
        state.SkipWithError("the limit page did not open in the window");
        return;
    }
    Page* page = InteractionEngine::GetPage();
    const QPointF first = viewCentre(page->PageElements[page->PageElements.size() / 3].get());
    const QPointF second = viewCentre(page->PageElements[page->PageElements.size() / 2].get());
    sendMouse(QEvent::MouseMove, second, Qt::NoButton, Qt::NoButton);
    drawProgramFrame();
    const std::size_t builds = RenderPageGeometry::GetBuildCount();
    const std::size_t atlases = RenderPageGeometry::GetAtlasBuildCount();
    const std::size_t patched = RenderPageGeometry::GetChangedFrameDrawCount();
    bool onFirst = false;
    for (auto _ : state) {
        onFirst = !onFirst;
        sendMouse(QEvent::MouseMove, onFirst ? first : second, Qt::NoButton, Qt::NoButton);
        drawProgramFrame();
    }
    programCounters(state, builds, atlases, patched);
}

// An element dragged back and forth by 4 pixels: it moves every frame, and
// its connections are routed again.
void BM_ProgramLimitPageDrag(benchmark::State& state)
{
    if (!openProgramPage()) {
        state.SkipWithError("the limit page did not open in the window");
        return;
    }
    Page* page = InteractionEngine::GetPage();
    const QPointF grip = viewCentre(page->PageElements[page->PageElements.size() / 2].get());
    sendMouse(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    sendMouse(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    drawProgramFrame();
    const std::size_t builds = RenderPageGeometry::GetBuildCount();
    const std::size_t atlases = RenderPageGeometry::GetAtlasBuildCount();
    const std::size_t patched = RenderPageGeometry::GetChangedFrameDrawCount();
    double dx = 0.0;
    for (auto _ : state) {
        dx = dx > 0.0 ? 0.0 : 4.0;
        sendMouse(QEvent::MouseMove, grip + QPointF(dx, 0.0), Qt::NoButton, Qt::LeftButton);
        drawProgramFrame();
    }
    programCounters(state, builds, atlases, patched);
    sendMouse(QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    drawProgramFrame();
}

void BM_EmptyFrame(benchmark::State& state)
{
    runFrames(state, nullptr, 0.0, kWidth, 0.0, kHeight);
}
} // namespace

BENCHMARK(BM_EmptyFrame)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowPage)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePageWhole)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePageZoomOne)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitPageWhole)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitPageZoomOne)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitPageWholePanning)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitPageZoomOnePanning)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitPageZoomOneMoving)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramLimitPageHover)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramLimitPageDrag)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // As the program: Qt does not scale the windows a second time.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    gFolder = std::make_unique<QTemporaryDir>();
    Settings::SetFolder(QDir(gFolder->path()).filePath(QStringLiteral("settings")).toStdString());
    // Written as the tests write it (before the display metrics are read),
    // 575,618 bytes.
    gLimitPagePath = QDir(gFolder->path()).filePath(QStringLiteral("limit-page.tbx")).toStdString();
    std::ofstream(gLimitPagePath, std::ios::binary) << BookFile::WriteDocument(*limitdocuments::MakeLimitPageBook());
    gContext = OpenGlContext::CreateOffscreen(kWidth, kHeight);
    if (!gContext || !OpenGlContext::InitialiseGlew()) {
        std::fprintf(stderr, "no OpenGL context: run under Xvfb\n");
        return 1;
    }
    // The editor context's state.
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    PrimaryWindow::SetPixelScale();
    PrimaryWindow::SetLayoutMetrics();
    std::fprintf(stderr, "%s, pixel scale %.3f\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                 PrimaryWindow::GetPixelScale());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gView)
        PrimaryWindow::Destroy();
    MessageBox::SetAnswerer({});
    gContext.reset();
    gFolder.reset();
    return 0;
}
