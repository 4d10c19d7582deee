// Frames rendered off screen and read back into memory: page image tiles
// and video frames through a pixel-pack buffer object, the cube faces of VR
// 360 frames straight into their own buffers.
#include "RenderEngine/RenderEngine.h"

#include <GL/glew.h>

#include "Platform/OpenGlContext.h"
#include "RenderEngine/Vr360Resampler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// Whether a frame of this size can be rendered and read back in the current
// context: a positive size within the framebuffer and the viewport limits.
bool canReadBack(int width, int height)
{
    if (width <= 0 || height <= 0 || !OpenGlContext::HasCurrent())
        return false;
    if (!glGenBuffers || !glBindBuffer || !glBufferData || !glMapBuffer || !glUnmapBuffer || !glDeleteBuffers ||
        !glGetBufferParameteriv || !glIsBuffer)
        return false;
    GLint maximum[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maximum);
    if (width > maximum[0] || height > maximum[1])
        return false;
    // Pixels outside an off-screen framebuffer would be undefined.
    if (const OpenGlContext* context = OpenGlContext::Current())
        if (context->IsOffscreen() && (width > context->FramebufferWidth() || height > context->FramebufferHeight()))
            return false;
    const auto bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4ull;
    return bytes <= static_cast<unsigned long long>(std::numeric_limits<GLsizeiptr>::max()) &&
           bytes <= static_cast<unsigned long long>(std::numeric_limits<std::size_t>::max());
}

// A buffer of width x height pixels for the caller, or null when memory is short.
std::unique_ptr<std::uint8_t[]> newFrame(int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

// Copies one row of pixels with every alpha set to 255.
void copyRowOpaque(std::uint8_t* out, const std::uint8_t* in, int width)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Blue, green, red, alpha is 0xAARRGGBB as a 32-bit word here.
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + 4 * x, 4);
        pixel |= 0xFF000000u;
        std::memcpy(out + 4 * x, &pixel, 4);
    }
#else
    std::memcpy(out, in, static_cast<std::size_t>(width) * 4u);
    for (int x = 0; x < width; ++x)
        out[4 * x + 3] = 255;
#endif
}

// Pixels blue, green, red, alpha with the colours multiplied by alpha
// become plain ones; fully transparent pixels become transparent black.
void unpremultiply(std::uint8_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* pixel = pixels + 4 * i;
        const unsigned alpha = pixel[3];
        if (alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            pixel[c] = alpha == 0 ? 0
                                  : static_cast<std::uint8_t>(
                                        std::min(255u, (pixel[c] * 255u + alpha / 2) / alpha));
    }
}

// The pixel-pack buffer object of the read-backs, kept between frames: making
// and filling a new one of a frame's size for every frame costs more than the
// rest of the read-back.
struct PackBuffer
{
    const OpenGlContext* Context = nullptr;
    GLuint Name = 0;
};
PackBuffer packBuffer;

// Binds the kept pixel-pack buffer of the current context with storage of
// exactly bytes; false when none can be made.
bool bindPackBuffer(GLsizeiptr bytes)
{
    const OpenGlContext* context = OpenGlContext::Current();
    if (packBuffer.Name != 0 && (packBuffer.Context != context || !glIsBuffer(packBuffer.Name)))
        packBuffer = PackBuffer();
    if (packBuffer.Name == 0) {
        glGenBuffers(1, &packBuffer.Name);
        if (packBuffer.Name == 0)
            return false;
        packBuffer.Context = context;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer.Name);
    GLint allocated = 0;
    glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &allocated);
    if (static_cast<GLsizeiptr>(allocated) != bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &allocated);
    }
    if (static_cast<GLsizeiptr>(allocated) == bytes)
        return true;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return false;
}

// Rows packed one after the other, whatever an earlier caller set.
void packRowsTightly()
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
}

