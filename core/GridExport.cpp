/*
 * Writes a ListGrid to a one-sheet .xlsx workbook through libxlsxwriter, using an XlsxFile whose
 * workbook it fills and then finishes. ExportGridToExcel checks the grid and the target folder,
 * then walks every cell row by row. In data rows, numeric columns go through numberText and date
 * columns through dateText, and any text neither accepts becomes a string cell through utf8Cell.
 * Formats are made once per workbook and shared by cells, and the first failed write ends the
 * walk.
 */
#include "GridExport.h"

#include "XlsxFile.h"

#include "ListGrid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>

namespace
{

// These are the sheet limits. The row check compares grid rows, heading included, since the
// heading takes one sheet row.
constexpr int MaxCellChars = 32767; // a sheet cell holds no more
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetCols = 16384;

// Decimal text as typed in a number column: optional sign, digits, optional
// fraction. Exponents, grouping and blanks make it text.
bool numberText(const QString &t, double *value, int *decimals)
{
    // This is a quick cut: an accepted text holds at most 15 digits, a sign and a point.
    if (t.isEmpty() || t.size() > 30)
        return false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        ++i;
    int digits = 0, dec = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only ASCII digits count. dec stays -1 until the point, then counts fraction digits:
        // "-12.50" gives 4 digits and dec 2, so the value is -12.5 with two decimals.
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            if (dec >= 0)
                ++dec;
        } else if (c == QLatin1Char('.') && dec < 0) {
            dec = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15) // beyond 15 digits a double loses them
        return false;
    // The C locale reads '.' as the point whatever the system locale. "12." passes with 0
    // decimals, while "-" or "." alone already failed the digit count.
    bool ok = false;
    *value = QLocale::c().toDouble(t, &ok);
    *decimals = qMax(dec, 0);
    return ok;
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm[:ss]" as the lists show dates; *withTime
// tells which, so the cell gets the matching format.
bool dateText(const QString &t, lxw_datetime *dt, bool *withTime)
{
    QDateTime d;
    *withTime = t.size() > 10;
    if (!*withTime)
        d = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    else
        d = QDateTime::fromString(t, t.size() == 16 ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Sheets count days from 1900; earlier dates stay text.
    if (!d.isValid() || d.date().year() < 1900 || d.date().year() > 9999)
        return false;
    *dt = {d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
           double(d.time().second())};
    return true;
}

QByteArray utf8Cell(const QString &text)
{
    QString t = text;
    // Every line break becomes one LF, the form the wrap test in the export loop looks for.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.size() > MaxCellChars)
        t.truncate(MaxCellChars);
    return t.toUtf8();
}

} // namespace

bool ExportGridToExcel(const ListGrid *grid, const QString &fileName, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!grid)
        return fail(QStringLiteral("没有可导出的列表"));
    if (fileName.trimmed().isEmpty())
        return fail(QStringLiteral("未指定导出文件名"));
    const int rows = grid->rows();
    const int cols = grid->columns();
    if (rows > MaxSheetRows || cols > MaxSheetCols)
        return fail(QStringLiteral("列表共 %1 行 %2 列，超出Excel工作表的容量（%3 行 %4 列）")
                        .arg(rows)
                        .arg(cols)
                        .arg(MaxSheetRows)
                        .arg(MaxSheetCols));

    const QFileInfo target(fileName);
    const QString dir = target.absolutePath();
    if (!QFileInfo(dir).isDir())
        return fail(QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(dir)));

    XlsxFile file(fileName);
    lxw_workbook *wb = file.workbook();
    if (!wb)
        return fail(file.error());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *heading = workbook_add_format(wb);
    format_set_bold(heading);
    lxw_format *wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    std::map<int, lxw_format *> numberFormats;
    // There is one format per decimal count, made on first use and reused by every later cell with
    // that count: 2 decimals gives the code "0.00" and 0 gives "0".
    auto numberFormat = [&](int decimals) {
        auto it = numberFormats.find(decimals);
        if (it != numberFormats.end())
            return it->second;
        lxw_format *f = workbook_add_format(wb);
        const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(f, code.constData());
        numberFormats[decimals] = f;
        return f;
    };

    std::vector<char> numeric(size_t(cols), 0);
    for (int c = 0; c < cols; ++c)
        numeric[c] = grid->columnNumeric(c) ? 1 : 0;
    lxw_format *dateFormats[2] = {workbook_add_format(wb), workbook_add_format(wb)};
    format_set_num_format(dateFormats[0], "yyyy-mm-dd");
    format_set_num_format(dateFormats[1], "yyyy-mm-dd hh:mm:ss");

    lxw_error err = LXW_NO_ERROR;
    // Both loops stop at the first failed write, whose error is then reported.
    for (int r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < cols && err == LXW_NO_ERROR; ++c) {
            const QString text = grid->cell(r, c);
            if (text.isEmpty())
                continue;
            double v = 0;
            int decimals = 0;
            // Row 0 is the heading and is never converted. Numbers and dates are read from the
            // trimmed text, while a text cell keeps its blanks. More than 10 decimals share the
            // 10-decimal format.
            if (r > 0 && numeric[c] && numberText(text.trimmed(), &v, &decimals)) {
                err = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, numberFormat(qMin(decimals, 10)));
                continue;
            }
            lxw_datetime dt;
            bool withTime = false;
            if (r > 0 && grid->columnDate(c) && dateText(text.trimmed(), &dt, &withTime)) {
                // withTime picks the format by index: false is date only, true adds the time.
                err = worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, dateFormats[withTime]);
                continue;
            }
            const QByteArray bytes = utf8Cell(text);
            // Heading cells are bold; a data cell holding a line break gets the wrap format so its
            // lines show.
            lxw_format *f = r == 0 ? heading : (bytes.contains('\n') ? wrap : nullptr);
            err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), bytes.constData(), f);
        }
    }
    if (err != LXW_NO_ERROR)
        return fail(QStringLiteral("写入Excel文件失败：%1").arg(QString::fromUtf8(lxw_strerror(err))));
    // The workbook is finished only when every write succeeded; a failure here is reported with
    // the file's own error text.
    if (!file.finish())
        return fail(file.error());
    return true;
}
