/*
 * Writes a customer statement into one worksheet. It first checks that the target folder exists,
 * then opens an XlsxFile and adds the sheet and its cell formats. It writes the heading block: the
 * customer, the credit limit when CreditCheck::standing returns one, and the period. Then come the
 * column headings, the opening-balance row, one row per statement line with extra rows for its
 * details, the closing row with the period totals, and a count line. Any failure puts a message in
 * *error and returns false.
 */
#include "StatementExport.h"

#include "CreditCheck.h"
#include "StatementPrint.h"

#include "XlsxFile.h"

#include <QFileInfo>

#include <xlsxwriter.h>

namespace StatementExport
{

namespace
{

// A stored time "yyyy-MM-dd HH:mm:ss" as a sheet date.
lxw_datetime cellTime(const QString &when)
{
    // Fields are read at fixed positions: year from characters 0–3, month 5–6, day 8–9, hour
    // 11–12, minute 14–15 and second 17–18. A shorter string yields 0 for the missing parts.
    auto part = [&when](int from, int size) { return QStringView(when).mid(from, size).toInt(); };
    return {part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), double(part(17, 2))};
}

double amount(Money m)
{
    // The number cell holds cents divided by 100, so 123456 cents becomes 1234.56, shown with the
    // "0.00" format.
    return double(m.cents()) / 100.0;
}

} // namespace

bool write(const LedgerStore::Statement &s, const QString &fileName, QString *error)
{
    // The parent folder is checked before any workbook is created, so the message can name the
    // folder itself.
    if (!QFileInfo(QFileInfo(fileName).absolutePath()).isDir()) {
        *error = QStringLiteral("文件夹不存在：%1").arg(QFileInfo(fileName).absolutePath());
        return false;
    }
    XlsxFile file(fileName);
    lxw_workbook *wb = file.workbook();
    if (!wb) {
        *error = file.error();
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, "对账单");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 16);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd hh:mm");
    lxw_format *day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_format *boldMoney = workbook_add_format(wb);
    format_set_num_format(boldMoney, "0.00");
    format_set_bold(boldMoney);

    // libxlsxwriter takes UTF-8 C strings. The format defaults to none.
    auto text = [ws](int r, int c, const QString &t, lxw_format *f = nullptr) {
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), f);
    };
    auto number = [ws](int r, int c, Money m, lxw_format *f) {
        worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), amount(m), f);
    };
    auto dayCell = [ws, day](int r, int c, const QDate &d) {
        lxw_datetime t = {d.year(), d.month(), d.day(), 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &t, day);
    };

    text(0, 0, QStringLiteral("客户对账单"), title);
    text(1, 0, QStringLiteral("客户名称"), bold);
    text(1, 1, s.customer);
    // The credit-limit label and amount appear only when standing returns a value. Otherwise cells
    // C2 and D2 stay empty.
    if (const auto credit = CreditCheck::standing(s.customer)) {
        text(1, 2, QStringLiteral("信用额度"), bold);
        number(1, 3, credit->limit, money);
    }
    text(2, 0, QStringLiteral("对账期间"), bold);
    dayCell(2, 1, s.first);
    text(2, 2, QStringLiteral("至"));
    dayCell(2, 3, s.last);
    const QStringList headings = {QStringLiteral("日期"),     QStringLiteral("类型"),     QStringLiteral("单号/方式"),
                                  QStringLiteral("送货金额"), QStringLiteral("收款金额"), QStringLiteral("余额"),
                                  QStringLiteral("备注")};
    // Row 3 is left blank. The headings go in row 4, the opening balance in row 5, and the lines
    // follow from row 6.
    int r = 4;
    for (int c = 0; c < headings.size(); ++c)
        text(r, c, headings[c], bold);
    ++r;
    dayCell(r, 0, s.first);
    text(r, 1, QStringLiteral("期初余额"), bold);
    number(r, 5, s.opening, boldMoney);
    for (const LedgerStore::StatementLine &l : s.lines) {
        ++r;
        const bool note = l.isNote();
        const lxw_datetime t = cellTime(l.when);
        // The cast is only there because the API takes a non-const pointer to the local value.
        worksheet_write_datetime(ws, lxw_row_t(r), 0, const_cast<lxw_datetime *>(&t), date);
        text(r, 1, l.kindText());
        text(r, 2, l.number);
        // A note puts its amount under the delivery heading (column 3). Any other line puts its
        // amount under the receipt heading (column 4). Every line writes the running balance in
        // column 5.
        number(r, note ? 3 : 4, note ? l.delivered : l.received, money);
        number(r, 5, l.balance, money);
        if (!l.remark.isEmpty())
            text(r, 6, l.remark);
        // Each detail gets its own row, filled only in the remark column. This advances r, so the
        // next line starts below the last detail.
        for (const QString &d : l.details)
            text(++r, 6, d);
    }
    ++r;
    dayCell(r, 0, s.last);
    text(r, 1, QStringLiteral("期末余额"), bold);
    number(r, 3, s.delivered, boldMoney);
    number(r, 4, s.received, boldMoney);
    number(r, 5, s.closing, boldMoney);
    // The notes and receipts of the period, deliveries and returns apart.
    r += 2;
    const int returns = StatementPrint::returnCount(s);
    text(r, 0, QStringLiteral("本期单据"), bold);
    // Deliveries are counted as notes minus returns. With 12 notes, 2 of them returns, the line
    // reads 10 deliveries, 2 returns.
    text(r, 1, QStringLiteral("送货单 %1 张，退货单 %2 张，收款 %3 笔").arg(s.notes - returns).arg(returns).arg(s.receipts));
    // Widths are in character units: date and number columns 18, kind 10, amounts 13, remark 40.
    worksheet_set_column(ws, 0, 0, 18, nullptr);
    worksheet_set_column(ws, 1, 1, 10, nullptr);
    worksheet_set_column(ws, 2, 2, 18, nullptr);
    worksheet_set_column(ws, 3, 5, 13, nullptr);
    worksheet_set_column(ws, 6, 6, 40, nullptr);
    // Only finish() decides success. Until then nothing written above counts as a completed file.
    if (!file.finish()) {
        *error = file.error();
        return false;
    }
    return true;
}

} // namespace StatementExport
