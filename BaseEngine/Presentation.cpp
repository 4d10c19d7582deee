// Playback of a presentation: phases and their timing, the data rows that pie
// charts show, the output of frames and the object's lifetime. The camera is
// in PresentationCamera.cpp, the building of the steps in
// PresentationBuild.cpp.
#include "BaseEngine/Presentation.h"

#include "BaseEngine/Data.h"
#include "BaseEngine/DataRow.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PresentationRenderOutput.h"
#include "ElementEngine/Element.h"

#include <algorithm>
#include <cmath>

Presentation::Presentation() = default;

Presentation::~Presentation() = default;

void Presentation::AddNavigation(Navigation* navigation)
{
    if (navigation)
        orderedNavigations_.push_back(navigation);
}

void Presentation::AddNavigation(std::unique_ptr<Navigation> navigation)
{
    if (!navigation)
        return;
    orderedNavigations_.push_back(navigation.get());
    ownedNavigations_.push_back(std::move(navigation));
}

void Presentation::RenderCurrentFrame()
{
    if (isVideo_ || isVr_)
        return;
    updateCamera();
}

void Presentation::StopResumeKeyPressed()
{
    isReallyStoped_ = !isReallyStoped_;
}

bool Presentation::IsEnded() const
{
    return currentIndex_ >= static_cast<int>(orderedNavigations_.size());
}

std::int64_t Presentation::TotalMicroSeconds() const
{
    std::int64_t total = 0;
    for (const Navigation* step : orderedNavigations_)
        total += step->GetStopMicroSeconds() + step->GetTransitionMicroSeconds();
    return total;
}

void Presentation::SetSize(double width, double height)
{
    width_ = width;
    height_ = height;
    if (isVr_)
    {
        const std::int64_t frameWidth = static_cast<std::int64_t>(2.0 * width);
        const std::int64_t frameHeight = static_cast<std::int64_t>(2.0 * height);
        if (frameWidth > 0 && frameHeight > 0)
            lastBuffer_ = std::make_unique<std::uint8_t[]>(static_cast<size_t>(frameWidth * frameHeight * 4));
        else
            lastBuffer_.reset();
    }
}

double Presentation::GetAspectRatio() const
{
    // A presentation that has no size yet must not hand the projection an
    // infinite or undefined ratio.
    if (!(height_ > 0.0) || !(width_ > 0.0))
        return 1.0;
    return width_ / height_;
}

void Presentation::SetLastBuffer(std::unique_ptr<std::uint8_t[]> buffer)
{
    lastBuffer_ = std::move(buffer);
    lastBufferWidth_ = 0.0;
    lastBufferHeight_ = 0.0;
}

void Presentation::Close()
{
    for (Navigation* step : orderedNavigations_)
        for (PageElement* pageElement : step->GetPageElements())
            if (pageElement && pageElement->TheElement && pageElement->TheElement->RequiresData)
                pageElement->SetData(pageElement->GetData());
}

void Presentation::ClearMemory()
{
    for (auto& step : ownedNavigations_)
        step->ClearMemory();
    ownedNavigations_.clear();
    orderedNavigations_.clear();
    lastStopFocus_.reset();
    lastStopLookAt_.reset();
    lastBuffer_.reset();
    for (auto& face : vrFaceData_)
        face.reset();
    vrFrameKey_.clear();
    lastVrFrameKey_.clear();
    vrFrameBuffer_ = nullptr;
    isVrFrameRepeated_ = false;
}

Navigation* Presentation::stepOfPhase() const
{
    if (orderedNavigations_.empty())
        return nullptr;
    const int index = isStopped_ ? currentIndex_ : currentIndex_ + 1;
    const int count = static_cast<int>(orderedNavigations_.size());
    return orderedNavigations_[static_cast<size_t>(index >= count ? count - 1 : std::max(index, 0))];
}

