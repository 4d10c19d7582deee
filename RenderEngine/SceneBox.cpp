/*
 * Grows an axis-aligned box from points, encloses it again after a turn about a vertical axis, and
 * tests it against the side planes of a view. Where the test cannot decide, it answers that the
 * box may be seen, which costs drawing time but loses no element.
 */
#include "RenderEngine/SceneBox.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

void SceneBox::Add(double x, double y, double z)
{
    const double point[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        if (isEmpty_) {
            min_[k] = point[k];
            max_[k] = point[k];
        }
        else {
            // A NaN coordinate makes the box not finite (see IsFinite).
            min_[k] = std::isnan(point[k]) ? point[k] : std::min(min_[k], point[k]);
            // std::max alone would drop a new NaN, since comparisons with NaN are false; once
            // stored, it stays through later points.
            max_[k] = std::isnan(point[k]) ? point[k] : std::max(max_[k], point[k]);
        }
    }
    isEmpty_ = false;
}

bool SceneBox::IsFinite() const
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(min_[k]) || !std::isfinite(max_[k]))
            return false;
    return true;
}

SceneBox SceneBox::TurnedAboutVertical(double x, double y, double degrees) const
{
    if (isEmpty_)
        return *this;
    const double angle = degrees * kPi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The result encloses the turned corners, so it can outgrow the box: a 2 by 2 square turned 45
    // degrees about its centre becomes about 2.83 by 2.83.
    SceneBox turned;
    for (int corner = 0; corner < 4; ++corner) {
        const double px = (corner & 1 ? max_[0] : min_[0]) - x;
        const double py = (corner & 2 ? max_[1] : min_[1]) - y;
        const double tx = x + c * px - s * py;
        const double ty = y + s * px + c * py;
        turned.Add(tx, ty, min_[2]);
        turned.Add(tx, ty, max_[2]);
    }
    return turned;
}

bool SceneBox::IsOutsideView(const double* clip, double margin) const
{
    if (isEmpty_)
        return true;
    // The negated comparison catches a NaN margin too.
    if (!IsFinite() || !(margin >= 0.0))
        return false;
    // The corners in clip coordinates.
    double corners[8][4];
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? max_[0] : min_[0], corner & 2 ? max_[1] : min_[1],
                             corner & 4 ? max_[2] : min_[2]};
        for (int row = 0; row < 4; ++row)
            corners[corner][row] = clip[row] * p[0] + clip[4 + row] * p[1] + clip[8 + row] * p[2] + clip[12 + row];
    }
    // Inside the widened view: -(1 + margin) w <= x <= (1 + margin) w, and
    // the same for y. The box is convex, so all its corners outside one of
    // these planes put all of it outside.
    const double reach = 1.0 + margin;
    for (int axis = 0; axis < 2; ++axis)
        for (const double side : {1.0, -1.0}) {
            bool allOutside = true;
            // With margin 0.1 and w 10 the plane lies at 11: all corners must pass it, and one
            // exactly on it keeps the box.
            for (int corner = 0; corner < 8 && allOutside; ++corner)
                allOutside = side * corners[corner][axis] - reach * corners[corner][3] > 0.0;
            if (allOutside)
                return true;
        }
    return false;
}
