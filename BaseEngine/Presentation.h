#pragma once
// One animation being played: the ordered steps, the current step and phase
// (a stop at a step, or the transition to the next one) with its progress,
// the data rows that pie charts show meanwhile, the 2D and 3D camera, the
// output size and the output mode (screen, video frames, or VR 360 cube
// faces).
//
// Built by BuildPresentation (automatic order or the book's movements),
// configured by the window that plays it (SetWmv, then SetVr or SetVideo,
// then SetSize), started with SetIsStopped(false) then SetIsStopped(true),
// and driven by TimeElapsed: in real time by the presentation window, in
// steps of 16,666 microseconds by the video generation. Every advance ends in
// one or more rendered frames. The owner calls Close() before it frees the
// presentation.
//
// Ownership: the steps of an automatic animation belong to the presentation;
// user-defined movements stay with the book (the book must outlive the
// presentation, and nothing may edit it meanwhile). The last video frame, the
// stereo VR frame being assembled and the VR cube faces belong to the
// presentation.
//
// Frames go through a PresentationOutput; without one set, through the render
// engine (which needs the OpenGL context of the window that plays).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Book;
class Navigation;
class Page;
class PageElement;

// The six cube faces of one eye of a VR 360 frame, filled and released by
// the VR read-back.
using PresentationVrFaces = std::array<std::unique_ptr<std::uint8_t[]>, 6>;

// Where a presentation's frames go. The default sends them to the render
// engine; tests and tools may put their own in its place.
class PresentationOutput
{
public:
    virtual ~PresentationOutput() = default;
    // One frame on screen (the presentation window's buffers are swapped).
    virtual void RenderScreen(Page* page, bool is2d) = 0;
    // One video frame as a buffer of width x height BGRA pixels (bottom row
    // first for WMV, top row first otherwise): reused, a buffer of that size
    // that is free (or null), may be filled instead of a new one.
    virtual std::unique_ptr<std::uint8_t[]> RenderVideoFrame(Page* page, bool is2d, int width, int height,
                                                             bool isWmv, std::unique_ptr<std::uint8_t[]> reused) = 0;
    // One cube face of one eye; after face 5 the eye's band of the stereo
    // frame (2 x width by 2 x height pixels) is filled from the six faces.
    virtual void RenderVrFace(Page* page, bool is2d, int width, int height, std::uint8_t* frame, int face,
                              int eye, PresentationVrFaces& faces) = 0;
    // What decides the pixels of a VR frame of faces width x height made now:
    // frames of one non-empty key are the same. Empty when unknown: every
    // frame is then made.
    virtual std::vector<std::uint64_t> VrFrameKey(Page* page, bool is2d, int width, int height)
    {
        (void)page;
        (void)is2d;
        (void)width;
        (void)height;
        return {};
    }
};

class Presentation
{
public:
    Presentation();
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    // The animation of the chosen pages of a book, in their order: the book's
    // movements whose first element lies on one of the pages (autoNavigate
    // false), or steps derived from the structure of each page, in 2D or,
    // with all3d, after laying the pages out in space. The transition time is
    // that of every automatic step but the first of each page; the stop time
    // is the default of automatic steps.
    static std::unique_ptr<Presentation> BuildPresentation(Book* book, const std::vector<Page*>& pages, bool all3d,
                                                           bool autoNavigate, int transitionMinutes,
                                                           int transitionSeconds, int stopMinutes, int stopSeconds);

    // Appends a step that stays with its owner (a movement of the book).
    void AddNavigation(Navigation* navigation);
    // Appends a step that the presentation owns (an automatic step).
    void AddNavigation(std::unique_ptr<Navigation> navigation);
    const std::vector<Navigation*>& GetNavigations() const { return orderedNavigations_; }

