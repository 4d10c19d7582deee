#include "RenderEngine/RenderPageGeometry.h"

#include <GL/glew.h>

#include "Platform/OpenGlContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

PageGeometryKey RenderPageGeometry::key_;
bool RenderPageGeometry::valid_ = false;
unsigned int RenderPageGeometry::buffer_ = 0;
unsigned int RenderPageGeometry::atlas_ = 0;
std::uint64_t RenderPageGeometry::atlasContext_ = 0;
std::vector<GeometryCommand> RenderPageGeometry::commands_;
std::size_t RenderPageGeometry::buildCount_ = 0;
unsigned int RenderPageGeometry::frameTexture_ = 0;
unsigned int RenderPageGeometry::frameBuffer_ = 0;
int RenderPageGeometry::frameWidth_ = 0;
int RenderPageGeometry::frameHeight_ = 0;
std::uint64_t RenderPageGeometry::frameContext_ = 0;
bool RenderPageGeometry::frameValid_ = false;
PageFrameKey RenderPageGeometry::frameKey_;
int RenderPageGeometry::frameTarget_[6] = {0, 0, 0, 0, 0, 0};
std::size_t RenderPageGeometry::keptFrameDraws_ = 0;

namespace
{
std::uint64_t currentSerial()
{
    const OpenGlContext* context = OpenGlContext::Current();
    return context ? context->GetSerial() : 0;
}
} // namespace

bool RenderPageGeometry::Matches(const PageGeometryKey& key)
{
    return valid_ && key.ContextSerial != 0 && key == key_;
}

bool RenderPageGeometry::CanKeepFor(std::uint64_t contextSerial)
{
    for (std::uint64_t owner : {buffer_ != 0 ? key_.ContextSerial : 0, atlas_ != 0 ? atlasContext_ : 0,
                                frameBuffer_ != 0 ? frameContext_ : 0})
        if (owner != 0 && owner != contextSerial && OpenGlContext::IsAlive(owner))
            return false;
    return contextSerial != 0;
}

void RenderPageGeometry::deleteAtlas()
{
    if (atlas_ != 0 && atlasContext_ != 0 && atlasContext_ == currentSerial())
        glDeleteTextures(1, &atlas_);
    atlas_ = 0;
    atlasContext_ = 0;
}

