/*
 * Presents a tree widget as a flat table. Show makes it without columns, AddColumn builds the
 * header, AddRow inserts a row with its first cell, and SetText fills the other cells. The guarded
 * pointer turns null when the parent deletes the control, and each operation on the table tests it
 * first.
 */
#include "InterfaceEngine/Toolkit/GoodListView.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <stdexcept>

GoodListView::~GoodListView()
{
    delete hwnd_.data();
}

QTreeWidget* GoodListView::GetTreeWidget() const
{
    return static_cast<QTreeWidget*>(hwnd_.data());
}

void GoodListView::Show(QWidget* parentHwnd, int left, int top, int width, int height, bool isVisible)
{
    if (!parentHwnd)
        throw std::runtime_error("Error in creating a list view window");
    width_ = width;
    height_ = height;
    auto* tree = new QTreeWidget(parentHwnd);
    hwnd_ = tree;
    tree->setGeometry(left, top, width, height);
    // Leaves out the space for expander arrows, as the rows have no children.
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    // A new tree widget starts with one column; from zero, the first AddColumn makes column 0 and
    // no spare one remains.
    tree->setColumnCount(0);
    // Otherwise the last column would fill the remaining space and not keep the width given to
    // AddColumn.
    tree->header()->setStretchLastSection(false);
    tree->setVisible(isVisible);
}

void GoodListView::AddColumn(int index, const std::string& text, int width)
{
    if (!hwnd_)
        return;
    QTreeWidget* tree = GetTreeWidget();
    QTreeWidgetItem* header = tree->headerItem();
    const int count = tree->columnCount();
    index = std::clamp(index, 0, count);
    // The new column appears at the right end, so the header texts move to open the gap. With A
    // and B and index 1, B moves to column 2 and the new text goes into 1.
    tree->setColumnCount(count + 1);
    // Shift the headers right of the new column.
    for (int column = count; column > index; --column)
        header->setText(column, header->text(column - 1));
    header->setText(index, QString::fromStdString(text));
    header->setTextAlignment(index, Qt::AlignLeft | Qt::AlignVCenter);
    tree->setColumnWidth(index, width);
}

void GoodListView::AddRow(int rowNumber, const std::string& text)
{
    if (!hwnd_)
        return;
    QTreeWidget* tree = GetTreeWidget();
    // With 3 rows, a rowNumber of 10 becomes 3, which appends.
    rowNumber = std::clamp(rowNumber, 0, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(text));
    // The tree owns the item from here on.
    tree->insertTopLevelItem(rowNumber, item);
}

void GoodListView::SetText(int row, int column, const std::string& text)
{
    if (!hwnd_)
        return;
    QTreeWidget* tree = GetTreeWidget();
    QTreeWidgetItem* item = tree->topLevelItem(row);
    // topLevelItem gives null for a row out of range. The column needs its own test, because an
    // item would accept text for a column the tree does not have.
    if (!item || column < 0 || column >= tree->columnCount())
        return;
    item->setText(column, QString::fromStdString(text));
}

std::string GoodListView::GetText(int row, int column) const
{
    if (!hwnd_)
        return {};
    QTreeWidgetItem* item = GetTreeWidget()->topLevelItem(row);
    // A column out of range gives an empty text.
    return item ? item->text(column).toStdString() : std::string();
}

int GoodListView::NumberOfRows() const
{
    return hwnd_ ? GetTreeWidget()->topLevelItemCount() : 0;
}
