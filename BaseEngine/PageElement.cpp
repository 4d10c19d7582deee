/*
 * Binds a shape with a place, size, format and content to an OpenGL texture and to the connections
 * at its outline. Changes of the content mostly just mark the texture stale; PrepareTexture draws
 * it later, once a context is current, while DrawTextureNow draws at once. SetSize chooses the
 * pixel size of the texture and CreateTextBitmap fills a bitmap for it, with charts drawn by their
 * shape instead. RecalculatePoints has the connections routed again, and GetConnectionPointPercent
 * spreads their ends along a side. Geometry changes and the dirty mark are passed on through the
 * page and do nothing without one.
 */
#include "BaseEngine/PageElement.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PictureCache.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/SimpleElement.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Texture sizes in pixels.
constexpr std::int64_t kTexturePixelBudget = 262144;
constexpr int kDataTextureSide = 512;
constexpr int kFolderTextureWidth = 512;
constexpr int kFolderTextureHeight = 128;
constexpr double kTextureSizeTolerance = 1e-7;
// Doubling stops here, far beyond any size the limits allow.
constexpr int kLargestTextureSide = 1 << 16;
// A decoded picture is drawn into a texture of at most a few thousand pixels
// a side; a picture file that claims more is refused before it is decoded.
constexpr std::int64_t kLargestDecodedPixels = 4096LL * 4096LL;

std::atomic<int> gPictureDecodes{0};

// A NaN comes out as low, because std::max keeps its first argument when the comparison fails.
// MoveTo therefore tests for NaN before it clamps.
double clampValue(double value, double low, double high)
{
    return std::min(high, std::max(low, value));
}

// Gives NaN a fixed place below all other values, so that the sorting of connection ends keeps a
// consistent order.
double nanSafe(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}
}

// With setText false, width, height and text are ignored, and the caller has to set them
// afterwards. The page is stored before SetSize and SetText run, so building an element on a page
// can already mark its book dirty; Clone passes no page to avoid that.
PageElement::PageElement(Element* element, double x, double y, double width, double height,
                         std::unique_ptr<PageElementFormat> format, const std::string& text, Page* page,
                         bool setText)
    : TheElement(element), x_(x), y_(y), page_(page), format_(std::move(format))
{
    TextTexture = GlTextures::Generate();
    if (setText)
    {
        SetSize(width, height);
        SetText(text);
    }
}

PageElement::~PageElement()
{
    ClearMemory();
}

Book* PageElement::GetBook() const
{
    // An element without a page has no book, which turns markDirty into a call without effect.
    return page_ ? page_->GetBook() : nullptr;
}

void PageElement::clearRenderedGeometry()
{
    if (page_)
        page_->ClearRenderedGeometry();
}

void PageElement::SetPage(Page* page)
{
    // Called on both sides of the change, so that the page left behind and the new page both build
    // their geometry again.
    clearRenderedGeometry();
    page_ = page;
    clearRenderedGeometry();
}

void PageElement::markDirty(bool isDirty, bool setUndoActionNull)
{
    if (Book* book = GetBook())
        book->SetIsDirty(isDirty, setUndoActionNull);
}

// The same text marks nothing dirty but still marks the texture stale. SetSize relies on this when
// it passes text_ back in to get a redraw.
void PageElement::SetText(const std::string& text)
{
    if (TheElement && TheElement->RequiresData)
    {
        // A chart shows its data source, never a text.
        SetData(GetData());
        return;
    }
    if (text != text_)
        markDirty(true, true);
    text_ = text;
    clearRenderedGeometry();
    if (TextTexture != 0)
        textureStale_ = true;
}

