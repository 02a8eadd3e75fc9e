/*
 * Builds the benchmark bodies that local and server runs share. Each one pairs a path of the
 * program (DeliveryStore::AddNote, DeliveryListModel, StatQuery, the sales window) with a
 * plain-SQL baseline doing the same reads or writes, and hands both to Paired::run, which times
 * them in alternation. Every baseline goes through Database::connection(), so it shares connection
 * and transaction state with the program's side. The statistics sides depend on
 * GlobalHelper::CurrentPower, which SalesUser sets for a benchmark's scope and restores
 * afterwards. year() fixes the 2025 span that the query and the window settings both use.
 */
#include "BenchShapes.h"

#include "BenchData.h"
#include "Database.h"
#include "DeliveryListModel.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "Paired.h"
#include "StatQuery.h"
#include "ufrmStatSale.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace BenchShapes
{

namespace
{

// Empty when stored, else the engine's reason.
QString storeRaw(const DeliveryNote &n, const QString &no)
{
    QSqlDatabase db = Database::connection();
    // The main row and every line go into one transaction, so one commit is paid for the whole
    // note and a failure anywhere leaves nothing behind.
    if (!db.transaction())
        return db.lastError().text();
    QSqlQuery m(db);
    // Columns the note doesn't fill are written as literal empty strings. The date and total are
    // fixed texts rather than values taken from the note.
    m.prepare(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
                             "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName) "
                             "VALUES (?, ?, ?, ?, '', '', ?, '', '', ?)"));
    m.addBindValue(no);
    m.addBindValue(QStringLiteral("2026-12-12 09:00:00"));
    m.addBindValue(n.customerName);
    m.addBindValue(n.customerRealName);
    m.addBindValue(QStringLiteral("100.00"));
    m.addBindValue(n.createRealName);
    QString error;
    if (!m.exec())
        error = m.lastError().text();
    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, "
                             "SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, "
                             "Money1) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '', '')"));
    // The detail statement is prepared once and executed again for each line with fresh binds. The
    // loop stops at the first failure, and it never starts when the main insert already failed.
    for (int i = 0; i < n.lines.size() && error.isEmpty(); ++i) {
        // The index is 1-based, so a 50-line note gets 1 to 50.
        d.addBindValue(i + 1);
        d.addBindValue(no);
        d.addBindValue(n.lines[i].product);
        d.addBindValue(n.lines[i].unit);
        d.addBindValue(n.lines[i].price);
        d.addBindValue(n.lines[i].quantity);
        d.addBindValue(QStringLiteral("12.35"));
        if (!d.exec())
            error = d.lastError().text();
    }
    // Any failure rolls back the whole note, and the caller gets the first error text.
    if (!error.isEmpty()) {
        db.rollback();
        return error;
    }
    // A failed commit is reported like any other error; an empty string means the note is stored.
    return db.commit() ? QString() : db.lastError().text();
}

// Calendar year 2025 with both dates inclusive. The raw statistic expresses the same span as >=
// 2025-01-01 00:00:00 and < 2026-01-01 00:00:00.
StatConditions year()
{
    StatConditions c;
    c.useDate = true;
    c.begin = QDate(2025, 1, 1);
    c.end = QDate(2025, 12, 31);
    return c;
}

} // namespace

DeliveryNote fiftyLineNote()
{
    DeliveryNote n;
    n.deliveryDate = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    n.customerName = BenchData::customerName(7);
    n.customerRealName = QStringLiteral("王经理");
    n.createRealName = QStringLiteral("admin");
    for (int i = 0; i < 50; ++i)
        n.lines << DeliveryLine{BenchData::productName(unsigned(i * 97)), QStringLiteral("个"),
                                QString::number(i + 1), QStringLiteral("12.35"), QString()};
    return n;
}

QString storeFiftyLinesOnce()
{
    // Built once per process; each call works on a copy, so the number set below never touches the
    // shared note.
    static const DeliveryNote n = fiftyLineNote();
    DeliveryNote copy = n;
    // Each store gets a fresh number from MakeDeliveryNO, so repeated runs add new notes rather
    // than repeating one.
    copy.deliveryNo = GlobalHelper::MakeDeliveryNO();
    const DeliveryStore::Result r = DeliveryStore::AddNote(copy);
    return r.ok ? QString() : r.message;
}

QString storeFiftyLinesRawOnce(QString *no)
{
    static const DeliveryNote n = fiftyLineNote();
    // The library runs a benchmark several times: numbers go on across runs.
    static int serial = 0;
    // The serial goes on across runs in one process, and the pid keeps processes on the same data
    // folder apart. For example, the third call in process 4242 gives RAW3-4242.
    const QString number = QStringLiteral("RAW%1-%2").arg(++serial).arg(QCoreApplication::applicationPid());
    if (no)
        *no = number;
    return storeRaw(n, number);
}

void storeFiftyLinesPaired(benchmark::State &state, double target)
{
    // Neither side has untimed preparation. Both leave their notes in the database, so the note
    // count grows during the run.
    Paired::run(state, {storeFiftyLinesOnce, [] { return storeFiftyLinesRawOnce(); }, {}, {}}, target);
}

QString historyOpenOnce(DeliveryListModel &model)
{
    model.reload(0);
    int chars = 0;
    // Up to 50 rows are read, every column as text. Their sizes are summed into chars so the reads
    // count as used.
    for (int r = 0; r < qMin(50, model.rowCount()); ++r)
        for (int c = 0; c < DeliveryListModel::ColumnCount; ++c)
            chars += model.data(model.index(r, c)).toString().size();
    benchmark::DoNotOptimize(chars);
    // An empty history fails the benchmark rather than timing a read of nothing.
    return model.rowCount() > 0 ? QString() : QStringLiteral("the history is empty");
}

