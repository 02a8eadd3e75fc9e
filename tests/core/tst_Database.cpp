/*
 * Tests the database layer on a fresh seeded store for each test. It covers the schema and
 * starting rows, reopening, values bound as parameters, case rules in lookups, error box text,
 * transactions, date periods and literal LIKE. Most tests open the configured database through
 * TestEnv, and the shown file checks use SQLite-only tables and files. Many tests also count the
 * message boxes the sink captured, to show that an error box appeared exactly when one should.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "Database.h"
#include "IniHelper.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using MessageSink::Kind;

namespace {
// An empty result gives an invalid QVariant, which reads as 0 through toInt.
QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql, params) || !q.next())
        return QVariant();
    return q.value(0);
}
} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Every schema table must appear exactly once in sqlite_master. The only seeded user is admin,
    // whose argon2id hash matches the empty password and not "x".
    void schemaAndStartingRows()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
        for (const QString &t : Schema::tableNames())
            QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"), {t}).toInt() == 1,
                     qPrintable(t));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_PrintSetting WHERE id = 1")).toInt(), 1);
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT UserName, PWD, Power, Status FROM tb_User")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
        QVERIFY(q.value(1).toString().startsWith(QLatin1String("$argon2id$")));
        QVERIFY(PasswordHash::verify(q.value(1).toString(), QString()));
        QVERIFY(!PasswordHash::verify(q.value(1).toString(), QStringLiteral("x")));
        QCOMPARE(q.value(2).toString(), QStringLiteral("管理员"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("有效"));
        QVERIFY(!q.next());
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // Closing and reopening by file path must keep rows. The file must also grant no read access
    // to group or others.
    void reopenKeepsData()
    {
        TestEnv env;
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), {QStringLiteral("易碎")}));
        Database::close();
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_User")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM tb_Remark")).toString(), QStringLiteral("易碎"));
        QCOMPARE(QFile::permissions(AppPaths::databaseFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    // Each value goes through bound parameters; the row of 10000 copies of one CJK character
    // checks length.
    void hostileValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Neil");
        QTest::newRow("injection") << QStringLiteral("'; drop table tb_User; --");
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
        QTest::newRow("line breaks") << QStringLiteral("line1\r\nline2\nline3");
        QTest::newRow("colon marker") << QStringLiteral(":name ? %s");
        QTest::newRow("10000 chars") << QString(10000, QChar(0x9001));
    }
    void hostileValuesRoundTrip()
    {
        QFETCH(QString, value);
        TestEnv env;
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (CustomerName, CustomerAddress) VALUES (?, ?)"),
                                      {value, value}));
        QCOMPARE(scalar(QStringLiteral("SELECT CustomerAddress FROM tb_Customer WHERE CustomerName = ?"), {value}).toString(), value);
        QVERIFY(ADOHelper::Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), value, true));
        // One user still present shows that the injection text did not drop tb_User.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_User")).toInt(), 1);
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // Passing true matches without regard to case, so "abc商行" finds "ABC商行" only with true. A
    // quoted value finds nothing because it is bound, not spliced in. The bad table name is the
    // only one of these calls that shows an error.
    void existsCaseRules()
    {
        TestEnv env;
        ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (CustomerName) VALUES (?)"), {QStringLiteral("ABC商行")});
        QVERIFY(ADOHelper::Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), QStringLiteral("abc商行"), true));
        QVERIFY(!ADOHelper::Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), QStringLiteral("abc商行"), false));
        QVERIFY(ADOHelper::Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), QStringLiteral("ABC商行"), false));
        QVERIFY(!ADOHelper::Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), QStringLiteral("'ABC商行'"), true));
        QVERIFY(!ADOHelper::Exists(QStringLiteral("tb_Customer; --"), QStringLiteral("CustomerName"), QStringLiteral("x"), true));
        QCOMPARE(env.sink.count(Kind::Error), 1);
    }

    void errorBoxText()
    {
        TestEnv env;
        QSqlQuery q;
        QVERIFY(!ADOHelper::GetQuery(q, QStringLiteral("SELECT * FROM no_such_table")));
        QCOMPARE(env.sink.messages.size(), 1);
        const auto m = env.sink.messages.first();
        QCOMPARE(m.kind, Kind::Error);
        QCOMPARE(m.caption, QStringLiteral("砚溪开单宝"));
        // The three parts are the function name, the error class and the message, separated by \r.
        QVERIFY2(m.text.startsWith(QStringLiteral("函数名：GetQuery\r异常类名：ESqlStatementError\r异常信息：")), qPrintable(m.text));
        QVERIFY(m.text.contains(QLatin1String("no such table")));
        QCOMPARE(ADOHelper::ErrorBoxText(QStringLiteral("ExecSql"), QStringLiteral("T"), QStringLiteral("M")),
                 QStringLiteral("函数名：ExecSql\r异常类名：T\r异常信息：M"));
    }

    void execSqlResults()
    {
        TestEnv env;
        // An update that touches no row returns false without showing any box.
        QVERIFY(!ADOHelper::UpdateData(QStringLiteral("UPDATE tb_Remark SET Name = ? WHERE ID = ?"), {QStringLiteral("x"), 999}));
        QCOMPARE(env.sink.messages.size(), 0);
        QVERIFY(!ADOHelper::ExecSql(QStringLiteral("INSERT INTO nowhere VALUES (1)")));
        QCOMPARE(env.sink.count(Kind::Error), 1);
        QVERIFY(env.sink.lastText().startsWith(QStringLiteral("函数名：ExecSql")));
        // Deleting from an empty table affects 0 rows.
        QCOMPARE(ADOHelper::ExecSqlRows(QStringLiteral("DELETE FROM tb_Remark")), 0);
    }

    void comboHelpers()
    {
        TestEnv env;
        QComboBox box;
        box.setEditable(true);
        // An empty result binds 0 items; after three inserts, 3 items with the first one selected.
        QCOMPARE(ADOHelper::BindComboBox1(&box, QStringLiteral("SELECT Name FROM tb_ProductUnit"), {}, QStringLiteral("Name")), 0);
        QCOMPARE(box.count(), 0);
        for (const char *n : {"个", "箱", "KG"})
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_ProductUnit (Name) VALUES (?)"), {QString::fromUtf8(n)});
        QCOMPARE(ADOHelper::BindComboBox1(&box, QStringLiteral("SELECT Name FROM tb_ProductUnit ORDER BY ID"), {}, QStringLiteral("Name")), 3);
        QCOMPARE(box.currentIndex(), 0);
        ADOHelper::SetComboBoxItemIndex(&box, QStringLiteral("箱"));
        QCOMPARE(box.currentIndex(), 1);
        // Matching is case-sensitive, so "kg" misses "KG". The index becomes -1 while the editable
        // box keeps the text.
        ADOHelper::SetComboBoxItemIndex(&box, QStringLiteral("kg"));
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.currentText(), QStringLiteral("kg"));
        QCOMPARE(ADOHelper::GetFieldList(QStringLiteral("SELECT Name FROM tb_ProductUnit ORDER BY ID DESC")),
                 QStringList({QStringLiteral("KG"), QStringLiteral("箱"), QStringLiteral("个")}));
    }

    // Each row gives a hex cipher and a key with the expected outcome. A trailing unpaired digit
    // is ignored, lower case is accepted, and fewer than three digits or any non-hex character
    // fails with an error box.
    void decrypt_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("plain");
        QTest::newRow("full key") << "3CF63DCE39F727" << "YanxiKaidanBo" << true << "secret";
        QTest::newRow("short key cycles") << "A796B44BDF9D76C758DF60" << "abc" << true << "P@ss w0rd!";
        QTest::newRow("trailing digit ignored") << "A796B44BDF9D76C758DF607" << "abc" << true << "P@ss w0rd!";
        QTest::newRow("lower case hex") << "3cf63dce39f727" << "YanxiKaidanBo" << true << "secret";
        QTest::newRow("empty key uses first char of fixed key") << "10DA65" << "" << true << "sa";
        QTest::newRow("wrap below offset") << "FF33" << "K" << true << "x";
        QTest::newRow("three digits") << "5A3" << "abc" << true << QString(QChar(8));
        QTest::newRow("two digits") << "5A" << "abc" << false << "";
        QTest::newRow("one digit") << "5" << "abc" << false << "";
        QTest::newRow("empty") << "" << "abc" << false << "";
        QTest::newRow("not hex") << "5AZZ" << "abc" << false << "";
        QTest::newRow("not hex start") << "G1A0" << "abc" << false << "";
    }
    void decrypt()
    {
        QFETCH(QString, cipher);
        QFETCH(QString, key);
        QFETCH(bool, ok);
        QFETCH(QString, plain);
        TestEnv env(false);
        // good starts opposite to the expected value, so the comparison passes only if
        // DecryptString set it.
        bool good = !ok;
        const QString out = ADOHelper::DecryptString(cipher, key, &good);
        QCOMPARE(good, ok);
        if (ok) {
            QCOMPARE(out, plain);
            QCOMPARE(env.sink.messages.size(), 0);
        } else {
            QCOMPARE(env.sink.count(Kind::Error), 1);
            QVERIFY(env.sink.lastText().startsWith(QStringLiteral("函数名：DecryptString\r")));
        }
    }

    void connectionStrings()
    {
        TestEnv env(false);
        QVERIFY(ADOHelper::GetConnString(QStringLiteral("access")).contains(QLatin1String("Data.db")));
        QVERIFY(ADOHelper::GetConnString(QStringLiteral("access")).contains(QLatin1String("Lorn@KVB")));
        // "access" must be lower case, while "MSSQL" and "mssql" both work; an unknown kind such
        // as oracle gives empty text.
        QCOMPARE(ADOHelper::GetConnString(QStringLiteral("Access")), QString());
        IniHelper::WriteIniString(QStringLiteral("mssql"), QStringLiteral("DataSource"), QStringLiteral("srv"));
        IniHelper::WriteIniString(QStringLiteral("mssql"), QStringLiteral("Database"), QStringLiteral("db"));
        IniHelper::WriteIniString(QStringLiteral("mssql"), QStringLiteral("UserID"), QStringLiteral("sa"));
        QCOMPARE(ADOHelper::GetConnString(QStringLiteral("MSSQL")),
                 QStringLiteral("Provider= SQLOLEDB.1; PassWord = ;Persist Security Info = True; User ID = sa; "
                                "Initial Catalog = db; Data Source = srv;"));
        // A password stored in hex cipher form is decrypted into the connection string.
        IniHelper::WriteIniString(QStringLiteral("mssql"), QStringLiteral("Password"), QStringLiteral("3CF63DCE39F727"));
        QVERIFY(ADOHelper::GetConnString(QStringLiteral("mssql")).startsWith(QLatin1String("Provider= SQLOLEDB.1; PassWord = secret;")));
        QCOMPARE(ADOHelper::GetConnString(QStringLiteral("sybase_odbc")),
                 QStringLiteral("prodiver={Sybase ASE ODBC Driver};dsn=;uid=;pwd="));
        QCOMPARE(ADOHelper::GetConnString(QStringLiteral("oracle")), QString());
    }

    void notADatabaseIsLeftAlone()
    {
        TestEnv env(false);
        const QByteArray junk = "this is not a database, just some text the user put here";
        {
            QFile f(AppPaths::databaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        const Database::OpenResult r = Database::open(AppPaths::databaseFile());
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("Data.db")));
        // The refused file's bytes must be left exactly as they were.
        QFile f(AppPaths::databaseFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }

    // Another program's SQLite file under our name gets none of our tables
    // added: refused, and its bytes stay as they were.
    void foreignDatabaseIsLeftAlone()
    {
        TestEnv env(false);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(AppPaths::databaseFile());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE accounts (id INTEGER, owner TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        QFile f(AppPaths::databaseFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const Database::OpenResult r = Database::open(AppPaths::databaseFile());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("不是本程序的数据库")), qPrintable(r.error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The refusal left no write-ahead log beside the file.
        QVERIFY(!QFileInfo::exists(AppPaths::databaseFile() + QStringLiteral("-wal")));
    }

    void damagedDatabaseIsReported()
    {
        TestEnv env;
        // 200 rows of 200 characters make the file span several pages.
        for (int i = 0; i < 200; ++i)
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), {QString(200, QLatin1Char('r'))});
        Database::close();
        QFile f(AppPaths::databaseFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(100); // keep the header, wreck the schema page
        f.write(QByteArray(3000, '\xAB'));
        f.close();
        const Database::OpenResult r = Database::open(AppPaths::databaseFile());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("Data.db")), qPrintable(r.error));
        // The damage is caught both on open and by verifyFile.
        QVERIFY(!Database::verifyFile(AppPaths::databaseFile()).ok);
    }

    void verifyFileChecksTables()
    {
        TestEnv env;
        QVERIFY(Database::verifyFile(AppPaths::databaseFile()).ok);
        const QString other = env.path(QStringLiteral("other.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(other);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // A valid SQLite file lacking this program's tables fails, and the error names tb_User.
        const Database::OpenResult r = Database::verifyFile(other);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("tb_User")));
    }

    void transactionRollsBack()
    {
        TestEnv env;
        {
            Transaction t;
            QVERIFY(t.started());
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES ('a')"));
        }
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_Remark")).toInt(), 0);
        {
            Transaction t;
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES ('a')"));
            QVERIFY(t.commit());
        }
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_Remark")).toInt(), 1);
    }

    void nullTextBindsAsEmpty()
    {
        TestEnv env;
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES (?, ?)"),
                                      {QString(), QStringLiteral("甲")}));
        // A null QString is stored as '' and not as NULL.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_Customer WHERE Code = ''")).toInt(), 1);
    }

    void uniqueDeliveryNumber()
    {
        TestEnv env;
        const QString sql = QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)");
        QVERIFY(ADOHelper::InsertData(sql, {QStringLiteral("A001")}));
        // A duplicate DeliveryNO is refused with exactly one error box.
        QVERIFY(!ADOHelper::InsertData(sql, {QStringLiteral("A001")}));
        QCOMPARE(env.sink.count(Kind::Error), 1);
    }

    void datesAndPeriods()
    {
        TestEnv env;
        const QDate d(2026, 2, 28);
        const auto day = SqlText::dayPeriod(d);
        QCOMPARE(day.from, QStringLiteral("2026-02-28 00:00:00"));
        // Periods are half-open: 2026-02-28 runs up to 2026-03-01 00:00:00, and December rolls
        // into the next year.
        QCOMPARE(day.to, QStringLiteral("2026-03-01 00:00:00"));
        const auto month = SqlText::monthPeriod(QDate(2026, 12, 31));
        QCOMPARE(month.from, QStringLiteral("2026-12-01 00:00:00"));
        QCOMPARE(month.to, QStringLiteral("2027-01-01 00:00:00"));
        const QString ins = QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate) VALUES (?, ?)");
        ADOHelper::InsertData(ins, {QStringLiteral("1"), QStringLiteral("2026-02-28 23:59:59")});
        ADOHelper::InsertData(ins, {QStringLiteral("2"), SqlText::dateTime(QDateTime(QDate(2026, 2, 28), QTime(0, 0)))});
        ADOHelper::InsertData(ins, {QStringLiteral("3"), QStringLiteral("2026-03-01 00:00:00")});
        // 23:59:59 and 00:00 of the 28th fall inside the day; 03-01 00:00 is excluded, so the
        // count is 2.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE DeliveryDate >= ? AND DeliveryDate < ?"),
                        {day.from, day.to}).toInt(), 2);
    }

    // Each text must match exactly one product. "50%" must not match "500 off", "a_b" must not
    // match "axb", "ABC" matches "abc" without regard to ASCII case, and "螺丝" matches inside
    // "十字螺丝".
    void likeMatchesLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hits");
        QTest::newRow("percent") << "50%" << 1;
        QTest::newRow("underscore") << "a_b" << 1;
        QTest::newRow("backslash") << "c\\d" << 1;
        QTest::newRow("ascii case") << "ABC" << 1;
        QTest::newRow("cjk") << "螺丝" << 1;
        QTest::newRow("quote") << "O'N" << 1;
    }
    void likeMatchesLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(int, hits);
        TestEnv env;
        for (const char *n : {"50% off", "500 off", "a_b", "axb", "c\\d", "abc", "十字螺丝", "O'Neil"})
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product (Name) VALUES (?)"), {QString::fromUtf8(n)});
        // The escape clause is appended after the placeholder, so the escaped pattern from
        // likeContains is read literally.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_Product WHERE Name LIKE ?") + SqlText::LikeEscapeClause,
                        {SqlText::likeContains(typed)}).toInt(), hits);
    }
};

KAIDAN_TEST(TestDatabase)
#include "tst_Database.moc"