// Clamps the size, then decides whether the texture still fits. Limits are given in points and
// converted to pixels: at least 7.5 a side, and at most 191 for ordinary shapes, 1534 for folders
// and 733 by 550 for charts. A texture that is large enough is kept when the element shrinks, so
// not every resize causes a new drawing.
void PageElement::SetSize(double width, double height)
{
    const bool isFolder = TheElement && TheElement->IsFolder();
    const bool requiresData = TheElement && TheElement->RequiresData;
    double maximumWidth = PrimaryWindow::PointToPixel(191);
    double maximumHeight = maximumWidth;
    if (isFolder)
    {
        maximumWidth = PrimaryWindow::PointToPixel(1534);
        maximumHeight = maximumWidth;
    }
    else if (requiresData)
    {
        maximumWidth = PrimaryWindow::PointToPixel(733);
        maximumHeight = PrimaryWindow::PointToPixel(550);
    }
    const double minimumWidth = PrimaryWindow::PointToPixel(7.5);
    const double minimumHeight = minimumWidth;

    const double oldWidth = width_;
    const double oldHeight = height_;
    // A NaN size falls to the minimum.
    width_ = std::min(maximumWidth, std::max(minimumWidth, width));
    height_ = std::min(maximumHeight, std::max(minimumHeight, height));

    // The shape may reserve part of its width, which the texture need not cover. What is left is
    // held at the minimum, so that a large offset cannot make it zero or negative.
    const double offsetX = TheElement ? TheElement->GetTextTextureOffsetX(width_, height_) : 0.0;
    const double widthAfterOffset = std::max(minimumWidth, width_ - offsetX);

    bool redraw = widthAfterOffset > textTextureWidth_ || height_ > textTextureHeight_;
    // A chart or folder whose texture is larger than its fixed size is also brought back to that
    // size.
    if (requiresData)
        redraw = redraw || textTextureWidth_ > kDataTextureSide + kTextureSizeTolerance ||
                 textTextureHeight_ > kDataTextureSide + kTextureSizeTolerance;
    if (isFolder)
        redraw = redraw || textTextureWidth_ > kFolderTextureWidth + kTextureSizeTolerance ||
                 textTextureHeight_ > kFolderTextureHeight + kTextureSizeTolerance;

    if (redraw)
    {
        // Each side doubles until it covers the element: from 64, a width of 200 goes to 128 and
        // then 256, while a height of 50 stays at 64. The start value has to be at least 1,
        // because doubling 0 would never end.
        textTextureWidth_ = std::max(1, textTextureWidth_);
        textTextureHeight_ = std::max(1, textTextureHeight_);
        while (widthAfterOffset > textTextureWidth_ && textTextureWidth_ < kLargestTextureSide)
            textTextureWidth_ *= 2;
        while (height_ > textTextureHeight_ && textTextureHeight_ < kLargestTextureSide)
            textTextureHeight_ *= 2;
        // Multiplied in 64 bits, since two sides of 65536 give 4294967296, more than an int holds.
        const std::int64_t pixels = static_cast<std::int64_t>(textTextureWidth_) * textTextureHeight_;
        const double pixels192 =
            PrimaryWindow::PointToPixelDpi192(PrimaryWindow::PixelToPoint(static_cast<double>(pixels)));
        textTextureScale_ = 1;
        if (requiresData)
        {
            textTextureWidth_ = kDataTextureSide;
            textTextureHeight_ = kDataTextureSide;
        }
        else if (isFolder)
        {
            textTextureWidth_ = kFolderTextureWidth;
            textTextureHeight_ = kFolderTextureHeight;
        }
        else if (pixels192 > kTexturePixelBudget)
        {
            // Over the budget, both sides are divided by the scale: 1024 by 1024 is 1048576
            // pixels, the scale becomes 1048576 / 262144 = 4 and the texture 256 by 256.
            // CreateTextBitmap divides the element's size by the same scale, so box and texture
            // have to change together.
            textTextureScale_ = static_cast<int>(std::max<std::int64_t>(1, pixels / kTexturePixelBudget));
            textTextureWidth_ = std::max(1, textTextureWidth_ / textTextureScale_);
            textTextureHeight_ = std::max(1, textTextureHeight_ / textTextureScale_);
        }
        SetText(text_);
    }

    clearRenderedGeometry();
    // Compared after clamping, so asking again for a size beyond the limit is not a change.
    if (width_ != oldWidth || height_ != oldHeight)
        markDirty(true, true);
}

// Routing again is left to the caller's choice, so that a group can be moved first and routed
// afterwards. The book is marked dirty even if the position stays the same.
void PageElement::MoveTo(double x, double y, bool route)
{
    const double limit = PrimaryWindow::PointToPixel(9.9e8);
    // A position that is not a number keeps the present one.
    if (!std::isnan(x))
        x_ = clampValue(x, -limit, limit);
    if (!std::isnan(y))
        y_ = clampValue(y, -limit, limit);
    clearRenderedGeometry();
    if (route)
        RecalculatePoints(true);
    // Passes false for setUndoActionNull, where the other setters of this class pass true.
    markDirty(true, false);
}

