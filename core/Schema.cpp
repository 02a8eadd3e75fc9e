#include "Schema.h"

#include "NameKey.h"
#include "PasswordHash.h"
#include "SchemaServer.h"

#include <QFile>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>

namespace Schema {

namespace {

// Runs sql into q; false with the engine's reason and the statement in *error.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    // The server prepares only queries, not definitions: a statement without
    // values runs as it is.
    if (params.isEmpty()) {
        if (!q.exec(sql)) {
            *error = q.lastError().text() + QStringLiteral("\n") + sql;
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text() + QStringLiteral("\n") + sql;
        return false;
    }
    return true;
}

bool exec(QSqlDatabase db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(db);
    return run(q, sql, params, error);
}

bool step1(QSqlDatabase db, QString *error)
{
    const QStringList ddl = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_User ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " UserName TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " RealName TEXT NOT NULL DEFAULT '',"
                       " PWD TEXT NOT NULL DEFAULT '',"
                       " Power TEXT NOT NULL DEFAULT '',"
                       " Status TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_Customer ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " Code TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " CustomerName TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " CustomerRealName TEXT NOT NULL DEFAULT '',"
                       " CustomerPhone TEXT NOT NULL DEFAULT '',"
                       " CustomerAddress TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_Product ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " Code TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " Unit TEXT NOT NULL DEFAULT '',"
                       " Price NUMERIC NOT NULL DEFAULT 0,"
                       " Remark TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_ProductUnit ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_Remark ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_PrintSetting ("
                       " id INTEGER PRIMARY KEY,"
                       " Logo TEXT NOT NULL DEFAULT '',"
                       " QRCode TEXT NOT NULL DEFAULT '',"
                       " DeliveryTitle TEXT NOT NULL DEFAULT '',"
                       " BottomRemark TEXT NOT NULL DEFAULT '',"
                       " ReceiptTitle TEXT NOT NULL DEFAULT '',"
                       " RightRemark TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_DeliveryMain ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " DeliveryNO TEXT NOT NULL,"
                       " DeliveryDate TEXT NOT NULL DEFAULT '',"
                       " CustomerName TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " CustomerRealName TEXT NOT NULL DEFAULT '',"
                       " CustomerPhone TEXT NOT NULL DEFAULT '',"
                       " CustomerAddress TEXT NOT NULL DEFAULT '',"
                       " TotalMoney NUMERIC NOT NULL DEFAULT 0,"
                       " TotalMoneyBig TEXT NOT NULL DEFAULT '',"
                       " Remark TEXT NOT NULL DEFAULT '',"
                       " CreateRealName TEXT NOT NULL DEFAULT '' COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_DeliveryDetail ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " \"index\" INTEGER NOT NULL DEFAULT 0,"
                       " DeliveryNO TEXT NOT NULL,"
                       " Product TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " ProUnit TEXT NOT NULL DEFAULT '',"
                       " Price NUMERIC NOT NULL DEFAULT 0,"
                       " Num NUMERIC NOT NULL DEFAULT 0,"
                       " SubTotal NUMERIC NOT NULL DEFAULT 0,"
                       " Remark TEXT NOT NULL DEFAULT '',"
                       " Money1 TEXT NOT NULL DEFAULT '', Money2 TEXT NOT NULL DEFAULT '',"
                       " Money3 TEXT NOT NULL DEFAULT '', Money4 TEXT NOT NULL DEFAULT '',"
                       " Money5 TEXT NOT NULL DEFAULT '', Money6 TEXT NOT NULL DEFAULT '',"
                       " Money7 TEXT NOT NULL DEFAULT '', Money8 TEXT NOT NULL DEFAULT '',"
                       " Money9 TEXT NOT NULL DEFAULT '')"),
        // Two notes never share a number, whatever path stores them.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_DeliveryMain_NO ON tb_DeliveryMain(DeliveryNO)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_Date ON tb_DeliveryMain(DeliveryDate)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_Customer ON tb_DeliveryMain(CustomerName)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_Creator ON tb_DeliveryMain(CreateRealName)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryDetail_NO ON tb_DeliveryDetail(DeliveryNO, \"index\")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryDetail_Product ON tb_DeliveryDetail(Product)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Customer_Name ON tb_Customer(CustomerName)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Customer_Code ON tb_Customer(Code)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Product_Name ON tb_Product(Name)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Product_Code ON tb_Product(Code)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_User_Name ON tb_User(UserName)"),
    };
    if (SchemaServer::applies(db))
        for (const QString &sql : SchemaServer::prelude())
            if (!exec(db, sql, {}, error))
                return false;
    for (const QString &sql : ddl)
        if (!exec(db, SchemaServer::applies(db) ? SchemaServer::table(sql) : sql, {}, error))
            return false;