bool RenderPageGeometry::BuildAtlas(const std::vector<AtlasRequest>& requests, int shrink,
                                    std::unordered_map<unsigned int, AtlasCell>& cells, unsigned int& atlas)
{
    cells.clear();
    atlas = 0;
    deleteAtlas();
    const std::uint64_t serial = currentSerial();
    if (serial == 0 || requests.empty() || shrink < 1 || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object))
        return false;

    // Cells in shelves, two texels apart so that filtering at a cell's edge
    // never reaches its neighbour.
    constexpr int kGap = 2;
    GLint maximumSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximumSide);
    // At most 4096 by 6144 texels (96 MiB), enough for the used parts of the
    // textures of a page at the limits.
    const int width = std::min(4096, static_cast<int>(maximumSide));
    const int heightLimit = std::min(6144, static_cast<int>(maximumSide));
    if (width < 64)
        return false;
    // W, H: the whole texture's size in the atlas; UsedU, UsedT: the part
    // copied (one texel more than used, for filtering), UsedW, UsedH its size.
    struct Placed
    {
        unsigned int Texture;
        int X, Y;
        double W, H, UsedU, UsedT;
        int UsedW, UsedH;
    };
    std::vector<Placed> placed;
    int x = kGap;
    int y = kGap;
    int shelf = 0;
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    for (const AtlasRequest& request : requests) {
        const unsigned int texture = request.Texture;
        if (texture == 0 || cells.count(texture))
            continue;
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint tw = 0;
        GLint th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        if (tw <= 0 || th <= 0)
            continue;
        const double usedU = std::min(1.0, std::max(0.0, request.MaxU) + 1.0 / tw);
        const double usedT = std::min(1.0, std::max(0.0, request.MaxT) + 1.0 / th);
        const double fullW = static_cast<double>(tw) / shrink;
        const double fullH = static_cast<double>(th) / shrink;
        const int w = std::max(1, static_cast<int>(std::ceil(usedU * fullW)));
        const int h = std::max(1, static_cast<int>(std::ceil(usedT * fullH)));
        if (w + 2 * kGap > width)
            continue;
        if (x + w + kGap > width) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        if (y + h + kGap > heightLimit)
            break;
        placed.push_back({texture, x, y, fullW, fullH, usedU, usedT, w, h});
        cells[texture] = AtlasCell();
        x += w + kGap;
        shelf = std::max(shelf, h);
    }
    cells.clear();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    if (placed.empty())
        return false;
    const int height = y + shelf + kGap;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);

    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_LINE_SMOOTH);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor4ub(255, 255, 255, 255);
        for (const Placed& cell : placed) {
            glBindTexture(GL_TEXTURE_2D, cell.Texture);
            // The texture laid at its (shrunk) size from the cell's corner;
            // only the used part is drawn.
            const double right = cell.X + cell.UsedU * cell.W;
            const double top = cell.Y + cell.UsedT * cell.H;
            glBegin(GL_QUADS);
            glTexCoord2d(0.0, 0.0);
            glVertex2d(cell.X, cell.Y);
            glTexCoord2d(cell.UsedU, 0.0);
            glVertex2d(right, cell.Y);
            glTexCoord2d(cell.UsedU, cell.UsedT);
            glVertex2d(right, top);
            glTexCoord2d(0.0, cell.UsedT);
            glVertex2d(cell.X, top);
            glEnd();
            AtlasCell& kept = cells[cell.Texture];
            kept.U0 = static_cast<double>(cell.X) / width;
            kept.T0 = static_cast<double>(cell.Y) / height;
            kept.UScale = static_cast<double>(cell.W) / width;
            kept.TScale = static_cast<double>(cell.H) / height;
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    if (!complete) {
        glDeleteTextures(1, &texture);
        cells.clear();
        return false;
    }
    atlas_ = texture;
    atlasContext_ = serial;
    atlas = texture;
    return true;
}

namespace
{
// Where a frame is drawn: the draw framebuffer, the viewport and whether
// lines are smoothed.
void currentTarget(int target[6])
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    target[0] = framebuffer;
    for (int i = 0; i < 4; ++i)
        target[1 + i] = viewport[i];
    target[5] = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE ? 1 : 0;
}

bool canBlit()
{
    return GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
}
} // namespace

void RenderPageGeometry::deleteFrame()
{
    if (frameContext_ != 0 && frameContext_ == currentSerial()) {
        if (frameBuffer_ != 0)
            glDeleteFramebuffers(1, &frameBuffer_);
        if (frameTexture_ != 0)
            glDeleteTextures(1, &frameTexture_);
    }
    frameBuffer_ = 0;
    frameTexture_ = 0;
    frameWidth_ = 0;
    frameHeight_ = 0;
    frameContext_ = 0;
    frameValid_ = false;
}