// The texture is not marked stale, although CreateTextBitmap takes its colours from the format. To
// show them, SetText has to follow.
void PageElement::SetFormat(std::unique_ptr<PageElementFormat> format)
{
    if (format_ && format_ != format)
        format_->ClearMemory();
    format_ = std::move(format);
    clearRenderedGeometry();
    markDirty(true, true);
}

// Ignored for shapes that show no data. The source is pointed to and not owned. Passing the
// present source again marks nothing dirty but has the chart redrawn, which is what SetText uses
// it for.
void PageElement::SetData(Data* data)
{
    if (!TheElement || !TheElement->RequiresData)
        return;
    const bool changed = data != data_;
    data_ = data;
    clearRenderedGeometry();
    if (changed)
        markDirty(true, true);
    // Without a source the texture stays as it was.
    if (data_ && TextTexture != 0)
        textureStale_ = true;
}

// As with SetFormat, the texture is not marked here; Clone calls SetText right after this to have
// the picture drawn.
void PageElement::SetImage(std::vector<std::uint8_t> image)
{
    image_ = std::move(image);
    clearRenderedGeometry();
    markDirty(true, true);
}

void PageElement::SetAnimationStopTime(bool useDefault, int minutes, int seconds)
{
    useDefaultAnimationStopTime_ = useDefault;
    animationStopMinutes_ = minutes;
    animationStopSeconds_ = seconds;
    markDirty(true, true);
}

void PageElement::SetChangeOrderHint(int changeOrderHint)
{
    changeOrderHint_ = changeOrderHint;
    markDirty(true, true);
}

void PageElement::SetElementId(int elementId)
{
    elementId_ = elementId;
    markDirty(true, true);
}

void PageElement::SetJumpElement(PageElement* jumpElement)
{
    jumpElement_ = jumpElement;
    markDirty(true, true);
}

// Builds one connection with a branch for each usable source; null entries and this element itself
// are skipped. Until the first branch is certain, a unique_ptr holds the connection, so the early
// return frees it. A null result means that nothing was added and nothing was marked.
HyperConnection* PageElement::AddConnectionFrom(const std::vector<PageElement*>& sources, bool showArrow)
{
    auto connection = std::make_unique<HyperConnection>(this);
    connection->ShowArrow = showArrow;
    connection->SetTargetConnectionPoint({x_ + width_ / 2.0, y_ + height_ / 2.0});
    std::vector<PageElement*> connected;
    for (PageElement* source : sources)
    {
        if (!source || source == this)
            continue;
        // A source whose branch is refused is not listed, so it is neither counted nor routed.
        if (connection->AddBranch(source))
            connected.push_back(source);
    }
    // A connection without a branch would be an arrow from nowhere.
    if (connected.empty())
        return nullptr;
    // From here the raw pointer in inConnections_ stands for ownership: the page deletes it when
    // this element or the last branch goes.
    HyperConnection* added = connection.release();
    inConnections_.push_back(added);
    clearRenderedGeometry();
    // Routing starts when all branches are in place, because the spacing along a side depends on
    // how many ends it has.
    for (PageElement* source : connected)
        source->RecalculatePoints(true);
    RecalculatePoints(true);
    markDirty(true, true);
    return added;
}

void PageElement::SetIsSelected(bool isSelected)
{
    // Without a real change the page's selection version, the selected branch and the undo action
    // all stay as they are.
    if (isSelected == isSelected_)
        return;
    isSelected_ = isSelected;
    if (page_)
    {
        // Selecting or deselecting an element drops the selected branch. This goes through the
        // page's setter, which also moves the selection version on.
        page_->SetSelectedBranch(nullptr);
        page_->SetSelectedPageElementsChanged();
    }
    // Counts how often the element was selected but stops at 2, so it tells never, once and more
    // than once apart.
    if (isSelected && selectCount_ <= 1)
        ++selectCount_;
    if (Book* book = GetBook())
        book->GetUndoAction()->SetNull();
}

