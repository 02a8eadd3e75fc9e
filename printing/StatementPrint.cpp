/*
 * Prints a customer statement from a LedgerStore::Statement. Instead of reading a stored note, it
 * builds frxDsMain (one heading row) and frxDsDetail (the ledger lines, after an opening-balance
 * row) in memory. It lays them out with the fixed statement template through
 * PrintService::layoutInput, so the logo, QR code and settings row are handled as for delivery
 * notes. prepare then replaces the copy captions and orientation, and preview shows the result
 * with a PDF name built from the customer and the period.
 */
#include "StatementPrint.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "Clock.h"
#include "CreditCheck.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "PrintService.h"
#include "report/Expression.h"
#include "report/Fr3Io.h"
#include "report/ReportLayout.h"
#include "report/ufrmPreview.h"

#include <QRegularExpression>

#include <algorithm>
#include <QSqlQuery>

namespace StatementPrint
{

namespace
{

// One date form on the whole statement, heading and table alike.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Amounts printed as the notes print them: grouped, two decimals.
QString amount(Money m)
{
    return Report::Expression::formatNumber(m.toText(), QStringLiteral("%2.2n"));
}

// Empty for a zero amount, so the columns show only what happened.
QString amountOrBlank(Money m)
{
    return m.isZero() ? QString() : amount(m);
}

// A note's line as the ledger words it ("螺栓 盒 10 × 1256.70 = 12567.00"),
// its amounts grouped like the columns beside it.
QString groupedLine(const QString &line)
{
    // The pattern matches a plain number with at least four integer digits and exactly two
    // decimals that is not part of a longer or already-grouped number: the lookbehind rejects a
    // digit, dot or comma before it, and the lookahead rejects a digit after it. In "10 × 1256.70
    // = 12567.00", only 1256.70 and 12567.00 are regrouped; numbers below 1000 need no grouping.
    static const QRegularExpression plain(QStringLiteral("(?<![\\d.,])-?\\d{4,}\\.\\d{2}(?![\\d])"));
    QString out;
    qsizetype from = 0;
    for (auto it = plain.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        // Text between matches is copied unchanged, and the rest after the last match is added on
        // return.
        out += line.mid(from, m.capturedStart() - from);
        out += Report::Expression::formatNumber(m.captured(), QStringLiteral("%2.2n"));
        from = m.capturedEnd();
    }
    return out + line.mid(from);
}

// "信用额度：12,345.00" when the customer has a limit.
QString creditLimitText(const QString &customer)
{
    const std::optional<CreditCheck::Standing> c = CreditCheck::standing(customer);
    // A customer without a credit standing gets an empty text, so the field prints blank.
    return c ? QStringLiteral("信用额度：") + amount(c->limit) : QString();
}

Report::DataSet mainDataSet(const LedgerStore::Statement &s)
{
    QVariantList row{s.customer};
    QSqlQuery q;
    const bool found = ADOHelper::GetQuery(q,
                                           QStringLiteral("SELECT CustomerRealName, CustomerPhone, CustomerAddress "
                                                          "FROM tb_Customer WHERE CustomerName = ?"),
                                           {s.customer}) &&
                       q.next();
    // If the customer is not found or the query fails, the three contact columns are left empty
    // rather than dropping the row.
    for (int i = 0; i < 3; ++i)
        row << (found ? q.value(i).toString() : QString());
    // A balance below zero was paid in advance: printed as 预收, never with a minus.
    const QString closing = LedgerStore::balanceText(s.closing, true);
    // The values are appended position by position in the same order as the field names listed
    // below; adding a column means adding it in both places.
    row << day(s.first) + QStringLiteral(" 至 ") + day(s.last) << LedgerStore::balanceText(s.opening, true)
        << amount(s.delivered) << amount(s.received) << closing << LedgerStore::balanceWords(s.closing) << s.notes
        << s.receipts << day(Clock::today()) << GlobalHelper::CurrentRealName
        << (s.closing.cents() < 0 ? closing : QStringLiteral("￥") + closing);
    const int returns = returnCount(s);
    // Deliveries are notes minus returns: 12 notes including 2 returns give DeliveryCount 10 and
    // ReturnCount 2.
    row << s.notes - returns << returns << noteCountText(s, false) << creditLimitText(s.customer);
    return Report::DataSet(
        QStringLiteral("frxDsMain"),
        {QStringLiteral("CustomerName"), QStringLiteral("CustomerRealName"), QStringLiteral("CustomerPhone"),
         QStringLiteral("CustomerAddress"), QStringLiteral("Period"), QStringLiteral("OpeningBalance"),
         QStringLiteral("DeliveryTotal"), QStringLiteral("ReceiptTotal"), QStringLiteral("ClosingBalance"),
         QStringLiteral("ClosingBalanceBig"), QStringLiteral("NoteCount"), QStringLiteral("ReceiptCount"),
         QStringLiteral("PrintDate"), QStringLiteral("CreateRealName"), QStringLiteral("ClosingBalanceText"),
         QStringLiteral("DeliveryCount"), QStringLiteral("ReturnCount"), QStringLiteral("NoteCountText"),
         QStringLiteral("CreditLimitText")},
        {row});
}

Report::DataSet detailDataSet(const LedgerStore::Statement &s)
{
    QList<QVariantList> rows;
    // The opening row leaves LineNo blank, so numbering starts at 1 with the first real ledger
    // line.
    rows << QVariantList{QString(),
                         day(s.first),
                         QStringLiteral("期初余额"),
                         QString(),
                         QString(),
                         QString(),
                         LedgerStore::balanceText(s.opening, true),
                         QString()};
    int n = 0;
    for (const LedgerStore::StatementLine &l : s.lines) {
        const bool note = l.isNote();
        // n counts only ledger lines, not their detail rows; left(10) keeps the leading date of
        // the time text, and note lines leave Remark blank.
        rows << QVariantList{++n,
                             l.when.left(10),
                             l.kindText(),
                             l.number,
                             amountOrBlank(l.delivered),
                             amountOrBlank(l.received),
                             LedgerStore::balanceText(l.balance, true),
                             note ? QString() : l.remark};
        // Lines of a note, when asked for, as rows of their own under it:
        // printed rows keep one height.
        for (const QString &d : l.details)
            rows << QVariantList{QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                                 groupedLine(d)};
    }
    return Report::DataSet(QStringLiteral("frxDsDetail"),
                           {QStringLiteral("LineNo"), QStringLiteral("LineDate"), QStringLiteral("Kind"),
                            QStringLiteral("DocNO"), QStringLiteral("Delivered"), QStringLiteral("Received"),
                            QStringLiteral("Balance"), QStringLiteral("Remark")},
                           rows);
}

} // namespace

QString templatePath()
{
    // The statement always uses this one template file under the template folder; no user choice
    // applies.
    return AppPaths::templateDir() + QStringLiteral("/对账单/客户对账单.fr3");
}

QString documentName(const LedgerStore::Statement &s)
{
    // The dates use the compact yyyyMMdd form, with no separators.
    return QStringLiteral("对账单_%1_%2-%3")
        .arg(s.customer, s.first.toString(QStringLiteral("yyyyMMdd")), s.last.toString(QStringLiteral("yyyyMMdd")));
}

int returnCount(const LedgerStore::Statement &s)
{
    // Only lines of kind Return count; deliveries and receipts do not.
    return int(std::count_if(s.lines.cbegin(), s.lines.cend(), [](const LedgerStore::StatementLine &l) {
        return l.kind == LedgerStore::StatementLine::Return;
    }));
}

QString noteCountText(const LedgerStore::Statement &s, bool translated)
{
    const auto word = [translated](const QString &text) { return translated ? LanguageHelper::Text(text) : text; };
    const int returns = returnCount(s);
    // With 5 notes, 2 of them returns, this gives "送货 3 张，退货 2 张"; with none it gives "5 张". When
    // translated is set, the pattern is translated before the numbers are filled in.
    if (returns == 0)
        return word(QStringLiteral("%1 张")).arg(s.notes);
    return word(QStringLiteral("送货 %1 张，退货 %2 张")).arg(s.notes - returns).arg(returns);
}

std::optional<Report::PreparedReport> prepare(const LedgerStore::Statement &s)
{
    Report::Fr3::LoadResult loaded = Report::Fr3::loadFile(templatePath());
    if (!loaded.ok()) {
        ADOHelper::ShowWarningBox(loaded.error);
        return std::nullopt;
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    // A failed settings query returns nullopt here without a box of its own.
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT * FROM tb_PrintSetting WHERE id = 1")))
        return std::nullopt;
    const Report::DataSet setting = Report::DataSet::fromQuery(QStringLiteral("frxDsSetting"), q);
    Report::LayoutInput in = PrintService::layoutInput(mainDataSet(s), detailDataSet(s), setting);
    // One statement, upright as its template is laid out, whatever the
    // copies and orientation set for delivery notes.
    in.copyCaptions = {QString()};
    // Resetting the optional leaves the template's own orientation in place.
    in.orientation.reset();
    Report::PreparedReport doc = Report::ReportLayout::prepare(*loaded.document, in);
    // A template that lays out to no pages is reported and gives nullopt, so preview never opens
    // empty.
    if (doc.pages.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("对账单模板没有产生任何页面。"));
        return std::nullopt;
    }
    return doc;
}

TfrmPreview *preview(const LedgerStore::Statement &s, QWidget *parent)
{
    auto doc = prepare(s);
    if (!doc)
        return nullptr;
    // The preview takes the document by move; only the PDF name is set here, not a copies count.
    auto *w = new TfrmPreview(std::move(*doc), parent);
    w->setPdfName(documentName(s));
    w->show();
    return w;
}

} // namespace StatementPrint