    // Advances the animation by the elapsed time, carrying what is left over
    // into the following phases, and renders. While paused nothing happens
    // (but an unfinished VR frame still gets its next face).
    void TimeElapsed(std::int64_t microSeconds);
    // Renders the frame where the animation stands again, advancing nothing,
    // paused or not (a window that was hidden shows it again). Screen output
    // only: a video or VR frame is never made twice.
    void RenderCurrentFrame();
    // Pauses or resumes (the Enter key).
    void StopResumeKeyPressed();
    bool IsReallyStopped() const { return isReallyStoped_; }
    // Switches the phase: sets the data rows the pie charts show, redraws the
    // chart of the step's element, and in 2D renders one frame (a stop with
    // the elements at rest: no flip, no fade).
    void SetIsStopped(bool isStopped);

    // Read by the pie chart while it draws.
    bool GetIsStopped() const { return isStopped_; }
    double GetTransitionPercent() const { return transitionPercent_; }
    int GetStopDataRowIndex() const { return stopDataRowIndex_; }
    int GetTransitionFromDataRowIndex() const { return transitionFromDataRowIndex_; }
    int GetTransitionToDataRowIndex() const { return transitionToDataRowIndex_; }

    int GetCurrentIndex() const { return currentIndex_; }
    double GetStopPercent() const { return stopPercent_; }
    // Every step has been played.
    bool IsEnded() const;
    // The sum of every step's stop and transition lengths (the first step's
    // transition included).
    std::int64_t TotalMicroSeconds() const;

    // The output size in pixels (for VR 360 the size of one cube face). With
    // VR already set, also makes the stereo frame of 2 x width by 2 x height.
    void SetSize(double width, double height);
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    // width / height; 1 while no usable size is set.
    double GetAspectRatio() const;

    void SetIs2dRender(bool is2dRender) { is2dRender_ = is2dRender; }
    bool GetIs2dRender() const { return is2dRender_; }
    void SetIsAutoNavigation(bool isAutoNavigation) { isAutoNavigation_ = isAutoNavigation; }
    bool GetIsAutoNavigation() const { return isAutoNavigation_; }
    void SetVideo() { isVideo_ = true; }
    bool IsVideo() const { return isVideo_; }
    void SetVr() { isVr_ = true; }
    bool IsVr() const { return isVr_; }
    void SetWmv() { isWmv_ = true; }
    bool IsWmv() const { return isWmv_; }
    // The last render completed all twelve faces of a VR frame.
    bool IsVrFrameComplete() const { return isVrFrameComplete_; }
    // The last complete VR frame was not made: it is the frame before it
    // again (nothing about the frame changed), and the last buffer does not
    // hold it when it was taken since.
    bool IsVrFrameRepeated() const { return isVrFrameRepeated_; }
    int GetVrFace() const { return vrFace_; }
    int GetVrEye() const { return vrEye_; }

    // The last finished frame (video) or the stereo frame (VR), still owned
    // by the presentation; null before the first.
    const std::uint8_t* GetLastBuffer() const { return lastBuffer_.get(); }
    std::uint8_t* GetLastBuffer() { return lastBuffer_.get(); }
    void SetLastBuffer(std::unique_ptr<std::uint8_t[]> buffer);
    // Hands the last frame over and keeps replacement (or nothing) in its
    // place: null, or a buffer of the frames' size, which the next video
    // frame may be drawn into.
    std::unique_ptr<std::uint8_t[]> TakeLastBuffer(std::unique_ptr<std::uint8_t[]> replacement)
    {
        lastBuffer_.swap(replacement);
        return replacement;
    }

    // The camera as last computed: the 2D window and flip angle, the 3D eye.
    double GetOriginX() const { return originX_; }
    double GetOriginY() const { return originY_; }
    double GetTopRightX() const { return topRightX_; }
    double GetTopRightY() const { return topRightY_; }
    double GetRotate() const { return rotate_; }
    double GetLookAtDistance() const { return lookAtDistance_; }
    double GetLookAtTetha() const { return lookAtTetha_; }
    double GetLookAtZ() const { return lookAtZ_; }

    // Where frames go (not owned); null: the render engine.
    void SetOutput(PresentationOutput* output) { output_ = output; }

    // Gives every pie chart of the steps its normal (editor) chart back.
    void Close();
    // Frees the owned steps, the remembered cameras and the frame buffers.
    void ClearMemory();

private:
    friend class PresentationTestAccess;