double PageElement::GetConnectionPointPercent(ConnectionDirection direction, const HyperConnection* connection) const
{
    double start = 0.0;
    double end = 1.0;
    const std::vector<double>* percents = TheElement ? &TheElement->GetDirectionPercents() : nullptr;
    if (percents && percents->size() >= 8)
    {
        // The outline positions run left, top, right, bottom.
        int first = -1;
        switch (direction)
        {
        case ConnectionDirection::LEFT: first = 0; break;
        case ConnectionDirection::TOP: first = 2; break;
        case ConnectionDirection::RIGHT: first = 4; break;
        case ConnectionDirection::BOTTOM: first = 6; break;
        case ConnectionDirection::STRAIGHT: break;
        }
        // STRAIGHT, or a shape with fewer than 8 values, keeps the range from 0 to 1, so a single
        // end lands at 0.5.
        if (first >= 0)
        {
            start = (*percents)[static_cast<std::size_t>(first)];
            end = (*percents)[static_cast<std::size_t>(first + 1)];
        }
    }

    // One end on this side, with the upper left corner of the element at the far end as its
    // sorting key.
    struct End
    {
        const HyperConnection* connection;
        double x;
        double y;
    };
    // Most elements have few ends: they are ordered on the stack, and only
    // more than fit there in a vector.
    constexpr std::size_t kLocalEnds = 16;
    End local[kLocalEnds];
    std::vector<End> more;
    std::size_t count = 0;
    auto add = [&](const End& end) {
        if (count < kLocalEnds)
            local[count] = end;
        else
        {
            // The seventeenth end moves the first sixteen over, so from then on the vector holds
            // all of them in the order they were added.
            if (more.empty())
                more.assign(local, local + kLocalEnds);
            more.push_back(end);
        }
        ++count;
    };
    for (const HyperConnection* in : inConnections_)
    {
        if (!in || in->GetTargetConnectionDirection() != direction || in->Branches.empty())
            continue;
        // An incoming connection has one end here however many branches it has, and its first
        // source decides where that end is sorted.
        const PageElement* source = in->Branches.front()->Source;
        if (source)
            add({in, source->GetX(), source->GetY() + source->GetHeight()});
    }
    for (const HyperConnectionBranch* out : outBranches_)
    {
        if (!out || out->GetSourceConnectionDirection() != direction || !out->Connection)
            continue;
        const PageElement* target = out->Connection->Target;
        if (target)
            add({out->Connection, target->GetX(), target->GetY() + target->GetHeight()});
    }
    // Taken after the last add, because a growing vector would move its entries.
    End* ends = count <= kLocalEnds ? local : more.data();

    auto byY = [](const End& a, const End& b) { return nanSafe(a.y) < nanSafe(b.y); };
    auto byX = [](const End& a, const End& b) { return nanSafe(a.x) < nanSafe(b.x); };
    // A stable insertion sort: an element has few ends, and this needs no
    // memory of its own.
    auto stableSort = [ends, count](auto before) {
        for (std::size_t i = 1; i < count; ++i)
            for (std::size_t j = i; j > 0 && before(ends[j], ends[j - 1]); --j)
                std::swap(ends[j], ends[j - 1]);
    };
    // The outline runs clockwise, so the sorting follows it: up the left side, right along the
    // top, down the right side and left along the bottom. Ends then come in the same order as the
    // elements they lead to, which keeps lines from crossing near the border.
    switch (direction)
    {
    case ConnectionDirection::LEFT: stableSort(byY); break;
    case ConnectionDirection::RIGHT:
        stableSort([&byY](const End& a, const End& b) { return byY(b, a); });
        break;
    case ConnectionDirection::TOP: stableSort(byX); break;
    case ConnectionDirection::BOTTOM:
        stableSort([&byX](const End& a, const End& b) { return byX(b, a); });
        break;
    case ConnectionDirection::STRAIGHT: break;
    }

    int index = -1;
    for (std::size_t i = 0; i < count; ++i)
        if (ends[i].connection == connection)
            index = static_cast<int>(i);

    // A side may run across the start of the outline. From 0.9 to 0.1 the range becomes 0.9 to
    // 1.1, so two ends sit at 0.9 and 1.1, and the second is folded back to 0.1.
    const bool wraps = end < start;
    const double rangeEnd = wraps ? end + 1.0 : end;
    double percent;
    // A single end, or a connection that is not on this side, sits in the middle.
    if (count <= 1 || index < 0)
        percent = (rangeEnd - start) / 2.0 + start;
    else
        percent = (rangeEnd - start) / (static_cast<int>(count) - 1) * index + start;
    if (wraps && percent > 1.0)
        percent -= 1.0;
    return percent;
}

std::pair<double, double> PageElement::GetPointOnBoundary(double percentOnReference) const
{
    // Without a shape there is no outline, so every percentage gives the centre of the box.
    if (!TheElement)
        return {x_ + width_ / 2.0, y_ + height_ / 2.0};
    return TheElement->GetPointOnBoundary(percentOnReference, x_, y_, width_, height_);
}

