#pragma once

#include "BaseEngine/DataRow.h"

#include <memory>
#include <string>
#include <vector>

class Book;
class PageElement;

// A named data source of name/value rows, drawn by the pie chart. At most ten
// rows: the data-source editor and the document readers refuse an eleventh
// (AddRow itself does not). The source keeps the list of the elements that show
// it (PageElements), so that a row change redraws them; whoever attaches or
// detaches a source keeps that list.
class Data
{
public:
    // book may be null (a source that belongs to no book marks nothing dirty).
    explicit Data(Book* book);
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // Appends a row whose CreationIndex is one more than the largest among the
    // source's rows (0 for the first), redraws the elements, marks the book
    // dirty. Returns the new row.
    DataRow* AddRow(const std::string& name, double value);
    // False, changing nothing, when the index is not a row's or when a movement
    // of the book shows exactly one element, that element shows this source and
    // the movement highlights this row. Otherwise removes the row, redraws the
    // elements, marks the book dirty and returns true.
    bool RemoveRow(int index);
    // True when a one-element movement of the book highlights the row at index
    // on one of this source's elements (the row cannot be removed).
    bool IsRowUsedByNavigation(int index) const;
    const std::vector<std::unique_ptr<DataRow>>& GetRows() const { return dataRows_; }
    // The row at that position, or null for an index outside the rows.
    DataRow* GetRow(int index) const;
    // The row whose CreationIndex is creationIndex, or null.
    DataRow* FindRowByCreationIndex(int creationIndex) const;
    // Swap the row at index with its upper (index - 1) or lower (index + 1)
    // neighbour, redraw the elements and mark the book dirty. An index without
    // that neighbour does nothing.
    void MoveRowUp(int index);
    void MoveRowDown(int index);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    int GetNumber() const { return number_; }
    void SetNumber(int number);
    int GetTempIndex() const { return tempIndex_; }
    void SetTempIndex(int tempIndex) { tempIndex_ = tempIndex; }
    Book* GetBook() const { return book_; }

    // Sizes and draws every element of PageElements again (SetSize with its own
    // size, then SetData with its own source).
    void UpdatePageElements();
    // Removes the first occurrence of the element from PageElements; false when
    // it was not there.
    bool RemovePageElement(PageElement* pageElement);

    // Frees the rows and empties the element list (not the elements).
    void ClearMemory();

    // The elements that show this source (not owned).
    std::vector<PageElement*> PageElements;

private:
    void markDirty();

    std::string name_;
    std::vector<std::unique_ptr<DataRow>> dataRows_;
    int number_ = 0;
    int tempIndex_ = 0;
    Book* book_;
};