    if (!exec(db, QStringLiteral("INSERT INTO tb_PrintSetting (id) VALUES (1) ON CONFLICT DO NOTHING"), {}, error))
        return false;

    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_User WHERE UserName = 'admin'"));
    if (q.next() && q.value(0).toInt() == 0) {
        const QString emptyHash = PasswordHash::hash(QString());
        if (emptyHash.isEmpty()) {
            *error = QStringLiteral("无法生成密码摘要");
            return false;
        }
        if (!exec(db,
                  QStringLiteral("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {QStringLiteral("admin"), QStringLiteral("admin"), emptyHash,
                   QStringLiteral("管理员"), QStringLiteral("有效")},
                  error))
            return false;
    }
    return true;
}

// Columns whose values are unique regardless of letter case.
struct UniqueColumn {
    const char *table;
    const char *column;
    const char *index;
};

const UniqueColumn uniqueColumns[] = {
    {"tb_ProductUnit", "Name", "ux_ProductUnit_Name"},   {"tb_Remark", "Name", "ux_Remark_Name"},
    {"tb_Customer", "CustomerName", "ux_Customer_Name"}, {"tb_Product", "Name", "ux_Product_Name"},
    {"tb_User", "UserName", "ux_User_UserName"},         {"tb_User", "RealName", "ux_User_RealName"},
};

// A name that no row of the column holds yet: "name (2)", "name (3)" …
QString freeName(QSqlDatabase db, const QString &table, const QString &column, const QString &name)
{
    for (int n = 2;; ++n) {
        const QString candidate = (name + QStringLiteral(" (%1)").arg(n)).trimmed();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE").arg(table, column));
        q.addBindValue(candidate);
        if (!q.exec() || !q.next())
            return candidate; // a failed look-up shows up when the index is made
    }
}

// Names are compared trimmed and without letter case from now on, enforced
// by unique indexes. Older data may hold names with blanks around them or
// twice in different case: blanks are trimmed, and of each group of equal
// names the oldest row keeps its name while the later ones are renamed
// "name (2)", "name (3)" … so no row and no delivery note is lost, and the
// user can merge or delete them by hand.
bool step2(QSqlDatabase db, QString *error)
{
    static const QString Blanks = QStringLiteral(" \t\n\r");
    for (const UniqueColumn &u : uniqueColumns) {
        const QString table = QString::fromLatin1(u.table);
        const QString column = QString::fromLatin1(u.column);
        if (!exec(db,
                  QStringLiteral("UPDATE %1 SET %2 = trim(%2, ?) WHERE %2 <> trim(%2, ?)").arg(table, column),
                  {Blanks, Blanks}, error))
            return false;
        QSqlQuery dup(db);
        if (!dup.exec(QStringLiteral("SELECT a.ID, a.%2 FROM %1 a WHERE EXISTS (SELECT 1 FROM %1 b "
                                     "WHERE b.%2 = a.%2 COLLATE NOCASE AND b.ID < a.ID) ORDER BY a.ID")
                          .arg(table, column))) {
            *error = dup.lastError().text();
            return false;
        }
        QList<QPair<qlonglong, QString>> later;
        while (dup.next())
            later.append({dup.value(0).toLongLong(), dup.value(1).toString()});
        for (const auto &row : later) {
            const QString renamed = freeName(db, table, column, row.second);
            qWarning("%s.%s: row %lld renamed from \"%s\" to \"%s\" (same name as an older row)", u.table, u.column,
                     row.first, qUtf8Printable(row.second), qUtf8Printable(renamed));
            if (!exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column), {renamed, row.first},
                      error))
                return false;
        }
        if (!exec(db,
                  QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %3 ON %1(%2 COLLATE NOCASE)")
                      .arg(table, column, QString::fromLatin1(u.index)),
                  {}, error))
            return false;
    }
    return true;
}

