/*
 * Setters here write one field and then report the change to the book through markDirty, and the
 * split minute and second fields are turned into microseconds on demand. The element pointers are
 * borrowed, so an element has to be taken out with ForgetPageElement before it is freed.
 * ForgetPageElement and ClearMemory leave the book's dirty state alone.
 */
#include "BaseEngine/Navigation.h"

#include "BaseEngine/Book.h"

#include <algorithm>

namespace
{
// For example, 1 minute and 30 seconds give (1 * 60 + 30) * 1000000 = 90000000.
std::int64_t microSeconds(int minutes, int seconds)
{
    // 64-bit throughout: large minute counts must not overflow.
    return (static_cast<std::int64_t>(minutes) * 60 + seconds) * 1000000;
}
}

Navigation::Navigation(Book* book) : book_(book)
{
}

void Navigation::markDirty()
{
    if (book_)
        book_->SetIsDirty(true, true);
}

void Navigation::SetName(const std::string& name)
{
    name_ = name;
    markDirty();
}

void Navigation::SetNote(const std::string& note)
{
    note_ = note;
    markDirty();
}

void Navigation::SetNumber(int number)
{
    number_ = number;
    markDirty();
}

void Navigation::SetDataRowIndex(int dataRowIndex)
{
    dataRowIndex_ = dataRowIndex;
    markDirty();
}

void Navigation::SetTransitionMinutes(int minutes)
{
    transitionMinutes_ = minutes;
    markDirty();
}

void Navigation::SetTransitionSeconds(int seconds)
{
    transitionSeconds_ = seconds;
    markDirty();
}

void Navigation::SetStopMinutes(int minutes)
{
    stopMinutes_ = minutes;
    markDirty();
}

void Navigation::SetStopSeconds(int seconds)
{
    stopSeconds_ = seconds;
    markDirty();
}

void Navigation::SetIs2d(bool is2d)
{
    is2d_ = is2d;
    markDirty();
}

void Navigation::SetPageElements(std::vector<PageElement*> pageElements)
{
    pageElements_ = std::move(pageElements);
    markDirty();
}

bool Navigation::ForgetPageElement(const PageElement* pageElement)
{
    // std::remove shifts the kept pointers forward in their order and erase cuts off the tail, so
    // a changed size proves that at least one entry matched.
    const auto oldSize = pageElements_.size();
    pageElements_.erase(std::remove(pageElements_.begin(), pageElements_.end(), pageElement), pageElements_.end());
    return pageElements_.size() != oldSize;
}

std::int64_t Navigation::GetStopMicroSeconds() const
{
    return microSeconds(stopMinutes_, stopSeconds_);
}

std::int64_t Navigation::GetTransitionMicroSeconds() const
{
    return microSeconds(transitionMinutes_, transitionSeconds_);
}

void Navigation::ClearMemory()
{
    pageElements_.clear();
    pageElements_.shrink_to_fit();
}
