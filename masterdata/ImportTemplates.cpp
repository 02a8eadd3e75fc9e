#include "ImportTemplates.h"

#include "AppPaths.h"
#include "XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cstdio>

namespace ImportTemplates
{

QString FileName(ImportKind kind)
{
    return kind == ImportKind::Customer ? QStringLiteral("导入客户信息模板.xlsx") : QStringLiteral("导入产品信息模板.xlsx");
}

QString Path(ImportKind kind)
{
    return AppPaths::pathInData(FileName(kind));
}

bool Write(ImportKind kind, const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    XlsxFile file(path, true); // kept in the data folder
    lxw_workbook *wb = file.workbook();
    if (!wb)
        return fail(file.error());
    lxw_worksheet *ws = workbook_add_worksheet(wb, kind == ImportKind::Customer ? "客户信息" : "产品信息");
    lxw_format *heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_bg_color(heading, 0xDDEBF7);
    format_set_border(heading, LXW_BORDER_THIN);
    // Codes and telephone numbers typed into a number cell lose leading
    // zeros; these columns are text from the start.
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    lxw_format *price = workbook_add_format(wb);
    format_set_num_format(price, "0.00");

    const QStringList headings = ImportHeadings(kind);
    const double widths[] = {12, 30, kind == ImportKind::Customer ? 14.0 : 10.0, 16, kind == ImportKind::Customer ? 40.0 : 24.0};
    for (int c = 0; c < int(headings.size()); ++c) {
        lxw_format *f = nullptr;
        if (c == 0 || (kind == ImportKind::Customer && c == 3))
            f = text;
        else if (kind == ImportKind::Product && c == 3)
            f = price;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], f);
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c].toUtf8().constData(), heading);
    }
    worksheet_freeze_panes(ws, 1, 0);
    if (!file.finish())
        return fail(file.error());
    return true;
}

bool EnsureInDataDir(QString *error)
{
    bool ok = true;
    for (ImportKind kind : {ImportKind::Customer, ImportKind::Product}) {
        const QString path = Path(kind);
        if (!QFileInfo::exists(path))
            ok = Write(kind, path, error) && ok;
    }
    return ok;
}

} // namespace ImportTemplates
