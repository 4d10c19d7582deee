#pragma once

#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

// The pictures of one book as their textures draw them: elements that show
// the same picture bytes at the same size share one decode. What it holds is
// bounded (ByteBudget, the least recently used picture goes first) and the
// book empties it when it is cleared. Safe to use from several threads.
class PictureCache
{
public:
    // Decoded pixels and picture bytes held at most.
    static constexpr std::size_t ByteBudget = 64u * 1024u * 1024u;

    // What PageElement::DecodeImageBytes(image, box) gives, decoded once for
    // equal bytes and box while it stays held.
    QImage Get(const std::vector<std::uint8_t>& image, const QRectF& box);

    // Drops every picture held.
    void Clear();

    std::size_t GetHeldBytes() const;
    int GetHeldCount() const;

private:
    struct Entry
    {
        std::size_t Hash = 0;
        QRectF Box;
        std::vector<std::uint8_t> Bytes;
        QImage Picture;
        std::size_t Cost = 0;
    };

    mutable std::mutex mutex_;
    // The most recently used first.
    std::list<Entry> entries_;
    std::size_t heldBytes_ = 0;
};
