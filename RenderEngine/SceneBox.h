#pragma once
// An axis-aligned box in the 3D scene of a presentation, grown point by
// point, and the test whether a camera can see any of it.
//
// The VR cube faces use it to leave out what a face cannot see: the box of
// everything an element drew, tested against the face's view.

class SceneBox
{
public:
    // Widens the box to hold the point.
    void Add(double x, double y, double z);
    // No point was added.
    bool IsEmpty() const { return isEmpty_; }
    // Some coordinate is not a finite number (nothing can be said about it).
    bool IsFinite() const;

    // The box holding this box turned by degrees about the vertical axis
    // through (x, y), as glRotated(degrees, 0, 0, 1) turns it.
    SceneBox TurnedAboutVertical(double x, double y, double degrees) const;

    // Whether the whole box lies outside the view of clip, the projection
    // matrix times the model-view matrix as OpenGL keeps them (column by
    // column), with the view widened by margin (a fraction of its half width
    // and half height) on each side. Only the four side planes are tested,
    // so a box behind the eye or beyond the far plane may still count as
    // seen: the answer never hides what could be drawn. An empty box is
    // outside; one that is not finite is not.
    bool IsOutsideView(const double* clip, double margin) const;

    double MinX() const { return min_[0]; }
    double MinY() const { return min_[1]; }
    double MinZ() const { return min_[2]; }
    double MaxX() const { return max_[0]; }
    double MaxY() const { return max_[1]; }
    double MaxZ() const { return max_[2]; }

private:
    bool isEmpty_ = true;
    double min_[3] = {0.0, 0.0, 0.0};
    double max_[3] = {0.0, 0.0, 0.0};
};
