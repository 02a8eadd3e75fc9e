#pragma once
#include "ToolsModule.h"

#include <QObject>

// The statistics windows, the customer and product import windows, the
// template designer, note printing and list export, built as the plugin the
// program loads on first use (and linked straight into the test programs).
class ToolsPlugin : public QObject, public ToolsModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KaidanToolsModule_iid)
    Q_INTERFACES(ToolsModule)

public:
    QStringList windowNames() const override;
    QWidget *createWindow(const QString &name, QWidget *parent) override;
    void previewNote(const QString &deliveryNO, const QString &templateName, QWidget *parent) override;
    void printNote(const QString &deliveryNO, const QString &templateName, QWidget *parent) override;
    void saveNotePictures(const QString &deliveryNO, const QString &templateName, QWidget *parent) override;
    bool copyNotePicture(const QString &deliveryNO, const QString &templateName) override;
    bool exportRows(int kind, const QString &path, const QList<QStringList> &rows, QString *error) override;
};