// Routes the connections that end or start here. With cascadeNeighbors the elements at their far
// ends do the same, since the order of ends on their sides depends on where this element lies.
// They are called with false, so the cascade stops after one step and cannot run round a cycle of
// connections.
void PageElement::RecalculatePoints(bool cascadeNeighbors)
{
    for (std::size_t i = 0; i < inConnections_.size(); ++i)
    {
        HyperConnection* connection = inConnections_[i];
        if (!connection)
            continue;
        connection->RecalculatePoints();
        if (cascadeNeighbors)
            for (std::size_t b = 0; b < connection->Branches.size(); ++b)
                if (PageElement* source = connection->Branches[b]->Source)
                    source->RecalculatePoints(false);
    }
    for (std::size_t i = 0; i < outBranches_.size(); ++i)
    {
        HyperConnection* connection = outBranches_[i] ? outBranches_[i]->Connection : nullptr;
        if (!connection)
            continue;
        connection->RecalculatePoints();
        if (cascadeNeighbors && connection->Target)
            connection->Target->RecalculatePoints(false);
    }
}

// Looks in both directions, at sources of incoming and targets of outgoing connections. Preview
// connections do not count.
bool PageElement::IsConnectedTo(const PageElement* pageElement) const
{
    if (!pageElement)
        return false;
    for (const HyperConnection* connection : inConnections_)
        if (connection && !connection->IsPreview)
            for (const auto& branch : connection->Branches)
                if (branch->Source == pageElement)
                    return true;
    for (const HyperConnectionBranch* branch : outBranches_)
        if (branch && branch->Connection && !branch->Connection->IsPreview && branch->Connection->Target == pageElement)
            return true;
    return false;
}

// True as soon as one of the elements is connected; an empty list gives false.
bool PageElement::IsConnectedTo(const std::vector<PageElement*>& pageElements) const
{
    return std::any_of(pageElements.begin(), pageElements.end(),
                       [this](const PageElement* element) { return IsConnectedTo(element); });
}

// Lists each neighbour once, sources before targets, in the order of the connections. Unlike
// IsConnectedTo, this does not leave out preview connections.
std::vector<PageElement*> PageElement::GetNeighbors() const
{
    std::vector<PageElement*> neighbors;
    auto add = [&neighbors](PageElement* element) {
        if (element && std::find(neighbors.begin(), neighbors.end(), element) == neighbors.end())
            neighbors.push_back(element);
    };
    for (const HyperConnection* connection : inConnections_)
        if (connection)
            for (const auto& branch : connection->Branches)
                add(branch->Source);
    for (const HyperConnectionBranch* branch : outBranches_)
        if (branch && branch->Connection)
            add(branch->Connection->Target);
    return neighbors;
}

void PageElement::ComputeArea()
{
    // SetSize does not come here, so area_ belongs to the size at the last call and has to be
    // computed again after a resize.
    area_ = TheElement ? TheElement->GetBoundaryArea(width_, height_) : 0.0;
}

// Moves this element and then, depth first, what is nested in it. Selected children are left out
// with their own contents, because a caller that moves every selected element would otherwise
// shift them twice. The moved list gets a parent before its children.
void PageElement::MoveToNested(double diffX, double diffY, bool route, std::vector<PageElement*>* moved)
{
    MoveTo(x_ + diffX, y_ + diffY, route);
    if (moved)
        moved->push_back(this);
    // A copy, so that the loop stays valid even if the nesting changes during the moves.
    const std::vector<PageElement*> children = NestedChildren;
    for (PageElement* child : children)
        if (child && child != this && !child->IsSelected())
            child->MoveToNested(diffX, diffY, route, moved);
}

// The copy takes the shape, place, size, format, text, data source and picture. Connections, id,
// jump element, stop time and nesting are not carried over.
std::unique_ptr<PageElement> PageElement::Clone() const
{
    // Built without a page, so that making the copy reports nothing to the
    // book; it is given the page afterwards.
    auto copy = std::make_unique<PageElement>(TheElement, x_, y_, width_, height_,
                                              format_ ? format_->Clone() : nullptr, text_, nullptr, true);
    copy->SetData(data_);
    if (!image_.empty())
    {
        copy->SetImage(image_);
        copy->SetText(copy->GetText());
    }
    copy->SetPage(page_);
    return copy;
}

