/*
 * Runs end-to-end tests of the server side of the program. The first group copies a filled local
 * database into a fresh PostgreSQL database once. The second group backs up and restores the
 * server through `BackupStore` and through the backup and restore windows, where `FakeTools` puts
 * scripts named pg_dump and pg_restore first on PATH. The third group drives the connection window
 * through test, save and switch. Most tests start with `KAIDAN_REQUIRE_SERVER`.
 * `onlyAdministrators` never reaches a server, and `grabWindow` runs only when `KAIDAN_GRAB_DIR`
 * is set. Local data comes from `fillLocalData` in a `TestEnv`, and server data from
 * `PgServer::freshDatabase` or a `ServerEnv`.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "BackupStore.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "KindHelpers.h"
#include "NameKey.h"
#include "PgServer.h"
#include "QueryScalar.h"
#include "ServerDatabase.h"
#include "ServerEnv.h"
#include "ServerUpload.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmDatabaseBackup.h"
#include "ufrmDatabaseConnection.h"
#include "ufrmDatabaseRestore.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// This PC's own data, as a shop has it before moving to the server.
void fillLocalData()
{
    // Each list holds one SQL statement followed by its bound values in order. The customer name
    // is written in full-width letters so that the server's name folding can be checked later.
    const QVariantList rows[] = {
        {QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES (?, ?)"), QStringLiteral("C1"),
         QStringLiteral("ＨＸ商行")},
        {QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES (?, ?, ?, ?)"), QStringLiteral("P1"),
         QStringLiteral("螺丝"), QStringLiteral("个"), QStringLiteral("0.25")},
        {QStringLiteral("INSERT INTO tb_ProductUnit (Name) VALUES (?)"), QStringLiteral("箱")},
        {QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), QStringLiteral("轻放")},
        {QStringLiteral("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)"),
         QStringLiteral("clerk"), QStringLiteral("小李"), QStringLiteral("$argon2id$v=19$fakehash"),
         QStringLiteral("普通用户"), QStringLiteral("有效")},
        {QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, TotalMoney) "
                        "VALUES (?, ?, ?, ?)"),
         QStringLiteral("0000007"), QStringLiteral("2026-03-30 09:00:00"), QStringLiteral("ＨＸ商行"),
         QStringLiteral("1.50")},
        {QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, SubTotal) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         1, QStringLiteral("0000007"), QStringLiteral("螺丝"), QStringLiteral("个"), QStringLiteral("0.25"),
         QStringLiteral("6"), QStringLiteral("1.50")},
        {QStringLiteral("UPDATE tb_PrintSetting SET DeliveryTitle = ? WHERE id = 1"), QStringLiteral("砚溪五金送货单")},
    };
    // `mid(1)` drops the statement and leaves only the values to bind.
    for (const QVariantList &r : rows)
        QVERIFY(ADOHelper::ExecSql(r.first().toString(), r.mid(1)));
    // These two starting numbers are only in the ini file. The upload must carry them into
    // `tb_DeliveryNOSetting` rows 1 and 2.
    QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"),
                                      QStringLiteral("0000008")));
    QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("ReturnNOBeginNum"),
                                      QStringLiteral("0000005")));
}

QLineEdit *edit(QWidget *w, const char *name)
{
    // Looks the field up by its object name. The result is null if no child has that name.
    return w->findChild<QLineEdit *>(QLatin1String(name));
}

void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QLatin1String(name));
    // A failed check here records the failure and returns from this helper only. The calling test
    // carries on.
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

QString status(QWidget *w)
{
    // Reads the connection window's status label, found by object name.
    return w->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
}


// Stand-ins for pg_dump and pg_restore, first on PATH: slow, and failing
// with a message where KAIDAN_FAKE_FAIL names the tool. pg_restore -l (the
// check of a file) always passes.
class FakeTools
{
public:
    // `m_dir` and `m_path` are initialised before this body runs, so the original PATH is already
    // saved when it is changed below.
    FakeTools()
    {
        // The script waits 0.6 s and exits with 0 when "-l" appears as a separate argument.
        // Otherwise it fails only when the variable matches the name it was called by. The
        // arguments are padded with spaces so that only a whole " -l " word matches.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "sleep 0.6\n"
                                              "case \" $* \" in *\" -l \"*) exit 0;; esac\n"
                                              "if [ \"$KAIDAN_FAKE_FAIL\" = \"$(basename \"$0\")\" ]; then\n"
                                              "  echo \"$(basename \"$0\"): error: 服务器磁盘已满\" >&2; exit 1\n"
                                              "fi\n");
        // The same script is written under both names and tells them apart by its own basename.
        for (const char *name : {"pg_dump", "pg_restore"}) {
            QFile f(m_dir.filePath(QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
            f.write(script.toUtf8());
            f.close();
            // Only the owner can read, write or run the scripts.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Putting the temporary folder first makes these scripts win over any real tools on PATH.
        qputenv("PATH", (m_dir.path() + QLatin1Char(':')).toLocal8Bit() + m_path);
    }
    // PATH is restored before `m_dir` and its scripts are removed. The failure variable is cleared
    // so the next row starts clean.
    ~FakeTools()
    {
        qputenv("PATH", m_path);
        qunsetenv("KAIDAN_FAKE_FAIL");
    }

private:
    QTemporaryDir m_dir;
    // Holds PATH as it was when the object was made.
    QByteArray m_path = qgetenv("PATH");
};

} // namespace

class TestServerUpload : public QObject
{
    Q_OBJECT
private slots:
    void uploadCopiesEverythingOnce()
    {
        KAIDAN_REQUIRE_SERVER();
        TestEnv env;
        QVERIFY(env.ok());
        fillLocalData();
        QString why;
        // A non-empty `why` means no fresh server database could be made.
        const ServerSettings::Connection c = PgServer::freshDatabase(&why);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        // The upload reads straight from the local database file. Its summary must report the one
        // delivery note.
        const ServerUpload::Result r = ServerUpload::upload(AppPaths::databaseFile(), c);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(r.summary.contains(QStringLiteral("送货单 1")), qPrintable(r.summary));

        // The local database is closed so that the queries below run against the server.
        Database::close();
        QVERIFY(Database::openServer(c).ok);
        // The count is 2: the clerk added by `fillLocalData` and one user already there. The
        // password hash must arrive unchanged.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_User")).toInt(), 2);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT PWD FROM tb_User WHERE UserName = ?"), {QStringLiteral("clerk")})
                     .toString(),
                 QStringLiteral("$argon2id$v=19$fakehash"));
        // The server computed the name keys the program looks names up by.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT CustomerName FROM tb_Customer WHERE CustomerNameKey = ?"),
                             {NameKey::fold(QStringLiteral("hx商行"))})
                     .toString(),
                 QStringLiteral("ＨＸ商行"));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT DeliveryTitle FROM tb_PrintSetting WHERE id = 1")).toString(),
                 QStringLiteral("砚溪五金送货单"));
        // The subtotal string "1.50" must arrive as a number equal to 1.5.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT SubTotal FROM tb_DeliveryDetail")).toDouble(), 1.5);
        // Row 1 takes the delivery starting number from the ini file. Row 2 takes the returns
        // number together with its prefix.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT BeginNum FROM tb_DeliveryNOSetting WHERE ID = 1")).toString(),
                 QStringLiteral("0000008"));
        // The returns' rule goes to its own row.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT PreCustom || BeginNum FROM tb_DeliveryNOSetting WHERE ID = 2"))
                     .toString(),
                 QStringLiteral("TH0000005"));
        // New rows carry on after the copied IDs.
        QVERIFY(
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), {QStringLiteral("新")}));
        // A new row must get an ID that is not the copied one. If the server's ID counter had not
        // advanced past the copied IDs, the insert would collide with the copied row or reuse its
        // ID.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM tb_Remark")).toInt(), 2);
        Database::close();

        // The server now holds data: a second upload is refused and changes nothing.
        const ServerUpload::Result again = ServerUpload::upload(AppPaths::databaseFile(), c);
        // Refused because the server already holds data. The check runs with the local database
        // closed.
        QVERIFY(!again.ok);
        QVERIFY2(again.error.contains(QStringLiteral("已经有数据")), qPrintable(again.error));
    }

    // A folder whose older file held two last prices for names that differ
    // only in width: opening it merges them (the newest price wins) and says
    // so, and the upload then goes through with the one row.
    void namesOfOneWidthAreMerged()
    {
        KAIDAN_REQUIRE_SERVER();
        TestEnv env;
        QVERIFY(env.ok());
        // As an older store left them: two notes, their lines, two last prices.
        const struct {
            const char *no, *when;
            QString product;
            const char *price;
            int cents;
        } notes[] = {{"0000001", "2026-03-01 09:00:00", QStringLiteral("螺丝M6"), "0.30", 30},
                     {"0000002", "2026-03-02 09:00:00", QStringLiteral("螺丝Ｍ６"), "0.35", 35}};
        for (const auto &n : notes) {
            const QString no = QString::fromLatin1(n.no), when = QString::fromLatin1(n.when);
            QVERIFY(ADOHelper::ExecSql(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, "
                                                      "CustomerName, TotalMoney) VALUES (?, ?, ?, ?)"),
                                       {no, when, QStringLiteral("宽窄五金"), QString::fromLatin1(n.price)}));
            QVERIFY(ADOHelper::ExecSql(QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, "
                                                      "ProUnit, Price, Num, SubTotal) VALUES (1, ?, ?, '个', ?, 1, ?)"),
                                       {no, n.product, QString::fromLatin1(n.price), QString::fromLatin1(n.price)}));
        }
        // This must succeed before the older-form price rows are inserted.
        QVERIFY(customerPricesBeforeKeys());
        int id = 0;
        // The price rows get IDs 1 and 2 in order. The second one, dated later at 0.35, is the
        // newest.
        for (const auto &n : notes)
            QVERIFY(insertOldCustomerPrice(QStringLiteral("宽窄五金"), n.product, n.cents, QString::fromLatin1(n.no),
                                           QString::fromLatin1(n.when), ++id));
        // Before the reopen both rows exist side by side.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_CustomerPrice")).toInt(), 2);
        // Opening the file merges the two rows and reports the merge in `notice`. The expected
        // text names both spellings, the unit and the price kept.
        const Database::OpenResult opened = Database::open(AppPaths::databaseFile());
        QVERIFY2(opened.ok, qPrintable(opened.error));
        QVERIFY2(opened.notice.contains(QStringLiteral("客户“宽窄五金”的螺丝Ｍ６、螺丝M6（单位 个）合并为一条，保留最新的单价 0.35")),
                 qPrintable(opened.notice));
        QString why;
        const ServerSettings::Connection c = PgServer::freshDatabase(&why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const ServerUpload::Result r = ServerUpload::upload(AppPaths::databaseFile(), c);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!r.summary.contains(QStringLiteral("duplicate")));
        Database::close();
        QVERIFY(Database::openServer(c).ok);
        // Only the merged row reaches the server, with 35 cents. Both detail lines are still
        // copied, which the count of 2 shows.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_CustomerPrice")).toInt(), 1);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT PriceCents FROM tb_CustomerPrice")).toInt(), 35);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail")).toInt(), 2);
        Database::close();
    }
};

class TestServerBackup : public QObject
{
    Q_OBJECT
private slots:
    // Backs up the server, adds a row, restores the backup, and checks the row is gone. It then
    // checks that a file of the embedded kind is refused without touching anything.
    void dumpAndRestoreTheServer()
    {
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        TestEnv &env = s.env;
        // `ServerEnv` supplies the connection and a `TestEnv` whose folders hold the backups.
        QVERIFY(Database::openServer(s.connection).ok);
        QVERIFY(
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), {QStringLiteral("旧")}));
        const QString folder = env.path(QStringLiteral("备份"));
        const BackupStore::BackupResult b = BackupStore::backup(folder);
        QVERIFY2(b.ok, qPrintable(b.error));
        // Server backups use the same `Data_*.bak` naming as local ones.
        QVERIFY(QFileInfo(b.file).fileName().startsWith(QStringLiteral("Data_")));
        QVERIFY(b.file.endsWith(QStringLiteral(".bak")));
        // Neither group nor others may read the backup.
        QCOMPARE(QFile::permissions(b.file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        QVERIFY(
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), {QStringLiteral("新")}));
        // The safety copy of the current server data is written into the same folder.
        const BackupStore::RestoreResult r = BackupStore::restore(b.file, folder);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFileInfo::exists(r.safetyCopy));
        QVERIFY(Database::isServer());
        // Only the row from before the backup is left. The insert that follows, with spaces around
        // the same name, must be refused, and the delivery numbering is back at its start.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_Remark")).toInt(), 1);
        // The restored database still folds names and numbers notes.
        QVERIFY(!ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"),
                                       {QStringLiteral(" 旧 ")}));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT BeginNum FROM tb_DeliveryNOSetting")).toString(),
                 QStringLiteral("0000001"));

        // A file of the embedded kind is no server backup.
        QFile junk(env.path(QStringLiteral("junk.bak")));
        // The file starts with the text of a SQLite file header, so it is a local database file
        // and not a server backup.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("SQLite format 3");
        junk.close();
        const BackupStore::RestoreResult bad = BackupStore::restore(junk.fileName(), folder);
        QVERIFY(!bad.ok);
        QVERIFY2(bad.error.contains(QStringLiteral("不是服务器数据库的备份")), qPrintable(bad.error));
        // The failed restore left the server data as it was.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_Remark")).toInt(), 1);
        Database::close();
    }

    // pg_dump and pg_restore run beside the event loop: the small box
    // shows, timers and painting go on, and a failure is told in the
    // window with the tool's own words.
    void toolsRunWithABox_data()
    {
        // `failing` names the script that should fail, or is empty. `box` is the progress label
        // expected while the tool runs. `outcome` is the prefix expected in the shown result.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("备份") << "backup" << "" << "正在备份数据…" << "提示：备份数据成功";
        QTest::newRow("备份失败") << "backup" << "pg_dump" << "正在备份数据…"
                               << "提示：备份数据失败 10:00:00\n备份服务器上的数据失败：pg_dump: error: 服务器磁盘已满";
        QTest::newRow("还原") << "restore" << "" << "正在恢复数据…" << "提示：还原数据成功，请重新运行程序！";
        QTest::newRow("还原失败") << "restore" << "pg_restore" << "正在恢复数据…"
                               << "提示：还原数据失败！\n还原失败，服务器上的数据未改动：pg_restore: error: 服务器磁盘已满";
    }
    void toolsRunWithABox()
    {
        QFETCH(QString, action);
        QFETCH(QString, failing);
        QFETCH(QString, box);
        QFETCH(QString, outcome);
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY(Database::openServer(s.connection).ok);
        loginAs(GlobalHelper::PowerAdmin);
        GlobalHelper::BackupFolder = s.env.path(QStringLiteral("备份"));
        // The scripts must be on PATH before the window starts a tool. `KAIDAN_FAKE_FAIL` is set
        // only for the rows that fail.
        FakeTools tools;
        if (!failing.isEmpty())
            qputenv("KAIDAN_FAKE_FAIL", failing.toLatin1());

        std::unique_ptr<BackupWindowBase> w;
        // Both windows share `BackupWindowBase`, which gives access to the status label used
        // below.
        if (action == QLatin1String("backup")) {
            w = std::make_unique<TfrmDatabaseBackup>();
        } else {
            // The restore window needs a file to work on. An empty file is enough, because the
            // script accepts any check run with "-l".
            auto *r = new TfrmDatabaseRestore;
            w.reset(r);
            QFile file(s.env.path(QStringLiteral("server.bak")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            r->pathEdit()->setText(file.fileName());
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // `ticks` counts timer firings while the tool runs. `seen` keeps the label of the first
        // visible progress dialog.
        int ticks = 0;
        QString seen;
        QTimer tick;
        // This runs on each tick. It looks through the top-level widgets for a visible progress
        // dialog, records its label once, and checks that the dialog is modal.
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QProgressDialog *>(top); b && b->isVisible() && seen.isEmpty()) {
                    seen = b->labelText();
                    QVERIFY(b->isModal());
                    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
                    if (!dir.isEmpty())
                        b->grab().save(dir + QStringLiteral("/server-") + action + QStringLiteral(".png"));
                }
        });
        // With a tick every 20 ms, the script's 0.6 s wait leaves room for about 30 ticks. The
        // test needs more than 10.
        tick.start(20);
        // The click returns only after the tool has finished, so ticks can only be counted if the
        // window keeps the event loop running while it waits.
        click(w.get(), action == QLatin1String("backup") ? "btnBackup" : "btnRestore");
        tick.stop();
        QCOMPARE(seen, box);
        // The tool sleeps well over half a second; a blocked wait lets no tick through.
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));
        // A successful restore reports through the environment's message sink. Every other outcome
        // is read from the window's status label.
        const QString shown = action == QLatin1String("restore") && failing.isEmpty()
                                  ? s.env.sink.lastText()
                                  : w->statusLabel()->text();
        QVERIFY2(shown.startsWith(outcome), qPrintable(shown));
        QVERIFY(Database::isServer());
        // The window is destroyed before the database is closed.
        w.reset();
        Database::close();
    }
};

class TestDatabaseConnectionWindow : public QObject
{
    Q_OBJECT
private slots:
    void testSaveAndSwitch()
    {
        KAIDAN_REQUIRE_SERVER();
        TestEnv env;
        loginAs(GlobalHelper::PowerAdmin);
        QString why;
        const ServerSettings::Connection c = PgServer::freshDatabase(&why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The window opens with the local choice selected and its test button disabled.
        TfrmDatabaseConnection w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.findChild<QRadioButton *>(QStringLiteral("rbLocal"))->isChecked());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btnTest"))->isEnabled());
        // Server fields are filled in with a wrong database name first, so the test reports a
        // missing database.
        QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rbServer")), Qt::LeftButton);
        QTest::keyClicks(edit(&w, "edtHost"), c.host);
        w.findChild<QSpinBox *>(QStringLiteral("spnPort"))->setValue(c.port);
        QTest::keyClicks(edit(&w, "edtDatabase"), QStringLiteral("nothere"));
        QTest::keyClicks(edit(&w, "edtUserID"), c.userId);
        QTest::keyClicks(edit(&w, "edtPassword"), QStringLiteral("pw1"));
        click(&w, "btnTest");
        QVERIFY2(status(&w).contains(QStringLiteral("没有这个数据库")), qPrintable(status(&w)));
        // Refused to save what cannot be reached.
        QSignalSpy switched(&w, &TfrmDatabaseConnection::switched);
        // Saving after a failed test emits no `switched` signal and leaves the configured kind as
        // SQLite.
        click(&w, "btnSave");
        QCOMPARE(switched.count(), 0);
        QCOMPARE(ServerSettings::configuredKind(), ServerSettings::Kind::Sqlite);

        // With the right name the test succeeds, and saving switches once and stores the database
        // name and password.
        edit(&w, "edtDatabase")->clear();
        QTest::keyClicks(edit(&w, "edtDatabase"), c.database);
        click(&w, "btnTest");
        QCOMPARE(status(&w), QStringLiteral("连接成功"));
        click(&w, "btnSave");
        QCOMPARE(switched.count(), 1);
        QCOMPARE(ServerSettings::configuredKind(), ServerSettings::Kind::Postgresql);
        QCOMPARE(ServerSettings::read().database, c.database);
        QCOMPARE(ServerSettings::read().password, QStringLiteral("pw1"));

        // Shown again: the saved password is kept but never shown.
        w.hide();
        // When shown again, the password field is empty, yet the fields still yield the saved
        // password. Ticking "no password" clears it.
        w.show();
        QCOMPARE(edit(&w, "edtPassword")->text(), QString());
        QCOMPARE(w.connectionFromFields().password, QStringLiteral("pw1"));
        QTest::mouseClick(w.findChild<QCheckBox *>(QStringLiteral("chkNoPassword")), Qt::LeftButton);
        QCOMPARE(w.connectionFromFields().password, QString());
    }

    void grabWindow()
    {
        // The test is skipped unless a folder for the pictures is given.
        const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("set KAIDAN_GRAB_DIR to save pictures of the window");
        TestEnv env;
        loginAs(GlobalHelper::PowerAdmin);
        TfrmDatabaseConnection w;
        w.show();
        QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rbServer")), Qt::LeftButton);
        QTest::keyClicks(edit(&w, "edtHost"), QStringLiteral("192.168.1.10"));
        QTest::keyClicks(edit(&w, "edtDatabase"), QStringLiteral("kaidan"));
        QTest::keyClicks(edit(&w, "edtUserID"), QStringLiteral("kaidan"));
        // The picture shows the window after a connection test with these sample values.
        click(&w, "btnTest");
        QVERIFY(w.grab().save(dir + QStringLiteral("/database-connection.png")));
    }

    void onlyAdministrators()
    {
        TestEnv env;
        // A user without administrator power cannot save a server connection. The status says so
        // and the configured kind stays SQLite.
        loginAs(GlobalHelper::PowerUser);
        TfrmDatabaseConnection w;
        w.show();
        QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rbServer")), Qt::LeftButton);
        click(&w, "btnSave");
        QVERIFY(status(&w).contains(QStringLiteral("只有管理员")));
        QCOMPARE(ServerSettings::configuredKind(), ServerSettings::Kind::Sqlite);
    }
};

// Each test class is registered separately. The moc include below builds their slots.
KAIDAN_TEST(TestServerUpload)
KAIDAN_TEST(TestServerBackup)
KAIDAN_TEST(TestDatabaseConnectionWindow)
#include "tst_ServerAdmin.moc"
