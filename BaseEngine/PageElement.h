#pragma once

#include "BaseEngine/GeometryToolbox.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/PageElementFormat.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Book;
class Data;
class Element;
class HyperConnectionBranch;
class Page;

// One shape on a page: an instance of a shape kind with its position and size,
// text, fill and text format, optional picture, optional data source, animation
// hints, its incoming connections and outgoing branches, and the texture that
// shows its text, picture or chart.
//
// Ownership: the element owns its format, its picture bytes and its texture.
// The connections ending here are listed in GetInConnections(); they belong to
// the page (Page::ClearMemory and Page::DeletePageElement free them). The shape
// kind, the data source, the page, the jump target and the branches starting
// here are only referred to.
//
// Changes of saved content report to the book (Book::SetIsDirty) when the
// element has a page that has a book. An element made without a page (the
// clipboard copy, the editor's preview element) reports nothing; SetPage gives
// it one later.
//
// Textures: the texture name is 0 when no OpenGL context is current at
// construction; the element then draws no bitmaps at all. The texture is
// drawn when the element is first shown (PrepareTexture).
class PageElement
{
public:
    // The largest picture that is decoded (bytes); a larger or undecodable
    // picture is drawn as if the element had none.
    static constexpr int MaximumImageSize = 51200;

    // With setText the element is sized (SetSize) and its text set (SetText),
    // which marks the book dirty when the element is on a page of a book; the
    // document readers pass false and call the setters themselves.
    PageElement(Element* element, double x, double y, double width, double height,
                std::unique_ptr<PageElementFormat> format, const std::string& text, Page* page,
                bool setText);
    virtual ~PageElement();
    PageElement(const PageElement&) = delete;
    PageElement& operator=(const PageElement&) = delete;