Page* Presentation::pageOfStep(const Navigation* step)
{
    if (!step || step->GetPageElements().empty() || !step->GetPageElements().front())
        return nullptr;
    return step->GetPageElements().front()->GetPage();
}

void Presentation::forgetLastStopCamera()
{
    if (is2dRender_)
        lastStopFocus_.reset();
    else
        lastStopLookAt_.reset();
}

void Presentation::TimeElapsed(std::int64_t microSeconds)
{
    // Each pass is one entry of the phase machine; a phase that ends hands
    // the rest of the time to the next pass.
    for (;;)
    {
        // An unfinished VR frame gets its next face with the same camera; the
        // clock waits for the frame.
        if (isVr_ && !isVrFrameComplete_)
        {
            updateCamera();
            return;
        }
        if (isReallyStoped_)
            return;
        const int count = static_cast<int>(orderedNavigations_.size());
        if (microSeconds <= 0 || currentIndex_ >= count)
        {
            updateCamera();
            return;
        }

        if (isStopped_)
        {
            const Navigation* step = orderedNavigations_[static_cast<size_t>(currentIndex_)];
            const std::int64_t length = step->GetStopMicroSeconds();
            const std::int64_t t = microSeconds + static_cast<std::int64_t>(stopPercent_ * static_cast<double>(length));
            if (length >= t)
            {
                // t > 0 here, so length > 0.
                stopPercent_ = static_cast<double>(t) / static_cast<double>(length);
                updateCamera();
                return;
            }
            {
                const PhaseChange change(*this);
                // The stop ends. Its camera is remembered before the
                // transition leaves it.
                if ((is2dRender_ && !lastStopFocus_) || (!is2dRender_ && !lastStopLookAt_))
                    updateCamera();
                if (currentIndex_ + 1 < count)
                {
                    Page* page = pageOfStep(step);
                    Page* nextPage = pageOfStep(orderedNavigations_[static_cast<size_t>(currentIndex_ + 1)]);
                    // Onto another page the camera cuts instead of moving.
                    if (page && nextPage && page != nextPage)
                        forgetLastStopCamera();
                }
                SetIsStopped(false);
                stopPercent_ = 0.0;
                transitionPercent_ = 0.0;
                updateCamera();
            }
            microSeconds = t - length;
            continue;
        }

        const std::int64_t length = currentIndex_ + 1 < count
                                        ? orderedNavigations_[static_cast<size_t>(currentIndex_ + 1)]
                                              ->GetTransitionMicroSeconds()
                                        : 0;
        const std::int64_t t =
            microSeconds + static_cast<std::int64_t>(transitionPercent_ * static_cast<double>(length));
        if (length >= t)
        {
            transitionPercent_ = static_cast<double>(t) / static_cast<double>(length);
            updateCamera();
            return;
        }
        {
            const PhaseChange change(*this);
            currentIndex_ += 1;
            SetIsStopped(true);
            forgetLastStopCamera();
            stopPercent_ = 0.0;
            transitionPercent_ = 0.0;
            updateCamera();
        }
        microSeconds = t - length;
    }
}

int Presentation::rowPosition(const Navigation* step, const PageElement* pageElement) const
{
    const int index = step->GetDataRowIndex();
    // Automatic steps carry row positions already.
    if (isAutoNavigation_)
        return index;
    // A movement names its row by CreationIndex.
    const Data* data = pageElement ? pageElement->GetData() : nullptr;
    if (!data)
        return -1;
    const auto& rows = data->GetRows();
    for (size_t position = 0; position < rows.size(); ++position)
        if (rows[position] && rows[position]->CreationIndex == index)
            return static_cast<int>(position);
    return -1;
}

