/*
 * Keeps the rows of a data source in display order and passes each row change on. Adding, removing
 * or moving a row first changes the list, then redraws the attached elements, then marks the book
 * dirty; a refused change does none of this. A row has two numbers: its position, which the
 * editing methods take, and its CreationIndex, by which the book's movements refer to it.
 */
#include "BaseEngine/Data.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/PageElement.h"

#include <algorithm>

Data::Data(Book* book) : book_(book)
{
}

Data::~Data()
{
    ClearMemory();
}

void Data::markDirty()
{
    if (book_)
        book_->SetIsDirty(true, true);
}

DataRow* Data::AddRow(const std::string& name, double value)
{
    // Rows with CreationIndex 0, 4 and 2 give the new row 5. The row count would give 3, and after
    // removals such a number could already be taken.
    int creationIndex = 0;
    for (const auto& row : dataRows_)
        creationIndex = std::max(creationIndex, row->CreationIndex + 1);
    dataRows_.push_back(std::make_unique<DataRow>(name, value, creationIndex));
    DataRow* row = dataRows_.back().get();
    UpdatePageElements();
    markDirty();
    return row;
}

bool Data::IsRowUsedByNavigation(int index) const
{
    const DataRow* row = GetRow(index);
    if (!row || !book_)
        return false;
    for (const auto& navigation : book_->GetNavigations())
    {
        const auto& shown = navigation->GetPageElements();
        // The movement holds a CreationIndex, not a position, so the row's own number is compared
        // and index is not.
        if (shown.size() != 1 || navigation->GetDataRowIndex() != row->CreationIndex)
            continue;
        if (std::find(PageElements.begin(), PageElements.end(), shown.front()) != PageElements.end())
            return true;
    }
    return false;
}

bool Data::RemoveRow(int index)
{
    // GetRow goes first as the range check, which makes the erase below valid.
    if (!GetRow(index) || IsRowUsedByNavigation(index))
        return false;
    dataRows_.erase(dataRows_.begin() + index);
    UpdatePageElements();
    markDirty();
    return true;
}

DataRow* Data::GetRow(int index) const
{
    if (index < 0 || index >= static_cast<int>(dataRows_.size()))
        return nullptr;
    return dataRows_[static_cast<std::size_t>(index)].get();
}

DataRow* Data::FindRowByCreationIndex(int creationIndex) const
{
    for (const auto& row : dataRows_)
        if (row->CreationIndex == creationIndex)
            return row.get();
    return nullptr;
}

void Data::MoveRowUp(int index)
{
    // For the top row, index - 1 is -1, GetRow returns null and nothing happens.
    if (!GetRow(index) || !GetRow(index - 1))
        return;
    // Only the owning pointers trade places. Each row keeps its address and its CreationIndex, so
    // movements still highlight the same row.
    std::swap(dataRows_[static_cast<std::size_t>(index - 1)], dataRows_[static_cast<std::size_t>(index)]);
    UpdatePageElements();
    markDirty();
}

void Data::MoveRowDown(int index)
{
    if (!GetRow(index) || !GetRow(index + 1))
        return;
    std::swap(dataRows_[static_cast<std::size_t>(index)], dataRows_[static_cast<std::size_t>(index + 1)]);
    UpdatePageElements();
    markDirty();
}

void Data::SetName(const std::string& name)
{
    name_ = name;
    markDirty();
}

void Data::SetNumber(int number)
{
    number_ = number;
    markDirty();
}

void Data::UpdatePageElements()
{
    // Iterate over a copy: redrawing never changes the list, but a copy keeps
    // this loop safe whatever a setter does.
    const std::vector<PageElement*> elements = PageElements;
    for (PageElement* element : elements)
    {
        element->SetSize(element->GetWidth(), element->GetHeight());
        element->SetData(element->GetData());
    }
}

bool Data::RemovePageElement(PageElement* pageElement)
{
    auto it = std::find(PageElements.begin(), PageElements.end(), pageElement);
    if (it == PageElements.end())
        return false;
    PageElements.erase(it);
    return true;
}

void Data::ClearMemory()
{
    dataRows_.clear();
    PageElements.clear();
}
