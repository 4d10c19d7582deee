#pragma once
// Assembles one eye's band of a VR 360 stereo frame from the six cube faces
// that eye saw: an equirectangular resampling with no OpenGL in it.
//
// Faces are w x h pixels of 4 bytes (blue, green, red, alpha), rows bottom
// first (as read back from OpenGL):
//   0 towards the presentation's axis, 1 away from it, 4 to the left,
//   5 to the right (world up at the top of each), 2 straight down (top of the
//   image towards the axis), 3 straight up (top of the image away from it);
//   the right side of faces 2 and 3 is the viewer's right, as in face 0.
// The frame is 2w x 2h pixels, first row the top of the picture: eye 1 fills
// the upper band (rows 0..h-1), eye 0 the lower band (rows h..2h-1). In a
// band the top row looks straight up and the bottom row straight down;
// column 0 looks away from the axis, w/2 to the left, w at the axis (the
// centre of face 0) and 3w/2 to the right.
#include <array>
#include <cstddef>
#include <cstdint>

class Vr360Resampler
{
public:
    Vr360Resampler() = delete;

    static constexpr int FaceCount = 6;

    // A pixel of a face: Row counted as the resampling counts it (0 at the
    // image's top, which is the face buffer's row h - 1 - Row) and Column.
    struct FaceSample
    {
        int Face = 0;
        int Row = 0;
        int Column = 0;
    };

    // The face pixel that output row i (0 looks straight down, h - 1 almost
    // straight up) and column j (0..2w - 1) of a band samples, for faces of
    // faceWidth x faceHeight pixels.
    static FaceSample SampleOf(int i, int j, int faceWidth, int faceHeight);

    // Fills eye's band of the frame from the six faces. Writes nothing and
    // returns false when the sizes are not positive, the eye is not 0 or 1, a
    // face is missing, or the frame holds fewer than 2w x 2h pixels
    // (frameSize in bytes).
    static bool FillEyeBand(const std::array<const std::uint8_t*, FaceCount>& faces, int faceWidth, int faceHeight,
                            int eye, std::uint8_t* frame, std::size_t frameSize);

    // Faces known to hold one pixel value everywhere: IsUniform[f] tells
    // that every pixel of face f is Pixel[f] (its 4 bytes as stored).
    struct UniformFaces
    {
        std::array<bool, FaceCount> IsUniform{};
        std::array<std::uint32_t, FaceCount> Pixel{};
    };
    // As above, writing the pixel of each uniform face without reading the
    // face (the band is the same).
    static bool FillEyeBand(const std::array<const std::uint8_t*, FaceCount>& faces, const UniformFaces& uniform,
                            int faceWidth, int faceHeight, int eye, std::uint8_t* frame, std::size_t frameSize);

    // Works out ahead which face pixel each band pixel of this face size
    // samples (the first band of a size does it otherwise).
    static void Prepare(int faceWidth, int faceHeight);
    // Frees the map kept for the last face size (bands being filled keep
    // theirs until they are done).
    static void Release();
    // Bytes of the map kept between bands (0 after Release).
    static std::size_t KeptBytes();

    // Bytes of a frame made of faces of this size (2w x 2h pixels); 0 for
    // sizes that are not positive or too large to address.
    static std::size_t FrameBytes(int faceWidth, int faceHeight);
};