// From here on names (and note numbers) are compared the way a user reads
// them: full-width and half-width forms and the letter case of any script
// are one. Each such column gets a key column with the folded text and a
// unique index on it; triggers keep the key current whoever writes the row.
// Rows that now clash with an older one are renamed "name (2)" … as above,
// so nothing is lost; a renamed note number is renamed in its lines too.
bool step3(QSqlDatabase db, QString *error)
{
    for (const NameKey::Column &c : NameKey::columns()) {
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        const QString key = QString::fromLatin1(c.key);
        if (!exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, key), {}, error))
            return false;
        QSqlQuery all(db);
        if (!all.exec(QStringLiteral("SELECT ID, %2 FROM %1 ORDER BY ID").arg(table, column))) {
            *error = all.lastError().text();
            return false;
        }
        QList<QPair<qlonglong, QString>> rows;
        QSet<QString> taken;
        while (all.next()) {
            rows.append({all.value(0).toLongLong(), all.value(1).toString()});
            taken.insert(NameKey::fold(rows.last().second));
        }
        all.finish();
        QSet<QString> seen;
        for (const auto &row : rows) {
            QString name = row.second;
            QString folded = NameKey::fold(name);
            if (seen.contains(folded)) {
                for (int n = 2;; ++n) {
                    name = (row.second + QStringLiteral(" (%1)").arg(n)).trimmed();
                    folded = NameKey::fold(name);
                    if (!taken.contains(folded))
                        break;
                }
                taken.insert(folded);
                qWarning("%s.%s: row %lld renamed from \"%s\" to \"%s\" (reads the same as an older row)", c.table,
                         c.column, row.first, qUtf8Printable(row.second), qUtf8Printable(name));
                if (!exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column),
                          {name, row.first}, error))
                    return false;
                if (table == QLatin1String("tb_DeliveryMain")
                    && !exec(db, QStringLiteral("UPDATE tb_DeliveryDetail SET DeliveryNO = ? WHERE DeliveryNO = ?"),
                             {name, row.second}, error))
                    return false;
            }
            seen.insert(folded);
            if (!exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, key), {folded, row.first},
                      error))
                return false;
        }
        const QString base = table.mid(3) + QLatin1Char('_') + key; // "Customer_CustomerNameKey"
        const QString refresh =
            QStringLiteral("UPDATE %1 SET %2 = %3(NEW.%4) WHERE ID = NEW.ID;")
                .arg(table, key, QString::fromLatin1(NameKey::SqlFunction), column);
        QStringList ddl = {
            QStringLiteral("CREATE UNIQUE INDEX ux_%1 ON %2(%3)").arg(base, table, key),
            QStringLiteral("CREATE TRIGGER tr_%1_ins AFTER INSERT ON %2 BEGIN %3 END").arg(base, table, refresh),
            QStringLiteral("CREATE TRIGGER tr_%1_upd AFTER UPDATE OF %2 ON %3 BEGIN %4 END")
                .arg(base, column, table, refresh),
        };
        if (SchemaServer::applies(db))
            ddl = QStringList{ddl.first()} + SchemaServer::keyTrigger(table, column, key, base);
        for (const QString &sql : ddl)
            if (!exec(db, sql, {}, error))
                return false;
    }
    return true;
}

// Receipts and each customer's last price per product and unit. Money in
// these tables is integer cents. The last-price table is kept by the
// delivery store in the same transaction as the notes, so picking a product
// reads one row instead of searching the customer's whole history; it is
// filled here from the notes already stored.
bool step4(QSqlDatabase db, QString *error)
{
    const QStringList ddl = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_Receipt ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " ReceiptDate TEXT NOT NULL DEFAULT '',"
                       " CustomerName TEXT NOT NULL DEFAULT '' COLLATE NOCASE,"
                       " AmountCents INTEGER NOT NULL DEFAULT 0,"
                       " Method TEXT NOT NULL DEFAULT '',"
                       " Remark TEXT NOT NULL DEFAULT '',"
                       " CreateRealName TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Receipt_CustomerDate ON tb_Receipt(CustomerName, ReceiptDate)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Receipt_Date ON tb_Receipt(ReceiptDate)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_CustomerPrice ("
                       " CustomerName TEXT NOT NULL COLLATE NOCASE,"
                       " Product TEXT NOT NULL COLLATE NOCASE,"
                       " ProUnit TEXT NOT NULL,"
                       " PriceCents INTEGER NOT NULL,"
                       " DeliveryNO TEXT NOT NULL,"
                       " DeliveryDate TEXT NOT NULL,"
                       " NoteID INTEGER NOT NULL,"
                       " PRIMARY KEY (CustomerName, Product, ProUnit))"),
        // Finds the keys whose source note was deleted or changed.
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_CustomerPrice_NO ON tb_CustomerPrice(DeliveryNO)"),
        // A customer's notes in date order with their totals, read from the
        // index alone: statements and balances.
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_CustomerDate "
                       "ON tb_DeliveryMain(CustomerName, DeliveryDate, TotalMoney, DeliveryNO)"),
        // The history of one product and unit, for recomputing a last price.
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryDetail_ProductUnit "
                       "ON tb_DeliveryDetail(Product, ProUnit, DeliveryNO)"),
    };
    for (const QString &sql : ddl)
        if (!exec(db, SchemaServer::applies(db) ? SchemaServer::table(sql) : sql, {}, error))
            return false;
    return exec(db, QStringLiteral("DELETE FROM tb_CustomerPrice"), {}, error)
           && exec(db, customerPriceFillSql(false), {}, error);
}

// The notes' IDs alone, in order. The history pages by ID; a jump deep into
// the list counts IDs off this narrow index instead of walking whole rows.
bool step5(QSqlDatabase db, QString *error)
{
    return exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_ID ON tb_DeliveryMain(ID)"), {}, error);
}