bool RenderPageGeometry::DrawKeptFrame(const PageFrameKey& key)
{
    if (!frameValid_ || frameBuffer_ == 0 || key.Geometry.ContextSerial == 0 ||
        frameContext_ != key.Geometry.ContextSerial || frameContext_ != currentSerial() || !(key == frameKey_))
        return false;
    int target[6];
    currentTarget(target);
    if (!std::equal(target, target + 6, frameTarget_))
        return false;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
    glBlitFramebuffer(0, 0, frameWidth_, frameHeight_, target[1], target[2], target[1] + frameWidth_,
                      target[2] + frameHeight_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    ++keptFrameDraws_;
    return true;
}

void RenderPageGeometry::KeepFrame(const PageFrameKey& key)
{
    frameValid_ = false;
    const std::uint64_t serial = currentSerial();
    if (serial == 0 || key.Geometry.ContextSerial != serial || !canBlit())
        return;
    int target[6];
    currentTarget(target);
    const int width = target[3];
    const int height = target[4];
    if (width <= 0 || height <= 0)
        return;
    if (frameContext_ != serial || width != frameWidth_ || height != frameHeight_)
        deleteFrame();
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    if (frameBuffer_ == 0) {
        glGenTextures(1, &frameTexture_);
        glBindTexture(GL_TEXTURE_2D, frameTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        glGenFramebuffers(1, &frameBuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTexture_, 0);
        const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        frameContext_ = serial;
        frameWidth_ = width;
        frameHeight_ = height;
        if (!complete) {
            deleteFrame();
            return;
        }
    }
    // The frame just drawn, from the draw framebuffer into the kept one.
    GLint drawFramebuffer = target[0];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer_);
    glBlitFramebuffer(target[1], target[2], target[1] + width, target[2] + height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    std::copy(target, target + 6, frameTarget_);
    frameKey_ = key;
    frameValid_ = true;
}

void RenderPageGeometry::Clear()
{
    deleteFrame();
    deleteAtlas();
    releaseBuffer();
}

void RenderPageGeometry::releaseBuffer()
{
    // A buffer of another context (or of one that is gone) is only forgotten:
    // its name may mean another buffer here.
    if (buffer_ != 0 && key_.ContextSerial != 0 && key_.ContextSerial == currentSerial())
        glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    valid_ = false;
    commands_.clear();
    key_ = PageGeometryKey();
}

void RenderPageGeometry::Store(const PageGeometryKey& key, const std::vector<GeometryVertex>& vertices,
                               std::vector<GeometryCommand> commands)
{
    if (key.ContextSerial == 0 || key.ContextSerial != currentSerial()) {
        Clear();
        return;
    }
    if (key_.ContextSerial != key.ContextSerial)
        releaseBuffer();
    if (buffer_ == 0)
        glGenBuffers(1, &buffer_);
    if (buffer_ == 0) {
        Clear();
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    frameValid_ = false;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GeometryVertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    key_ = key;
    commands_ = std::move(commands);
    valid_ = true;
    ++buildCount_;
}

void RenderPageGeometry::Draw(double left, double right, double bottom, double top)
{
    if (!valid_ || buffer_ == 0 || commands_.empty())
        return;
    const double minX = left < right ? left : right;
    const double maxX = left < right ? right : left;
    const double minY = bottom < top ? bottom : top;
    const double maxY = bottom < top ? top : bottom;
    const bool wholeView = !(minX <= maxX && minY <= maxY);

    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLsizei stride = sizeof(GeometryVertex);
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GeometryVertex, X)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GeometryVertex, U)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(GeometryVertex, Color)));

    const bool smoothing = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    bool smoothOn = smoothing;
    int textureOn = -1;
    long boundTexture = -1;
    float width = -1.0f;
    for (const GeometryCommand& command : commands_) {
        if (!wholeView && (command.MaxX < minX || command.MinX > maxX || command.MaxY < minY || command.MinY > maxY))
            continue;
        if (command.Textured) {
            if (textureOn != 1) {
                glEnable(GL_TEXTURE_2D);
                textureOn = 1;
            }
            if (boundTexture != static_cast<long>(command.Texture)) {
                glBindTexture(GL_TEXTURE_2D, command.Texture);
                boundTexture = command.Texture;
            }
        }
        else if (textureOn != 0) {
            glDisable(GL_TEXTURE_2D);
            textureOn = 0;
        }
        if (command.IsLine) {
            if (width != command.Width) {
                glLineWidth(command.Width);
                width = command.Width;
            }
            const bool smooth = smoothing && command.Smooth;
            if (smooth != smoothOn) {
                if (smooth)
                    glEnable(GL_LINE_SMOOTH);
                else
                    glDisable(GL_LINE_SMOOTH);
                smoothOn = smooth;
            }
        }
        glDrawArrays(command.IsLine ? GL_LINES : GL_TRIANGLES, static_cast<GLint>(command.First),
                     static_cast<GLsizei>(command.Count));
    }
    if (smoothOn != smoothing)
        glEnable(GL_LINE_SMOOTH);
    if (textureOn != 0)
        glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
