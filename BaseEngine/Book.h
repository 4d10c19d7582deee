#pragma once

#include "BaseEngine/Data.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PictureCache.h"
#include "BaseEngine/UndoAction.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The document: ordered pages, user-defined movements and data sources with
// their running numbers, the file name (UTF-8, empty for an untitled book), the
// unsaved-changes flag, the pool of free element ids, running counts of
// elements and branches, and the one-step undo record.
//
// Every change of saved content anywhere in the model goes through SetIsDirty.
// The reading and writing of document files live beside this class in the
// document-file sources.
class Book
{
public:
    static constexpr int MaximumPageElementId = 1000;

    // Called when the unsaved flag changes, so that the title-bar caption
    // shows or hides the unsaved mark. Set by the shell; empty in tests.
    static std::function<void()> OnIsDirtyChanged;
    // Called by RemovePage with the page it is about to free, so that what
    // refers to the page from outside the book (the editor's clipboard) lets
    // go of it first. Set by the editor; empty in tests.
    static std::function<void(Page*)> OnRemovingPage;

    Book();
    // Frees everything the book owns (as ClearMemory).
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // The book's own lists, in display (playing) order.
    const std::vector<std::unique_ptr<Page>>& GetPages() const { return pages_; }
    const std::vector<std::unique_ptr<Navigation>>& GetNavigations() const { return navigations_; }
    const std::vector<std::unique_ptr<Data>>& GetData() const { return data_; }

    // The document's path; empty for an untitled book. Setting a different
    // path marks the book dirty (true, true).
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& fileName);

    // Appends the page with the next running number and marks the book dirty.
    Page* AddPage(std::unique_ptr<Page> page);
    // Refused (false, nothing changes) for a page not in the book and for a
    // page an element of which a movement of the book shows. Otherwise lowers
    // the counts, takes its elements out of the data sources, frees the page
    // (returning its ids) and marks the book dirty.
    bool RemovePage(Page* page);
    // True when a movement of the book shows an element of that page.
    bool IsPageUsedByNavigation(const Page* page) const;
    // Swap with the left (right) neighbour and mark dirty; the first (last) or
    // an absent page: nothing, false.
    bool MovePageLeft(Page* page);
    bool MovePageRight(Page* page);

    Navigation* AddNavigation(std::unique_ptr<Navigation> navigation);
    bool RemoveNavigation(Navigation* navigation);
    bool MoveNavigationLeft(Navigation* navigation);
    bool MoveNavigationRight(Navigation* navigation);

    Data* AddData(std::unique_ptr<Data> data);
    // Detaches the source from its elements (SetData null, emptying its element
    // list) and resets the row of the one-element movements of those elements;
    // then, when the source is the book's, frees it and marks dirty (true).
    bool RemoveData(Data* data);

    // Adds (negative: subtracts); marks nothing.
    void AddToAllPageElementsCount(int addCount);
    int GetAllPageElementsCount() const { return allPageElementsCount_; }
    // Adds; marks the book dirty (true, true) only when addCount > 0.
    void AddToAllBranchesCount(int addCount);
    int GetAllBranchesCount() const { return allBranchesCount_; }

    // Gives the element the id at the front of the pool and marks the book
    // dirty. Returns the id, or 0 (nothing changes) when the pool is empty.
    int AssignPageElementId(PageElement* pageElement);
    // Puts the id at the back of the pool (ids outside 1..1000 are ignored).
    void ReturnPageElementId(int id);
    // The free ids, front first.
    const std::deque<int>& GetFreePageElementIds() const { return pageElementIds_; }
    // Replaces the pool (the document readers rebuild it after reading ids).
    void SetFreePageElementIds(std::deque<int> ids);

    // Stores the unsaved flag (calling OnIsDirtyChanged when it changes) and
    // drops the undo step when setUndoActionNull.
    void SetIsDirty(bool isDirty, bool setUndoActionNull);
    bool GetIsDirty() const { return isDirty_; }
    UndoAction* GetUndoAction() { return &undoAction_; }
    // Reverses the recorded move or fill change of an element of currentPage;
    // a step for an element of another page is kept for later.
    void Undo(Page* currentPage);

    // Takes an element that is going away out of every list of the book that
    // names it (data sources, movements) and drops an undo step that concerns
    // it. Marks nothing.
    void ForgetPageElement(const PageElement* pageElement);

    // Frees pages (returning their ids), data sources and movements, clears the
    // file name, the undo step and the decoded pictures.
    void ClearMemory();

    // The elements' pictures decoded at the sizes their textures draw them.
    PictureCache& GetPictureCache() { return pictureCache_; }

private:
    friend class BookFile;

    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<std::unique_ptr<Navigation>> navigations_;
    std::vector<std::unique_ptr<Data>> data_;
    int maximumPageNumber_ = 0;
    int maximumNavigationNumber_ = 0;
    int maximumDataNumber_ = 0;
    std::string fileName_;
    int allPageElementsCount_ = 0;
    int allBranchesCount_ = 0;
    std::deque<int> pageElementIds_;
    // How often each id of 1..1000 is in the pool.
    std::vector<int> idsInPool_;
    bool isDirty_ = false;
    UndoAction undoAction_;
    PictureCache pictureCache_;
};
