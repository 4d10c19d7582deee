// Building an animation from the chosen pages of a book: the book's own
// movements, or steps in an order derived from the structure of each page.
//
// The automatic order is a depth-first walk from each component's root over
// the ordered neighbours, with an element's jump target taken next. Elements
// that are jump targets are entered only by their jump or as a root, so a
// jump back to an earlier element of a chain can cut the rest of that chain
// off. Once every component's walk is done, a walk starts from each element
// still unvisited, in page order: no element of a page is left out or played
// twice, and every jump that the walks reach plays right after its jumper.
#include "BaseEngine/Presentation.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Data.h"
#include "BaseEngine/Layout3d.h"
#include "BaseEngine/Navigation.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/StructuralAnalyzer.h"
#include "ElementEngine/Element.h"

#include <algorithm>
#include <unordered_map>

namespace
{
bool requiresData(const PageElement* pageElement)
{
    return pageElement->TheElement && pageElement->TheElement->RequiresData;
}

// The automatic steps of one page.
class PageWalk
{
public:
    PageWalk(Presentation& presentation, Page& page, bool all3d, int transitionMinutes, int transitionSeconds,
             int stopMinutes, int stopSeconds)
        : presentation_(presentation), page_(page), all3d_(all3d), transitionMinutes_(transitionMinutes),
          transitionSeconds_(transitionSeconds), stopMinutes_(stopMinutes), stopSeconds_(stopSeconds)
    {
    }

    void Run()
    {
        auto analyses = analyzer_.AnalyzePage(&page_);
        for (const auto& element : page_.PageElements)
        {
            element->IsVisited = false;
            element->DfsParent = nullptr;
            element->IsCurrentTransition = false;
        }
        for (const auto& analysis : analyses)
            for (PageElement* element : analysis->ComponentPageElements)
                componentOf_[element] = analysis.get();

        for (const auto& analysis : analyses)
        {
            if (analysis->ComponentPageElements.empty())
                continue;
            const int rootIndex = std::clamp(analysis->RootIndex, 0,
                                             static_cast<int>(analysis->ComponentPageElements.size()) - 1);
            PageElement* root = analysis->ComponentPageElements[static_cast<size_t>(rootIndex)];
            if (root->IsVisited)
                continue;
            walk(root, nullptr, analysis.get(), 0);
        }
        walkWhatIsLeft();

        if (all3d_)
            Layout3d::Layout(analyses);
        for (auto& analysis : analyses)
            analysis->ClearMemory();
    }

private:
    // A depth-first walk from start (marked visited here), numbering from
    // firstOrder; parent is the element that led to start, if any.
    void walk(PageElement* start, PageElement* parent, const StructuralAnalysis* analysis, int firstOrder)
    {
        int dfsOrder = firstOrder;
        PageElement* previousStackTop = nullptr;
        std::vector<PageElement*> stack{start};
        start->IsVisited = true;
        start->DfsParent = parent;
        while (!stack.empty())
        {
            PageElement* stackTop = stack.back();
            stack.pop_back();
            stackTop->DfsOrder = dfsOrder;
            maxDfsOrder_ = std::max(maxDfsOrder_, dfsOrder);
            dfsOrder += 1;

            const std::vector<PageElement*>& neighbors = orderedNeighbors(stackTop, analysis);
            for (auto it = neighbors.rbegin(); it != neighbors.rend(); ++it)
            {
                PageElement* neighbor = *it;
                if (neighbor->IsVisited || neighbor->IsJumpedTo)
                    continue;
                stack.push_back(neighbor);
                neighbor->IsVisited = true;
                neighbor->DfsParent = stackTop;
            }
            // A jump leads to an element of the same page only.
            PageElement* jump = stackTop->GetJumpElement();
            if (jump && !jump->IsVisited && jump->GetPage() == &page_)
            {
                stack.push_back(jump);
                jump->IsVisited = true;
                jump->DfsParent = stackTop;
            }
            addSteps(stackTop, neighbors, previousStackTop);
        }
    }

    // Elements that the walks did not reach (cut off by a jump target that
    // was never jumped to) start walks of their own, in page order, each with
    // the analysis of its component.
    void walkWhatIsLeft()
    {
        for (const auto& element : page_.PageElements)
            if (!element->IsVisited)
                walk(element.get(), nullptr, componentOf(element.get()), maxDfsOrder_ + 1);
    }

