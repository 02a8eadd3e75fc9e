#include "XlsReader.h"

#include "XlsRecords.h"

#include <QFile>

#include <freexl.h>

#include <unordered_map>

namespace ExcelHelper
{

Sheet ReadXls(const QString &path, const ReadOptions &options)
{
    Sheet s;
    // Formula results, the date system and a password are read from the
    // workbook stream first: FreeXL gives formulas as empty cells and fails
    // on an encrypted workbook without saying why.
    const XlsRecords::Scan scan = XlsRecords::ScanFirstSheet(path);
    if (scan.encrypted) {
        s.error = QStringLiteral("工作簿设有密码保护，无法读取：%1\n请在 Excel 中取消密码后另存，再导入。")
                      .arg(fileLabel(path));
        return s;
    }
    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        s.error = QStringLiteral("无法打开工作簿（不是有效的 .xls 文件）：%1").arg(fileLabel(path));
        return s;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        s.error = QStringLiteral("工作簿设有密码保护，无法读取：%1\n请在 Excel 中取消密码后另存，再导入。")
                      .arg(fileLabel(path));
        return s;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK)
        s.sheetCount = int(qMax(1u, sheets));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
        freexl_close(handle);
        s.error = QStringLiteral("工作簿中找不到工作表：%1").arg(fileLabel(path));
        return s;
    }
    std::unordered_map<quint64, const XlsRecords::Formula *> formulas;
    for (const XlsRecords::Formula &f : scan.formulas) {
        formulas[(quint64(f.row) << 16) | f.col] = &f;
        rows = qMax(rows, unsigned(f.row) + 1);
        cols = qMax(cols, (unsigned short)(f.col + 1));
    }
    const unsigned short usedCols =
        options.maxColumns > 0 ? qMin<unsigned short>(cols, (unsigned short)options.maxColumns) : cols;
    SheetBuilder builder(options.limits, options.maxColumns);
    Reporter reporter(options.progress, qint64(rows) * 512);
    if (!reporter.start()) {
        freexl_close(handle);
        s.cancelled = true;
        return s;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        if (!reporter.add(512)) {
            freexl_close(handle);
            s.cancelled = true;
            return s;
        }
        for (unsigned short c = 0; c < usedCols; ++c) {
            FreeXL_CellValue v;
            QString text;
            bool have = false;
            if (freexl_get_cell_value(handle, r, c, &v) == FREEXL_OK) {
                have = true;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    have = false;
                    break;
                }
            }
            if (!have) {
                const auto it = formulas.find((quint64(r) << 16) | c);
                if (it != formulas.end()) {
                    const XlsRecords::Formula &f = *it->second;
                    if (f.kind == XlsRecords::Formula::Unreadable) {
                        builder.addUnreadable(int(r), c);
                        continue;
                    }
                    have = true;
                    text = f.kind == XlsRecords::Formula::Number
                               ? (f.date ? SerialToText(f.number, scan.date1904) : NumberText(f.number))
                               : f.text;
                }
            }
            if (have && !builder.addText(int(r), c, text)) {
                freexl_close(handle);
                s.error = limitMessage(options.limits, path);
                return s;
            }
        }
    }
    freexl_close(handle);
    s.rows = builder.finish();
    s.ok = true;
    return s;
}

} // namespace ExcelHelper
