#pragma once
#include "IniHelper.h"
#include "ServerDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Makes inserts into a table fail with the message where the condition on
// NEW holds: a write that breaks in the middle of a store, on either kind.
inline bool failOnInsert(const QString &table, const QString &condition, const QString &message)
{
    QSqlQuery q(Database::connection());
    if (!Database::isServer())
        return q.exec(
            QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                .arg(table, condition, message));
    return q.exec(QStringLiteral("CREATE FUNCTION boom() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                                 "IF %1 THEN RAISE EXCEPTION '%2'; END IF; RETURN NEW; END $f$")
                      .arg(condition, message)) &&
           q.exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION boom()")
                      .arg(table));
}

// Puts any text where the numbering counter lives (settings file or server
// row), bypassing the checks of the normal setter.
inline bool setRawCounter(const QString &counter)
{
    if (!Database::isServer())
        return IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"), counter);
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("UPDATE tb_DeliveryNOSetting SET BeginNum = ? WHERE ID = 1"));
    q.addBindValue(counter);
    return q.exec();
}

// Marks the database as left at an older schema step, on either kind.
inline bool setSchemaVersion(int version)
{
    QSqlQuery q(Database::connection());
    if (!Database::isServer())
        return q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    q.prepare(QStringLiteral("UPDATE tb_SchemaVersion SET Version = ?"));
    q.addBindValue(version);
    return q.exec();
}

// Takes the last-price table back to before its name keys (schema step 10),
// on either kind, so it can hold rows whose names read as one.
inline bool customerPricesBeforeKeys()
{
    QSqlQuery q(Database::connection());
    const QStringList ddl =
        Database::isServer()
            ? QStringList{QStringLiteral("DROP TRIGGER tr_CustomerPrice_CustomerNameKey ON tb_CustomerPrice"),
                          QStringLiteral("DROP TRIGGER tr_CustomerPrice_ProductKey ON tb_CustomerPrice"),
                          QStringLiteral("DROP INDEX ux_CustomerPrice_Key"),
                          QStringLiteral("ALTER TABLE tb_CustomerPrice DROP COLUMN CustomerNameKey"),
                          QStringLiteral("ALTER TABLE tb_CustomerPrice DROP COLUMN ProductKey"),
                          QStringLiteral("ALTER TABLE tb_CustomerPrice ADD PRIMARY KEY (CustomerName, Product, ProUnit)")}
            : QStringList{QStringLiteral("DROP TRIGGER tr_CustomerPrice_Keys_ins"),
                          QStringLiteral("DROP TRIGGER tr_CustomerPrice_Keys_upd"),
                          QStringLiteral("DROP INDEX ux_CustomerPrice_Key"),
                          QStringLiteral("ALTER TABLE tb_CustomerPrice DROP COLUMN CustomerNameKey"),
                          QStringLiteral("ALTER TABLE tb_CustomerPrice DROP COLUMN ProductKey")};
    for (const QString &sql : ddl)
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
    return setSchemaVersion(10);
}

// A last-price row as a store before the name keys wrote it (unit 个).
inline bool insertOldCustomerPrice(const QString &customer, const QString &product, qlonglong cents,
                                   const QString &deliveryNo, const QString &when, qlonglong noteId)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("INSERT INTO tb_CustomerPrice (CustomerName, Product, ProUnit, PriceCents, DeliveryNO, "
                             "DeliveryDate, NoteID) VALUES (?, ?, '个', ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{customer, product, cents, deliveryNo, when, noteId})
        q.addBindValue(v);
    return q.exec();
}