// The pixels of (0, 0, width, height) of the current framebuffer, bytes
// blue, green, red, alpha, rows bottom first, read through the pixel-pack
// buffer object and copied into out by rows: row r read goes to row
// rowOrder(r) of out. False when the buffer object cannot be made or
// mapped; out is then untouched.
template <typename RowOrder>
bool readFramebuffer(int width, int height, bool opaque, std::uint8_t* out, RowOrder rowOrder)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    if (!bindPackBuffer(static_cast<GLsizeiptr>(rowBytes) * height))
        return false;
    packRowsTightly();
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    const auto* pixels = static_cast<const std::uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
    if (pixels) {
        for (int row = 0; row < height; ++row) {
            std::uint8_t* target = out + static_cast<std::size_t>(rowOrder(row)) * rowBytes;
            const std::uint8_t* source = pixels + static_cast<std::size_t>(row) * rowBytes;
            if (opaque)
                copyRowOpaque(target, source, width);
            else
                std::memcpy(target, source, rowBytes);
        }
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return pixels != nullptr;
}

// The read-back of a frame just rendered into a new buffer; null on failure.
template <typename RowOrder>
std::unique_ptr<std::uint8_t[]> readFrame(int width, int height, bool opaque, RowOrder rowOrder)
{
    std::unique_ptr<std::uint8_t[]> frame = newFrame(width, height);
    if (!frame || !readFramebuffer(width, height, opaque, frame.get(), rowOrder))
        return nullptr;
    return frame;
}

int sameRow(int row)
{
    return row;
}

// The cube faces' memory, kept from one eye to the next: new buffers of a
// face's size would each be fresh memory that the system has to map in.
struct FaceStore
{
    // Buffers of Bytes each, free for the next faces.
    std::array<std::unique_ptr<std::uint8_t[]>, Vr360Resampler::FaceCount> Spare;
    // The buffer of each face handed to the caller since the last band, of Bytes.
    std::array<const std::uint8_t*, Vr360Resampler::FaceCount> HandedOut{};
    // Per face, whether its buffer holds one pixel value everywhere, and which.
    std::array<bool, Vr360Resampler::FaceCount> IsUniform{};
    std::array<std::uint32_t, Vr360Resampler::FaceCount> UniformPixel{};
    std::size_t Bytes = 0;
};
FaceStore faceStore;

// The pixels of (0, 0, width, height) of the current framebuffer read
// straight into out, rows bottom first, or top first where the driver turns
// them over (GL_MESA_pack_invert): what is kept as read gains nothing from
// going through the pixel-pack buffer but a copy.
void readStraightInto(std::uint8_t* out, int width, int height, bool topRowFirst)
{
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    packRowsTightly();
    if (topRowFirst)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
    if (topRowFirst)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
}

// Confines clearing and drawing to (0, 0, width, height) while it lives,
// unless a scissor is set already.
class ScissorToFace
{
public:
    ScissorToFace(int width, int height) : isSet_(!glIsEnabled(GL_SCISSOR_TEST))
    {
        if (!isSet_)
            return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, height);
    }
    ~ScissorToFace()
    {
        if (isSet_)
            glDisable(GL_SCISSOR_TEST);
    }
    ScissorToFace(const ScissorToFace&) = delete;
    ScissorToFace& operator=(const ScissorToFace&) = delete;

private:
    bool isSet_;
};

