#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;

// The statistics windows, the spreadsheet import and export and the printing
// of notes bring large libraries (Qt Charts, Qt Print Support, the xlsx and
// xls readers and writers). The program loads them from its plugin the first
// time one is used, so starting and logging in does not wait for them.
class ToolsModule
{
public:
    virtual ~ToolsModule() = default;

    // The windows the plugin makes, by class name ("TfrmStatSale").
    virtual QStringList windowNames() const = 0;
    // nullptr for a name it does not make.
    virtual QWidget *createWindow(const QString &name, QWidget *parent) = 0;

    // A stored note through a template: preview, printer, pictures.
    virtual void previewNote(const QString &deliveryNO, const QString &templateName, QWidget *parent) = 0;
    virtual void printNote(const QString &deliveryNO, const QString &templateName, QWidget *parent) = 0;
    virtual void saveNotePictures(const QString &deliveryNO, const QString &templateName, QWidget *parent) = 0;
    virtual bool copyNotePicture(const QString &deliveryNO, const QString &templateName) = 0;

    // A customer (kind 0) or product (kind 1) list in the import template's
    // layout, as many columns as the rows have (a user who may not read the
    // last ones gives rows without them); false with *error set when the
    // file cannot be written.
    virtual bool exportRows(int kind, const QString &path, const QList<QStringList> &rows, QString *error) = 0;
};

#define KaidanToolsModule_iid "cn.yanxi.kaidan.ToolsModule/1"
Q_DECLARE_INTERFACE(ToolsModule, KaidanToolsModule_iid)

namespace Tools
{

// What the user was doing, for the message when the plugin cannot be loaded.
enum class Use { Statistics, Printing, Spreadsheets };

// The loaded module, loading it on first call; nullptr after a warning box
// naming what could not be loaded (the rest of the program keeps working).
// A test program that links the module in gets that one instead.
ToolsModule *module(Use use);

// Where the plugin is looked for, first match wins: next to the program
// (the build tree) and in the installed library folder.
QStringList pluginFolders();
QString pluginFileName();

} // namespace Tools
