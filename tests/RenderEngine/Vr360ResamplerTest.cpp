// The equirectangular resampling of the six cube faces of one eye into its
// band of a VR 360 stereo frame, without OpenGL.
#include <gtest/gtest.h>

#include "RenderEngine/Vr360Resampler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Sample = Vr360Resampler::FaceSample;

// A face buffer, rows bottom first, every pixel given by a function of its
// column and its row counted from the top of the image.
template <typename PixelOf>
std::vector<std::uint8_t> MakeFace(int width, int height, PixelOf pixelOf)
{
    std::vector<std::uint8_t> face(static_cast<std::size_t>(width) * height * 4);
    for (int rowFromTop = 0; rowFromTop < height; ++rowFromTop)
        for (int column = 0; column < width; ++column) {
            const std::array<std::uint8_t, 4> pixel = pixelOf(column, rowFromTop);
            const std::size_t at = (static_cast<std::size_t>(height - 1 - rowFromTop) * width + column) * 4;
            for (int k = 0; k < 4; ++k)
                face[at + k] = pixel[k];
        }
    return face;
}

// Six faces of one solid colour each: face f is (blue 10 + f, green 100, red 200, alpha 255).
std::array<std::vector<std::uint8_t>, 6> SolidFaces(int width, int height)
{
    std::array<std::vector<std::uint8_t>, 6> faces;
    for (int f = 0; f < 6; ++f)
        faces[f] = MakeFace(width, height, [f](int, int) {
            return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(10 + f), 100, 200, 255};
        });
    return faces;
}

std::array<const std::uint8_t*, 6> Pointers(const std::array<std::vector<std::uint8_t>, 6>& faces)
{
    std::array<const std::uint8_t*, 6> pointers{};
    for (int f = 0; f < 6; ++f)
        pointers[f] = faces[f].data();
    return pointers;
}

// The face whose solid colour a frame pixel holds (row 0 the top of the frame), or -1.
int FaceAt(const std::vector<std::uint8_t>& frame, int frameWidth, int row, int column)
{
    const std::size_t at = (static_cast<std::size_t>(row) * frameWidth + column) * 4;
    if (frame[at + 1] != 100 || frame[at + 2] != 200 || frame[at + 3] != 255)
        return -1;
    return frame[at] - 10;
}

TEST(Vr360ResamplerTest, DirectionsOfTheBandMeetTheFacesAtTheirCentres)
{
    // Faces of 1024 x 1024: a band of 2048 x 1024.
    struct Case
    {
        int Row;
        int Column;
        int Face;
        const char* What;
    };
    const Case cases[] = {
        {512, 1024, 0, "column w looks at the axis"},
        {512, 0, 1, "column 0 looks away from the axis"},
        {512, 512, 4, "column w/2 looks to the left"},
        {512, 1536, 5, "column 3w/2 looks to the right"},
        {0, 1024, 2, "row 0 looks straight down"},
        {1023, 1024, 3, "the last row looks almost straight up"},
    };
    for (const Case& c : cases) {
        const Sample sample = Vr360Resampler::SampleOf(c.Row, c.Column, 1024, 1024);
        EXPECT_EQ(sample.Face, c.Face) << c.What;
        if (c.Row == 512) {
            // The centre lies between pixels 511 and 512.
            EXPECT_NEAR(sample.Row, 511.5, 0.5) << c.What;
            EXPECT_NEAR(sample.Column, 511.5, 0.5) << c.What;
        }
    }
}