// The pixel that clearing to a colour leaves in the framebuffer, as read
// back (4 bytes blue, green, red, alpha), found once per context and colour
// by clearing and reading one pixel.
struct ClearedPixel
{
    std::uint64_t ContextSerial = 0;
    float Color[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    std::uint32_t Pixel = 0;
};
ClearedPixel clearedPixel;

bool pixelOfClearColor(const float* color, std::uint32_t* pixel)
{
    const OpenGlContext* context = OpenGlContext::Current();
    if (!context)
        return false;
    if (clearedPixel.ContextSerial == context->GetSerial() &&
        std::equal(color, color + 4, clearedPixel.Color)) {
        *pixel = clearedPixel.Pixel;
        return true;
    }
    // A scissor or a colour mask would leave the pixel read uncleared.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (glIsEnabled(GL_SCISSOR_TEST) || !mask[0] || !mask[1] || !mask[2] || !mask[3])
        return false;
    glClearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    readStraightInto(bytes, 1, 1, false);
    clearedPixel.ContextSerial = context->GetSerial();
    std::copy(color, color + 4, clearedPixel.Color);
    std::memcpy(&clearedPixel.Pixel, bytes, 4);
    *pixel = clearedPixel.Pixel;
    return true;
}
} // namespace

std::unique_ptr<std::uint8_t[]> RenderEngine::RenderPageToPixelBuffer(Page* page, int orthoLeft, int orthoRight,
                                                                      int orthoBottom, int orthoTop, int width,
                                                                      int height, float bgR, float bgG, float bgB,
                                                                      float bgA)
{
    if (!canReadBack(width, height))
        return nullptr;
    glViewport(0, 0, width, height);
    const bool isTransparent = !(bgA >= 1.0f);
    // Over a transparent background the coverage has to add up in alpha:
    // colours blend as usual (giving premultiplied pixels on a background of
    // alpha 0), alpha as one minus the uncovered part.
    if (isTransparent && glBlendFuncSeparate)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bottom and top exchanged: the picture lies upside down in the
    // framebuffer, so the first row read is the top of the rectangle.
    RenderPage(page, orthoLeft, orthoRight, orthoTop, orthoBottom, nullptr, false, bgR, bgG, bgB, bgA);
    if (isTransparent && glBlendFuncSeparate)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!isTransparent)
        return readFrame(width, height, true, sameRow);
    // A transparent background keeps the alpha read, with the colours taken
    // back from premultiplied to plain.
    std::unique_ptr<std::uint8_t[]> frame = readFrame(width, height, false, sameRow);
    if (frame)
        unpremultiply(frame.get(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return frame;
}

std::unique_ptr<std::uint8_t[]> RenderEngine::RenderPagePresentationPixelBuffer(Page* page, bool is2d, int width,
                                                                                int height, bool isWmv,
                                                                                std::unique_ptr<std::uint8_t[]> into)
{
    if (!canReadBack(width, height))
        return nullptr;
    glViewport(0, 0, width, height);
    // Rows come top first only where the driver can turn them over itself.
    const bool readsStraight = isWmv || GLEW_MESA_pack_invert;
    if (!readsStraight) {
        RenderPagePresentation(page, is2d, false, -1, -1);
        return readFrame(width, height, true, [height](int row) { return height - 1 - row; });
    }
    // The frame's alpha stays that of the clear colour (1), so the pixels
    // read are opaque as they are: they go straight into the frame, with no
    // copy in between.
    std::unique_ptr<std::uint8_t[]> frame = into ? std::move(into) : newFrame(width, height);
    if (!frame)
        return nullptr;
    isAlphaKept_ = true;
    RenderPagePresentation(page, is2d, false, -1, -1);
    isAlphaKept_ = false;
    readStraightInto(frame.get(), width, height, !isWmv);
    return frame;
}

void RenderEngine::ReleaseReadBackBuffers()
{
    if (packBuffer.Name != 0 && packBuffer.Context == OpenGlContext::Current() && OpenGlContext::HasCurrent() &&
        glDeleteBuffers)
        glDeleteBuffers(1, &packBuffer.Name);
    packBuffer = PackBuffer();
    faceStore = FaceStore();
    Vr360Resampler::Release();
}

void RenderEngine::PrepareVrReadBack(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    if (faceStore.Bytes != bytes) {
        faceStore = FaceStore();
        faceStore.Bytes = bytes;
    }
    for (int face = 0; face < Vr360Resampler::FaceCount; ++face)
        if (!faceStore.Spare[face]) {
            // Zeroed, so that its memory is mapped in now.
            faceStore.Spare[face].reset(new (std::nothrow) std::uint8_t[bytes]());
            faceStore.IsUniform[face] = false;
        }
    Vr360Resampler::Prepare(width, height);
}

void RenderEngine::RenderPagePresentationPixelBufferVr(Page* page, bool is2d, int width, int height,
                                                       std::uint8_t* data, int face, int eye, VrFaces& facesData)
{
    if (face < 0 || face >= Vr360Resampler::FaceCount || (eye != 0 && eye != 1))
        return;
    facesData[face].reset();
    faceStore.HandedOut[face] = nullptr;
    if (canReadBack(width, height)) {
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
        if (faceStore.Bytes != bytes) {
            faceStore = FaceStore();
            faceStore.Bytes = bytes;
        }
        std::unique_ptr<std::uint8_t[]> buffer = std::move(faceStore.Spare[face]);
        if (!buffer) {
            buffer = newFrame(width, height);
            faceStore.IsUniform[face] = false;
        }
        glViewport(0, 0, width, height);
        float clearColor[4];
        bool isDrawn = false;
        {
            // A face is smaller than the framebuffer: clearing the rest of
            // it would be wasted.
            const ScissorToFace scissor(width, height);
            isDrawn = renderCubeFace(page, is2d, face, eye, clearColor);
        }
        std::uint32_t pixel = 0;
        bool isMade = false;
        if (buffer && isDrawn) {
            faceStore.IsUniform[face] = false;
            readStraightInto(buffer.get(), width, height, false);
            isMade = true;
        }
        else if (buffer && pixelOfClearColor(clearColor, &pixel)) {
            // A face that sees nothing is its clear colour, which its buffer
            // may hold already from the last frame.
            if (!faceStore.IsUniform[face] || faceStore.UniformPixel[face] != pixel) {
                std::uint8_t* pixels = buffer.get();
                for (std::size_t at = 0; at < bytes; at += 4)
                    std::memcpy(pixels + at, &pixel, 4);
                faceStore.IsUniform[face] = true;
                faceStore.UniformPixel[face] = pixel;
            }
            isMade = true;
        }
        else if (buffer) {
            // The clear colour could not be read: draw the face after all.
            faceStore.IsUniform[face] = false;
            RenderPagePresentation(page, is2d, false, face, eye);
            isMade = readFramebuffer(width, height, false, buffer.get(), sameRow);
        }
        if (isMade) {
            faceStore.HandedOut[face] = buffer.get();
            facesData[face] = std::move(buffer);
        }
    }
    if (face != Vr360Resampler::FaceCount - 1)
        return;

    // Only faces made here for this size are read.
    std::array<const std::uint8_t*, Vr360Resampler::FaceCount> faces{};
    for (int i = 0; i < Vr360Resampler::FaceCount; ++i)
        if (facesData[i] && facesData[i].get() == faceStore.HandedOut[i])
            faces[i] = facesData[i].get();
    // Faces that are their clear colour alone need not be read.
    Vr360Resampler::UniformFaces uniform;
    for (int i = 0; i < Vr360Resampler::FaceCount; ++i) {
        uniform.IsUniform[i] = faces[i] && faceStore.IsUniform[i];
        uniform.Pixel[i] = faceStore.UniformPixel[i];
    }
    // The frame is the presentation's, made for faces of this size.
    Vr360Resampler::FillEyeBand(faces, uniform, width, height, eye, data, Vr360Resampler::FrameBytes(width, height));
    // The faces leave the presentation; their memory is kept for the next eye.
    for (int i = 0; i < Vr360Resampler::FaceCount; ++i) {
        if (faces[i])
            faceStore.Spare[i] = std::move(facesData[i]);
        facesData[i].reset();
        faceStore.HandedOut[i] = nullptr;
    }
}
