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
};
QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}
const Entry *find(const QString &name)
{
    for (const Entry &e : entries())
        if (e.name == name)
            return &e;
    return nullptr;
}
} // namespace

void add(const QString &name, const QString &caption, Factory factory)
{
    for (Entry &e : entries()) {
        if (e.name == name) {
            e = {name, caption, std::move(factory)};
            return;
        }
    }
    entries().append({name, caption, std::move(factory)});
}

bool has(const QString &name)
{
    return find(name) != nullptr;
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
    return e && e->factory ? e->factory(main) : nullptr;
}

void clear()
{
    entries().clear();
}

} // namespace WindowRegistry
