// The camera of a playing presentation: in 2D a window onto the page that
// frames the step's elements, moved between stops with a flip of the
// elements; in 3D an eye circling the vertical axis of the 3D layout.
#include "BaseEngine/Presentation.h"

#include "BaseEngine/Navigation.h"
#include "BaseEngine/PageElement.h"
#include "ElementEngine/Element.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Added on each side of the framed box, in page units, so even an element of zero size gives a box
// 100 wide and high to divide by.
constexpr double kFocusMargin = 50.0;
// Keeps the zoom above zero, so dividing the output size by it stays finite even while that size
// is still 0.
constexpr double kMinimumZoom = 0.00001;
constexpr double kMaximumZoom = 4.0;
}

// A stop uses the step's own camera. A transition blends from the remembered stop camera to that
// of the next step, so that memory must be cleared between stops: a stop fills it only when it is
// empty.
void Presentation::updateCamera()
{
    const int count = static_cast<int>(orderedNavigations_.size());
    // Past the last step this can equal the count: with 3 steps, a transition at index 2 gives 3,
    // which is clamped to step 2 below.
    const int index = isStopped_ ? currentIndex_ : currentIndex_ + 1;
    if (index >= 1 && count > 0)
    {
        // Flags are cleared before the new ones are set, so an element that both steps share ends
        // up marked.
        const Navigation* previous = orderedNavigations_[static_cast<size_t>(std::min(index - 1, count - 1))];
        for (PageElement* pageElement : previous->GetPageElements())
            if (pageElement)
                pageElement->IsCurrentTransition = false;
    }
    if (count == 0)
    {
        // Without steps a frame is still output, with no page and the camera untouched.
        renderOutput(nullptr);
        return;
    }

    const Navigation* step = orderedNavigations_[static_cast<size_t>(std::clamp(index, 0, count - 1))];
    const std::vector<PageElement*>& pageElements = step->GetPageElements();
    Page* page = pageOfStep(step);
    // An automatic 2D step lists the neighbours first and its own element last, so only that one
    // is marked. A movement of the book marks all of its elements.
    if (!pageElements.empty() && pageElements.back())
        pageElements.back()->IsCurrentTransition = true;
    if (!isAutoNavigation_)
        for (PageElement* pageElement : pageElements)
            if (pageElement)
                pageElement->IsCurrentTransition = true;

    if (is2dRender_)
    {
        const std::array<double, 4> target = findFocus(pageElements);
        if (!isStopped_ && lastStopFocus_)
        {
            const std::array<double, 4>& last = *lastStopFocus_;
            const std::array<double, 5> focus = transitionFocus(last[0], target[0], last[1], target[1], last[2],
                                                                target[2], last[3], target[3], transitionPercent_);
            originX_ = focus[0];
            originY_ = focus[1];
            topRightX_ = focus[2];
            topRightY_ = focus[3];
            rotate_ = focus[4];
        }
        else
        {
            originX_ = target[0];
            originY_ = target[1];
            topRightX_ = target[2];
            topRightY_ = target[3];
            if (isStopped_)
            {
                // A stop is drawn at rest: a transition cut short by a late
                // frame must not leave the elements tilted and faded.
                rotate_ = 0.0;
                // Later frames of the same stop leave the remembered window alone.
                if (!lastStopFocus_)
                    lastStopFocus_ = target;
            }
        }
        updateOrthoParams();
    }
    else
    {
        const std::array<double, 3> target = findLookAt(pageElements);
        // With no remembered stop, a transition shows its target at once instead of blending.
        if (!isStopped_ && lastStopLookAt_)
        {
            const std::array<double, 3>& last = *lastStopLookAt_;
            const double p = transitionPercent_;
            lookAtDistance_ = last[0] + p * (target[0] - last[0]);
            lookAtTetha_ = last[1] + p * (target[1] - last[1]);
            lookAtZ_ = last[2] + p * (target[2] - last[2]);
        }
        else
        {
            lookAtDistance_ = target[0];
            lookAtTetha_ = target[1];
            lookAtZ_ = target[2];
            if (isStopped_ && !lastStopLookAt_)
                lastStopLookAt_ = target;
        }
        updateLookAtParams();
    }
    renderOutput(page);
}

