#pragma once

#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindColor.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Book;
class HyperConnectionBranch;

// One sheet of a book: its elements in drawing order, a cache of the selected
// elements, the selected and hovered branch, its name and running number, the
// black-borders flag and optional background colours (null: the default).
//
// The page owns its elements and, through them, every connection that ends at
// one of its elements with its branches (sources and targets of a connection
// are always on the same page). The editor's preview connection is never the
// page's: whoever owns it detaches it before elements or pages are freed.
class Page
{
public:
    explicit Page(Book* book);
    // Frees everything the page owns (as ClearMemory).
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Marks the selection cache stale.
    void SetSelectedPageElementsChanged();
    // The selected elements in page order (the page's own cache, rebuilt when
    // stale; its content changes at the next rebuild).
    const std::vector<PageElement*>& GetSelectedPageElements();
    // False when the cache is fresh; otherwise rebuilds it and returns true.
    bool IsSelectedPageElementsChanged();
    // Changes with every change of the selected elements or of the selected
    // branch (reading the selection does not change it); no two pages share a
    // value. Whoever shows the selection compares it with the value it showed.
    std::uint64_t GetSelectionVersion() const { return selectionVersion_; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    int GetNumber() const { return number_; }
    void SetNumber(int number);
    // Nothing is marked dirty; a new selected branch changes the selection version.
    HyperConnectionBranch* GetSelectedBranch() const { return selectedBranch_; }
    void SetSelectedBranch(HyperConnectionBranch* branch);
    HyperConnectionBranch* GetHoveredBranch() const { return hoveredBranch_; }
    void SetHoveredBranch(HyperConnectionBranch* branch) { hoveredBranch_ = branch; }
    int GetTempIndex() const { return tempIndex_; }
    void SetTempIndex(int tempIndex) { tempIndex_ = tempIndex; }

    // When the editor last showed the page (the clock's epoch: never).
    std::chrono::steady_clock::time_point GetLastShown() const { return lastShown_; }
    void SetLastShown(std::chrono::steady_clock::time_point lastShown) { lastShown_ = lastShown; }
    // Gives back the memory of every drawn element and label texture of the
    // page; each is drawn again when next shown. Needs a current OpenGL context.
    void ReleaseTextures();

    // (smallest x, largest top) over the elements; (0, 0) for an empty page.
    std::pair<double, double> FindLeftTop() const;
    // (largest right, smallest y) over the elements; (10, 10) for an empty page.
    std::pair<double, double> FindRightBottom() const;

    // Writes the whole page into a PNG file (UTF-8 name), one image pixel per
    // page pixel with a margin of 20 around the elements, on the page's editor
    // background (grey without one) or on a transparent one. Asks before a
    // crop of a page too big for one image, and tells the user the result.
    // True when the file was written.
    bool ExportToImage(const std::string& fileName, bool isTransparent);

    // Drawing order (larger area first; then smaller x; then smaller y) and the
    // nesting of elements in folders (NestedParent, NestedChildren).
    void SortPageElements();

    // Stores the flag, redraws every branch label when it changed, and marks
    // the book dirty in both cases.
    void SetIsBlackBordersAndConnections(bool isBlackBordersAndConnections);
    bool GetIsBlackBordersAndConnections() const { return isBlackBordersAndConnections_; }
    // Take the colour (null: the default). The two are called together, the
    // editor colour first; the 3D one marks the book dirty.
    void SetEditorAnd2dBackgroundColor(std::unique_ptr<TalvermindColor> color);
    void SetThreedBackgroundColor(std::unique_ptr<TalvermindColor> color);
    TalvermindColor* GetEditorAnd2dBackgroundColor() const { return editorAnd2dBackgroundColor_.get(); }
    TalvermindColor* GetThreedBackgroundColor() const { return threedBackgroundColor_.get(); }

    Book* GetBook() const { return book_; }

    // Position of the element in PageElements, or -1.
    int FindPageElementIndex(const PageElement* pageElement) const;
    // Deletes one element of this page: refused (false, nothing changes) when
    // the element is not on this page or a movement of the book shows it.
    // Otherwise frees the connections still ending or starting at it (re-routing
    // the elements at their other ends and lowering the book's branch count),
    // takes it out of every list of the model that names it (selection cache,
    // jump targets and nesting of the page, data sources, undo step), returns
    // its id, lowers the book's element count, frees it and marks the book
    // dirty (true, true).
    bool DeletePageElement(PageElement* pageElement);
    // Frees one branch of a connection that ends at an element of this page:
    // the branch leaves its connection and its source; a connection left
    // without branches leaves its target and is freed. The remaining ends are
    // re-routed, the book's branch count lowered by one and the book marked
    // dirty (true, true). False (nothing changes) for a branch of no such
    // connection, or of the editor's preview connection.
    bool DeleteBranch(HyperConnectionBranch* branch);

    // Frees the connections of the elements (not the editor's preview
    // connection), returns the element ids to the book, takes the elements out
    // of the book's data sources, movements and undo step, frees the elements
    // and the background colours, and clears the branch marks and the cache.
    void ClearMemory();

    // The editor keeps the page's drawn geometry between frames. Every change
    // of what the page shows (an element moved, resized, restyled or given
    // another text or shape, a connection routed, a branch added or removed, a
    // label changed) calls this, so that the geometry is built again.
    void ClearRenderedGeometry() { geometryVersion_ = ++lastGeometryVersion_; }
    // Changes with every ClearRenderedGeometry; no two pages share a value.
    std::uint64_t GetGeometryVersion() const { return geometryVersion_; }

    // The elements in drawing order (first drawn first).
    std::vector<std::unique_ptr<PageElement>> PageElements;

private:
    void markDirty();
    void forgetPageElement(const PageElement* pageElement);

    std::vector<PageElement*> selectedPageElements_;
    bool selectedPageElementsChanged_ = false;
    std::string name_;
    int number_ = 0;
    HyperConnectionBranch* selectedBranch_ = nullptr;
    HyperConnectionBranch* hoveredBranch_ = nullptr;
    int tempIndex_ = 0;
    bool isBlackBordersAndConnections_ = false;
    std::unique_ptr<TalvermindColor> editorAnd2dBackgroundColor_;
    std::unique_ptr<TalvermindColor> threedBackgroundColor_;
    Book* book_;
    inline static std::uint64_t lastGeometryVersion_ = 0;
    std::uint64_t geometryVersion_ = ++lastGeometryVersion_;
    inline static std::uint64_t lastSelectionVersion_ = 0;
    std::uint64_t selectionVersion_ = ++lastSelectionVersion_;
    std::chrono::steady_clock::time_point lastShown_{};
};
