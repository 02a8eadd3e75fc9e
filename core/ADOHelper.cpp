/*
 * Runs the program's SQL and turns every failure into a box through MessageSink. Each public read
 * or write first passes checkKind, which accepts only the Access kind with an open database and
 * tries a reconnect when the server connection was closed. It then prepares, binds and executes
 * through RunPrepared; reads go through LongQuery so they can be cancelled. reportFailure sorts
 * failures: a cancelled statement stays silent, a lost connection gives one plain warning at a
 * time, and anything else gives an error box naming the operation. The file also builds connection
 * strings from the ini file and decrypts the hex-stored passwords there.
 */
#include "ADOHelper.h"

#include "LanguageHelper.h"

#include "AppPaths.h"
#include "Database.h"
#include "IniHelper.h"
#include "LongQuery.h"
#include "MessageSink.h"
#include "NameKey.h"
#include "ServerDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace ADOHelper {

using MessageSink::Kind;

void ShowDoneBox(const QString &text) { MessageSink::show(Kind::Done, QStringLiteral("完成"), text); }
void ShowHintBox(const QString &text) { MessageSink::show(Kind::Hint, QStringLiteral("提示"), text); }
bool ShowConfirmBox(const QString &text) { return MessageSink::show(Kind::Confirm, QStringLiteral("确认"), text); }
// The same confirmation, with the caller choosing whether yes is the default answer.
bool ShowConfirmBox(const QString &text, bool defaultYes)
{
    return MessageSink::confirm(QStringLiteral("确认"), text, defaultYes);
}
void ShowWarningBox(const QString &text) { MessageSink::show(Kind::Warning, MessageSink::programTitle(), text); }

QString ErrorBoxText(const QString &operation, const QString &typeName, const QString &message)
{
    // Function name, exception type and message, each separated by a bare \r.
    return QStringLiteral("函数名：") + operation + QStringLiteral("\r异常类名：") + typeName
           + QStringLiteral("\r") + QStringLiteral("异常信息：") + message;
}

void ShowErrorBox(const QString &operation, const QString &typeName, const QString &message)
{
    MessageSink::show(Kind::Error, MessageSink::programTitle(), ErrorBoxText(operation, typeName, message));
}

void ShowStandardError(const QString &message)
{
    MessageSink::show(Kind::Error, MessageSink::programTitle(), message);
}

namespace {

QString typeName(const QSqlError &e)
{
    switch (e.type()) {
    case QSqlError::ConnectionError: return QStringLiteral("ESqlConnectionError");
    case QSqlError::StatementError: return QStringLiteral("ESqlStatementError");
    case QSqlError::TransactionError: return QStringLiteral("ESqlTransactionError");
    // NoError and UnknownError both fall through to the generic ESqlError.
    case QSqlError::NoError:
    case QSqlError::UnknownError: break;
    }
    return QStringLiteral("ESqlError");
}

// The engine's own message, led by the cause in plain words where one is
// known (a full disk, a lock held elsewhere, a damaged file).
QString message(const QSqlError &e)
{
    // The database's own text is preferred, and the driver's text is appended unless m already
    // contains it.
    QString m = e.databaseText();
    if (m.isEmpty())
        m = e.text();
    const QString d = e.driverText();
    if (!d.isEmpty() && !m.contains(d))
        m += QStringLiteral(" (") + d + QLatin1Char(')');
    const QString plain = Database::plainError(e);
    // plainError's wording goes in front, unless it is just e.text() or already part of m.
    return plain == e.text() || m.contains(plain) ? m : plain + QStringLiteral("：") + m;
}

// Only the embedded database has a driver here; the server kinds keep their
// settings and connection strings but cannot be opened.
bool checkKind(const QString &kind, const QString &operation)
{
    // An open database passes at once. A closed server connection gets one reconnect attempt.
    // Anything else is an error box: the database is not open, or the kind is not supported.
    if (kind == Access && Database::isOpen())
        return true;
    if (kind == Access && Database::serverClosed()) {
        if (Database::reconnect())
            return true;
        // No warning is shown while Database::reconnecting() reports a reconnect in progress.
        if (!Database::reconnecting())
            ShowWarningBox(Database::unreachableText());
        return false;
    }
    if (kind == Access)
        ShowErrorBox(operation, QStringLiteral("ESqlConnectionError"), QStringLiteral("数据库未打开"));
    else
        ShowErrorBox(operation, QStringLiteral("ESqlConnectionError"),
                     QStringLiteral("不支持的连接类型：%1").arg(kind));
    return false;
}

// An empty QString() would be stored as NULL; texts are never NULL here.
QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

// A statement the user stopped is no error to report. A server out of reach
// is said in plain words, once while its box is up (a list asks again for
// every page it paints).
void reportFailure(const QString &operation, const QSqlError &error, bool wrote = false)
{
    if (LongQuery::cancelling())
        return;
    if (!Database::connectionLost(error)) {
        ShowErrorBox(operation, typeName(error), message(error));
        return;
    }
    // A second failure that arrives while the warning box is still open returns at once. The flag
    // is cleared only after the box closes.
    static bool showing = false;
    if (showing || Database::reconnecting())
        return;
    showing = true;
    // A change sent as the connection broke may or may not have been made.
    const bool back = wrote && Database::isOpen() && Database::reconnect();
    ShowWarningBox(back ? QStringLiteral("与数据库服务器的连接曾中断，现已重新连接。\n"
                                         "刚才的修改不能确定是否已保存，请查看后再做一次。")
                        : Database::unreachableText());
    showing = false;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, const QString &operation)
{
    // A fresh forward-only query on the current connection replaces whatever q held.
    q = QSqlQuery(Database::connection());
    q.setForwardOnly(true);
    QSqlError error;
    if (RunPrepared(q, sql, params, &error))
        return true;
    // Statements through run (writes and Exists) always pass wrote = true.
    reportFailure(operation, error, true);
    return false;
}

// A read: under a LongQuery on the server kind it runs where 取消 can stop it.
bool select(QSqlQuery &q, const QString &sql, const QVariantList &params, const QString &operation)
{
    QSqlError error;
    if (LongQuery::select(q, sql, params, &error))
        return true;
    reportFailure(operation, error);
    return false;
}

} // namespace

