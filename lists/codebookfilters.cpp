/*
 * Keeps callbacks in one shared map, each flagged for customers or goods, and runs the ones of a
 * single group on request.
 */
#include "lists/codebookfilters.h"

#include <map>

namespace {
struct Entry {
    bool customers;
    FilterPanelLoader loader;
};
std::map<int, Entry> &registry()
{
    static std::map<int, Entry> r;
    return r;
}
// Counts up before each use, so ids start at 1 and the map, sorted by id, runs loaders in the
// order they registered.
int g_next = 0;

void run(bool customers)
{
    // Copy first: a loader may register or unregister panels.
    const auto entries = registry();
    for (const auto &[id, e] : entries)
        if (e.customers == customers && e.loader)
            e.loader();
}
} // namespace

int RegisterCustomerTypeFilter(FilterPanelLoader loader)
{
    registry()[++g_next] = {true, std::move(loader)};
    return g_next;
}

int RegisterGoodsTypeStateFilter(FilterPanelLoader loader)
{
    registry()[++g_next] = {false, std::move(loader)};
    return g_next;
}

void UnregisterFilterLoader(int id)
{
    registry().erase(id);
}

void LoadCustomerTypeFilters()
{
    run(true);
}

void LoadGoodsTypeStateFilters()
{
    run(false);
}
