/*
 * Exercises IniHelper's reading and writing of settings files. It covers line parsing rules,
 * encodings, integer and bool conversion, failure values, and rewrites that keep unrelated lines.
 * It also covers whole-file replacement while a writer is killed, kept parses that notice changes
 * on disk, and seeding of the data folder. Most tests create a TestEnv, then either write a named
 * file byte for byte through writeBytes or use the default config file from AppPaths. The
 * iniWriter child, started through TestRunner, rewrites a large section in an endless loop so the
 * parent can kill it at random points.
 */
#include "AppPaths.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>
#include <QTest>

using namespace IniHelper;

namespace {
// Writes raw bytes, so a test controls the exact encoding, line ends and byte order mark. A failed
// QVERIFY here returns only from this helper: the failure is recorded, but the calling test runs
// on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Gives an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestIniHelper : public QObject {
    Q_OBJECT
private slots:
    void readCases_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Marker default: a row expecting it shows that the key was not found at all.
        const QString def = QStringLiteral("<def>");
        QTest::newRow("plain") << QByteArray("[Main]\nLastLogin=bob\n") << "Main" << "LastLogin" << "bob";
        QTest::newRow("case-insensitive names") << QByteArray("[mAIN]\nISPORTRAIT=0\n") << "Main" << "isPortrait" << "0";
        // Blanks and tabs around the value are trimmed but inner blanks stay, so 'k =  v w'
        // followed by a tab reads as 'v w'.
        QTest::newRow("blanks around value") << QByteArray("[Main]\nk =  v w \t\n") << "Main" << "k" << "v w";
        // Matching quotes at both ends are removed and the blanks inside them kept; a lone opening
        // quote stays part of the value.
        QTest::newRow("double quotes stripped") << QByteArray("[Main]\nk=\" a b \"\n") << "Main" << "k" << " a b ";
        QTest::newRow("single quotes stripped") << QByteArray("[Main]\nk='x'\n") << "Main" << "k" << "x";
        QTest::newRow("unbalanced quote kept") << QByteArray("[Main]\nk=\"x\n") << "Main" << "k" << "\"x";
        QTest::newRow("first key wins") << QByteArray("[Main]\nk=1\nk=2\n") << "Main" << "k" << "1";
        // Only the first [Main] is searched, in any letter case; the later [main] with k=2 is
        // ignored, so the default comes back.
        QTest::newRow("first section wins") << QByteArray("[Main]\na=1\n[Other]\nk=9\n[main]\nk=2\n") << "Main" << "k" << def;
        QTest::newRow("other section not read") << QByteArray("[Other]\nk=9\n") << "Main" << "k" << def;
        QTest::newRow("comment line") << QByteArray("[Main]\n;k=1\nk=2\n") << "Main" << "k" << "2";
        // Only a semicolon at the start of a line makes a comment, and only the first = splits key
        // from value.
        QTest::newRow("semicolon inside value") << QByteArray("[Main]\nk=a;b=c\n") << "Main" << "k" << "a;b=c";
        // Control bytes, bracket junk, a line with no key and a line with no = are skipped without
        // ending the parse.
        QTest::newRow("garbage lines") << QByteArray("\x01\x02garbage\n[[[\n=novalue\n[Main]\nnoequals\nk=ok\n") << "Main" << "k" << "ok";
        QTest::newRow("CRLF") << QByteArray("[Main]\r\nk=v\r\n") << "Main" << "k" << "v";
        QTest::newRow("chinese UTF-8") << QByteArray("[Main]\nLian1=①存根联\n") << "Main" << "Lian1" << QStringLiteral("①存根联");
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[Main]\nk=送货\n") << "Main" << "k" << QStringLiteral("送货");
        // The value bytes here are in GBK rather than UTF-8, and must still decode to the expected
        // text.
        QTest::newRow("GBK file") << QByteArray("[Main]\nk=\xCB\xCD\xBB\xF5\xB5\xA5\n") << "Main" << "k" << QStringLiteral("送货单");
        QString utf16 = QStringLiteral("[Main]\r\nk=备份\r\n");
        QByteArray le("\xFF\xFE");
        // Appends the string's UTF-16 code units after the FF FE mark, two bytes per unit, in the
        // host's byte order.
        le.append(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
        QTest::newRow("UTF-16LE BOM") << le << "Main" << "k" << QStringLiteral("备份");
        // 3000 characters read back as the first 2047, so a value is capped at that length.
        QTest::newRow("long value cut at 2047") << (QByteArray("[Main]\nk=") + QByteArray(3000, 'x') + "\n") << "Main" << "k" << QString(2047, QLatin1Char('x'));
    }
    void readCases()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("t.ini"));
        writeBytes(file, content);
        QCOMPARE(ReadIniString(section, key, QStringLiteral("<def>"), file), expected);
    }

    void integersAndBools_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("asInt");     // default 7
        QTest::addColumn<bool>("asBool");   // default true
        // Text that is no whole number in int range (abc, empty, 1.5, or 99999999999, beyond 32
        // bits) gives the default 7. A number reads as true unless it is 0; text that is no number
        // leaves the bool at its default.
        QTest::newRow("decimal") << "42" << 42 << true;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        // Both 0x and a leading $ mark hexadecimal: 0x1F gives 31 and $10 gives 16.
        QTest::newRow("hex 0x") << "0x1F" << 31 << true;
        QTest::newRow("hex $") << "$10" << 16 << true;
        QTest::newRow("text") << "abc" << 7 << true;
        QTest::newRow("empty") << "" << 7 << true;
        QTest::newRow("float") << "1.5" << 7 << true;
        QTest::newRow("blanks") << "  12  " << 12 << true;
        QTest::newRow("too big") << "99999999999" << 7 << true;
    }
    void integersAndBools()
    {
        QFETCH(QString, value);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        TestEnv env(false);
        // No file is passed, so this writes the TestEnv's default config file.
        QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("n"), value));
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("n"), 7), asInt);
        QCOMPARE(ReadIniBool(QStringLiteral("Main"), QStringLiteral("n"), true), asBool);
    }

    void boolText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("value");
        // Accepted: -1 and 1 as true, 0 as false, and the words True and FALSE. Empty or yes
        // report failure, and v is then not checked.
        QTest::newRow("-1") << "-1" << true << true;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("FALSE") << "FALSE" << true << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("yes") << "yes" << false << false;
    }
    void boolText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, value);
        bool v = false;
        QCOMPARE(parseBoolText(text, &v), ok);
        if (ok)
            QCOMPARE(v, value);
    }

    void defaultsWithoutFile()
    {
        TestEnv env(false);
        // With the config file gone each read returns its default; the first write creates the
        // file with [Main] at its start.
        QFile::remove(AppPaths::configFile());
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("LastLogin"), QStringLiteral("admin")),
                 QStringLiteral("admin"));
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("WindowState"), 0), 0);
        QCOMPARE(ReadIniBool(QStringLiteral("Main"), QStringLiteral("isPortrait"), true), true);
        QVERIFY(WriteIniBool(QStringLiteral("Main"), QStringLiteral("isPortrait"), false));
        // WriteIniBool stores false as the text 0.
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("isPortrait"), QString()), QStringLiteral("0"));
        QVERIFY(readBytes(AppPaths::configFile()).startsWith("[Main]"));
    }

    void unreadableFileGivesFailureValues()
    {
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("dir.ini"));
        // A folder at the file's path makes every call fail. Reads give the failure values empty,
        // -1 and false instead of the defaults passed in, and writes return false, as a write into
        // folders that do not exist also does.
        QDir().mkpath(file); // a folder where the file should be cannot be read
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("d"), file), QString());
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("k"), 5, file), -1);
        QCOMPARE(ReadIniBool(QStringLiteral("Main"), QStringLiteral("k"), true, file), false);
        QVERIFY(!WriteIniString(QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("v"), file));
        QVERIFY(!WriteIniString(QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("v"),
                                env.path(QStringLiteral("missing/folder/x.ini"))));
    }

    void writeKeepsOtherLines()
    {
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("w.ini"));
        // A comment before any section, CRLF line ends and the blank line between sections must
        // all survive the writes below.
        writeBytes(file, "; my comment\r\n[Main]\r\nA=1\r\nb = 2\r\n\r\n[Other]\r\nc=3\r\n");
        // Section and key match in any letter case. Writing main/B replaces 'b = 2' with 'B=20' in
        // the caller's spelling. A new key goes at the end of its section, before the blank line,
        // and a new section is appended after a blank line. All of it uses the file's CRLF ends.
        QVERIFY(WriteIniString(QStringLiteral("main"), QStringLiteral("B"), QStringLiteral("20"), file));
        QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("new"), QStringLiteral("x"), file));
        QVERIFY(WriteIniString(QStringLiteral("Third"), QStringLiteral("d"), QStringLiteral("4"), file));
        QCOMPARE(readBytes(file), QByteArray("; my comment\r\n[Main]\r\nA=1\r\nB=20\r\nnew=x\r\n\r\n[Other]\r\n"
                                             "c=3\r\n\r\n[Third]\r\nd=4\r\n"));
    }

    // What a write leaves is what the next read finds, straight after the
    // write and after the file is read from disk again, also where a
    // section or key stands twice and only the first counts.
    void readAfterWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("key changed") << QByteArray("[Main]\nk=1\n") << "Main" << "k";
        QTest::newRow("key added to a section") << QByteArray("[Main]\na=1\n[Other]\nk=9\n") << "main" << "K";
        QTest::newRow("section added") << QByteArray("[Other]\nk=9\n") << "Main" << "k";
        QTest::newRow("key twice") << QByteArray("[Main]\nk=1\nk=2\n") << "Main" << "k";
        QTest::newRow("section twice, key in the second") << QByteArray("[Main]\na=1\n[Other]\nx=0\n[MAIN]\nk=2\n")
                                                           << "Main" << "k";
    }
    void readAfterWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("twice.ini"));
        writeBytes(file, before);
        // Key a is found only where the file starts with [Main] and a=1, which confirms that the
        // first matching section is the one read. This read also parses the file before the write,
        // so the next read shows whether the write updated what was kept.
        QCOMPARE(ReadIniString(section, QStringLiteral("a"), QStringLiteral("<none>"), file),
                 before.contains("[Main]\na=1") ? QStringLiteral("1") : QStringLiteral("<none>"));
        QVERIFY(WriteIniString(section, key, QStringLiteral("新值"), file));
        QCOMPARE(ReadIniString(section, key, QString(), file), QStringLiteral("新值"));
        // KeyExists must agree with what the read just found.
        QVERIFY(KeyExists(section, key, file));
        // The same bytes written anew by another program: read from disk.
        const QByteArray written = readBytes(file);
        // Removing and writing the bytes again makes a new file at the same path, so this read
        // cannot be answered from the earlier parse alone.
        QFile::remove(file);
        writeBytes(file, written);
        QCOMPARE(ReadIniString(section, key, QString(), file), QStringLiteral("新值"));
    }

    void roundTrips_data()
    {
        // Values with leading or trailing blanks, quotes, = and ;, 2000 characters, or nothing at
        // all must read back exactly. Whatever the writer does with blanks and quotes, the reader
        // must undo it.
        QTest::addColumn<QString>("value");
        QTest::newRow("leading blanks") << QStringLiteral("   indented");
        QTest::newRow("trailing blanks") << QStringLiteral("x  ");
        QTest::newRow("quoted") << QStringLiteral("\"quoted\"");
        QTest::newRow("single quoted") << QStringLiteral("'q'");
        QTest::newRow("equals and semicolon") << QStringLiteral("a=b;c");
        QTest::newRow("injection text") << QStringLiteral("'; drop table tb_User; --");
        QTest::newRow("chinese") << QStringLiteral("D:\\砚溪开单宝畅行版（备份目录）");
        // 2000 is under the 2047 read cap, so no cut is expected.
        QTest::newRow("2000 chars") << QString(2000, QChar(0x4E2D));
        QTest::newRow("empty") << QString();
    }
    void roundTrips()
    {
        QFETCH(QString, value);
        TestEnv env(false);
        QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("v"), value));
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("v"), QStringLiteral("<def>")), value);
    }

    void refusesLineBreaks()
    {
        TestEnv env(false);
        const QByteArray before = readBytes(AppPaths::configFile());
        // A line break in the value, or = in the key, would make a line that reads back
        // differently. Both writes are refused and the file's bytes stay the same.
        QVERIFY(!WriteIniString(QStringLiteral("Main"), QStringLiteral("v"), QStringLiteral("a\nb")));
        QVERIFY(!WriteIniString(QStringLiteral("Main"), QStringLiteral("k=x"), QStringLiteral("a")));
        QCOMPARE(readBytes(AppPaths::configFile()), before);
    }

    void gbkFileStaysReadableAfterWrite()
    {
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("gbk.ini"));
        // The existing value is in a non-UTF-8 encoding; after another key is written it must
        // still decode to the expected text.
        writeBytes(file, "[Main]\r\nLian1=\xB4\xE6\xB8\xF9\r\n");
        QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("1"), file));
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("Lian1"), QString(), file), QStringLiteral("存根"));
    }

    void interruptedWriteLeavesOldFile()
    {
        // A writer killed at random moments must leave either the old or the
        // new file, complete: never a half-written one.
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("a.ini"));
        QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("start"), file));
        // Eight rounds kill the child after 40, 77, 114 and so on up to 299 ms, so the kill lands
        // at different points of its write loop.
        for (int round = 0; round < 8; ++round) {
            std::unique_ptr<QProcess> p(TestRunner::startChild("iniWriter", {file}));
            QVERIFY(p->waitForStarted());
            QTest::qWait(40 + 37 * round);
            p->kill();
            p->waitForFinished();
            // The file must be either the first write exactly, with LF line ends, or a complete
            // large section ending in end=1. Anything else is a torn write.
            const QString text = QString::fromUtf8(readBytes(file));
            QVERIFY2(text.startsWith(QLatin1String("[Main]\n")), qPrintable(text.left(40)));
            QVERIFY2(text.endsWith(QLatin1String("end=1\n")) || text == QLatin1String("[Main]\nk=start\n"),
                     qPrintable(text.right(40)));
        }
    }

    void relaxedWriteKeepsFileWhole()
    {
        TestEnv env(false);
        const QString cfg = AppPaths::configFile();
        // Permissions are taken before the loop so the end can check that the relaxed writes kept
        // them.
        const QFileDevice::Permissions before = QFile::permissions(cfg);
        for (int i = 0; i < 20; ++i)
            QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"), QString::number(i), ConfigName,
                                   Durability::Relaxed));
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"), QString()), QStringLiteral("19"));
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("Lian1"), QString()), QStringLiteral("①存根联"));
        QCOMPARE(QFile::permissions(cfg), before);
        QCOMPARE(QDir(AppPaths::dataDir()).entryList({QStringLiteral("Config.ini.*")}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // Files are kept parsed between reads, but never past a change on disk:
    // a write here, a file put in the old one's place, a file rewritten where
    // it is (at once, to the same size), or a file taken away.
    void changesOnDiskAreRead_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("written here") << 0;
        QTest::newRow("rewritten in place, same size") << 1;
        QTest::newRow("replaced by another file") << 2;
        QTest::newRow("removed") << 3;
    }
    void changesOnDiskAreRead()
    {
        QFETCH(int, change);
        TestEnv env(false);
        const QString file = env.path(QStringLiteral("c.ini"));
        const QString main = QStringLiteral("Main"), key = QStringLiteral("k"), none = QStringLiteral("<none>");
        writeBytes(file, "[Main]\nk=one\n");
        QCOMPARE(ReadIniString(main, key, none, file), QStringLiteral("one"));
        // A second read of an unchanged file must give the same value from the kept parse.
        QCOMPARE(ReadIniString(main, key, none, file), QStringLiteral("one"));
        switch (change) {
        case 0:
            QVERIFY(WriteIniString(main, key, QStringLiteral("two"), file));
            break;
        case 1:
            // one and two have the same length, and the rewrite comes at once, so the file keeps
            // its size and may keep a close modification time; the read must still see the change.
            writeBytes(file, "[Main]\nk=two\n");
            break;
        case 2: {
            const QString other = env.path(QStringLiteral("d.ini"));
            writeBytes(other, "[Main]\nk=two\n");
            // Remove then rename puts a different file at the same path.
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(other, file));
            break;
        }
        default:
            QVERIFY(QFile::remove(file));
        }
        // Case 3 expects the default, so a removed file must not be answered from the earlier
        // parse.
        QCOMPARE(ReadIniString(main, key, none, file), change == 3 ? none : QStringLiteral("two"));
    }

    void seedAddsMissingKeysOnly()
    {
        TestEnv env(false);
        // Seeding adds keys missing from the shipped settings but keeps a value the user already
        // has.
        writeBytes(AppPaths::configFile(), "[Main]\nLastLogin=zhang\n");
        QVERIFY(AppPaths::seedDataDir().ok);
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("LastLogin"), QString()), QStringLiteral("zhang"));
        QVERIFY(KeyExists(QStringLiteral("Main"), QStringLiteral("DeliveryNOPreDate")));
        QVERIFY(KeyExists(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath")));
        // Lian2 was not in the file, so it was added with its shipped value.
        QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("Lian2"), QString()), QStringLiteral("②客户联"));
    }

    // A language file from an older folder lacks the texts added since; it
    // gets them from the shipped file, and the user's own wording stays.
    void seedTopsUpLanguageFiles()
    {
        TestEnv env(false);
        const QString english = AppPaths::languageDir() + QStringLiteral("/English.ini");
        QDir().mkpath(AppPaths::languageDir());
        // The user's wording for one text; seeding must add 关于 and the other texts without
        // replacing it.
        writeBytes(english, "[Translations]\n保存=Keep it\n");
        QVERIFY(AppPaths::seedDataDir().ok);
        const QString t = QStringLiteral("Translations");
        QCOMPARE(ReadIniString(t, QStringLiteral("保存"), QString(), english), QStringLiteral("Keep it"));
        QCOMPARE(ReadIniString(t, QStringLiteral("关于"), QString(), english), QStringLiteral("About"));
        const QByteArray once = readBytes(english);
        // A second seeding with nothing missing must leave the file's bytes as they were.
        QVERIFY(AppPaths::seedDataDir().ok); // nothing more to add: the file stays as it is
        QCOMPARE(readBytes(english), once);
    }
};

KAIDAN_TEST(TestIniHelper)

// Rewrites a settings file with a large section, over and over, until killed.
static int iniWriterChild()
{
    // The target file is the first argument after the program name.
    const QString file = QCoreApplication::arguments().value(1);
    QList<QPair<QString, QString>> values;
    // 3000 keys of 60 characters each make every write long enough for a kill to land inside it.
    // The final end=1 marks a write that completed.
    for (int i = 0; i < 3000; ++i)
        values.append({QStringLiteral("key%1").arg(i), QString(60, QChar(0x4E2D + i % 50))});
    values.append({QStringLiteral("end"), QStringLiteral("1")});
    for (int n = 0;; ++n) {
        // Changing key0 each round makes every write differ from the last.
        values[0].second = QString::number(n);
        // All pairs go in one call, which the parent test expects to reach the disk as a whole or
        // not at all.
        WriteIniStrings(QStringLiteral("Main"), values, file);
    }
}
KAIDAN_TEST_CHILD(iniWriter, iniWriterChild)
#include "tst_IniHelper.moc"
