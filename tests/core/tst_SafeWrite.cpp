#include "AppPaths.h"
#include "FileChecks.h"
#include "IniHelper.h"
#include "SafeWrite.h"
#include "SmallDisk.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <xlsxwriter.h>

#include <cerrno>
#include <functional>

namespace
{

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An old file the program had written, and one write that would replace it
// with more. Each kind of file goes through the one write path its own way.
using Writer = std::function<bool(const QString &path, QString *why)>;

const QByteArray OldIni = "[Main]\nDeliveryNOBeginNum=0000123\nDatabaseBackupPath=/home/店/备份\n";

Writer iniKey()
{
    return [](const QString &path, QString *why) {
        const bool ok = IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("Lian1"),
                                                  QString(3000, QChar(0x8054)), path);
        *why = IniHelper::LastWriteError();
        return ok;
    };
}

Writer iniRelaxed()
{
    return [](const QString &path, QString *why) {
        const bool ok = IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"),
                                                  QString(9000, QLatin1Char('9')), path,
                                                  IniHelper::Durability::Relaxed);
        *why = IniHelper::LastWriteError();
        return ok;
    };
}

Writer languageFile()
{
    return [](const QString &path, QString *why) {
        QList<QPair<QString, QString>> texts;
        for (int i = 0; i < 400; ++i)
            texts.append({QStringLiteral("TfrmMain.key%1.Caption").arg(i), QStringLiteral("自定义文字%1").arg(i)});
        const bool ok = IniHelper::WriteIniStrings(QStringLiteral("Translations"), texts, path);
        *why = IniHelper::LastWriteError();
        return ok;
    };
}

Writer wholeFile()
{
    return [](const QString &path, QString *why) {
        return SafeWrite::writeFile(path, QByteArray(20000, 'x'), SafeWrite::Access::KeepPrivate, why);
    };
}

Writer streamed()
{
    return [](const QString &path, QString *why) {
        SafeWrite::File f(path);
        bool ok = f.open();
        for (int i = 0; ok && i < 50; ++i)
            ok = f.write(QByteArray(500, char('a' + i % 26))) == 500;
        ok = f.commit() && ok;
        *why = f.error();
        return ok;
    };
}

Writer workbook()
{
    return [](const QString &path, QString *why) {
        XlsxFile x(path, true);
        if (!x.workbook()) {
            *why = x.error();
            return false;
        }
        lxw_worksheet *sheet = workbook_add_worksheet(x.workbook(), nullptr);
        for (int r = 0; r < 400; ++r)
            worksheet_write_string(sheet, lxw_row_t(r), 0, QByteArray::number(r).repeated(20).constData(), nullptr);
        const bool ok = x.finish();
        *why = x.error();
        return ok;
    };
}

void addWriters()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("settings key") << iniKey();
    QTest::newRow("settings key, relaxed") << iniRelaxed();
    QTest::newRow("language file") << languageFile();
    QTest::newRow("whole file") << wholeFile();
    QTest::newRow("streamed file") << streamed();
}