void BindValues(QSqlQuery &q, const QVariantList &params)
{
    for (const QVariant &v : params)
        q.addBindValue(bindable(v));
}

// On failure, *error gets the error from either prepare or exec; error must not be null.
bool RunPrepared(QSqlQuery &q, const QString &sql, const QVariantList &params, QSqlError *error)
{
    if (!q.prepare(sql)) {
        *error = q.lastError();
        return false;
    }
    BindValues(q, params);
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

bool isIdentifier(const QString &name)
{
    // Compiled once. 'tb_Delivery' passes, while 'tb Delivery' and '1x' fail, so only such names
    // are formatted into SQL text.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString CipherKey()
{
    // The ini's CipherKey, or a built-in default when the ini has none.
    return IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("CipherKey"),
                                    QStringLiteral("YanxiKaidanBo"));
}

QString GetConnString(const QString &kind)
{
    // The Access kind points at the SQLite file from AppPaths, with the ini's password or a
    // built-in default.
    if (kind == Access) {
        const QString pwd = IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DatabasePassword"),
                                                     QStringLiteral("Lorn@KVB"));
        return QStringLiteral("Provider=SQLite;Data Source=") + QDir::toNativeSeparators(AppPaths::databaseFile())
               + QStringLiteral(";Persist Security Info=False;Database Password=\"") + pwd + QStringLiteral("\";");
    }
    // Kinds are matched case-insensitively as ini sections; any other kind gives an empty string.
    const QString section = kind.toLower();
    if (section != QLatin1String("mssql") && section != QLatin1String("sybase_oledb")
        && section != QLatin1String("sybase_odbc"))
        return QString();
    auto read = [&](const char *key) {
        return IniHelper::ReadIniString(section, QString::fromLatin1(key), QString());
    };
    const QString source = read("DataSource");
    const QString database = read("Database");
    const QString user = read("UserID");
    const QString stored = read("Password");
    QString password;
    // A blank stored password stays empty. One that fails to decrypt is cleared, after
    // DecryptString has shown its error box.
    if (!stored.trimmed().isEmpty()) {
        bool ok = true;
        password = DecryptString(stored, CipherKey(), &ok);
        if (!ok)
            password.clear();
    }
    if (section == QLatin1String("mssql"))
        return QStringLiteral("Provider= SQLOLEDB.1; PassWord = ") + password
               + QStringLiteral(";Persist Security Info = True; User ID = ") + user
               + QStringLiteral("; Initial Catalog = ") + database + QStringLiteral("; Data Source = ") + source
               + QStringLiteral(";");
    if (section == QLatin1String("sybase_oledb"))
        return QStringLiteral("Provider=Sybase.ASEOLEDBProvider;Data Source=") + source
               + QStringLiteral(";Password=") + password + QStringLiteral(";User ID=") + user
               + QStringLiteral(";Connect Timeout=60;");
    // The only kind left here is sybase_odbc.
    return QStringLiteral("prodiver={Sybase ASE ODBC Driver};dsn=") + source + QStringLiteral(";uid=") + user
           + QStringLiteral(";pwd=") + password;
}

bool GetQuery(QSqlQuery &q, const QString &sql, const QVariantList &params, const QString &kind)
{
    if (!checkKind(kind, QStringLiteral("GetQuery")))
        return false;
    return select(q, sql, params, QStringLiteral("GetQuery"));
}

int ExecSqlRows(const QString &sql, const QVariantList &params, const QString &kind, const QString &operation)
{
    if (!checkKind(kind, operation))
        return -1;
    QSqlQuery q;
    if (!run(q, sql, params, operation))
        return -1;
    // -1 stands for a failed check or statement; otherwise this is the driver's count of affected
    // rows.
    return q.numRowsAffected();
}