    const StructuralAnalysis* componentOf(PageElement* pageElement) const
    {
        const auto found = componentOf_.find(pageElement);
        return found == componentOf_.end() ? &noComponent_ : found->second;
    }

    const std::vector<PageElement*>& orderedNeighbors(PageElement* pageElement, const StructuralAnalysis* analysis)
    {
        auto found = neighbors_.find(pageElement);
        if (found == neighbors_.end())
            found = neighbors_.emplace(pageElement, analyzer_.GetOrderedNeighbors(pageElement, analysis)).first;
        return found->second;
    }

    void addSteps(PageElement* stackTop, const std::vector<PageElement*>& neighbors, PageElement*& previousStackTop)
    {
        if (requiresData(stackTop))
        {
            const Data* data = stackTop->GetData();
            if (!data)
                return;
            const int rows = static_cast<int>(data->GetRows().size());
            for (int k = 0; k < rows; ++k)
            {
                auto step = newStep({stackTop}, stopMinutes_, stopSeconds_);
                step->SetDataRowIndex(k);
                presentation_.AddNavigation(std::move(step));
            }
            return;
        }
        if (all3d_ && previousStackTop && previousStackTop != stackTop->DfsParent && stackTop->DfsParent &&
            stackTop->DfsParent != previousStackTop->DfsParent)
            presentation_.AddNavigation(newStep({stackTop->DfsParent}, stopMinutes_, stopSeconds_));
        previousStackTop = stackTop;

        std::vector<PageElement*> shown;
        if (!all3d_)
            shown = neighbors;
        shown.push_back(stackTop);
        const bool useDefault = stackTop->IsUseAnimationDefaultStopTime();
        presentation_.AddNavigation(newStep(std::move(shown),
                                            useDefault ? stopMinutes_ : stackTop->GetAnimationStopMinutes(),
                                            useDefault ? stopSeconds_ : stackTop->GetAnimationStopSeconds()));
    }

    std::unique_ptr<Navigation> newStep(std::vector<PageElement*> pageElements, int stopMinutes, int stopSeconds)
    {
        auto step = std::make_unique<Navigation>(nullptr);
        step->SetPageElements(std::move(pageElements));
        step->SetStopMinutes(stopMinutes);
        step->SetStopSeconds(stopSeconds);
        if (isFirst_)
        {
            isFirst_ = false;
        }
        else
        {
            step->SetTransitionMinutes(transitionMinutes_);
            step->SetTransitionSeconds(transitionSeconds_);
        }
        return step;
    }

    Presentation& presentation_;
    Page& page_;
    bool all3d_;
    int transitionMinutes_;
    int transitionSeconds_;
    int stopMinutes_;
    int stopSeconds_;
    bool isFirst_ = true;
    int maxDfsOrder_ = -1;
    StructuralAnalyzer analyzer_;
    StructuralAnalysis noComponent_;
    std::unordered_map<const PageElement*, const StructuralAnalysis*> componentOf_;
    std::unordered_map<const PageElement*, std::vector<PageElement*>> neighbors_;
};
}

std::unique_ptr<Presentation> Presentation::BuildPresentation(Book* book, const std::vector<Page*>& pages,
                                                              bool all3d, bool autoNavigate, int transitionMinutes,
                                                              int transitionSeconds, int stopMinutes, int stopSeconds)
{
    auto presentation = std::make_unique<Presentation>();
    presentation->SetIsAutoNavigation(autoNavigate);

    if (!autoNavigate)
    {
        if (book)
            for (const auto& navigation : book->GetNavigations())
            {
                const std::vector<PageElement*>& pageElements = navigation->GetPageElements();
                // A movement without elements shows nothing and is left out.
                if (pageElements.empty())
                    continue;
                for (PageElement* pageElement : pageElements)
                    if (pageElement)
                        pageElement->IsCurrentTransition = false;
                const Page* page = pageElements.front() ? pageElements.front()->GetPage() : nullptr;
                if (page && std::find(pages.begin(), pages.end(), page) != pages.end())
                    presentation->AddNavigation(navigation.get());
            }
    }
    else
    {
        for (Page* page : pages)
            if (page)
                PageWalk(*presentation, *page, all3d, transitionMinutes, transitionSeconds, stopMinutes, stopSeconds)
                    .Run();
    }

    if (all3d)
        presentation->SetIs2dRender(false);
    return presentation;
}
