#pragma once
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QComboBox;
class QSqlError;

// The one way windows reach the database. SQL text is always fixed by the
// program; every value travels as a bound parameter, never inside the text.
namespace ADOHelper {

inline const QString Access = QStringLiteral("access");

// Message boxes shared by all windows.
void ShowDoneBox(const QString &text);
void ShowHintBox(const QString &text);
bool ShowConfirmBox(const QString &text);
// Starts on 否 unless defaultYes: for a 是 that stores a copy, empties lines
// or throws work away.
bool ShowConfirmBox(const QString &text, bool defaultYes);
void ShowWarningBox(const QString &text);

// "函数名：" op "\r异常类名：" type "\r异常信息：" message
QString ErrorBoxText(const QString &operation, const QString &typeName, const QString &message);
void ShowErrorBox(const QString &operation, const QString &typeName, const QString &message);
// An error that ends an event handler, shown in a plain box.
void ShowStandardError(const QString &message);

QString GetConnString(const QString &kind);

// Opens q on the statement; false (after the error box) when it fails.
bool GetQuery(QSqlQuery &q, const QString &sql, const QVariantList &params = {},
              const QString &kind = Access);

// True when the statement changed at least one row.
bool ExecSql(const QString &sql, const QVariantList &params = {}, const QString &kind = Access);
bool InsertData(const QString &sql, const QVariantList &params = {}, const QString &kind = Access);
bool UpdateData(const QString &sql, const QVariantList &params = {}, const QString &kind = Access);
bool DeleteData(const QString &sql, const QVariantList &params = {}, const QString &kind = Access);

// Rows changed, or -1 after a reported error: for callers that must tell
// "nothing matched" from "failed".
int ExecSqlRows(const QString &sql, const QVariantList &params = {}, const QString &kind = Access,
                const QString &operation = QStringLiteral("ExecSql"));

bool Exists(const QString &table, const QString &column, const QString &value, bool ignoreCase);

QStringList GetFieldList(const QString &sql, const QVariantList &params = {}, const QString &kind = Access);

int BindComboBox1(QComboBox *combo, const QString &sql, const QVariantList &params,
                  const QString &field, const QString &kind = Access);
void SetComboBoxItemIndex(QComboBox *combo, const QString &text);

// The settings file's cipher for server passwords. ok is false (after the
// error box) for text that is not hexadecimal pairs.
QString DecryptString(const QString &cipher, const QString &key, bool *ok = nullptr);
QString CipherKey();

// Binds the values in order; an empty QString() goes in as '' (texts are
// never NULL here). For code that runs its own prepared statements, such as
// a store inside a transaction.
void BindValues(QSqlQuery &q, const QVariantList &params);

// Prepares, binds and runs on q's connection; false with the engine's error.
bool RunPrepared(QSqlQuery &q, const QString &sql, const QVariantList &params, QSqlError *error);

// Names of tables and columns are program constants; this guards the few
// places that take one as an argument.
bool isIdentifier(const QString &name);

} // namespace ADOHelper