// Failed logins in a row per user name (as folded for the login), with the
// time of the last one, so the waits between tries outlast a restart.
bool step6(QSqlDatabase db, QString *error)
{
    const QString ddl = QStringLiteral("CREATE TABLE IF NOT EXISTS tb_LoginFailure ("
                                       " UserKey TEXT NOT NULL PRIMARY KEY,"
                                       " Failures INTEGER NOT NULL DEFAULT 0,"
                                       " LastFailure TEXT NOT NULL DEFAULT '')");
    return exec(db, SchemaServer::applies(db) ? SchemaServer::table(ddl) : ddl, {}, error);
}

// Notes and receipts find their customer by the customer name rule on both
// kinds of database: a key column with the folded name, kept by triggers,
// and the statement's indexes on the key instead of the name (the server's
// collation and the embedded file's NOCASE disagree on full-width forms).
bool step7(QSqlDatabase db, QString *error)
{
    const bool server = SchemaServer::applies(db);
    const struct {
        const char *table;
        const char *base;
        const char *oldIndex;
        const char *index;
    } tables[] = {
        {"tb_DeliveryMain", "DeliveryMain_CustomerNameKey", "ix_DeliveryMain_CustomerDate",
         "ix_DeliveryMain_CustomerKeyDate ON tb_DeliveryMain(CustomerNameKey, DeliveryDate, TotalMoney, DeliveryNO)"},
        {"tb_Receipt", "Receipt_CustomerNameKey", "ix_Receipt_CustomerDate",
         "ix_Receipt_CustomerKeyDate ON tb_Receipt(CustomerNameKey, ReceiptDate)"},
    };
    const QString key = QStringLiteral("CustomerNameKey");
    const QString column = QStringLiteral("CustomerName");
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString base = QString::fromLatin1(t.base);
        QStringList ddl;
        // A table made again by an earlier step (a repair) lacks the column;
        // one that has it keeps its keys.
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) {
            *error = columns.lastError().text();
            return false;
        }
        if (columns.record().indexOf(key) < 0)
            ddl << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT NOT NULL DEFAULT ''").arg(table, key)
                << QStringLiteral("UPDATE %1 SET %2 = %3(%4)")
                       .arg(table, key, QString::fromLatin1(NameKey::SqlFunction), column);
        ddl << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(t.oldIndex))
            << QStringLiteral("CREATE INDEX IF NOT EXISTS %1").arg(QString::fromLatin1(t.index));
        if (server) {
            ddl << QStringLiteral("DROP TRIGGER IF EXISTS tr_%1 ON %2").arg(base, table);
            ddl += SchemaServer::keyTrigger(table, column, key, base);
        } else {
            const QString refresh = QStringLiteral("UPDATE %1 SET %2 = %3(NEW.%4) WHERE ID = NEW.ID;")
                                        .arg(table, key, QString::fromLatin1(NameKey::SqlFunction), column);
            ddl << QStringLiteral("DROP TRIGGER IF EXISTS tr_%1_ins").arg(base)
                << QStringLiteral("DROP TRIGGER IF EXISTS tr_%1_upd").arg(base)
                << QStringLiteral("CREATE TRIGGER tr_%1_ins AFTER INSERT ON %2 BEGIN %3 END").arg(base, table, refresh)
                << QStringLiteral("CREATE TRIGGER tr_%1_upd AFTER UPDATE OF %2 ON %3 BEGIN %4 END")
                       .arg(base, column, table, refresh);
        }
        for (const QString &sql : ddl)
            if (!exec(db, sql, {}, error))
                return false;
    }
    return true;
}

// On the server the number of notes is kept in a row, so the history opens
// without counting a million rows. The embedded file counts them quickly
// enough through its narrow ID index.
bool step8(QSqlDatabase db, QString *error)
{
    if (!SchemaServer::applies(db))
        return true;
    for (const QString &sql : SchemaServer::noteCount())
        if (!exec(db, sql, {}, error))
            return false;
    return true;
}

// A note is a delivery or a return (goods sent back), stored with positive
// amounts: the kind gives the sign wherever notes are summed. A return made
// from a stored note names it, so what is left to return can be found. The
// statement's index carries the kind, so balances are still read from the
// index alone. On the server the returns get a numbering row of their own.
bool step9(QSqlDatabase db, QString *error)
{
    const bool server = SchemaServer::applies(db);
    QStringList ddl;
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("SELECT * FROM tb_DeliveryMain WHERE 1 = 0"))) {
        *error = columns.lastError().text();
        return false;
    }
    if (columns.record().indexOf(QStringLiteral("NoteKind")) < 0)
        ddl << QStringLiteral("ALTER TABLE tb_DeliveryMain ADD COLUMN NoteKind INTEGER NOT NULL DEFAULT 0");
    if (columns.record().indexOf(QStringLiteral("SourceNO")) < 0)
        ddl << QStringLiteral("ALTER TABLE tb_DeliveryMain ADD COLUMN SourceNO TEXT NOT NULL DEFAULT ''");
    columns.finish();
    ddl << QStringLiteral("DROP INDEX IF EXISTS ix_DeliveryMain_CustomerKeyDate")
        << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_CustomerKeyKindDate ON "
                          "tb_DeliveryMain(CustomerNameKey, DeliveryDate, TotalMoney, NoteKind, DeliveryNO)")
        << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_DeliveryMain_SourceNO ON tb_DeliveryMain(SourceNO)");
    if (server)
        ddl += SchemaServer::returnNumbering();
    for (const QString &sql : ddl)
        if (!exec(db, sql, {}, error))
            return false;
    return true;
}