void Presentation::SetIsStopped(bool isStopped)
{
    if (isStopped_ == isStopped)
        return;
    isStopped_ = isStopped;

    if (orderedNavigations_.empty())
        return;
    const int count = static_cast<int>(orderedNavigations_.size());
    int index = isStopped ? currentIndex_ : currentIndex_ + 1;
    if (index >= count)
        index = count - 1;
    const Navigation* step = orderedNavigations_[static_cast<size_t>(index)];
    PageElement* current = step->GetPageElements().empty() ? nullptr : step->GetPageElements().front();

    if (isStopped)
    {
        stopDataRowIndex_ = rowPosition(step, current);
    }
    else
    {
        transitionToDataRowIndex_ = rowPosition(step, current);
        const Navigation* previous = orderedNavigations_[static_cast<size_t>(std::max(index - 1, 0))];
        const PageElement* previousElement =
            previous->GetPageElements().empty() ? nullptr : previous->GetPageElements().front();
        transitionFromDataRowIndex_ = current && previousElement == current ? rowPosition(previous, current)
                                                                            : transitionToDataRowIndex_;
    }

    // The chart of the step's element shows the presentation's row.
    if (current && current->TheElement && current->TheElement->RequiresData)
    {
        current->SetData(current->GetData());
        current->DrawTextureNow();
    }

    if (is2dRender_)
    {
        // A stop is drawn at rest, whatever flip the transition reached.
        if (isStopped)
        {
            rotate_ = 0.0;
            updateOrthoParams();
        }
        renderOutput(pageOfStep(step));
    }
}

void Presentation::renderOutput(Page* page)
{
    PresentationOutput& output = output_ ? *output_ : PresentationRenderOutput::Instance();
    if (isVideo_)
    {
        // The buffer of the frame before is free once the next frame is
        // asked for (the video generation has written or taken it); a
        // buffer of another size is not.
        std::unique_ptr<std::uint8_t[]> reused;
        if (lastBuffer_ && lastBufferWidth_ > 0.0 && lastBufferWidth_ == width_ && lastBufferHeight_ == height_)
            reused = std::move(lastBuffer_);
        SetLastBuffer(output.RenderVideoFrame(page, is2dRender_, static_cast<int>(width_), static_cast<int>(height_),
                                              isWmv_, std::move(reused)));
        lastBufferWidth_ = width_;
        lastBufferHeight_ = height_;
        return;
    }
    if (!isVr_)
    {
        output.RenderScreen(page, is2dRender_);
        return;
    }
    // A VR frame is twelve renders of one camera, the camera at the end of
    // the advance: the cameras of the phases passed on the way are computed
    // but not drawn, so the time left after them is carried on as it is for
    // any other frame.
    if (isChangingPhase_)
        return;
    const int width = static_cast<int>(width_);
    const int height = static_cast<int>(height_);
    if (vrFace_ == 0 && vrEye_ == 0)
    {
        // A frame that nothing changed since the last one made whole is
        // that frame again: it is not made.
        vrFrameKey_ = output.VrFrameKey(page, is2dRender_, width, height);
        vrFrameBuffer_ = lastBuffer_.get();
        isVrFrameRepeated_ = !vrFrameKey_.empty() && vrFrameKey_ == lastVrFrameKey_;
        if (isVrFrameRepeated_)
        {
            isVrFrameComplete_ = true;
            return;
        }
        lastVrFrameKey_.clear();
    }
    output.RenderVrFace(page, is2dRender_, width, height, lastBuffer_.get(), vrFace_, vrEye_, vrFaceData_);
    if (vrFace_ == 5 && vrEye_ == 1 && vrFrameBuffer_ && vrFrameBuffer_ == lastBuffer_.get())
        lastVrFrameKey_ = std::move(vrFrameKey_);
    if (vrFace_ < 5)
    {
        vrFace_ += 1;
        isVrFrameComplete_ = false;
    }
    else if (vrEye_ == 0)
    {
        vrFace_ = 0;
        vrEye_ = 1;
        isVrFrameComplete_ = false;
    }
    else
    {
        vrFace_ = 0;
        vrEye_ = 0;
        isVrFrameComplete_ = true;
    }
}