TEST(Vr360ResamplerTest, WideFacesAreScaledByTheirOwnWidthAndHeight)
{
    // Faces of 2048 x 1024 (a 4096 x 2048 video): the whole face is sampled.
    int minimumRow = 1 << 30, maximumRow = -1, minimumColumn = 1 << 30, maximumColumn = -1;
    for (int i = 0; i < 1024; i += 3)
        for (int j = 0; j < 4096; j += 3) {
            const Sample sample = Vr360Resampler::SampleOf(i, j, 2048, 1024);
            if (sample.Face != 0)
                continue;
            minimumRow = std::min(minimumRow, sample.Row);
            maximumRow = std::max(maximumRow, sample.Row);
            minimumColumn = std::min(minimumColumn, sample.Column);
            maximumColumn = std::max(maximumColumn, sample.Column);
        }
    EXPECT_LE(minimumRow, 4);
    EXPECT_GE(maximumRow, 1019);
    EXPECT_LE(minimumColumn, 12);
    EXPECT_GE(maximumColumn, 2035);
    const Sample centre = Vr360Resampler::SampleOf(512, 2048, 2048, 1024);
    EXPECT_EQ(centre.Face, 0);
    EXPECT_NEAR(centre.Row, 511.5, 0.5);
    EXPECT_NEAR(centre.Column, 1023.5, 0.5);
}

TEST(Vr360ResamplerTest, EachEyeFillsOnlyItsBandWithTheFacesInPlace)
{
    const int w = 32, h = 24;
    const auto faces = SolidFaces(w, h);
    for (int eye = 0; eye < 2; ++eye) {
        const std::uint8_t untouched = 7;
        std::vector<std::uint8_t> frame(Vr360Resampler::FrameBytes(w, h), untouched);
        ASSERT_TRUE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, eye, frame.data(), frame.size()));

        // Eye 0 is the lower band, eye 1 the upper; the other stays as it was.
        const int top = eye == 0 ? h : 0;
        const int otherTop = eye == 0 ? 0 : h;
        for (std::size_t k = otherTop * 2 * w * 4; k < static_cast<std::size_t>(otherTop + h) * 2 * w * 4; ++k)
            ASSERT_EQ(frame[k], untouched) << "eye " << eye;

        const int middle = top + h / 2;
        EXPECT_EQ(FaceAt(frame, 2 * w, middle, 0), 1) << "behind, eye " << eye;
        EXPECT_EQ(FaceAt(frame, 2 * w, middle, w / 2), 4) << "left, eye " << eye;
        EXPECT_EQ(FaceAt(frame, 2 * w, middle, w), 0) << "the axis, eye " << eye;
        EXPECT_EQ(FaceAt(frame, 2 * w, middle, 3 * w / 2), 5) << "right, eye " << eye;
        EXPECT_EQ(FaceAt(frame, 2 * w, top, w), 3) << "up at the top, eye " << eye;
        EXPECT_EQ(FaceAt(frame, 2 * w, top + h - 1, w), 2) << "down at the bottom, eye " << eye;
    }
}

TEST(Vr360ResamplerTest, FaceImagesKeepTheirOrientation)
{
    // Face 0 carries its column in blue and its row from the top in green.
    const int w = 64, h = 64;
    auto faces = SolidFaces(w, h);
    faces[0] = MakeFace(w, h, [](int column, int rowFromTop) {
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(rowFromTop),
                                           0, 255};
    });
    std::vector<std::uint8_t> frame(Vr360Resampler::FrameBytes(w, h));
    ASSERT_TRUE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, 0, frame.data(), frame.size()));

    const auto pixel = [&](int row, int column) { return &frame[(static_cast<std::size_t>(row) * 2 * w + column) * 4]; };
    const int middle = h + h / 2;
    // The centre of the band shows the centre of the face.
    EXPECT_NEAR(pixel(middle, w)[0], w / 2, 1);
    EXPECT_NEAR(pixel(middle, w)[1], h / 2, 1);
    // Right in the band is right in the face; up in the band is up in the face.
    EXPECT_GT(pixel(middle, w + 10)[0], pixel(middle, w - 10)[0]);
    EXPECT_LT(pixel(middle - 10, w)[1], pixel(middle + 10, w)[1]);
}