// Optional money per customer and product (a credit limit, a cost price
// also kept on each note line as it was when sold) and a product barcode,
// unique when set. Amounts are whole cents; NULL means none was given. A
// column already there (a repaired table) is left as it is.
bool step10(QSqlDatabase db, QString *error)
{
    const struct {
        const char *table;
        const char *column;
        const char *type;
    } added[] = {
        {"tb_Customer", "CreditLimit", "BIGINT"},
        {"tb_Product", "CostPrice", "BIGINT"},
        {"tb_Product", "Barcode", "TEXT"},
        {"tb_DeliveryDetail", "CostPrice", "BIGINT"},
    };
    for (const auto &a : added) {
        const QString table = QString::fromLatin1(a.table);
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) {
            *error = columns.lastError().text();
            return false;
        }
        if (columns.record().indexOf(QString::fromLatin1(a.column)) >= 0)
            continue;
        columns.finish();
        if (!exec(db,
                  QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(table, QString::fromLatin1(a.column), QString::fromLatin1(a.type)),
                  {}, error))
            return false;
    }
    return exec(db,
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_Product_Barcode ON tb_Product(Barcode) "
                               "WHERE Barcode IS NOT NULL"),
                {}, error);
}

// Whole cents as two-decimal text, for the user's notes.
QString centsText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10,
                                                                                                         QLatin1Char('0'));
}

bool hasColumn(QSqlDatabase db, const QString &table, const QString &column, bool *has, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) {
        *error = q.lastError().text();
        return false;
    }
    *has = q.record().indexOf(column) >= 0;
    return true;
}