QString historyOpenRawOnce()
{
    QSqlQuery c(Database::connection());
    // The baseline counts all notes, then reads the newest 50 by ID. The count seeds chars so it
    // is used too.
    if (!c.exec(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")) || !c.next())
        return c.lastError().text();
    int chars = c.value(0).toInt();
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM tb_DeliveryMain ORDER BY ID DESC LIMIT 50")))
        return q.lastError().text();
    while (q.next())
        for (int i = 0; i < 11; ++i)
            chars += q.value(i).toString().size();
    benchmark::DoNotOptimize(chars);
    return QString();
}

void historyOpenPaired(benchmark::State &state, double target)
{
    // One model lives across all pairs, so its noteCount after the run feeds the notes counter.
    DeliveryListModel model;
    Paired::run(state, {[&] { return historyOpenOnce(model); }, historyOpenRawOnce, {}, {}}, target);
    state.counters["notes"] = model.noteCount();
}

QString salesYearOnce(size_t *rows)
{
    // rows is written only when the query succeeds.
    const StatQuery::SalesResult r = StatQuery::sales(year());
    if (!r.ok)
        return QStringLiteral("query failed");
    *rows = r.rows.size();
    benchmark::DoNotOptimize(r.totalCents);
    return QString();
}

// The plain GROUP BY over the same notes with the values read and nothing
// else. It sums what ours sums for the user logged in: an administrator's
// statistic also counts the lines with a cost price and sums their amount
// and cost, so the baseline does too.
QString salesYearRawOnce()
{
    // Read on every call, so the SalesUser in scope decides which shape is measured.
    const bool withCost = GlobalHelper::IsAdmin();
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT d.Product, d.ProUnit, SUM(d.Num), SUM(d.SubTotal)") +
              (withCost ? QStringLiteral(", COUNT(*), COUNT(d.CostPrice),"
                                         " SUM(CASE WHEN d.CostPrice IS NULL THEN 0 ELSE d.SubTotal END),"
                                         " SUM(d.CostPrice * d.Num)")
                        : QString()) +
              QStringLiteral(" FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO"
                             " WHERE m.DeliveryDate >= ? AND m.DeliveryDate < ?"
                             " GROUP BY d.Product, d.ProUnit"));
    q.addBindValue(QStringLiteral("2025-01-01 00:00:00"));
    q.addBindValue(QStringLiteral("2026-01-01 00:00:00"));
    if (!q.exec())
        return QStringLiteral("raw query failed");
    // The administrator's query has 8 columns per group, of which columns 2 to 7 are summed;
    // otherwise there are 4, and columns 2 and 3 are summed. Columns 0 and 1 (product, unit) are
    // read as text.
    const int columns = withCost ? 8 : 4;
    double sum = 0;
    while (q.next()) {
        for (int i = 2; i < columns; ++i)
            sum += q.value(i).toDouble();
        benchmark::DoNotOptimize(q.value(0).toString());
        benchmark::DoNotOptimize(q.value(1).toString());
    }
    benchmark::DoNotOptimize(sum);
    return QString();
}

void salesYearPaired(benchmark::State &state, double target)
{
    size_t rows = 0;
    // rows ends up holding the group count from the last run of our side.
    Paired::run(state, {[&] { return salesYearOnce(&rows); }, salesYearRawOnce, {}, {}}, target);
    state.counters["rows"] = double(rows);
}

// Keeps the current power so the destructor restores it. Any value of who other than Admin gives
// an ordinary user.
SalesUser::SalesUser(benchmark::State &state, int who) : m_power(GlobalHelper::CurrentPower)
{
    GlobalHelper::CurrentPower = who == Admin ? GlobalHelper::PowerAdmin : GlobalHelper::PowerUser;
    state.SetLabel(who == Admin ? "administrator: cost and profit" : "ordinary user: no cost");
}

SalesUser::~SalesUser()
{
    GlobalHelper::CurrentPower = m_power;
}

void setSalesYear(TfrmStatSale &w, int style)
{
    // The date condition is on and the other three are off, so only the date span limits the
    // statistic.
    w.findChild<QCheckBox *>(QStringLiteral("chkDeliveryDate"))->setChecked(true);
    w.findChild<QCheckBox *>(QStringLiteral("chkDeliveryNO"))->setChecked(false);
    w.findChild<QCheckBox *>(QStringLiteral("chkCustomerName"))->setChecked(false);
    w.findChild<QCheckBox *>(QStringLiteral("chkCreateRealName"))->setChecked(false);
    w.findChild<QComboBox *>(QStringLiteral("cbShowStyle"))->setCurrentIndex(style);
    // Both dates come from year(), so the window and the raw query cover the same notes.
    w.findChild<QDateEdit *>(QStringLiteral("deBegein"))->setDate(year().begin);
    w.findChild<QDateEdit *>(QStringLiteral("deEnd"))->setDate(year().end);
}

void salesYearWindowPaired(benchmark::State &state, double target)
{
    TfrmStatSale w;
    setSalesYear(w, 0);
    auto *stat = w.findChild<QPushButton *>(QStringLiteral("btnStat"));
    auto *grid = w.findChild<ListGrid *>(QStringLiteral("sg1"));
    Paired::run(state,
                {[&] {
                     // Only the click is timed, and it always returns an empty text. A failed
                     // statistic shows only in the rows counter.
                     stat->click();
                     return QString();
                 },
                 salesYearRawOnce, {}, {}},
                target);
    // Rows that the grid sg1 holds after the last click.
    state.counters["rows"] = grid->dataRows();
}

} // namespace BenchShapes
