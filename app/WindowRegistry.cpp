/*
 * Keeps the registered windows in one list in the order they were added and looks them up by name
 * with a linear search. Adding a name that already exists replaces that entry where it stands, so
 * it keeps its position in names().
 */
#include "WindowRegistry.h"

#include <QList>

namespace WindowRegistry
{

namespace
{
struct Entry {
    QString name;
    QString caption;
    Factory factory;
    bool onDemand = false;
};
// A function-local static is built on first use, so add() works no matter when it is first called.
QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}
// The pointer returned points into the list and stays valid only until the list is changed.
const Entry *find(const QString &name)
{
    for (const Entry &e : entries())
        if (e.name == name)
            return &e;
    return nullptr;
}
} // namespace

namespace
{
void put(Entry entry)
{
    for (Entry &e : entries()) {
        // For example, adding "TfrmHelp" again replaces its caption and factory but leaves it in
        // the same place in the list.
        if (e.name == entry.name) {
            e = std::move(entry);
            return;
        }
    }
    entries().append(std::move(entry));
}
} // namespace

void add(const QString &name, const QString &caption, Factory factory)
{
    put({name, caption, std::move(factory), false});
}

void addOnDemand(const QString &name, const QString &caption, Factory factory)
{
    put({name, caption, std::move(factory), true});
}

bool has(const QString &name)
{
    return find(name) != nullptr;
}

bool onDemand(const QString &name)
{
    const Entry *e = find(name);
    return e && e->onDemand;
}

QStringList names()
{
    QStringList out;
    for (const Entry &e : entries())
        out << e.name;
    return out;
}

QString caption(const QString &name)
{
    const Entry *e = find(name);
    return e ? e->caption : QString();
}

QWidget *create(const QString &name, TfrmMain *main)
{
    const Entry *e = find(name);
    // Returns nullptr for an unknown name, for an entry whose factory is empty, or when the
    // factory itself returns nullptr.
    return e && e->factory ? e->factory(main) : nullptr;
}

void clear()
{
    entries().clear();
}

} // namespace WindowRegistry