// Rows of tb_CustomerPrice whose names now read as one (same keys and unit)
// become the latest price the notes hold for them; the newest row stays
// should no note sell it any more. Each merge is told in one line.
bool mergeCustomerPrices(QSqlDatabase db, QStringList *merged, QString *error)
{
    QSqlQuery groups(db);
    groups.setForwardOnly(true);
    if (!run(groups,
             QStringLiteral("SELECT CustomerNameKey, ProductKey, ProUnit FROM tb_CustomerPrice "
                            "GROUP BY CustomerNameKey, ProductKey, ProUnit HAVING COUNT(*) > 1"),
             {}, error))
        return false;
    QList<QVariantList> keys;
    while (groups.next())
        keys.append({groups.value(0), groups.value(1), groups.value(2)});
    groups.finish();
    const QString where = QStringLiteral(" WHERE CustomerNameKey = ? AND ProductKey = ? AND ProUnit = ?");
    const QString columns =
        QStringLiteral("CustomerName, Product, ProUnit, PriceCents, DeliveryNO, DeliveryDate, NoteID");
    for (const QVariantList &key : std::as_const(keys)) {
        QSqlQuery rows(db);
        if (!run(rows,
                 QStringLiteral("SELECT %1 FROM tb_CustomerPrice").arg(columns) + where
                     + QStringLiteral(" ORDER BY DeliveryDate DESC, NoteID DESC"),
                 key, error))
            return false;
        QVariantList newest;
        QStringList products;
        while (rows.next()) {
            if (newest.isEmpty())
                for (int i = 0; i < 7; ++i)
                    newest << rows.value(i);
            products << rows.value(1).toString();
        }
        rows.finish();
        if (!exec(db, QStringLiteral("DELETE FROM tb_CustomerPrice") + where, key, error))
            return false;
        QSqlQuery latest(db);
        if (!run(latest, customerPriceLatestSql(), {key[0], key[2], key[1]}, error))
            return false;
        if (latest.numRowsAffected() < 1
            && !exec(db,
                     QStringLiteral("INSERT INTO tb_CustomerPrice (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(columns),
                     newest, error))
            return false;
        QSqlQuery kept(db);
        if (!run(kept, QStringLiteral("SELECT PriceCents FROM tb_CustomerPrice") + where, key, error))
            return false;
        if (!kept.next()) {
            *error = QStringLiteral("合并上次价格后找不到保留的一条");
            return false;
        }
        *merged << QStringLiteral("客户“%1”的%2（单位 %3）合并为一条，保留最新的单价 %4")
                       .arg(newest[0].toString(), products.join(QStringLiteral("、")), key[2].toString(),
                            centsText(kept.value(0).toLongLong()));
    }
    return true;
}

// A customer's last price of a product is found by the name rule, as notes
// find their customer: "螺丝M6" and "螺丝Ｍ６" are one product. The table gets
// the two folded names as key columns, unique with the unit. Rows that now
// fall together take the newest price of the notes, and the user is told.
// The store writes the keys itself; triggers fill them for any other writer.
bool step11(QSqlDatabase db, QString *error, QStringList *notes)
{
    const bool server = SchemaServer::applies(db);
    const QString table = QStringLiteral("tb_CustomerPrice");
    const QString fn = QString::fromLatin1(NameKey::SqlFunction);
    bool has = false;
    if (!hasColumn(db, table, QStringLiteral("CustomerNameKey"), &has, error))
        return false;
    QStringList ddl;
    if (!has)
        ddl << QStringLiteral("ALTER TABLE tb_CustomerPrice ADD COLUMN CustomerNameKey TEXT NOT NULL DEFAULT ''")
            << QStringLiteral("ALTER TABLE tb_CustomerPrice ADD COLUMN ProductKey TEXT NOT NULL DEFAULT ''");
    const struct {
        const char *column, *key, *base;
    } keys[] = {{"CustomerName", "CustomerNameKey", "CustomerPrice_CustomerNameKey"},
                {"Product", "ProductKey", "CustomerPrice_ProductKey"}};
    if (server) {
        for (const auto &k : keys)
            ddl << QStringLiteral("DROP TRIGGER IF EXISTS tr_%1 ON tb_CustomerPrice").arg(QLatin1String(k.base))
                << SchemaServer::keyTrigger(table, QLatin1String(k.column), QLatin1String(k.key),
                                            QLatin1String(k.base));
        // The keys alone say which rows are one price: the primary key on the
        // names under the server's collation would join names they keep apart.
        ddl << QStringLiteral("ALTER TABLE tb_CustomerPrice DROP CONSTRAINT IF EXISTS tb_customerprice_pkey");
    } else {
        const QString stale =
            QStringLiteral("NEW.CustomerNameKey IS NOT %1(NEW.CustomerName) OR NEW.ProductKey IS NOT %1(NEW.Product)")
                .arg(fn);
        const QString refresh = QStringLiteral("UPDATE tb_CustomerPrice SET CustomerNameKey = %1(NEW.CustomerName), "
                                               "ProductKey = %1(NEW.Product) WHERE rowid = NEW.rowid;")
                                    .arg(fn);
        ddl << QStringLiteral("DROP TRIGGER IF EXISTS tr_CustomerPrice_Keys_ins")
            << QStringLiteral("DROP TRIGGER IF EXISTS tr_CustomerPrice_Keys_upd")
            << QStringLiteral("CREATE TRIGGER tr_CustomerPrice_Keys_ins AFTER INSERT ON tb_CustomerPrice "
                              "WHEN %1 BEGIN %2 END")
                   .arg(stale, refresh)
            << QStringLiteral("CREATE TRIGGER tr_CustomerPrice_Keys_upd AFTER UPDATE OF CustomerName, Product "
                              "ON tb_CustomerPrice WHEN %1 BEGIN %2 END")
                   .arg(stale, refresh);
    }
    ddl << QStringLiteral("UPDATE tb_CustomerPrice SET CustomerNameKey = %1(CustomerName), ProductKey = %1(Product)")
               .arg(fn);
    for (const QString &sql : std::as_const(ddl))
        if (!exec(db, sql, {}, error))
            return false;
    QStringList merged;
    if (!mergeCustomerPrices(db, &merged, error)
        || !exec(db,
                 QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_CustomerPrice_Key "
                                "ON tb_CustomerPrice(CustomerNameKey, ProductKey, ProUnit)"),
                 {}, error))
        return false;
    if (!merged.isEmpty() && notes) {
        const qsizetype shown = 20;
        QString text = QStringLiteral("升级数据库时，产品名称只差全角半角或大小写的上次价格视为同一产品，已合并：\n")
                       + merged.mid(0, shown).join(QLatin1Char('\n'));
        if (merged.size() > shown)
            text += QStringLiteral("\n……共 %1 组").arg(merged.size());
        *notes << text;
    }
    return true;
}

