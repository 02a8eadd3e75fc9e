#pragma once
#include <QString>
#include <QStringList>

// The ten named looks of the main window's "界面样式" menu, each the Fusion
// style with its own palette and style sheet, applied to the whole program.
namespace Looks
{

QStringList names(); // menu order: "Cold" … "Wood"
bool has(const QString &name);

// The name the look manager knows a look by.
inline QString internalName(const QString &name)
{
    return name + QStringLiteral(" (internal)");
}

// Looks switched off: plain Fusion. A name that is no look leaves the plain
// look in place; the request is still remembered as the active name.
void apply(bool active, const QString &name);
QString activeName(); // internal name last asked for
bool isActive();

} // namespace Looks