    const std::string& GetText() const { return text_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    double GetX() const { return x_; }
    double GetY() const { return y_; }
    int GetTextTextureWidth() const { return textTextureWidth_; }
    int GetTextTextureHeight() const { return textTextureHeight_; }
    int GetTextTextureScale() const { return textTextureScale_; }
    // The element's own lists: connections whose target is this element, and
    // branches whose source is this element.
    std::vector<HyperConnection*>& GetInConnections() { return inConnections_; }
    const std::vector<HyperConnection*>& GetInConnections() const { return inConnections_; }
    std::vector<HyperConnectionBranch*>& GetOutBranches() { return outBranches_; }
    const std::vector<HyperConnectionBranch*>& GetOutBranches() const { return outBranches_; }
    Page* GetPage() const { return page_; }
    // Plain store (pasting onto another page, giving a copy its page).
    void SetPage(Page* page);
    // The book of the element's page, or null.
    Book* GetBook() const;
    PageElementFormat* GetFormat() const { return format_.get(); }
    Data* GetData() const { return data_; }
    double GetArea() const { return area_; }
    int GetTempIndex() const { return tempIndex_; }
    void SetTempIndex(int tempIndex) { tempIndex_ = tempIndex; }
    bool IsHovered() const { return isHovered_; }
    void SetIsHovered(bool isHovered) { isHovered_ = isHovered; }
    bool IsSelected() const { return isSelected_; }
    bool GetHasImage() const { return !image_.empty(); }
    // The picture file's bytes, unchanged; null without a picture.
    const std::uint8_t* GetImage() const { return image_.empty() ? nullptr : image_.data(); }
    int GetImageSize() const { return static_cast<int>(image_.size()); }
    bool IsUseAnimationDefaultStopTime() const { return useDefaultAnimationStopTime_; }
    int GetAnimationStopMinutes() const { return animationStopMinutes_; }
    int GetAnimationStopSeconds() const { return animationStopSeconds_; }
    int GetChangeOrderHint() const { return changeOrderHint_; }
    int GetElementId() const { return elementId_; }
    int GetSelectCount() const { return selectCount_; }
    PageElement* GetJumpElement() const { return jumpElement_; }

    // Setters that report to the book.
    // Stores the text (marking the book dirty when it differs) and draws the
    // texture again; a shape that requires data keeps no text and redraws its chart.
    void SetText(const std::string& text);
    // Clamps the size to the shape's limits, grows the texture when needed
    // (redrawing it), marks the book dirty when the size changed.
    void SetSize(double width, double height);
    // Clamps and stores the position, re-routes the connections of this element
    // and its neighbours (unless route is false: a caller moving many elements
    // at once routes their connections itself, once each); marks the book
    // dirty keeping the undo step, always.
    void MoveTo(double x, double y, bool route = true);
    // Replaces the format (the caller then calls SetText to redraw).
    void SetFormat(std::unique_ptr<PageElementFormat> format);
    // For shapes that require data only: stores the source (marking the book
    // dirty when it changed) and draws the chart; null leaves the texture.
    // The source's element list is kept by the caller.
    void SetData(Data* data);
    // Takes the picture bytes (empty: no picture); the caller then calls
    // SetText to redraw.
    void SetImage(std::vector<std::uint8_t> image);
    void SetAnimationStopTime(bool useDefault, int minutes, int seconds);
    void SetChangeOrderHint(int changeOrderHint);
    void SetElementId(int elementId);
    void SetJumpElement(PageElement* jumpElement);
    // A new connection into this element with one branch from each source in
    // order (sources that are null or this element itself are left out),
    // appended to the in-connections; everything touched is re-routed and the
    // book marked dirty. The book's branch count is raised by the caller.
    // Returns the connection (owned through this element's page).
    HyperConnection* AddConnectionFrom(const std::vector<PageElement*>& sources, bool showArrow);

    // Selection: on a change, stores it, clears the page's selected branch,
    // marks the page's selection cache stale, counts selections up to 2 and
    // drops the book's undo step (without marking the book dirty).
    void SetIsSelected(bool isSelected);

    // The outline position (0..1) where that connection attaches on that side,
    // spreading all connection ends on the side evenly over the side's range.
    double GetConnectionPointPercent(ConnectionDirection direction, const HyperConnection* connection) const;
    // The point of the shape's outline at an outline position.
    virtual std::pair<double, double> GetPointOnBoundary(double percentOnReference) const;
    // Re-routes every connection ending or starting here; with cascade, also
    // those of the elements at their other ends.
    void RecalculatePoints(bool cascadeNeighbors);
    // Joined by a non-preview connection in either direction.
    bool IsConnectedTo(const PageElement* pageElement) const;
    bool IsConnectedTo(const std::vector<PageElement*>& pageElements) const;
    // The distinct elements joined to this one: the sources of the connections
    // ending here, then the targets of the branches starting here.
    std::vector<PageElement*> GetNeighbors() const;
    // Caches the area of the outline at the element's size (read by the page's sort).
    void ComputeArea();
    // The shape's outline at the element's place and size (empty without a
    // shape), kept until the shape, place or size changes.
    const Polygon& GetOutline() const;
    // GeometryToolbox::Summarize of GetOutline's polygon, kept with it.
    const PolygonSummary& GetOutlineSummary() const;
    // Moves by the differences, with every unselected nested child (route:
    // as MoveTo). moved, when given, collects every element that moved.
    void MoveToNested(double diffX, double diffY, bool route = true, std::vector<PageElement*>* moved = nullptr);
    // A copy for the clipboard: same shape, place, size, text, page, format,
    // data source and picture; no connections, id, selection, stop time, order
    // hint, jump target or nesting. Marks nothing and keeps the undo step.
    std::unique_ptr<PageElement> Clone() const;

    // Drops every work or jump reference this element holds to another element
    // that is going away (jump target, nesting, analysis parents). Marks nothing.
    void ForgetPageElement(const PageElement* pageElement);

    // The bitmap (32-bit ARGB, texture size) that SetText uploads: the text, or
    // the picture, or for a card both. Drawn whatever the texture name.
    QImage CreateTextBitmap() const;
    // The picture decoded from its bytes, or a null image when there is none,
    // it is larger than MaximumImageSize or it does not decode.
    QImage DecodeImage() const;
    // The same for any picture bytes: what an element would show of them.
    // With a box (its corner within the first pixel, 0 <= x, y < 1), the
    // picture as drawing it stretched into the box shows it, in an image that
    // just holds the box (the rest transparent): drawn at a whole pixel's
    // offset it gives the pixels that drawing the whole picture there gives.
    static QImage DecodeImageBytes(const std::vector<std::uint8_t>& image, const QRectF& box = QRectF());
    // How many picture files have been decoded in this process.
    static int GetPictureDecodeCount();

    // The texture is drawn when it is first shown, not when the element
    // changes: SetText, SetSize and SetData only mark it to be drawn.
    // PrepareTexture draws a marked texture (a chart's legend as the editor
    // shows it) and needs the current OpenGL context, or one sharing its
    // textures; every drawing of the element calls it first.
    void PrepareTexture();
    // Whether the texture waits to be drawn.
    bool IsTextureStale() const { return textureStale_; }
    // Draws the texture at once as things are now: a chart's legend as the
    // running presentation shows it.
    void DrawTextureNow();
    // Gives a drawn texture's memory back; it is drawn again when next shown.
    // Needs a current OpenGL context.
    void ReleaseTexture();

    // Frees the format, the picture and the texture and empties the connection
    // and nesting lists (not the objects in them).
    void ClearMemory();

    Element* TheElement;
    unsigned int TextTexture = 0;
    bool IsVisited = false;
    bool IsJumpedTo = false;
    double X3d = 0.0;
    double Y3d = 0.0;
    double Z3d = 0.0;
    double Tetha3d = 0.0;
    double Radius3d = 0.0;
    int Level3d = 0;
    PageElement* BfsParent = nullptr;
    PageElement* DfsParent = nullptr;
    int DfsOrder = 0;
    PageElement* NestedParent = nullptr;
    std::vector<PageElement*> NestedChildren;
    int TempJumpIndex = -1;
    bool IsCurrentTransition = false;

private:
    void markDirty(bool isDirty, bool setUndoActionNull);
    // Tells the page that what it shows changed.
    void clearRenderedGeometry();
    void uploadBitmap(const QImage& bitmap);
    // The picture as it is drawn into the rectangle, decoded at its size
    // (once for all elements of the book that show it the same way), or a
    // null image; placePicture puts it into a bitmap still transparent there.
    QImage pictureFor(const QRectF& rectangle) const;
    static void placePicture(QImage& bitmap, const QImage& picture, const QRectF& rectangle);
    void drawTexture(bool asInEditor);

    std::string text_;
    double width_ = 0.0;
    double height_ = 0.0;
    double x_;
    double y_;
    int textTextureWidth_ = 256;
    int textTextureHeight_ = 256;
    int textTextureScale_ = 1;
    std::vector<HyperConnection*> inConnections_;
    std::vector<HyperConnectionBranch*> outBranches_;
    bool isSelected_ = false;
    bool isHovered_ = false;
    Page* page_;
    std::unique_ptr<PageElementFormat> format_;
    Data* data_ = nullptr;
    int tempIndex_ = 0;
    double area_ = 0.0;
    std::vector<std::uint8_t> image_;
    bool useDefaultAnimationStopTime_ = true;
    int animationStopMinutes_ = 0;
    int animationStopSeconds_ = 3;
    int changeOrderHint_ = 0;
    int elementId_ = 0;
    int selectCount_ = 0;
    PageElement* jumpElement_ = nullptr;
    bool textureStale_ = false;
    // GetOutline's polygon and what it was made for.
    mutable Polygon outline_;
    mutable const Element* outlineShape_ = nullptr;
    mutable double outlineBox_[4] = {0.0, 0.0, 0.0, 0.0};
    mutable PolygonSummary outlineSummary_;
};