TEST(Vr360ResamplerTest, NeighbouringPixelsAcrossAFaceSeamLieOnTheFacesMeetingEdges)
{
    const int w = 128, h = 128;
    // Near a face's edge one step of the band moves up to pi pixels on the
    // face. Around the horizon (middle row) every change of face leaves one
    // face at its right edge and enters the next at its left edge,
    // 1 -> 4 -> 0 -> 5 -> 1.
    const int step = 4;
    const int expectedNext[6] = {5, 4, -1, -1, 0, 1};
    int seams = 0;
    for (int j = 0; j < 2 * w; ++j) {
        const Sample a = Vr360Resampler::SampleOf(h / 2, j, w, h);
        const Sample b = Vr360Resampler::SampleOf(h / 2, (j + 1) % (2 * w), w, h);
        if (a.Face == b.Face) {
            EXPECT_LE(std::abs(a.Column - b.Column), step) << "column " << j;
            continue;
        }
        ++seams;
        EXPECT_EQ(b.Face, expectedNext[a.Face]) << "column " << j;
        EXPECT_GE(a.Column, w - step) << "column " << j;
        EXPECT_LT(b.Column, step) << "column " << j;
    }
    EXPECT_EQ(seams, 4);

    // Up a column: down (2) -> horizontal face -> up (3). The down view's top
    // edge (towards the axis) meets the bottom of face 0; its bottom edge
    // meets the bottom of face 1 behind. The up view's bottom edge meets the
    // top of face 0, its top edge the top of face 1.
    struct Column
    {
        int J;
        int Horizontal;
        int DownRowAtSeam;
        int UpRowAtSeam;
    };
    const Column columns[] = {{w, 0, 0, h - 1}, {0, 1, h - 1, 0}};
    for (const Column& c : columns) {
        for (int i = 0; i + 1 < h; ++i) {
            const Sample a = Vr360Resampler::SampleOf(i, c.J, w, h);
            const Sample b = Vr360Resampler::SampleOf(i + 1, c.J, w, h);
            if (a.Face == 2 && b.Face == c.Horizontal) {
                EXPECT_LT(std::abs(a.Row - c.DownRowAtSeam), step) << "column " << c.J;
                EXPECT_GE(b.Row, h - step) << "column " << c.J;
            }
            if (a.Face == c.Horizontal && b.Face == 3) {
                EXPECT_LT(a.Row, step) << "column " << c.J;
                EXPECT_LT(std::abs(b.Row - c.UpRowAtSeam), step) << "column " << c.J;
            }
            if (a.Face != b.Face)
            {
                EXPECT_TRUE((a.Face == 2 && b.Face == c.Horizontal) || (a.Face == c.Horizontal && b.Face == 3))
                    << "column " << c.J << " row " << i << ": " << a.Face << " -> " << b.Face;
            }
        }
    }
}

// Faces whose every pixel tells its face, row from the top and column.
std::array<std::vector<std::uint8_t>, 6> NumberedFaces(int width, int height)
{
    std::array<std::vector<std::uint8_t>, 6> faces;
    for (int f = 0; f < 6; ++f)
        faces[f] = MakeFace(width, height, [f](int column, int rowFromTop) {
            return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(rowFromTop),
                                               static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(column >> 8)};
        });
    return faces;
}

// Whether every pixel of the eye's band is the face pixel SampleOf names.
::testing::AssertionResult BandMatchesSamples(const std::vector<std::uint8_t>& frame, int w, int h, int eye)
{
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < 2 * w; ++j) {
            const Sample sample = Vr360Resampler::SampleOf(i, j, w, h);
            const std::size_t at = (static_cast<std::size_t>(2 * h - 1 - (eye * h + i)) * 2 * w + j) * 4;
            const int column = frame[at] | (frame[at + 3] << 8);
            if (frame[at + 2] != sample.Face || frame[at + 1] != sample.Row || column != sample.Column)
                return ::testing::AssertionFailure()
                       << "eye " << eye << " row " << i << " column " << j << ": face " << int(frame[at + 2])
                       << " (" << int(frame[at + 1]) << ", " << column << "), expected face " << sample.Face << " ("
                       << sample.Row << ", " << sample.Column << ")";
        }
    return ::testing::AssertionSuccess();
}

