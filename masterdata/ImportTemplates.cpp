/*
 * Writes the import workbooks with libxlsxwriter through XlsxFile, each holding one sheet with a
 * bold, shaded, bordered heading row and optional data rows under it. WriteRows does all the
 * writing. Write calls it with no rows to make a bare template, and EnsureInDataDir calls Write
 * for each kind whose template is missing from the data folder. Each column gets its format from
 * the heading at its layout position, so a text column stays text and an amount column shows two
 * decimals, whether the cell is written here or typed in later.
 */
#include "ImportTemplates.h"

#include "AppPaths.h"
#include "XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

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

namespace
{

enum class CellKind { Text, Amount, General };

// What a column holds, by its place in the layout.
CellKind cellKind(ImportKind kind, int col)
{
    // Looks the heading up by position, so a col past the layout gets an empty heading and falls
    // through to General.
    const QString heading = ImportHeadings(kind).value(col);
    if (heading == QStringLiteral("助记码") || heading == QStringLiteral("客户电话") || heading == QStringLiteral("条码"))
        return CellKind::Text;
    if (heading == QStringLiteral("单价") || heading == QStringLiteral("成本价") || heading == QStringLiteral("信用额度"))
        return CellKind::Amount;
    return CellKind::General;
}

double columnWidth(const QString &heading)
{
    // Any heading containing the name word is checked before the exact matches below; widths are
    // in the sheet's character units.
    if (heading.contains(QStringLiteral("名称")))
        return 30;
    if (heading == QStringLiteral("送货地址"))
        return 40;
    if (heading == QStringLiteral("备注") || heading == QStringLiteral("原因"))
        return 24;
    return heading == QStringLiteral("单位") ? 10 : 14;
}

// A plain decimal number as typed in a cell, or nothing: thousands marks,
// full-width digits and words stay text, so the cell shows what was read.
std::optional<double> plainNumber(const QString &text)
{
    // Allows up to 13 integer digits, at most two decimals and an optional leading minus. For
    // example, "1200.5" becomes 1200.5, while "1,200" or "1e3" fail and are written as text. The
    // pattern is static, so it is compiled only once.
    static const QRegularExpression plain(QStringLiteral("^-?\\d{1,13}(\\.\\d{1,2})?$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return t.toDouble();
}

} // namespace

bool WriteRows(ImportKind kind, const QString &path, const SheetOut &sheet, QString *error)
{
    // Stores the reason only when the caller passed somewhere to put it, and returns false, so
    // every exit can return through it.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    XlsxFile file(path, sheet.ownerOnly);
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
    lxw_format *amount = workbook_add_format(wb);
    format_set_num_format(amount, "0.00");

    // columns keeps that many headings from the left (for example, 3 keeps the first three), and
    // -1 keeps all. The extra headings follow the kept layout, so their positions shift with
    // columns.
    const QStringList layout = sheet.columns < 0 ? ImportHeadings(kind) : ImportHeadings(kind).mid(0, sheet.columns);
    const QStringList headings = layout + sheet.extraHeadings;
    for (int c = 0; c < int(headings.size()); ++c) {
        // Extra columns are always General; only layout positions take their kind from cellKind.
        const CellKind k = c < layout.size() ? cellKind(kind, c) : CellKind::General;
        lxw_format *f = k == CellKind::Text ? text : k == CellKind::Amount ? amount : nullptr;
        // The column format is the default for cells left empty, so what a user later types into a
        // template gets the text or two-decimal format.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnWidth(headings[c]), f);
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c].toUtf8().constData(), heading);
    }
    // Data row r goes to sheet row r+1, under the headings. Empty cells are not written, and cells
    // past the last heading are dropped.
    for (int r = 0; r < int(sheet.rows.size()); ++r) {
        const QStringList &row = sheet.rows[r];
        for (int c = 0; c < int(row.size()) && c < int(headings.size()); ++c) {
            if (row[c].isEmpty())
                continue;
            const CellKind k = c < layout.size() ? cellKind(kind, c) : CellKind::General;
            // Only amount cells that pass plainNumber become number cells. Any other amount text
            // is written as a string, exactly as read.
            const std::optional<double> number = k == CellKind::Amount ? plainNumber(row[c]) : std::nullopt;
            const lxw_error e =
                number ? worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), *number, amount)
                       : worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), row[c].toUtf8().constData(),
                                                k == CellKind::Text ? text : nullptr);
            // Reports the row as users count it: index r is sheet row r+2, because of the heading
            // row and counting from 1, so r 0 is reported as row 2.
            if (e != LXW_NO_ERROR)
                return fail(QStringLiteral("无法写入第 %1 行“%2”：%3")
                                .arg(r + 2)
                                .arg(headings[c], QString::fromUtf8(lxw_strerror(e))));
        }
    }
    // Freezes the heading row so it stays in view while scrolling.
    worksheet_freeze_panes(ws, 1, 0);
    if (!file.finish())
        return fail(file.error());
    return true;
}

bool Write(ImportKind kind, const QString &path, QString *error)
{
    SheetOut empty;
    empty.ownerOnly = true; // kept in the data folder
    return WriteRows(kind, path, empty, error);
}

bool EnsureInDataDir(QString *error)
{
    bool ok = true;
    for (ImportKind kind : {ImportKind::Customer, ImportKind::Product}) {
        const QString path = Path(kind);
        // An existing file is left alone, whatever it holds. Write runs before && ok, so a failure
        // for one kind does not skip the other, and *error keeps the reason from the last failure.
        if (!QFileInfo::exists(path))
            ok = Write(kind, path, error) && ok;
    }
    return ok;
}

} // namespace ImportTemplates
