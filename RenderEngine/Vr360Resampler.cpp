#include "RenderEngine/Vr360Resampler.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Faces of more than this many pixels a side are not made by anything here.
constexpr int kMaximumSide = 8192;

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

namespace
{
// Which face pixel every pixel of a band samples, for one face size: the
// same for every frame and both eyes, so it is worked out once per size.
struct BandMap
{
    int Width = 0;
    int Height = 0;
    // Per band pixel (row i, column j at i * 2w + j): the face and the byte
    // offset of the pixel in that face's buffer (rows bottom first).
    std::vector<std::uint8_t> Faces;
    std::vector<std::uint32_t> Offsets;
};

// Threads that share out the rows of a band: kept for the process, so a
// band costs no thread start. One band at a time; the caller's thread takes
// a part too.
class RowWorkers
{
public:
    static RowWorkers& Instance()
    {
        static RowWorkers workers;
        return workers;
    }

    ~RowWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            isStopping_ = true;
        }
        started_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Calls rows(first, end) over parts of 0..count, and returns once every
    // part is done.
    void Run(int count, const std::function<void(int, int)>& rows)
    {
        const std::lock_guard<std::mutex> oneAtATime(runMutex_);
        const int parts = std::min<int>(static_cast<int>(threads_.size()) + 1, count / kMinimumRows);
        if (parts <= 1) {
            rows(0, count);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            rows_ = &rows;
            count_ = count;
            parts_ = parts;
            nextPart_ = 1;
            partsLeft_ = parts - 1;
        }
        started_.notify_all();
        rows(0, endOf(0));
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return partsLeft_ == 0; });
        rows_ = nullptr;
    }

private:
    // Fewer rows than this are not worth a thread.
    static constexpr int kMinimumRows = 16;

    RowWorkers()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const int extra = static_cast<int>(std::clamp(cores, 1u, 8u)) - 1;
        for (int i = 0; i < extra; ++i)
            threads_.emplace_back([this] { work(); });
    }

    int endOf(int part) const { return static_cast<int>(static_cast<long long>(count_) * (part + 1) / parts_); }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            started_.wait(lock, [this] { return isStopping_ || nextPart_ < parts_; });
            if (isStopping_)
                return;
            const int part = nextPart_++;
            const std::function<void(int, int)>* rows = rows_;
            const int first = static_cast<int>(static_cast<long long>(count_) * part / parts_);
            const int end = endOf(part);
            lock.unlock();
            (*rows)(first, end);
            lock.lock();
            if (--partsLeft_ == 0)
                finished_.notify_all();
        }
    }

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
    const std::function<void(int, int)>* rows_ = nullptr;
    int count_ = 0;
    int parts_ = 0;
    int nextPart_ = 0;
    int partsLeft_ = 0;
    bool isStopping_ = false;
};

void buildBandMap(BandMap& map, int w, int h)
{
    const int bandWidth = 2 * w;
    map.Width = w;
    map.Height = h;
    map.Faces.resize(static_cast<std::size_t>(bandWidth) * h);
    map.Offsets.resize(static_cast<std::size_t>(bandWidth) * h);
    // The angles depend only on the column or only on the row.
    std::vector<double> sinTheta(bandWidth);
    std::vector<double> cosTheta(bandWidth);
    for (int j = 0; j < bandWidth; ++j) {
        const double theta = thetaOf(j, w);
        sinTheta[j] = std::sin(theta);
        cosTheta[j] = std::cos(theta);
    }
    // Rows are independent: they are shared out like a band's.
    RowWorkers::Instance().Run(h, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const double phi = phiOf(i, h);
            const double sinPhi = std::sin(phi);
            const double cosPhi = std::cos(phi);
            for (int j = 0; j < bandWidth; ++j) {
                const Vr360Resampler::FaceSample sample =
                    sampleDirection(sinPhi, cosPhi, sinTheta[j], cosTheta[j], w, h);
                const std::size_t at = static_cast<std::size_t>(i) * bandWidth + j;
                map.Faces[at] = static_cast<std::uint8_t>(sample.Face);
                map.Offsets[at] = static_cast<std::uint32_t>(
                    (static_cast<std::size_t>(h - 1 - sample.Row) * w + static_cast<std::size_t>(sample.Column)) *
                    4u);
            }
        }
    });
}
// The map of the last face size, kept until another size or Release.
std::mutex mapMutex;
std::shared_ptr<const BandMap> lastMap;

