#include "ADOHelper.h"
#include "AppPaths.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace
{

QVariant scalar(const QString &sql)
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// Fills a table over many pages, closes the database and writes junk over
// its last pages: the header and the schema stay readable, the data not.
void damageLastPages(const TestEnv &env)
{
    Q_UNUSED(env);
    for (int i = 0; i < 300; ++i)
        ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"),
                              {QStringLiteral("备注%1").arg(i) + QString(300, QLatin1Char('r'))});
    Database::close();
    QFile f(AppPaths::databaseFile());
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.size() > 20 * 4096);
    f.seek(f.size() - 3 * 4096);
    f.write(QByteArray(2 * 4096, '\x5A'));
}

} // namespace

class TestDatabaseFaults : public QObject
{
    Q_OBJECT
private slots:
    // A stored note must survive a power cut: every commit waits for the disk.
    void commitsAreDurable()
    {
        TestEnv env;
        QCOMPARE(scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    void plainCauses_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("busy") << "5" << "database is locked" << "数据库正被其他程序使用";
        QTest::newRow("busy, extended") << "261" << "database is locked" << "数据库正被其他程序使用";
        QTest::newRow("locked") << "6" << "database table is locked" << "数据库正被其他程序使用";
        QTest::newRow("full") << "13" << "database or disk is full" << "磁盘已满";
        QTest::newRow("corrupt") << "11" << "database disk image is malformed" << "数据库文件已损坏";
        QTest::newRow("other") << "19" << "UNIQUE constraint failed" << "UNIQUE constraint failed";
    }
    void plainCauses()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(Database::plainError(QSqlError(QString(), text, QSqlError::StatementError, code)), plain);
    }

    // Another program holding the file is no damage, and the user is told so.
    void lockedAtStart()
    {
        TestEnv env;
        Database::close();
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(AppPaths::databaseFile());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE lock_holder (x)")));
            const Database::OpenResult r = Database::open(AppPaths::databaseFile());
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(QStringLiteral("数据库正被其他程序使用")), qPrintable(r.error));
            QVERIFY(!r.error.contains(QStringLiteral("损坏")));
            q.exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
    }

    // A commit refused at the end says its own cause, not the rollback's.
    void failedCommitSaysWhy()
    {
        TestEnv env;
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)")));
        Transaction tx;
        QVERIFY(tx.started());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO child VALUES (5)")));
        QVERIFY(!tx.commit());
        QVERIFY2(tx.error().contains(QStringLiteral("FOREIGN KEY")), qPrintable(tx.error()));
        QVERIFY(!tx.error().contains(QStringLiteral("rollback")));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM child")).toInt(), 0);
    }

    // An empty Data.db is set aside with a message, never silently replaced.
    void emptyFileIsSetAside()
    {
        TestEnv env(false);
        {
            QFile f(AppPaths::databaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const Database::OpenResult r = Database::open(AppPaths::databaseFile());
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.notice.contains(QStringLiteral("0 字节")));
        const QStringList aside =
            QDir(AppPaths::dataDir()).entryList({QStringLiteral("Data.db.empty-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(r.notice.contains(aside.first()));
        QCOMPARE(QFileInfo(AppPaths::dataDir() + QLatin1Char('/') + aside.first()).size(), 0);
        QVERIFY(QFileInfo(AppPaths::databaseFile()).size() > 0);
        // A sound file is opened with nothing to say.
        Database::close();
        const Database::OpenResult again = Database::open(AppPaths::databaseFile());
        QVERIFY(again.ok);
        QVERIFY(again.notice.isEmpty());
    }

    // A new database is owner-only from its first byte; so are its journals.
    void newDatabaseIsOwnerOnly()
    {
        TestEnv env(false);
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES ('x')")));
        for (const QString &file : {AppPaths::databaseFile(), AppPaths::databaseFile() + QStringLiteral("-wal")})
            QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
    }

    // Pages damaged behind a readable schema are found by the quick check.
    void quickCheckFindsDamage()
    {
        TestEnv env;
        QCOMPARE(DatabaseCheck::run(AppPaths::databaseFile()), QString());
        damageLastPages(env);
        QVERIFY(!DatabaseCheck::run(AppPaths::databaseFile()).isEmpty());

        // On its own thread, reported through the signal.
        DatabaseCheck check;
        QString problem = QStringLiteral("not yet");
        connect(&check, &DatabaseCheck::finished, this, [&](const QString &p) { problem = p; });
        check.start(AppPaths::databaseFile());
        QTRY_VERIFY(problem != QStringLiteral("not yet"));
        QVERIFY(!problem.isEmpty());
    }
};

KAIDAN_TEST(TestDatabaseFaults)
#include "tst_DatabaseFaults.moc"