// On the server a key is worked out again only when its name changes: an
// update of other columns (a last price taken over by a later note) no
// longer runs the name rule for every key of the row. The embedded file's
// triggers were made that way from the start.
bool step12(QSqlDatabase db, QString *error)
{
    if (!SchemaServer::applies(db))
        return true;
    struct Key {
        QString table, column, key, base;
    };
    QList<Key> keys;
    for (const NameKey::Column &c : NameKey::columns()) {
        const QString table = QString::fromLatin1(c.table), key = QString::fromLatin1(c.key);
        keys.append({table, QString::fromLatin1(c.column), key, table.mid(3) + QLatin1Char('_') + key});
    }
    keys.append({QStringLiteral("tb_DeliveryMain"), QStringLiteral("CustomerName"), QStringLiteral("CustomerNameKey"),
                 QStringLiteral("DeliveryMain_CustomerNameKey")});
    keys.append({QStringLiteral("tb_Receipt"), QStringLiteral("CustomerName"), QStringLiteral("CustomerNameKey"),
                 QStringLiteral("Receipt_CustomerNameKey")});
    keys.append({QStringLiteral("tb_CustomerPrice"), QStringLiteral("CustomerName"), QStringLiteral("CustomerNameKey"),
                 QStringLiteral("CustomerPrice_CustomerNameKey")});
    keys.append({QStringLiteral("tb_CustomerPrice"), QStringLiteral("Product"), QStringLiteral("ProductKey"),
                 QStringLiteral("CustomerPrice_ProductKey")});
    for (const Key &k : keys) {
        const QStringList ddl = QStringList{QStringLiteral("DROP TRIGGER IF EXISTS tr_%1 ON %2").arg(k.base, k.table)}
                                + SchemaServer::keyTrigger(k.table, k.column, k.key, k.base);
        for (const QString &sql : ddl)
            if (!exec(db, sql, {}, error))
                return false;
    }
    return true;
}

// Steps from before the user was told of anything they changed.
template <bool (*Plain)(QSqlDatabase, QString *)>
bool quiet(QSqlDatabase db, QString *error, QStringList *)
{
    return Plain(db, error);
}

using Step = std::function<bool(QSqlDatabase, QString *, QStringList *)>;

const QList<Step> &steps()
{
    static const QList<Step> s = {quiet<step1>, quiet<step2>, quiet<step3>, quiet<step4>,  quiet<step5>, quiet<step6>,
                                  quiet<step7>, quiet<step8>, quiet<step9>, quiet<step10>, step11, quiet<step12>};
    return s;
}

// Steps from this one on change only the server's database: an embedded
// file that lacks only those is marked as upgraded without a copy kept
// aside or the user told to wait.
constexpr int FirstServerOnlyStep = 12;

// "Data.db.v8-backup" beside the file: a consistent copy even while open.
bool keepBeforeUpgrade(QSqlDatabase db, int version, QString *error)
{
    const QString file = db.databaseName();
    if (file.isEmpty() || file == QLatin1String(":memory:"))
        return true;
    const QString copy = QStringLiteral("%1.v%2-backup").arg(file).arg(version);
    if (QFile::exists(copy))
        return true; // an earlier try at this upgrade kept the file as it was
    const QString part = copy + QStringLiteral(".part");
    QFile::remove(part);
    if (!exec(db, QStringLiteral("VACUUM INTO ?"), {part}, error)) {
        *error = QStringLiteral("升级数据库前无法备份：%1").arg(*error);
        return false;
    }
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(part, copy)) {
        QFile::remove(part);
        *error = QStringLiteral("升级数据库前无法备份：不能写入 %1").arg(copy);
        return false;
    }
    return true;
}

} // namespace

QString customerPriceFillSql(bool current)
{
    // The latest line of every customer, product and unit: latest note date,
    // then the note stored last, then the last line of that note.
    if (!current)
        // Before notes had kinds (every note a delivery) and names had keys.
        return QStringLiteral(
            "INSERT INTO tb_CustomerPrice (CustomerName, Product, ProUnit, PriceCents, DeliveryNO, DeliveryDate, NoteID) "
            "SELECT CustomerName, Product, ProUnit, PriceCents, DeliveryNO, DeliveryDate, NoteID FROM ("
            " SELECT m.CustomerName AS CustomerName, d.Product AS Product, d.ProUnit AS ProUnit,"
            " CAST(ROUND(d.Price * 100) AS INTEGER) AS PriceCents, m.DeliveryNO AS DeliveryNO,"
            " m.DeliveryDate AS DeliveryDate, m.ID AS NoteID,"
            " ROW_NUMBER() OVER (PARTITION BY m.CustomerName, d.Product, d.ProUnit"
            " ORDER BY m.DeliveryDate DESC, m.ID DESC, d.\"index\" DESC, d.ID DESC) AS rn"
            " FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO"
            " WHERE m.CustomerName <> '' AND d.Product <> '') t WHERE rn = 1");
    return QStringLiteral(
               "INSERT INTO tb_CustomerPrice (CustomerName, CustomerNameKey, Product, ProductKey, ProUnit, PriceCents,"
               " DeliveryNO, DeliveryDate, NoteID) "
               "SELECT CustomerName, CustomerNameKey, Product, ProductKey, ProUnit, PriceCents, DeliveryNO,"
               " DeliveryDate, NoteID FROM ("
               " SELECT m.CustomerName AS CustomerName, m.CustomerNameKey AS CustomerNameKey, d.Product AS Product,"
               " %1(d.Product) AS ProductKey, d.ProUnit AS ProUnit,"
               " CAST(ROUND(d.Price * 100) AS INTEGER) AS PriceCents, m.DeliveryNO AS DeliveryNO,"
               " m.DeliveryDate AS DeliveryDate, m.ID AS NoteID,"
               " ROW_NUMBER() OVER (PARTITION BY m.CustomerNameKey, %1(d.Product), d.ProUnit"
               " ORDER BY m.DeliveryDate DESC, m.ID DESC, d.\"index\" DESC, d.ID DESC) AS rn"
               " FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO"
               " WHERE m.CustomerName <> '' AND d.Product <> '' AND m.NoteKind = 0) t WHERE rn = 1")
        .arg(QString::fromLatin1(NameKey::SqlFunction));
}