// Bands tall enough to be shared out between threads, also while other
// bands of other sizes are filled at the same time.
TEST(Vr360ResamplerTest, EveryPixelOfABandIsTheFacePixelItsDirectionMeets)
{
    struct Size
    {
        int W, H;
    };
    const Size sizes[] = {{96, 64}, {200, 100}, {64, 120}};
    std::vector<std::vector<std::uint8_t>> frames(std::size(sizes));
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < std::size(sizes); ++k)
        threads.emplace_back([&, k] {
            const auto faces = NumberedFaces(sizes[k].W, sizes[k].H);
            frames[k].assign(Vr360Resampler::FrameBytes(sizes[k].W, sizes[k].H), 0);
            for (int round = 0; round < 3; ++round)
                for (int eye = 0; eye < 2; ++eye)
                    Vr360Resampler::FillEyeBand(Pointers(faces), sizes[k].W, sizes[k].H, eye, frames[k].data(),
                                                frames[k].size());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t k = 0; k < std::size(sizes); ++k)
        for (int eye = 0; eye < 2; ++eye)
            EXPECT_TRUE(BandMatchesSamples(frames[k], sizes[k].W, sizes[k].H, eye))
                << sizes[k].W << " x " << sizes[k].H;
}

// Faces said to be one colour throughout give the band they would give read.
TEST(Vr360ResamplerTest, UniformFacesGiveTheSameBandAsFacesRead)
{
    const int w = 96, h = 64;
    auto faces = NumberedFaces(w, h);
    Vr360Resampler::UniformFaces uniform;
    for (const int f : {1, 2, 3, 4}) {
        const std::array<std::uint8_t, 4> pixel = {static_cast<std::uint8_t>(f), 7, 9, 255};
        for (std::size_t at = 0; at < faces[f].size(); at += 4)
            std::copy(pixel.begin(), pixel.end(), faces[f].begin() + static_cast<std::ptrdiff_t>(at));
        uniform.IsUniform[f] = true;
        std::memcpy(&uniform.Pixel[f], pixel.data(), 4);
    }
    for (int eye = 0; eye < 2; ++eye) {
        std::vector<std::uint8_t> read(Vr360Resampler::FrameBytes(w, h), 0);
        std::vector<std::uint8_t> hinted(read.size(), 0);
        ASSERT_TRUE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, eye, read.data(), read.size()));
        ASSERT_TRUE(Vr360Resampler::FillEyeBand(Pointers(faces), uniform, w, h, eye, hinted.data(), hinted.size()));
        EXPECT_TRUE(hinted == read) << "eye " << eye;
    }
}

TEST(Vr360ResamplerTest, UnusableInputWritesNothing)
{
    const int w = 8, h = 8;
    auto faces = SolidFaces(w, h);
    const std::size_t bytes = Vr360Resampler::FrameBytes(w, h);
    std::vector<std::uint8_t> frame(bytes, 7);
    auto missingFace = Pointers(faces);
    missingFace[3] = nullptr;

    EXPECT_FALSE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, 0, frame.data(), bytes - 1));
    EXPECT_FALSE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, 2, frame.data(), bytes));
    EXPECT_FALSE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, -1, frame.data(), bytes));
    EXPECT_FALSE(Vr360Resampler::FillEyeBand(Pointers(faces), 0, h, 0, frame.data(), bytes));
    EXPECT_FALSE(Vr360Resampler::FillEyeBand(Pointers(faces), w, -8, 0, frame.data(), bytes));
    EXPECT_FALSE(Vr360Resampler::FillEyeBand(missingFace, w, h, 0, frame.data(), bytes));
    EXPECT_FALSE(Vr360Resampler::FillEyeBand(Pointers(faces), w, h, 0, nullptr, bytes));
    for (std::uint8_t byte : frame)
        ASSERT_EQ(byte, 7);

    EXPECT_EQ(Vr360Resampler::FrameBytes(0, 4), 0u);
    EXPECT_EQ(Vr360Resampler::FrameBytes(1 << 20, 4), 0u);
    EXPECT_EQ(Vr360Resampler::FrameBytes(3, 2), 2u * 3 * 2 * 2 * 4);
}
} // namespace
