#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Book;
class PageElement;

// A user-defined movement: one stop of a hand-made animation. The camera frames
// its elements (of one page), reaching them in the transition time and staying
// for the stop time; when it shows a single pie chart, it may highlight one row
// of the chart's data source, named by the row's CreationIndex (-1: none).
// The animation builder also makes movements without a book for the steps of
// automatic animations; those mark nothing dirty.
class Navigation
{
public:
    explicit Navigation(Book* book);
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Every setter stores and then marks the book dirty (true, true).
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    const std::string& GetNote() const { return note_; }
    void SetNote(const std::string& note);
    int GetNumber() const { return number_; }
    void SetNumber(int number);
    int GetDataRowIndex() const { return dataRowIndex_; }
    void SetDataRowIndex(int dataRowIndex);
    int GetTransitionMinutes() const { return transitionMinutes_; }
    void SetTransitionMinutes(int minutes);
    int GetTransitionSeconds() const { return transitionSeconds_; }
    void SetTransitionSeconds(int seconds);
    int GetStopMinutes() const { return stopMinutes_; }
    void SetStopMinutes(int minutes);
    int GetStopSeconds() const { return stopSeconds_; }
    void SetStopSeconds(int seconds);
    bool GetIs2d() const { return is2d_; }
    void SetIs2d(bool is2d);

    // The elements the camera frames (not owned).
    const std::vector<PageElement*>& GetPageElements() const { return pageElements_; }
    void SetPageElements(std::vector<PageElement*> pageElements);
    // Takes every occurrence of an element that is going away out of the
    // movement, marking nothing (the removal that calls it marks the book).
    // True when something was taken out.
    bool ForgetPageElement(const PageElement* pageElement);

    // (minutes x 60 + seconds) x 1,000,000.
    std::int64_t GetStopMicroSeconds() const;
    std::int64_t GetTransitionMicroSeconds() const;

    Book* GetBook() const { return book_; }

    // Empties the element list (not the elements).
    void ClearMemory();

private:
    void markDirty();

    std::string name_;
    std::vector<PageElement*> pageElements_;
    int dataRowIndex_ = -1;
    int transitionMinutes_ = 0;
    int transitionSeconds_ = 0;
    int stopMinutes_ = 0;
    int stopSeconds_ = 0;
    std::string note_;
    int number_ = 0;
    bool is2d_ = true;
    Book* book_;
};