bool ExecSql(const QString &sql, const QVariantList &params, const QString &kind)
{
    // True only when at least one row changed, so an UPDATE matching no rows returns false without
    // any box.
    return ExecSqlRows(sql, params, kind) > 0;
}
bool InsertData(const QString &sql, const QVariantList &params, const QString &kind) { return ExecSql(sql, params, kind); }
bool UpdateData(const QString &sql, const QVariantList &params, const QString &kind) { return ExecSql(sql, params, kind); }
bool DeleteData(const QString &sql, const QVariantList &params, const QString &kind) { return ExecSql(sql, params, kind); }

bool Exists(const QString &table, const QString &column, const QString &value, bool ignoreCase)
{
    // The names are checked before they are formatted into the SQL text, because only values can
    // be bound.
    if (!isIdentifier(table) || !isIdentifier(column)) {
        ShowErrorBox(QStringLiteral("Exists"), QStringLiteral("EArgumentError"),
                     QStringLiteral("无效的表名或列名：%1.%2").arg(table, column));
        return false;
    }
    if (!checkKind(Access, QStringLiteral("Exists")))
        return false;
    // Ignoring case means comparing names as the user reads them.
    const QString sql = ignoreCase ? QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                         .arg(table, NameKey::equalsClause(table, column))
                                   : QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE BINARY LIMIT 1").arg(table, column);
    QSqlQuery q;
    if (!run(q, sql, {ignoreCase ? NameKey::bindValue(table, column, value) : value}, QStringLiteral("Exists")))
        return false;
    // A row means the value exists. A failed statement also returns false, after its box.
    return q.next();
}

QStringList GetFieldList(const QString &sql, const QVariantList &params, const QString &kind)
{
    QStringList out;
    QSqlQuery q;
    if (!GetQuery(q, sql, params, kind))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int BindComboBox1(QComboBox *combo, const QString &sql, const QVariantList &params, const QString &field,
                  const QString &kind)
{
    QSqlQuery q;
    if (!GetQuery(q, sql, params, kind))
        return 0;
    QStringList items;
    bool fieldOk = true;
    while (q.next()) {
        // The column is looked up on each row, and a missing field stops the loop before the combo
        // is touched.
        const int idx = q.record().indexOf(field);
        if (idx < 0) {
            fieldOk = false;
            break;
        }
        items << q.value(idx).toString();
    }
    if (!fieldOk) {
        ShowErrorBox(QStringLiteral("BindComboBox1"), QStringLiteral("EFieldNotFound"),
                     QStringLiteral("字段不存在：%1").arg(field));
        return 0;
    }
    // One fill instead of an item at a time keeps long lists quick.
    combo->clear();
    combo->addItems(items);
    if (!items.isEmpty())
        combo->setCurrentIndex(0);
    return int(items.size());
}

void SetComboBoxItemIndex(QComboBox *combo, const QString &text)
{
    // Cleared first, so when nothing matches no item is left selected; an editable combo then
    // shows the text anyway.
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        // Translated choices are found by the text the program knows them by.
        if (combo->itemText(i) == text || LanguageHelper::BuiltinItemText(combo, i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    if (combo->isEditable())
        combo->setEditText(text);
}

// The first two hex digits are a starting offset. Each later pair c is XORed with the next key
// character, lowered by the offset, and becomes one character; c then becomes the offset. Example:
// offset 0x10, pair 0x41, key character 0x01: 0x41 ^ 0x01 = 0x40, 0x40 − 0x10 = 0x30, giving '0'.
QString DecryptString(const QString &cipher, const QString &key, bool *ok)
{
    auto fail = [&](const QString &why) {
        if (ok)
            *ok = false;
        ShowErrorBox(QStringLiteral("DecryptString"), QStringLiteral("EConvertError"), why);
        return QString();
    };
    auto hexValue = [](const QString &digits, bool *good) {
        *good = !digits.isEmpty();
        int v = 0;
        for (QChar c : digits) {
            const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
            if (d < 0) {
                *good = false;
                return 0;
            }
            v = v * 16 + d;
        }
        return v;
    };
    const int keyLen = int(key.size());
    const QString k = key.isEmpty() ? CipherKey() : key;
    if (k.isEmpty())
        return fail(QStringLiteral("密钥为空"));
    bool good = false;
    int offset = hexValue(cipher.mid(0, 2), &good);
    if (!good)
        return fail(QStringLiteral("'%1' 不是有效的十六进制数").arg(cipher.mid(0, 2)));
    QString plain;
    int keyPos = 0;
    int pos = 3; // 1-based position of the next pair
    do {
        const QString pair = cipher.mid(pos - 1, 2);
        const int c = hexValue(pair, &good);
        if (!good)
            return fail(QStringLiteral("'%1' 不是有效的十六进制数").arg(pair));
        keyPos = keyPos < keyLen ? keyPos + 1 : 1;
        int t = c ^ k.at(qMin(keyPos, int(k.size())) - 1).unicode();
        // Values at or below the offset wrap through 255: t = 5 with offset 10 gives 250.
        t = t <= offset ? t + 255 - offset : t - offset;
        plain += QChar(t);
        offset = c;
        pos += 2;
    } while (pos < cipher.size());
    if (ok)
        *ok = true;
    return plain;
}

} // namespace ADOHelper
