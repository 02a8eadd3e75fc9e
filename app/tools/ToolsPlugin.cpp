/*
 * Keeps a fixed table that pairs each window's class name with a factory for it. windowNames lists
 * the names in table order, and createWindow looks a name up and builds that window under the
 * given parent. The note printing and picture methods pass their arguments straight on to
 * PrintService. exportRows wraps the rows for ImportTemplates::WriteRows.
 */
#include "ToolsPlugin.h"

#include "ImportTemplates.h"
#include "PrintService.h"
#include "ufrmImportCustomer.h"
#include "ufrmImportProduct.h"
#include "ufrmPrintSetting.h"
#include "ufrmReceipt.h"
#include "ufrmStatDelivery.h"
#include "ufrmStatSale.h"
#include "ufrmStatement.h"
#include "ufrmTemplate.h"

#include <functional>

namespace
{

// A window's class name paired with a factory that builds it under a given parent.
struct Made {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
};

// Builds the table entry for one window class, so the table needs no hand-written factory per
// class.
template <typename W> Made window(const char *name)
{
    return {name, [](QWidget *parent) -> QWidget * { return new W(parent); }};
}

const QList<Made> &windows()
{
    // A function-local static, so the table is built once, on the first call, and shared by every
    // later lookup.
    static const QList<Made> list{
        window<TfrmImportCustomer>("TfrmImportCustomer"), window<TfrmImportProduct>("TfrmImportProduct"),
        window<TfrmStatSale>("TfrmStatSale"),             window<TfrmStatDelivery>("TfrmStatDelivery"),
        window<TfrmReceipt>("TfrmReceipt"),               window<TfrmStatement>("TfrmStatement"),
        window<TfrmTemplate>("TfrmTemplate"),             window<TfrmPrintSetting>("TfrmPrintSetting"),
    };
    return list;
}

} // namespace

QStringList ToolsPlugin::windowNames() const
{
    QStringList names;
    for (const Made &m : windows())
        names << QString::fromLatin1(m.name);
    return names;
}

// Linear search by exact name, so the first match in the table wins; a name not in the table
// yields nullptr and nothing is built.
QWidget *ToolsPlugin::createWindow(const QString &name, QWidget *parent)
{
    for (const Made &m : windows())
        if (name == QLatin1String(m.name))
            return m.make(parent);
    return nullptr;
}

void ToolsPlugin::previewNote(const QString &deliveryNO, const QString &templateName, QWidget *parent)
{
    PrintService::preview(deliveryNO, templateName, parent);
}

void ToolsPlugin::printNote(const QString &deliveryNO, const QString &templateName, QWidget *parent)
{
    PrintService::print(deliveryNO, templateName, parent);
}

void ToolsPlugin::saveNotePictures(const QString &deliveryNO, const QString &templateName, QWidget *parent)
{
    PrintService::savePictures(deliveryNO, templateName, parent);
}

bool ToolsPlugin::copyNotePicture(const QString &deliveryNO, const QString &templateName)
{
    return PrintService::copyPicture(deliveryNO, templateName);
}

bool ToolsPlugin::exportRows(int kind, const QString &path, const QList<QStringList> &rows, QString *error)
{
    ImportTemplates::SheetOut out;
    out.rows = rows;
    // Rows narrower than the layout leave its last columns out altogether.
    out.columns = rows.isEmpty() ? -1 : int(rows.first().size());
    // Only kind 1 selects the product layout; any other value, such as 0 or 2, writes the customer
    // layout. The column count comes from the first row's width, and is -1 when there are no rows
    // at all.
    return ImportTemplates::WriteRows(kind == 1 ? ImportKind::Product : ImportKind::Customer, path, out, error);
}