// The map for faces of this size: the one of the last size is kept; a band
// of another size makes its own, and bands being filled keep theirs.
std::shared_ptr<const BandMap> bandMapOf(int faceWidth, int faceHeight)
{
    const std::lock_guard<std::mutex> lock(mapMutex);
    if (!lastMap || lastMap->Width != faceWidth || lastMap->Height != faceHeight) {
        auto made = std::make_shared<BandMap>();
        buildBandMap(*made, faceWidth, faceHeight);
        lastMap = std::move(made);
    }
    return lastMap;
}
} // namespace

void Vr360Resampler::Prepare(int faceWidth, int faceHeight)
{
    if (usableSize(faceWidth, faceHeight))
        bandMapOf(faceWidth, faceHeight);
}

std::size_t Vr360Resampler::KeptBytes()
{
    const std::lock_guard<std::mutex> lock(mapMutex);
    return lastMap ? lastMap->Faces.size() * sizeof(std::uint8_t) + lastMap->Offsets.size() * sizeof(std::uint32_t)
                   : 0;
}

void Vr360Resampler::Release()
{
    std::shared_ptr<const BandMap> released;
    const std::lock_guard<std::mutex> lock(mapMutex);
    released.swap(lastMap);
}

bool Vr360Resampler::FillEyeBand(const std::array<const std::uint8_t*, FaceCount>& faces, int faceWidth,
                                 int faceHeight, int eye, std::uint8_t* frame, std::size_t frameSize)
{
    return FillEyeBand(faces, UniformFaces(), faceWidth, faceHeight, eye, frame, frameSize);
}

bool Vr360Resampler::FillEyeBand(const std::array<const std::uint8_t*, FaceCount>& faces, const UniformFaces& uniform,
                                 int faceWidth, int faceHeight, int eye, std::uint8_t* frame, std::size_t frameSize)
{
    if (!usableSize(faceWidth, faceHeight) || (eye != 0 && eye != 1) || !frame)
        return false;
    if (frameSize < FrameBytes(faceWidth, faceHeight))
        return false;
    for (const std::uint8_t* face : faces)
        if (!face)
            return false;
    // Byte offsets inside a face must fit the map's 32 bits.
    if (static_cast<std::uint64_t>(faceWidth) * static_cast<std::uint64_t>(faceHeight) * 4u >
        std::numeric_limits<std::uint32_t>::max())
        return false;

    const std::shared_ptr<const BandMap> map = bandMapOf(faceWidth, faceHeight);

    const int h = faceHeight;
    const std::size_t bandWidth = static_cast<std::size_t>(2 * faceWidth);
    const std::function<void(int, int)> rows = [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            // Row 0 of the band looks down and goes to the bottom of the band.
            const std::size_t frameRow = static_cast<std::size_t>(2 * h - 1 - (eye * h + i));
            std::uint8_t* out = frame + frameRow * bandWidth * 4u;
            const std::uint8_t* rowFaces = map->Faces.data() + static_cast<std::size_t>(i) * bandWidth;
            const std::uint32_t* rowOffsets = map->Offsets.data() + static_cast<std::size_t>(i) * bandWidth;
            // Runs of pixels that sample one face.
            for (std::size_t j = 0; j < bandWidth;) {
                const std::uint8_t face = rowFaces[j];
                std::size_t end = j + 1;
                while (end < bandWidth && rowFaces[end] == face)
                    ++end;
                if (uniform.IsUniform[face]) {
                    const std::uint32_t pixel = uniform.Pixel[face];
                    for (; j < end; ++j)
                        std::memcpy(out + j * 4u, &pixel, 4);
                }
                else {
                    const std::uint8_t* source = faces[face];
                    for (; j < end; ++j)
                        std::memcpy(out + j * 4u, source + rowOffsets[j], 4);
                }
            }
        }
    };
    RowWorkers::Instance().Run(h, rows);
    return true;
}
