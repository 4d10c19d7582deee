/*
 * Passes each event the application object sees through lists of filters, one list per stage,
 * until one returns true. The first valid Add makes and installs the shared Chain; Remove empties
 * a filter's places in it. The lists may grow during filtering, but entries are erased only when
 * no event is being filtered.
 */
#include "Platform/ApplicationFilters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace
{
// The one filter on the application: asks the stages in their order.
class Chain : public QObject
{
public:
    using QObject::QObject;

    void Add(ApplicationFilters::Stage stage, QObject* filter)
    {
        compact();
        std::vector<QPointer<QObject>>& filters = stages_[static_cast<std::size_t>(stage)];
        if (std::find(filters.begin(), filters.end(), filter) == filters.end())
            filters.emplace_back(filter);
    }

    void Remove(QObject* filter)
    {
        // While an event is being filtered the places stay, emptied.
        for (auto& filters : stages_)
            for (QPointer<QObject>& each : filters)
                if (each == filter)
                {
                    each = nullptr;
                    hasGaps_ = true;
                }
        compact();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter may add or remove filters, show a box (which runs an
        // event loop: events come here meanwhile) or send events itself.
        ++depth_;
        // Its destructor runs on either return below, so depth_ always falls back.
        const struct Leave
        {
            Chain& chain;
            ~Leave()
            {
                --chain.depth_;
                chain.compact();
            }
        } leave{*this};
        // Goes by index and reads size() anew, since a filter that calls Add may make the vector
        // reallocate.
        for (auto& filters : stages_)
            for (std::size_t i = 0; i < filters.size(); ++i)
                if (QObject* filter = filters[i].data(); filter && filter->eventFilter(watched, event))
                    return true;
        return false;
    }

private:
    void compact()
    {
        // If a filter shows a box, depth_ reaches 2 for the box's events and returns to 1 after
        // each; erasing then would shift the places the outer loop still counts through.
        if (depth_ != 0 || !hasGaps_)
            return;
        for (auto& filters : stages_)
            filters.erase(std::remove_if(filters.begin(), filters.end(),
                                         [](const QPointer<QObject>& each) { return each.isNull(); }),
                          filters.end());
        hasGaps_ = false;
    }

    std::array<std::vector<QPointer<QObject>>, ApplicationFilters::STAGE_COUNT> stages_;
    int depth_ = 0;
    bool hasGaps_ = false;
};

QPointer<Chain>& chain()
{
    // Becomes null when the application deletes the Chain, so an Add under a later application
    // makes a new one.
    static QPointer<Chain> instance;
    return instance;
}
} // namespace

void ApplicationFilters::Add(Stage stage, QObject* filter)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!filter || !application || stage < 0 || stage >= STAGE_COUNT)
        return;
    if (!chain())
    {
        // Goes with the application.
        chain() = new Chain(application);
        application->installEventFilter(chain());
    }
    chain()->Add(stage, filter);
}

void ApplicationFilters::Remove(QObject* filter)
{
    if (filter && chain())
        chain()->Remove(filter);
}
