/*
 * Moves a local SQLite data file onto a server database inside one server transaction. upload
 * checks the file, reads this PC's numbering rules from the ini file, opens both connections under
 * unique names, creates the tables with Schema::migrate, and refuses a server that holds more than
 * its starting rows. It then deletes those starting rows, copies each table in the order of Tables
 * (rebuilding customer prices on the server instead of copying them), writes the numbering rules,
 * and counts every table again before committing. copyTable does the copying of one table, and
 * mergedPrices describes for the summary which customer prices the server will merge.
 */
#include "ServerUpload.h"

#include "ConfigKeys.h"
#include "IniHelper.h"
#include "NameKey.h"
#include "Schema.h"
#include "ServerDatabase.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <tuple>

namespace ServerUpload
{

namespace
{

// One table taken by upload; the order of Tables decides both copy order and the order of names in
// the summary.
struct Table {
    const char *name;
    const char *caption; // for the summary; empty: not named there
    // For these tables copyTable also moves the server's ID sequence past the highest copied ID.
    bool identity;       // has an auto-numbered ID to carry on from
    bool derived = false; // not copied but made again from the notes on the server (see mergedPrices)
};

// Parents before the rows that name them.
const Table Tables[] = {
    {"tb_User", "用户", true},           {"tb_Customer", "客户", true},         {"tb_Product", "产品", true},
    {"tb_ProductUnit", "单位", true},    {"tb_Remark", "备注", true},           {"tb_PrintSetting", "", false},
    {"tb_DeliveryMain", "送货单", true}, {"tb_DeliveryDetail", "明细行", true}, {"tb_Receipt", "收款", true},
    {"tb_CustomerPrice", "", false, true},
};

// True when NameKey::columns lists column as a key column of table; the table name must match
// exactly, the column name in any case. copyTable leaves such columns out.
bool isKeyColumn(const QString &table, const QString &column)
{
    for (const NameKey::Column &c : NameKey::columns())
        if (table == QLatin1String(c.table) && column.compare(QLatin1String(c.key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Row count of table, or -1 with error set when the query fails.
qint64 count(QSqlDatabase db, const QString &table, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

// What a server database holds before anyone has worked in it: the starting
// administrator and the print settings row.
QString notEmpty(QSqlDatabase server, QString *error)
{
    // Returns the message for the first table above its allowance. An empty result means either
    // every table is within it or a count failed; the caller tells these apart by error. For
    // example, tb_User with 2 rows is refused, with 1 row it passes.
    for (const Table &t : Tables) {
        const QString name = QString::fromLatin1(t.name);
        const qint64 n = count(server, name, error);
        if (n < 0)
            return QString();
        const qint64 allowed = (name == QLatin1String("tb_User") || name == QLatin1String("tb_PrintSetting")) ? 1 : 0;
        if (n > allowed)
            return QStringLiteral("服务器数据库中已经有数据（%1 %2 条），不能上传。请使用一个新的空数据库。")
                .arg(name)
                .arg(n);
    }
    return QString();
}

// Copies every row of one table with one prepared INSERT. done is shared across all tables so
// progress counts rows of the whole upload, not of this table.
bool copyTable(QSqlDatabase from, QSqlDatabase to, const Table &t, qint64 *done, qint64 total,
               const std::function<void(qint64, qint64)> &progress, QString *error)
{
    const QString table = QString::fromLatin1(t.name);
    QSqlQuery src(from);
    src.setForwardOnly(true);
    if (!src.exec(QStringLiteral("SELECT * FROM ") + table)) {
        *error = src.lastError().text();
        return false;
    }
    const QSqlRecord rec = src.record();
    QStringList columns;
    QList<int> positions;
    for (int i = 0; i < rec.count(); ++i) {
        if (isKeyColumn(table, rec.fieldName(i)))
            continue; // the server's trigger computes it
        const QString name = rec.fieldName(i);
        // Quoted so the server reads a column named index as a name, not as the keyword.
        columns << (name == QLatin1String("index") ? QStringLiteral("\"index\"") : name);
        positions << i;
    }
    // Columns that keep NULL on the server; matched in any case against the copied column names.
    static const QStringList optional = {QStringLiteral("CreditLimit"), QStringLiteral("CostPrice"),
                                         QStringLiteral("Barcode")};
    QList<bool> nullable;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) {
        marks << QStringLiteral("?");
        nullable << optional.contains(columns[i], Qt::CaseInsensitive);
    }
    QSqlQuery dst(to);
    if (!dst.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
        *error = dst.lastError().text();
        return false;
    }
    while (src.next()) {
        for (int i = 0; i < positions.size(); ++i) {
            // positions maps the i-th bound value back to its column in the source row, skipping
            // the left-out key columns; a NULL of another type is bound unchanged.
            QVariant v = src.value(positions[i]);
            // Texts are never NULL in these tables, but for the optional
            // amounts and barcodes, where NULL means none.
            if (v.isNull() && nullable[i])
                v = QVariant();
            else if (v.isNull() && v.typeId() == QMetaType::QString)
                v = QString(QLatin1String(""));
            dst.bindValue(i, v);
        }
        if (!dst.exec()) {
            *error = QStringLiteral("%1：%2").arg(table, Database::serverPlainError(dst.lastError()));
            return false;
        }
        // Every 500th row overall, e.g. at 500 and 1000 across table boundaries; there is no call
        // after the last row.
        if (++*done % 500 == 0 && progress)
            progress(*done, total);
    }
    // setval with false makes the next generated ID equal to MAX(ID) + 1: with 41 as the highest
    // ID the next new row gets 42, and an empty table starts at 1. The name is lower-cased to
    // match how the server stores unquoted table names.
    if (t.identity) {
        QSqlQuery seq(to);
        if (!seq.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                     "COALESCE((SELECT MAX(ID) FROM %1), 0) + 1, false)")
                          .arg(table.toLower()))) {
            *error = seq.lastError().text();
            return false;
        }
    }
    return true;
}

// The last prices that become one row on the server, where names are
// compared by the customer name rule (width and case do not count): the
// newest price of each group wins. In words for the summary; empty when none.
QString mergedPrices(QSqlDatabase local, QString *error)
{
    QSqlQuery q(local);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT CustomerName, Product, ProUnit, PriceCents FROM tb_CustomerPrice "
                               "ORDER BY DeliveryDate DESC, NoteID DESC"))) {
        *error = q.lastError().text();
        return QString();
    }
    struct Group {
        QString customer, unit, price;
        QStringList products;
    };
    QHash<QString, Group> groups;
    QStringList order;
    while (q.next()) {
        const QString key = NameKey::fold(q.value(0).toString()) + QChar(0x1f) + NameKey::fold(q.value(1).toString()) +
                            QChar(0x1f) + q.value(2).toString();
        auto it = groups.find(key);
        if (it == groups.end()) {
            it = groups.insert(key, {q.value(0).toString(), q.value(2).toString(),
                                     QString::number(q.value(3).toLongLong() / 100.0, 'f', 2), {}});
            order << key;
        }
        it->products << q.value(1).toString();
    }
    QStringList lines;
    for (const QString &key : order) {
        const Group &g = groups[key];
        if (g.products.size() > 1)
            lines << QStringLiteral("客户“%1”的%2（单位 %3）合并为一条，保留最新的单价 %4")
                         .arg(g.customer, g.products.join(QStringLiteral("、")), g.unit, g.price);
    }
    // lines.size() is read before the assignment, so with 27 groups the result is the first 20
    // lines and a line giving 27.
    if (lines.size() > 20)
        lines = lines.mid(0, 20) << QStringLiteral("……共 %1 组").arg(lines.size());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Result upload(const QString &sqliteFile, const ServerSettings::Connection &c,
              const std::function<void(qint64, qint64)> &progress)
{
    Result r;
    // The file is checked before anything on the server is touched.
    const Database::OpenResult check = Database::verifyFile(sqliteFile);
    if (!check.ok) {
        r.error = check.error;
        return r;
    }
    // Connection names carry a new UUID so they cannot clash with other connections; both are
    // removed when the upload ends.
    const QString localName = QStringLiteral("upload-local-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString serverName = QStringLiteral("upload-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The numbering of this PC goes up with its notes: the deliveries' rule
    // in the server's row 1, the returns' in row 2.
    const QString main = QString::fromLatin1(ConfigKeys::Main);
    struct Numbering {
        int id;
        QString prefix, counter;
        bool useDate = false;
    };
    QList<Numbering> numberings;
    // Two rules are read: DeliveryNO for server row 1 with no default prefix, and ReturnNO for row
    // 2 with the default prefix TH. A PreDate text that does not parse as true or false counts as
    // false.
    for (const auto &[id, key, defaultPrefix] : {std::tuple{1, "DeliveryNO", ""}, {2, "ReturnNO", "TH"}}) {
        const QString k = QLatin1String(key);
        Numbering n{id, IniHelper::ReadIniString(main, k + QStringLiteral("PreCustom"), QLatin1String(defaultPrefix)),
                    IniHelper::ReadIniString(main, k + QStringLiteral("BeginNum"), QString())};
        if (!IniHelper::parseBoolText(IniHelper::ReadIniString(main, k + QStringLiteral("PreDate"), QString()),
                                      &n.useDate))
            n.useDate = false;
        numberings << n;
    }
    {
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localName);
        local.setDatabaseName(sqliteFile);
        // The local file is only read; a failed upload leaves it as it was.
        local.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlDatabase server = Database::addServerConnection(c, serverName);
        QString error;
        if (!local.open()) {
            r.error = QStringLiteral("无法打开本机数据：%1").arg(local.lastError().text());
        } else if (Schema::currentVersion(local) != Schema::latestVersion()) {
            r.error = QStringLiteral("本机数据的版本与本程序不符，请先用本程序打开一次本机数据。");
        } else if (!server.open()) {
            r.error = QStringLiteral("无法连接数据库服务器：%1")
                          .arg(Database::plainConnectFailure(server.lastError().databaseText()));
        } else if (!Schema::migrate(server, &error)) {
            r.error = QStringLiteral("无法在服务器上建立数据表：%1").arg(error);
        } else if (const QString full = notEmpty(server, &error); !full.isEmpty() || !error.isEmpty()) {
            r.error = full.isEmpty() ? error : full;
        } else {
            // A failed local count is kept as -1 in counts but adds nothing to total.
            qint64 total = 0;
            QList<qint64> counts;
            for (const Table &t : Tables) {
                counts << count(local, QString::fromLatin1(t.name), &error);
                total += qMax<qint64>(0, counts.last());
            }
            qint64 done = 0;
            // Every later step is chained on ok, so after the first failure the remaining steps
            // are skipped and the transaction is rolled back below.
            bool ok = server.transaction();
            QSqlQuery q(server);
            // The starting administrator and print settings row that notEmpty allowed are replaced
            // by the rows from the file.
            ok = ok && q.exec(QStringLiteral("DELETE FROM tb_User")) &&
                 q.exec(QStringLiteral("DELETE FROM tb_PrintSetting"));
            const QString mergeText = mergedPrices(local, &error);
            ok = ok && error.isEmpty();
            // The derived table runs the server's fill SQL instead of being copied; it stands last
            // in Tables, so the rows it is built from are already in place.
            for (const Table &t : Tables)
                ok = ok && (t.derived ? q.exec(Schema::customerPriceFillSql())
                                      : copyTable(local, server, t, &done, total, progress, &error));
            // Failures of the deletes or of the fill SQL leave error empty, so q's last error is
            // taken.
            if (!ok && error.isEmpty())
                error = Database::serverPlainError(q.lastError());
            QSqlQuery n(server);
            // The two rows are updated in place; an empty counter is written as 0000001 and the
            // date flag as 1 or 0.
            ok = ok && n.prepare(QStringLiteral(
                           "UPDATE tb_DeliveryNOSetting SET PreCustom = ?, PreDate = ?, BeginNum = ? WHERE ID = ?"));
            for (const Numbering &num : std::as_const(numberings)) {
                if (!ok)
                    break;
                n.addBindValue(num.prefix);
                n.addBindValue(num.useDate ? 1 : 0);
                n.addBindValue(num.counter.isEmpty() ? QStringLiteral("0000001") : num.counter);
                n.addBindValue(num.id);
                ok = n.exec();
                if (!ok)
                    error = n.lastError().text();
            }
            // Counted again inside the transaction: what the file holds is
            // what the server holds, or nothing is kept.
            QStringList parts;
            // Counts are compared within the transaction; the first mismatch stops the loop.
            // Tables with a caption add their server count to the summary, e.g. 客户 35.
            for (int i = 0; ok && i < int(std::size(Tables)); ++i) {
                const qint64 there = count(server, QString::fromLatin1(Tables[i].name), &error);
                // Rows made anew from the notes just compared may differ in count.
                if (there != counts[i] && !Tables[i].derived) {
                    error = QStringLiteral("%1 上传后有 %2 行，本机有 %3 行")
                                .arg(QString::fromLatin1(Tables[i].name))
                                .arg(there)
                                .arg(counts[i]);
                    ok = false;
                }
                if (*Tables[i].caption)
                    parts << QStringLiteral("%1 %2").arg(QString::fromUtf8(Tables[i].caption)).arg(there);
            }
            // A failed commit also lands in the rollback branch, taking its message from the
            // server connection when none was set.
            if (ok && server.commit()) {
                r.ok = true;
                r.summary = QStringLiteral("上传完成：") + parts.join(QStringLiteral("，"));
                if (!mergeText.isEmpty())
                    r.summary += QStringLiteral("\n\n以下客户价格只在全角/半角或大小写上不同，在服务器上合并：\n") +
                                 mergeText;
            } else {
                if (error.isEmpty())
                    error = server.lastError().text();
                // Rolling back undoes every step, including the deletes of the starting rows, so
                // the server stays as it was.
                server.rollback();
                r.error = error;
            }
        }
        local.close();
        server.close();
    }
    // Called after the block so that no QSqlDatabase copies of these connections are still alive.
    QSqlDatabase::removeDatabase(localName);
    QSqlDatabase::removeDatabase(serverName);
    return r;
}

} // namespace ServerUpload
