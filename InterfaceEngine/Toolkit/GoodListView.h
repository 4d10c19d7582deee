#pragma once
// A table of the dialogs (report view with column headers, whole rows
// selected). Texts are UTF-8. The control is a child of the parent given to
// Show and goes with it; when this object goes first it takes the control
// with it.
#include <QtCore/QPointer>

#include <string>

class QWidget;
class QTreeWidget;

class GoodListView
{
public:
    GoodListView() = default;
    ~GoodListView();
    GoodListView(const GoodListView&) = delete;
    GoodListView& operator=(const GoodListView&) = delete;

    // Throws std::runtime_error when there is no parent.
    void Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible);
    QWidget* GetHwnd() const { return hwnd_.data(); }
    QTreeWidget* GetTreeWidget() const;

    // A left-aligned column at index (0 .. the column count) with this width.
    void AddColumn(int index, const std::string& text, int width);
    // A row at rowNumber (clamped to 0 .. the row count) with its first cell.
    void AddRow(int rowNumber, const std::string& text);
    // Nothing for a cell that does not exist.
    void SetText(int row, int column, const std::string& text);
    std::string GetText(int row, int column) const;
    int NumberOfRows() const;

private:
    QPointer<QWidget> hwnd_;
    int width_ = 0;
    int height_ = 0;
};
