/*
 * Keeps two kinds of callbacks in one map under a list name and runs those that match both the
 * kind and the name, ignoring the case of the name.
 */
#include "lists/columnviews.h"

#include <map>

namespace {

enum class Kind { ColumnView, LanguageStep };

struct Entry {
    Kind kind;
    QString list;
    std::function<void()> fn;
};

std::map<int, Entry> &registry()
{
    static std::map<int, Entry> r;
    return r;
}
// Raised before use, so 0 is never handed out as an id.
int g_next = 0;

int add(Kind kind, const QString &list, std::function<void()> fn)
{
    registry()[++g_next] = {kind, list, std::move(fn)};
    return g_next;
}

void run(Kind kind, const QString &list)
{
    // Walk a copy: a step may register or unregister windows.
    const auto entries = registry();
    // The id is looked up again in the live map, so a step that an earlier one in this pass
    // unregistered is skipped; one registered during the pass waits for the next.
    for (const auto &[id, e] : entries)
        if (e.kind == kind && e.list.compare(list, Qt::CaseInsensitive) == 0 && e.fn && registry().count(id))
            e.fn();
}

} // namespace

int RegisterColumnView(const QString &list, std::function<void()> apply)
{
    return add(Kind::ColumnView, list, std::move(apply));
}

int RegisterListLanguageStep(const QString &list, std::function<void()> jazyk)
{
    return add(Kind::LanguageStep, list, std::move(jazyk));
}

void UnregisterColumnView(int id)
{
    registry().erase(id);
}

void ApplyColumnView(const QString &list)
{
    run(Kind::ColumnView, list);
}

void ZobrazVybraneSloupce()
{
    ApplyColumnView(QStringLiteral("Customers"));
    ApplyColumnView(QStringLiteral("Goods"));
    ApplyColumnView(QStringLiteral("Rents"));
}

void RunListLanguageStep(const QString &list)
{
    run(Kind::LanguageStep, list);
}
