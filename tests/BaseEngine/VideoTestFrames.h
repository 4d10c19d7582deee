#pragma once

// Frames for the video writer's tests and benchmark: 32-bit pixels in the
// byte order blue, green, red, alpha, top row first.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace videotest {

using Frame = std::vector<unsigned char>;

inline Frame SolidFrame(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    Frame frame(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = b;
        frame[i + 1] = g;
        frame[i + 2] = r;
        frame[i + 3] = 255;
    }
    return frame;
}

// Noise: frames that compress badly, so that the encoder's output for a
// few frames fills more than its packet buffer takes in one call.
inline Frame NoiseFrame(int width, int height, unsigned int seed)
{
    Frame frame(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < frame.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        frame[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(seed >> 24);
    }
    return frame;
}

// The same picture with its rows in the opposite order.
inline Frame ReverseRows(const Frame& frame, int width, int height)
{
    Frame reversed(frame.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::memcpy(&reversed[row * stride], &frame[(height - 1 - row) * stride], stride);
    }
    return reversed;
}

// Something like a presentation frame: a two-colour gradient background,
// soft-edged shaded discs, and lines of small dark glyph-like strokes (text)
// on light cards; the camera pans with the frame index and the discs move
// on their own as well.
inline Frame NaturalFrame(int width, int height, int index)
{
    Frame frame(static_cast<size_t>(width) * height * 4);
    const double scale = width / 1920.0;
    // A camera that glides to one side and back, as between two stops.
    const double panX = -160.0 * scale * std::sin(index * 0.04);
    const double panY = 60.0 * scale * std::sin(index * 0.03);
    auto put = [&](int x, int y, double r, double g, double b, double alpha) {
        unsigned char* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = static_cast<unsigned char>(std::clamp(p[0] * (1 - alpha) + b * alpha, 0.0, 255.0));
        p[1] = static_cast<unsigned char>(std::clamp(p[1] * (1 - alpha) + g * alpha, 0.0, 255.0));
        p[2] = static_cast<unsigned char>(std::clamp(p[2] * (1 - alpha) + r * alpha, 0.0, 255.0));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = std::clamp((x - panX + 0.6 * (y - panY)) / (width + 0.6 * height), -0.2, 1.2) / 1.4 + 0.14;
            unsigned char* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(200 - 120 * t);
            p[1] = static_cast<unsigned char>(60 + 110 * t);
            p[2] = static_cast<unsigned char>(30 + 180 * t);
            p[3] = 255;
        }
    }
    // Discs with a one-pixel soft edge.
    for (int d = 0; d < 6; ++d) {
        const double cx = width * (0.12 + 0.15 * d) + 90.0 * scale * std::sin(index * 0.05 + d) + panX;
        const double cy = height * (0.3 + 0.4 * ((d * 37) % 10) / 10.0) + 50.0 * scale * std::cos(index * 0.04 + d) + panY;
        const double radius = (60 + 25 * d) * scale + 2;
        const int x0 = std::max(0, static_cast<int>(cx - radius - 2));
        const int x1 = std::min(width - 1, static_cast<int>(cx + radius + 2));
        const int y0 = std::max(0, static_cast<int>(cy - radius - 2));
        const int y1 = std::min(height - 1, static_cast<int>(cy + radius + 2));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double alpha = std::clamp(radius - distance + 0.5, 0.0, 1.0);
                if (alpha > 0) {
                    const double shade = 1.0 - 0.4 * (y - y0) / (y1 - y0 + 1.0);
                    put(x, y, (40 * d % 255) * shade + 40, 220 * shade, (255 - 30 * d) * shade, alpha);
                }
            }
        }
    }
    // Cards with lines of glyph-like strokes.
    for (int c = 0; c < 3; ++c) {
        const int left = static_cast<int>(width * (0.08 + 0.3 * c) + panX);
        const int top = static_cast<int>(height * (0.62 - 0.2 * c) + panY);
        const int cardWidth = static_cast<int>(width * 0.24);
        const int cardHeight = std::max(8, static_cast<int>(height * 0.16));
        for (int y = std::max(0, top); y < std::min(height, top + cardHeight); ++y) {
            for (int x = std::max(0, left); x < std::min(width, left + cardWidth); ++x) {
                put(x, y, 245, 240, 225, 0.92);
            }
        }
        const int glyphHeight = std::max(3, static_cast<int>(14 * scale));
        const int glyphWidth = std::max(2, static_cast<int>(9 * scale));
        unsigned int seed = 12345u + 977u * c;
        for (int line = 0; line * glyphHeight * 2 + glyphHeight < cardHeight - 2; ++line) {
            const int baseY = top + 2 + line * glyphHeight * 2;
            for (int gx = left + 3; gx + glyphWidth < left + cardWidth - 3; gx += glyphWidth + 2) {
                seed = seed * 1103515245u + 12345u;
                const unsigned int shape = seed >> 16;
                if (shape % 9 == 0) {
                    continue; // a space between words
                }
                for (int y = std::max(0, baseY); y < std::min(height, baseY + glyphHeight); ++y) {
                    for (int x = std::max(0, gx); x < std::min(width, gx + glyphWidth); ++x) {
                        const int u = (x - gx) * 3 / glyphWidth;
                        const int v = (y - baseY) * 4 / glyphHeight;
                        if ((shape >> (u * 4 + v)) & 1u) {
                            put(x, y, 25, 25, 40, 0.9);
                        }
                    }
                }
            }
        }
    }
    return frame;
}

} // namespace videotest