    // ---- Camera (PresentationCamera.cpp) ----
    // The camera of the current step and phase, handed to the render engine,
    // then one frame.
    void updateCamera();
    // The 2D window (origin x, origin y, top-right x, top-right y) that frames
    // the elements at the output's aspect ratio.
    std::array<double, 4> findFocus(const std::vector<PageElement*>& pageElements) const;
    // The 3D camera (distance, angle, height) that looks at the first element.
    std::array<double, 3> findLookAt(const std::vector<PageElement*>& pageElements) const;
    // The window between two windows at percent, and the flip angle
    // (origin x, origin y, top-right x, top-right y, rotate).
    static std::array<double, 5> transitionFocus(double startOriginX, double endOriginX, double startOriginY,
                                                 double endOriginY, double startTopRightX, double endTopRightX,
                                                 double startTopRightY, double endTopRightY, double percent);
    void updateOrthoParams();
    void updateLookAtParams();

    // ---- Playback ----
    // The step a phase is about: the current one in a stop, the next one in a
    // transition, the last one past the end; null without steps.
    Navigation* stepOfPhase() const;
    // The page of a step's first element; null for none.
    static Page* pageOfStep(const Navigation* step);
    // A data-row index of a step as a row position of the element's source.
    int rowPosition(const Navigation* step, const PageElement* pageElement) const;
    // Forgets the remembered camera of the current mode.
    void forgetLastStopCamera();
    // One frame of the page to the screen, the video buffer or the next VR face.
    void renderOutput(Page* page);
    // Marks a phase change inside TimeElapsed for as long as it lives.
    class PhaseChange
    {
    public:
        explicit PhaseChange(Presentation& presentation) : presentation_(presentation)
        {
            presentation_.isChangingPhase_ = true;
        }
        ~PhaseChange() { presentation_.isChangingPhase_ = false; }
        PhaseChange(const PhaseChange&) = delete;
        PhaseChange& operator=(const PhaseChange&) = delete;

    private:
        Presentation& presentation_;
    };

    std::vector<Navigation*> orderedNavigations_;
    std::vector<std::unique_ptr<Navigation>> ownedNavigations_;
    bool isStopped_ = true;
    int currentIndex_ = 0;
    double transitionPercent_ = 0.0;
    double stopPercent_ = 0.0;
    bool isReallyStoped_ = false;
    int stopDataRowIndex_ = 0;
    int transitionFromDataRowIndex_ = 0;
    int transitionToDataRowIndex_ = 0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double topRightX_ = 0.0;
    double topRightY_ = 0.0;
    double rotate_ = 0.0;
    double width_ = 0.0;
    double height_ = 0.0;
    bool is2dRender_ = true;
    std::optional<std::array<double, 4>> lastStopFocus_;
    std::optional<std::array<double, 3>> lastStopLookAt_;
    double lookAtZ_ = 0.0;
    double lookAtDistance_ = 200.0;
    double lookAtTetha_ = 0.0;
    bool isAutoNavigation_ = false;
    bool isVideo_ = false;
    bool isVr_ = false;
    std::unique_ptr<std::uint8_t[]> lastBuffer_;
    // The size of the video frame last made into lastBuffer_ (0: not known).
    double lastBufferWidth_ = 0.0;
    double lastBufferHeight_ = 0.0;
    bool isWmv_ = false;
    int vrFace_ = 0;
    int vrEye_ = 0;
    bool isVrFrameComplete_ = false;
    // TimeElapsed is passing from one phase to the next: no VR face is drawn.
    bool isChangingPhase_ = false;
    bool isVrFrameRepeated_ = false;
    // The key of the VR frame being made, and of the last one made whole
    // (empty: none); the buffer the frame being made goes into.
    std::vector<std::uint64_t> vrFrameKey_;
    std::vector<std::uint64_t> lastVrFrameKey_;
    const std::uint8_t* vrFrameBuffer_ = nullptr;
    PresentationVrFaces vrFaceData_;
    PresentationOutput* output_ = nullptr;
};
