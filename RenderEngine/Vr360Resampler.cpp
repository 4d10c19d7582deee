#include "RenderEngine/Vr360Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Faces of more than this many pixels a side are not made by anything here.
constexpr int kMaximumSide = 1 << 15;

// The direction of a band pixel from the angles' sines and cosines, then the
// face it meets and the face pixel.
Vr360Resampler::FaceSample sampleDirection(double sinPhi, double cosPhi, double sinTheta, double cosTheta,
                                           int width, int height)
{
    // theta runs along the band, phi from straight down (0) to straight up (pi).
    const double x = -sinPhi * sinTheta;
    const double y = cosPhi;
    const double z = -sinPhi * cosTheta;
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double az = std::fabs(z);
    const double m = std::max(ax, std::max(ay, az));

    int face = 0;
    double s = 0.0;
    double t = 0.0;
    if (ax >= ay && ax >= az) {
        face = x > 0.0 ? 5 : 4;
        s = x > 0.0 ? -z : z;
        t = y;
    }
    else if (ay >= ax && ay >= az) {
        face = y > 0.0 ? 2 : 3;
        s = x;
        t = y > 0.0 ? -z : z;
    }
    else {
        face = z > 0.0 ? 0 : 1;
        s = z > 0.0 ? x : -x;
        t = y;
    }

    const double u = (1.0 + s / m) / 2.0;
    const double v = (1.0 + t / m) / 2.0;
    Vr360Resampler::FaceSample sample;
    sample.Face = face;
    sample.Row = std::clamp(static_cast<int>(height * v), 0, height - 1);
    sample.Column = std::clamp(static_cast<int>(width * u), 0, width - 1);
    return sample;
}

double thetaOf(int j, int width)
{
    return 2.0 * kPi * j / (2.0 * width);
}

double phiOf(int i, int height)
{
    return kPi * i / height;
}

bool usableSize(int faceWidth, int faceHeight)
{
    return faceWidth > 0 && faceHeight > 0 && faceWidth <= kMaximumSide && faceHeight <= kMaximumSide;
}
} // namespace

std::size_t Vr360Resampler::FrameBytes(int faceWidth, int faceHeight)
{
    if (!usableSize(faceWidth, faceHeight))
        return 0;
    return static_cast<std::size_t>(2 * faceWidth) * static_cast<std::size_t>(2 * faceHeight) * 4u;
}

Vr360Resampler::FaceSample Vr360Resampler::SampleOf(int i, int j, int faceWidth, int faceHeight)
{
    if (!usableSize(faceWidth, faceHeight))
        return {};
    const double theta = thetaOf(j, faceWidth);
    const double phi = phiOf(i, faceHeight);
    return sampleDirection(std::sin(phi), std::cos(phi), std::sin(theta), std::cos(theta), faceWidth, faceHeight);
}

bool Vr360Resampler::FillEyeBand(const std::array<const std::uint8_t*, FaceCount>& faces, int faceWidth,
                                 int faceHeight, int eye, std::uint8_t* frame, std::size_t frameSize)
{
    if (!usableSize(faceWidth, faceHeight) || (eye != 0 && eye != 1) || !frame)
        return false;
    if (frameSize < FrameBytes(faceWidth, faceHeight))
        return false;
    for (const std::uint8_t* face : faces)
        if (!face)
            return false;

    const int w = faceWidth;
    const int h = faceHeight;
    const int bandWidth = 2 * w;
    // The angles depend only on the column or only on the row.
    std::vector<double> sinTheta(bandWidth);
    std::vector<double> cosTheta(bandWidth);
    for (int j = 0; j < bandWidth; ++j) {
        const double theta = thetaOf(j, w);
        sinTheta[j] = std::sin(theta);
        cosTheta[j] = std::cos(theta);
    }

    const std::size_t faceRowBytes = static_cast<std::size_t>(w) * 4u;
    const std::size_t frameRowBytes = static_cast<std::size_t>(bandWidth) * 4u;
    for (int i = 0; i < h; ++i) {
        const double phi = phiOf(i, h);
        const double sinPhi = std::sin(phi);
        const double cosPhi = std::cos(phi);
        // Row 0 of the band looks down and goes to the bottom of the band.
        const std::size_t frameRow = static_cast<std::size_t>(2 * h - 1 - (eye * h + i));
        std::uint8_t* out = frame + frameRow * frameRowBytes;
        for (int j = 0; j < bandWidth; ++j) {
            const FaceSample sample = sampleDirection(sinPhi, cosPhi, sinTheta[j], cosTheta[j], w, h);
            const std::uint8_t* in = faces[sample.Face] +
                                     static_cast<std::size_t>(h - 1 - sample.Row) * faceRowBytes +
                                     static_cast<std::size_t>(sample.Column) * 4u;
            std::memcpy(out + static_cast<std::size_t>(j) * 4u, in, 4);
        }
    }
    return true;
}
