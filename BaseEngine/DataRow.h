#pragma once

#include <string>
#include <utility>

// One name/value row of a data source. CreationIndex is the row's identity
// within its source: unique there, kept when rows are reordered; movements name
// the highlighted row by it.
class DataRow
{
public:
    DataRow() = default;
    DataRow(std::string name, double value, int creationIndex)
        : Name(std::move(name)), Value(value), CreationIndex(creationIndex)
    {
    }

    std::string Name;
    double Value = 0.0;
    int CreationIndex = 0;
};