// Files in the folder besides the ones named: what a failed write left.
QStringList leftOver(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(SafeWrite::Step)
Q_DECLARE_METATYPE(SafeWrite::Access)

class TestSafeWrite : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SafeWrite::setFailureHook({}); }

    // On a disk that has filled up, every kind of write says so in plain
    // words and leaves the old file exactly as it was, with nothing beside it.
    void fullDiskKeepsTheOldFile_data()
    {
        addWriters();
        QTest::newRow("workbook") << workbook();
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(Writer, writer);
        SmallDisk disk(256);
        if (!disk.ok())
            QSKIP("mounting a small file system needs root");
        const QString file = disk.path(QStringLiteral("Config.ini"));
        QVERIFY(writeBytes(file, OldIni));
        QVERIFY(disk.fill());
        QString why;
        QVERIFY(!writer(file, &why));
        QVERIFY2(why.contains(QStringLiteral("磁盘已满")), qPrintable(why));
        QCOMPARE(readBytes(file), OldIni);
        QCOMPARE(leftOver(disk.path(QString()), {QStringLiteral("Config.ini"), QStringLiteral("filler")}), QStringList());
        // With room again the same write goes through.
        QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
        QVERIFY2(writer(file, &why), qPrintable(why));
        QVERIFY(readBytes(file).size() > OldIni.size());
    }

    // Whichever step fails, the old file stays and the cause is told; the
    // hook stands in where no small disk can be mounted.
    void failedStepKeepsTheOldFile_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<SafeWrite::Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("passed"); // writes let through first
        const struct {
            const char *name;
            SafeWrite::Step step;
        } steps[] = {{"create", SafeWrite::Step::Create},
                     {"write", SafeWrite::Step::Write},
                     {"sync", SafeWrite::Step::Sync},
                     {"rename", SafeWrite::Step::Rename}};
        for (const auto &s : steps) {
            QTest::addRow("%s, settings", s.name) << iniKey() << s.step << ENOSPC << "磁盘已满" << 0;
            QTest::addRow("%s, streamed", s.name) << streamed() << s.step << EDQUOT << "磁盘已满" << 3;
            QTest::addRow("%s, read-only", s.name) << wholeFile() << s.step << EROFS << "只读" << 0;
        }
        QTest::addRow("sync, workbook") << workbook() << SafeWrite::Step::Sync << ENOSPC << "磁盘已满" << 0;
        QTest::addRow("rename, workbook") << workbook() << SafeWrite::Step::Rename << EACCES << "权限" << 0;
    }
    void failedStepKeepsTheOldFile()
    {
        QFETCH(Writer, writer);
        QFETCH(SafeWrite::Step, step);
        QFETCH(int, error);
        QFETCH(QString, told);
        QFETCH(int, passed);
        TestEnv env(false);
        const QString folder = env.path(QStringLiteral("w"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/a.ini");
        QVERIFY(writeBytes(file, OldIni));
        // The streamed write fails after its first chunks went through.
        int writes = 0;
        SafeWrite::setFailureHook([&](SafeWrite::Step s, const QString &) {
            return s == step && (s != SafeWrite::Step::Write || ++writes > passed) ? error : 0;
        });
        QString why;
        QVERIFY(!writer(file, &why));
        QVERIFY2(why.contains(told), qPrintable(why));
        QCOMPARE(readBytes(file), OldIni);
        QCOMPARE(leftOver(folder, {QStringLiteral("a.ini")}), QStringList());
    }

    // What a write makes is owner-only unless it is meant for others, and a
    // file that exists keeps the rights it had.
    void newFilesAreOwnerOnly_data()
    {
        QTest::addColumn<SafeWrite::Access>("access");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("private, new") << SafeWrite::Access::Private << -1 << 0600;
        QTest::newRow("private, was 0644") << SafeWrite::Access::Private << 0644 << 0600;
        QTest::newRow("keep, new") << SafeWrite::Access::KeepPrivate << -1 << 0600;
        QTest::newRow("keep, was 0640") << SafeWrite::Access::KeepPrivate << 0640 << 0640;
    }
    void newFilesAreOwnerOnly()
    {
        QFETCH(SafeWrite::Access, access);
        QFETCH(int, before);
        QFETCH(int, after);
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("f.txt"));
        if (before >= 0) {
            QVERIFY(writeBytes(file, "old"));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(before)) == 0);
        }
        QVERIFY(SafeWrite::writeFile(file, "new", access));
        QCOMPARE(modeOf(file), after);
        QCOMPARE(readBytes(file), QByteArray("new"));
    }

    // A kill in the middle of a write leaves its temporary file; the next
    // start takes those of dead processes away and nothing else.
    void leftoversOfKilledWritesGo()
    {
        TestEnv env(false);
        const QString data = AppPaths::dataDir();
        const QString dead = QStringLiteral("999999");
        const QString mine = QString::number(qint64(::getpid()));
        const QStringList gone = {QStringLiteral("Config.ini.%1.3").arg(dead),
                                  QStringLiteral("Config.ini.%1.7.tmp").arg(dead),
                                  QStringLiteral("Template/A4.fr3.%1.1.tmp").arg(dead),
                                  QStringLiteral("Language/English.ini.%1.2.tmp").arg(dead)};
        const QStringList kept = {QStringLiteral("Config.ini.%1.4.tmp").arg(mine), QStringLiteral("notes.2024.1"),
                                  QStringLiteral("Template/x.fr3.bak")};
        for (const QString &f : gone + kept)
            QVERIFY(touch(data + QLatin1Char('/') + f));
        QCOMPARE(SafeWrite::removeLeftovers(data).size(), gone.size());
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(data + QLatin1Char('/') + f), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFileInfo::exists(data + QLatin1Char('/') + f), qPrintable(f));
    }

    // An empty settings file (what a full disk left in older versions) is
    // kept aside and the user told, not refilled without a word.
    void emptySettingsFileIsSetAside()
    {
        TestEnv env(false);
        const QString cfg = AppPaths::configFile();
        QVERIFY(writeBytes(cfg, QByteArray()));
        const AppPaths::SeedResult r = AppPaths::seedDataDir();
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(r.notice.contains(QStringLiteral("Config.ini")) && r.notice.contains(QStringLiteral("0 字节")),
                 qPrintable(r.notice));
        const QStringList aside = QDir(AppPaths::dataDir()).entryList({QStringLiteral("Config.ini.empty-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(AppPaths::pathInData(aside.first())).size(), 0);
        QVERIFY(QFileInfo(cfg).size() > 0);
        // A file with content is no such case.
        QVERIFY(AppPaths::seedDataDir().notice.isEmpty());
    }

    // Older versions left pictures, template backups and the backup record
    // to the umask; the next start makes them owner-only like the rest.
    void privateFilesAreTightenedAtStart()
    {
        TestEnv env(false);
        const QString data = AppPaths::dataDir();
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Pictures")));
        const QStringList files = {QStringLiteral("Pictures/logo.png"), QStringLiteral("Template/A4.fr3.bak"),
                                   QStringLiteral("AutoBackups.txt")};
        for (const QString &f : files) {
            QVERIFY(touch(data + QLatin1Char('/') + f));
            QVERIFY(::chmod(QFile::encodeName(data + QLatin1Char('/') + f).constData(), 0644) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(data + QStringLiteral("/Pictures")).constData(), 0755) == 0);
        QVERIFY(AppPaths::seedDataDir().ok);
        for (const QString &f : files)
            QCOMPARE(modeOf(data + QLatin1Char('/') + f), 0600);
        QCOMPARE(modeOf(data + QStringLiteral("/Pictures")), 0700);
    }

    // A start on a full disk names the cause, not folder rights.
    void folderProblemNamesAFullDisk()
    {
        SmallDisk disk(128);
        if (!disk.ok())
            QSKIP("mounting a small file system needs root");
        QCOMPARE(SafeWrite::folderProblem(disk.path(QString())), QString());
        QVERIFY(disk.fill());
        QCOMPARE(SafeWrite::folderProblem(disk.path(QString())), QStringLiteral("磁盘已满"));
    }
};

KAIDAN_TEST(TestSafeWrite)
#include "tst_SafeWrite.moc"
