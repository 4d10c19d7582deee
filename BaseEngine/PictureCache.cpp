/*
 * Finds decoded pictures by hash, box and bytes, and decodes on a miss between two locked
 * sections. The list order records use, so eviction takes from the back, and heldBytes_ must
 * change together with entries_ under mutex_.
 */
#include "BaseEngine/PictureCache.h"

#include "BaseEngine/PageElement.h"

#include <functional>
#include <string_view>
#include <utility>

namespace
{
std::size_t hashBytes(const std::vector<std::uint8_t>& bytes)
{
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Exactly equal (QRectF's own comparison allows a little difference).
bool sameBox(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}
} // namespace

QImage PictureCache::Get(const std::vector<std::uint8_t>& image, const QRectF& box)
{
    const std::size_t hash = hashBytes(image);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->Hash == hash && sameBox(entry->Box, box) && entry->Bytes == image)
            {
                // Splicing relinks the node at the front without copying its bytes or picture.
                entries_.splice(entries_.begin(), entries_, entry);
                return entry->Picture;
            }
    }

    // Decoded without the lock: another thread may decode the same picture
    // meanwhile, and the second to finish finds the first's.
    const QImage picture = PageElement::DecodeImageBytes(image, box);
    const std::size_t cost = static_cast<std::size_t>(picture.sizeInBytes()) + image.size();
    // A picture over the whole budget is returned but not held, as evicting everything would still
    // not make room.
    if (cost > ByteBudget)
        return picture;

    std::lock_guard<std::mutex> lock(mutex_);
    // Without this second look the same picture could be held and counted twice.
    for (const Entry& entry : entries_)
        if (entry.Hash == hash && sameBox(entry.Box, box) && entry.Bytes == image)
            return entry.Picture;
    // With 60 MiB held and a cost of 10 MiB, entries go until at most 54 MiB remain.
    while (!entries_.empty() && heldBytes_ + cost > ByteBudget)
    {
        heldBytes_ -= entries_.back().Cost;
        entries_.pop_back();
    }
    entries_.push_front(Entry{hash, box, image, picture, cost});
    heldBytes_ += cost;
    return picture;
}

void PictureCache::Clear()
{
    // Swapped out under the lock and destroyed after it, so freeing the pictures does not block
    // other threads.
    std::list<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(entries_);
        heldBytes_ = 0;
    }
}

std::size_t PictureCache::GetHeldBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}

int PictureCache::GetHeldCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(entries_.size());
}
