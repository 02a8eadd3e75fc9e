#pragma once
#include <QSqlDatabase>
#include <QStringList>

// What the numbered schema steps write differently on the PostgreSQL server:
// the form of an auto-numbered key, the NOCASE collation, the key-column
// triggers and where the step reached is kept. Everything else is the same SQL.
namespace SchemaServer
{

bool applies(const QSqlDatabase &db);

// A CREATE TABLE of the embedded file in the server's words.
QString table(const QString &ddl);

// Run before the first step: the collation that COLLATE NOCASE names (case
// and width are ignored) and the name_key(text) function, which folds names
// exactly as NameKey::fold does.
QStringList prelude();

// Keeps table.key equal to name_key(table.column) on every insert and update.
QStringList keyTrigger(const QString &table, const QString &column, const QString &key, const QString &base);

// The step reached, kept in a one-row table; 0 for a database without it.
int currentVersion(QSqlDatabase db);
bool setVersion(QSqlDatabase db, int version, QString *error);

// The returns' numbering row (ID 2) beside the deliveries' (ID 1).
QStringList returnNumbering();

// The number of notes kept in tb_NoteCount's one row by statement triggers
// on tb_DeliveryMain, inside the transaction of every insert and delete:
// the history opens without counting all notes.
QStringList noteCount();
inline const char *const NoteCountQuery = "SELECT Notes FROM tb_NoteCount WHERE ID = 1";

// Compares the kept number with COUNT(*) and mends it (new notes wait
// meanwhile): empty when it was right, else what was found.
QString checkNoteCount(QSqlDatabase db);

// Inside a step's transaction: waits while another PC upgrades the same
// database, so each step runs once.
bool lock(QSqlDatabase db, QString *error);

} // namespace SchemaServer