// Clears pointers that merely refer to the element. Connections are not handled here; the page
// frees them before it calls this.
void PageElement::ForgetPageElement(const PageElement* pageElement)
{
    if (!pageElement)
        return;
    if (jumpElement_ == pageElement)
        jumpElement_ = nullptr;
    if (NestedParent == pageElement)
        NestedParent = nullptr;
    if (BfsParent == pageElement)
        BfsParent = nullptr;
    if (DfsParent == pageElement)
        DfsParent = nullptr;
    NestedChildren.erase(std::remove(NestedChildren.begin(), NestedChildren.end(), pageElement), NestedChildren.end());
}

QImage PageElement::DecodeImage() const
{
    return DecodeImageBytes(image_);
}

// Returns a null image for whatever cannot or may not be decoded. An empty box gives the picture
// in its own size; otherwise it is scaled into the box, on an image that reaches from (0, 0) to
// the box's far corner.
QImage PageElement::DecodeImageBytes(const std::vector<std::uint8_t>& image, const QRectF& box)
{
    if (image.empty() || image.size() > static_cast<std::size_t>(MaximumImageSize))
        return QImage();
    // fromRawData does not copy, so the bytes of image have to stay in place until the reader is
    // done, which is the case within this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(image.data()),
                                               static_cast<qsizetype>(image.size()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    // What the readers say about a picture they refuse stays off the
    // terminal by the logging rule set at start (QuietPictureDecode).
    QImageReader reader(&buffer);
    // Counted once a reader exists, so input that is empty or too long does not count, but a
    // picture refused for its dimensions does.
    ++gPictureDecodes;
    const QSize size = reader.size();
    if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > kLargestDecodedPixels)
        return QImage();
    // Read in the file's own format (one bit a pixel stays one bit): only the
    // pixels the box keeps are turned into 32-bit ones.
    const QImage picture = reader.read();
    // Checked again after reading, because the reader may not have known the size beforehand. The
    // product is taken in 64 bits so that large sides cannot overflow.
    if (picture.isNull() || static_cast<std::int64_t>(picture.width()) * picture.height() > kLargestDecodedPixels)
        return QImage();
    if (box.isEmpty())
        return picture.convertToFormat(QImage::Format_ARGB32);
    // Rounded up so that a partly covered last pixel is kept: a box at 0.25 with width 10 ends at
    // 10.25 and needs 11 columns.
    const double right = std::ceil(box.right());
    const double bottom = std::ceil(box.bottom());
    // The limit is written as a negated <=, so a box with NaN numbers is refused too.
    if (box.x() < 0.0 || box.y() < 0.0 || !(right * bottom <= static_cast<double>(kLargestDecodedPixels)))
        return QImage();
    // The painter that draws the picture into the texture picks its pixels
    // here; drawn again at whole pixels, they land unchanged.
    QImage drawn(static_cast<int>(right), static_cast<int>(bottom), QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return QImage();
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    // Source mode writes the picture's pixels, alpha included, instead of blending them with what
    // is there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(box, picture);
    painter.end();
    return drawn.convertToFormat(QImage::Format_ARGB32);
}

// Copies the picture to the whole-pixel corner of the rectangle and clips it to the bitmap.
// Nothing is scaled, so the picture must already have its final size, and the bitmap needs a
// format of 4 bytes a pixel.
void PageElement::placePicture(QImage& bitmap, const QImage& picture, const QRectF& rectangle)
{
    // Drawn over transparent pixels, the picture's pixels become the
    // bitmap's as they are: copied row by row (a painter would hand each
    // picture to its worker threads and wait for them).
    const QImage pixels = picture.format() == bitmap.format() ? picture : picture.convertToFormat(bitmap.format());
    const int left = static_cast<int>(std::floor(rectangle.x()));
    const int top = static_cast<int>(std::floor(rectangle.y()));
    // A picture 10 wide at left -3 fills columns 0 to 6, read from its own column 3 onwards.
    const int firstColumn = std::max(0, left);
    const int endColumn = std::min(bitmap.width(), left + pixels.width());
    const int firstRow = std::max(0, top);
    const int endRow = std::min(bitmap.height(), top + pixels.height());
    // Without this return, a picture fully outside would give a negative width, which turns into a
    // huge byte count.
    if (firstColumn >= endColumn || firstRow >= endRow)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(endColumn - firstColumn) * 4u;
    for (int row = firstRow; row < endRow; ++row)
        std::memcpy(bitmap.scanLine(row) + static_cast<std::size_t>(firstColumn) * 4u,
                    pixels.constScanLine(row - top) + static_cast<std::size_t>(firstColumn - left) * 4u, rowBytes);
}

QImage PageElement::pictureFor(const QRectF& rectangle) const
{
    if (image_.empty() || rectangle.isEmpty())
        return QImage();
    // Keeps just the fraction of the position: a rectangle at (12.4, 7) becomes a box at (0.4, 0).
    // placePicture adds the whole part again, so the decoded picture does not depend on it.
    const QRectF box = rectangle.translated(-std::floor(rectangle.x()), -std::floor(rectangle.y()));
    Book* book = GetBook();
    // An element without a page, such as a copy still being built, has no cache to ask and decodes
    // directly.
    return book ? book->GetPictureCache().Get(image_, box) : DecodeImageBytes(image_, box);
}

int PageElement::GetPictureDecodeCount()
{
    return gPictureDecodes.load();
}

// Chooses between three layouts: a card with a picture part and a text part, a picture that fills
// the box, and plain text. Outside a card a picture that can be decoded replaces the text; if
// decoding fails, the text is drawn.
QImage PageElement::CreateTextBitmap() const
{
    const bool isFolder = TheElement && TheElement->IsFolder();
    const int scale = std::max(1, textTextureScale_);
    double boxWidth = width_ / scale;
    double boxHeight = height_ / scale;
    if (isFolder)
    {
        // A folder's box is independent of the scale: a width of 400 gives 500 * 400 / 800 = 250,
        // and from 800 upwards it stays at 500.
        boxWidth = std::min(500.0, 500.0 * width_ / 800.0);
        boxHeight = 90.0;
    }

    const TalvermindBrush* background = format_ ? format_->Background.get() : nullptr;
    const TalvermindColor* firstColor = background ? background->FirstColor.get() : nullptr;
    std::unique_ptr<TalvermindColor> textColor;
    // A radial inward gradient gets black text; otherwise the text colour is derived from the
    // first background colour, and stays null when there is none.
    if (background && background->TheGradientStyle == GradientStyle::RADIAL_IN)
        textColor = std::make_unique<TalvermindColor>(0.0, 0.0, 0.0, 255);
    else if (firstColor)
        textColor = firstColor->ForegroundColor();
    const float fontSize = PrimaryWindow::GetFontSize();

    const auto* simple = dynamic_cast<const SimpleElement*>(TheElement);
    if (TheElement && TheElement->IsCard && simple && simple->GetElementParts().size() >= 2)
    {
        // Part 1 holds the text and part 0 the picture; bitmap rows count from the top.
        const auto& parts = simple->GetElementParts();
        int textX = 0, textY = 0, textWidth = 0, textHeight = 0;
        parts[1].GetScaledRectangle(0.0, 0.0, boxWidth, boxHeight, simple->GetReferenceWidth(),
                                    simple->GetReferenceHeight(), textX, textY, textWidth, textHeight);
        int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
        parts[0].GetScaledRectangle(0.0, 0.0, boxWidth, boxHeight, simple->GetReferenceWidth(),
                                    simple->GetReferenceHeight(), pictureX, pictureY, pictureWidth, pictureHeight);
        // Parts are measured from the bottom: in a box 100 high, a part at y 10 with height 30
        // starts at row 100 - 10 - 30 = 60.
        const double textTop = boxHeight - textY - textHeight;
        const double pictureTop = boxHeight - pictureY - pictureHeight;

        QImage bitmap(textTextureWidth_, textTextureHeight_, QImage::Format_ARGB32);
        if (bitmap.isNull())
            return bitmap;
        bitmap.fill(Qt::transparent);
        const QRectF pictureRect(pictureX, pictureTop, pictureWidth, pictureHeight);
        // The picture goes in before the painter opens, because placePicture writes to the
        // bitmap's rows directly.
        const QImage picture = pictureFor(pictureRect);
        if (!picture.isNull())
            placePicture(bitmap, picture, pictureRect);
        QPainter painter(&bitmap);
        // A card without a usable picture shows the first background colour in its place.
        if (picture.isNull() && firstColor)
            painter.fillRect(pictureRect, QColor(firstColor->R, firstColor->G, firstColor->B, firstColor->A));
        if (textWidth > 0 && textHeight > 0)
        {
            const QImage text = InterfaceToolbox::ConvertTextToBitmapTexture(
                text_, textWidth, textHeight, textWidth, textHeight, fontSize, textColor.get(), format_.get(), false);
            if (!text.isNull())
                painter.drawImage(QPointF(textX, textTop), text);
        }
        painter.end();
        return bitmap;
    }

    const QRectF pictureRect(0.0, 0.0, boxWidth, boxHeight);
    const QImage picture = pictureFor(pictureRect);
    if (!picture.isNull())
    {
        QImage bitmap(textTextureWidth_, textTextureHeight_, QImage::Format_ARGB32);
        if (bitmap.isNull())
            return bitmap;
        bitmap.fill(Qt::transparent);
        placePicture(bitmap, picture, pictureRect);
        return bitmap;
    }

    return InterfaceToolbox::ConvertTextToBitmapTexture(text_, boxWidth, boxHeight, textTextureWidth_,
                                                        textTextureHeight_, fontSize, textColor.get(),
                                                        format_.get(), isFolder);
}

void PageElement::uploadBitmap(const QImage& bitmap)
{
    // A null bitmap is not uploaded, so the texture keeps what it showed before.
    if (TextTexture != 0 && !bitmap.isNull())
        InterfaceToolbox::UploadBitmapToTexture(TextTexture, bitmap);
}

// Keeps the outline until the shape, the position or the size differs from the last call. The
// reference points to the member, so its content changes when GetOutline runs again after a move
// or resize.
const Polygon& PageElement::GetOutline() const
{
    const double box[4] = {x_, y_, width_, height_};
    if (!TheElement)
    {
        outline_.clear();
        outlineShape_ = nullptr;
        outlineSummary_ = PolygonSummary();
        return outline_;
    }
    if (outlineShape_ != TheElement || !std::equal(box, box + 4, outlineBox_))
    {
        outline_ = TheElement->GetBoundaryPolygon(x_, y_, width_, height_);
        outlineShape_ = TheElement;
        std::copy(box, box + 4, outlineBox_);
        outlineSummary_ = GeometryToolbox::Summarize(outline_);
    }
    return outline_;
}

const PolygonSummary& PageElement::GetOutlineSummary() const
{
    // Called for its side effect: it brings outlineSummary_ up to date together with the outline.
    GetOutline();
    return outlineSummary_;
}

void PageElement::drawTexture(bool asInEditor)
{
    // Cleared before drawing, so a chart without data, or one whose drawing fails, is not tried
    // again on each call but waits for the next change.
    textureStale_ = false;
    if (TheElement && TheElement->RequiresData)
    {
        if (!data_)
            return;
        const QImage chart = asInEditor ? TheElement->CreateEditorDataTexture(this) : TheElement->CreateDataTexture(this);
        if (!chart.isNull())
            uploadBitmap(chart);
        return;
    }
    uploadBitmap(CreateTextBitmap());
}

// Returns at once when the texture is fresh, so several changes between two calls cost a single
// drawing.
void PageElement::PrepareTexture()
{
    // Without a texture or a context there is nothing to draw into: it stays marked.
    if (!textureStale_ || TextTexture == 0 || !OpenGlContext::HasCurrent())
        return;
    // A texture marked outside a presentation (the presentation draws its
    // charts at once) shows the editor's legend.
    drawTexture(true);
}

// Draws whether or not the texture is stale, and charts use CreateDataTexture instead of the
// editor's variant.
void PageElement::DrawTextureNow()
{
    if (TextTexture == 0 || !OpenGlContext::HasCurrent())
        return;
    drawTexture(false);
}

void PageElement::ReleaseTexture()
{
    // A texture already marked stale is left alone, since it will be drawn again anyway.
    if (textureStale_ || TextTexture == 0 || !OpenGlContext::HasCurrent())
        return;
    GlTextures::Delete(TextTexture);
    // The new name has no pixel storage until the next upload, so the memory is given back while
    // TextTexture stays usable.
    TextTexture = GlTextures::Generate();
    textureStale_ = TextTexture != 0;
    clearRenderedGeometry();
}

// Drops the pointers to connections without freeing them, so their owner must have done that
// before. The shape and the data source are not owned and are left alone.
void PageElement::ClearMemory()
{
    inConnections_.clear();
    inConnections_.shrink_to_fit();
    outBranches_.clear();
    outBranches_.shrink_to_fit();
    NestedChildren.clear();
    if (format_)
        format_->ClearMemory();
    format_.reset();
    image_.clear();
    image_.shrink_to_fit();
    GlTextures::Delete(TextTexture);
    // With 0 in place, PrepareTexture, DrawTextureNow and uploadBitmap do nothing from now on.
    TextTexture = 0;
    clearRenderedGeometry();
}