std::array<double, 4> Presentation::findFocus(const std::vector<PageElement*>& pageElements) const
{
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
    const PageElement* last = nullptr;
    for (const PageElement* pageElement : pageElements)
    {
        if (!pageElement)
            continue;
        const double x = pageElement->GetX();
        const double y = pageElement->GetY();
        if (!last)
        {
            left = x;
            bottom = y;
            right = x + pageElement->GetWidth();
            top = y + pageElement->GetHeight();
        }
        else
        {
            left = std::min(left, x);
            bottom = std::min(bottom, y);
            right = std::max(right, x + pageElement->GetWidth());
            top = std::max(top, y + pageElement->GetHeight());
        }
        last = pageElement;
    }
    // With nothing to frame, the window keeps its origin and shows one page unit per pixel.
    if (!last)
        return {originX_, originY_, originX_ + width_, originY_ + height_};

    left -= kFocusMargin;
    bottom -= kFocusMargin;
    right += kFocusMargin;
    top += kFocusMargin;

    // Automatic steps centre on the last element, the one being presented, and movements on the
    // middle of the whole box.
    double cx = last->GetX() + last->GetWidth() / 2.0;
    double cy = last->GetY() + last->GetHeight() / 2.0;
    if (!isAutoNavigation_)
    {
        cx = (left + right) / 2.0;
        cy = (bottom + top) / 2.0;
    }
    // Doubling the farther side keeps the whole box visible around an off-centre focus: with left
    // 0, right 400 and cx 100, the width is 600.
    const double newWidth = 2.0 * std::max(right - cx, cx - left);
    const double newHeight = 2.0 * std::max(top - cy, cy - bottom);
    // newWidth and newHeight are at least twice the margin.
    const double zoom = std::clamp(std::min(width_ / newWidth, height_ / newHeight), kMinimumZoom, kMaximumZoom);
    // Both sides are divided by one zoom, so the window has the output's proportions. A 200 by 150
    // box in 1920 by 1080 would fit at 7.2, is limited to 4, and gets a 480 by 270 window.
    const double viewWidth = width_ / zoom;
    const double viewHeight = height_ / zoom;
    const double originX = cx - newWidth / 2.0 - (viewWidth - newWidth) / 2.0;
    const double originY = cy - newHeight / 2.0 - (viewHeight - newHeight) / 2.0;
    return {originX, originY, originX + viewWidth, originY + viewHeight};
}

// Start and end alternate for each coordinate, unlike the order of the result. The window moves
// linearly while the angle rises to 90 at the midpoint and returns to 0.
std::array<double, 5> Presentation::transitionFocus(double startOriginX, double endOriginX, double startOriginY,
                                                    double endOriginY, double startTopRightX, double endTopRightX,
                                                    double startTopRightY, double endTopRightY, double percent)
{
    double rotate;
    if (percent < 0.5)
    {
        // Quadratic rise: percent 0.25 gives 22.5 degrees.
        const double rising = 2.0 * percent;
        rotate = 90.0 * rising * rising;
    }
    else
    {
        // t runs from -1 to 0, so the angle starts at 90, is 11.25 at percent 0.75 and ends at 0,
        // joining the first half without a jump.
        const double t = (percent - 0.5) * 2.0 - 1.0;
        rotate = 90.0 - 90.0 * (1.0 + t * t * t);
    }
    return {startOriginX + (endOriginX - startOriginX) * percent, startOriginY + (endOriginY - startOriginY) * percent,
            startTopRightX + (endTopRightX - startTopRightX) * percent,
            startTopRightY + (endTopRightY - startTopRightY) * percent, rotate};
}

std::array<double, 3> Presentation::findLookAt(const std::vector<PageElement*>& pageElements) const
{
    const double s = PrimaryWindow::GetPixelScale();
    // Later cases override earlier ones, so VR wins over video. The 422.5 is this formula at 0.65,
    // which makes it a lower limit without a jump.
    double distance = 1000.0 * s * s;
    if (s < 0.65)
        distance = 422.5;
    if (isVideo_)
        distance = 562.5;
    if (isVideo_ && s > 0.8)
        distance = 675.0;
    if (isVr_)
        distance = 1000.0;

    const PageElement* first = pageElements.empty() ? nullptr : pageElements.front();
    if (!first)
        return {distance, 0.0, 0.0};
    // Elements that need data are viewed from the bare distance, without their radius added.
    if (first->TheElement && first->TheElement->RequiresData)
        return {distance, first->Tetha3d, first->Z3d};
    return {first->Radius3d + distance, first->Tetha3d, first->Z3d};
}

void Presentation::updateOrthoParams()
{
    // Both x values go first, then both y values, unlike the order findFocus returns.
    RenderEngine::SetOrthoParamsPresentation(originX_, topRightX_, originY_, topRightY_, rotate_);
}

void Presentation::updateLookAtParams()
{
    // Turns angle and distance into x and y. The second point lies on the axis at the same height,
    // so the view stays level.
    RenderEngine::SetLookAtParams(lookAtDistance_ * std::cos(lookAtTetha_), lookAtDistance_ * std::sin(lookAtTetha_),
                                  lookAtZ_, 0.0, 0.0, lookAtZ_);
}