QString customerPriceLatestSql()
{
    // Walks the customer's notes newest first (their index is in date
    // order) and stops at the first that sold the product in the unit.
    return QStringLiteral(
               "INSERT INTO tb_CustomerPrice (CustomerName, CustomerNameKey, Product, ProductKey, ProUnit, PriceCents,"
               " DeliveryNO, DeliveryDate, NoteID) "
               "SELECT m.CustomerName, m.CustomerNameKey, d.Product, %1(d.Product), d.ProUnit,"
               " CAST(ROUND(d.Price * 100) AS INTEGER), m.DeliveryNO, m.DeliveryDate, m.ID"
               " FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO"
               " WHERE m.CustomerNameKey = ? AND m.NoteKind = 0 AND d.ProUnit = ? AND %1(d.Product) = ?"
               " ORDER BY m.DeliveryDate DESC, m.ID DESC, d.\"index\" DESC, d.ID DESC LIMIT 1")
        .arg(QString::fromLatin1(NameKey::SqlFunction));
}

int latestVersion() { return int(steps().size()); }

int currentVersion(QSqlDatabase db)
{
    if (SchemaServer::applies(db))
        return SchemaServer::currentVersion(db);
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
        return q.value(0).toInt();
    return -1;
}

const QStringList &tableNames()
{
    static const QStringList t = {
        QStringLiteral("tb_User"),         QStringLiteral("tb_Customer"),
        QStringLiteral("tb_Product"),      QStringLiteral("tb_ProductUnit"),
        QStringLiteral("tb_Remark"),       QStringLiteral("tb_PrintSetting"),
        QStringLiteral("tb_DeliveryMain"), QStringLiteral("tb_DeliveryDetail"),
    };
    return t;
}

QStringList tablesAtVersion(int version)
{
    QStringList t = tableNames();
    if (version >= 4)
        t << QStringLiteral("tb_Receipt") << QStringLiteral("tb_CustomerPrice");
    if (version >= 6)
        t << QStringLiteral("tb_LoginFailure");
    return t;
}

namespace
{
std::function<void()> g_upgradeStarting;
}

void setUpgradeStarting(std::function<void()> hook) { g_upgradeStarting = std::move(hook); }

bool migrate(QSqlDatabase db, QString *error, QStringList *notes)
{
    int v = currentVersion(db);
    if (v < 0) {
        *error = db.lastError().text();
        return false;
    }
    if (v > latestVersion()) {
        *error = QStringLiteral("数据库由更新版本的程序创建（版本 %1），请升级本程序。").arg(v);
        return false;
    }
    // A file of an older step is copied aside before the first step changes
    // it, so an upgrade that goes wrong can be undone by hand. A new file
    // (no step yet) has nothing to keep.
    const bool fileChanges = SchemaServer::applies(db) || v < FirstServerOnlyStep - 1;
    if (v > 0 && v < latestVersion() && fileChanges && g_upgradeStarting)
        g_upgradeStarting();
    if (v > 0 && v < latestVersion() && !SchemaServer::applies(db) && fileChanges && !keepBeforeUpgrade(db, v, error))
        return false;
    while (v < latestVersion()) {
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        if (SchemaServer::applies(db)) {
            // Another PC may have upgraded while this one waited for the lock.
            if (!SchemaServer::lock(db, error)) {
                db.rollback();
                return false;
            }
            const int now = SchemaServer::currentVersion(db);
            if (now > v) {
                db.commit();
                v = now;
                continue;
            }
        }
        if (!steps()[v](db, error, notes)) {
            db.rollback();
            return false;
        }
        QSqlQuery q(db);
        // PRAGMA takes no bound values; v is our own integer.
        const bool versioned = SchemaServer::applies(db)
                                   ? SchemaServer::setVersion(db, v + 1, error)
                                   : q.exec(QStringLiteral("PRAGMA user_version = %1").arg(v + 1));
        if (!versioned || !db.commit()) {
            *error = db.lastError().text();
            db.rollback();
            return false;
        }
        ++v;
    }
    return true;
}

} // namespace Schema
