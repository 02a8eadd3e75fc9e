#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TfrmMain;

// The windows the main menu opens, by class name ("TfrmCustomer"). Each
// module's window is hooked in with one add() in WindowCatalog.cpp; the menu
// code only asks for names. A name nobody added yet gets a hint instead.
namespace WindowRegistry
{

using Factory = std::function<QWidget *(TfrmMain *main)>;

void add(const QString &name, const QString &caption, Factory factory);
// A window from the plugin: made only when first asked for, not with the
// others after the main window's first paint, so its libraries stay unloaded
// until then. Its factory gives nullptr (after a warning) if loading failed.
void addOnDemand(const QString &name, const QString &caption, Factory factory);
bool has(const QString &name);
bool onDemand(const QString &name);
QStringList names();                  // in the order added
QString caption(const QString &name); // the menu's text for the window
QWidget *create(const QString &name, TfrmMain *main);
void clear(); // for tests

} // namespace WindowRegistry

namespace WindowCatalog
{
// Adds every window that exists so far, in the order they are created.
void registerAll();
} // namespace WindowCatalog
