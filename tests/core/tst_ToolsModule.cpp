#include "TestEnv.h"
#include "TestRunner.h"
#include "ToolsModule.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Without its plugin the program keeps working: asking for the module gives
// nothing and one warning naming the part that could not be loaded and why.
// This test program links no module in, so it sees what a program without
// the plugin file (or with a damaged one) sees.
class TestToolsModule : public QObject
{
    Q_OBJECT
private:
    static QString pluginPath() { return Tools::pluginFolders().first() + QLatin1Char('/') + Tools::pluginFileName(); }

private slots:
    void cleanup()
    {
        QFile::remove(pluginPath());
        QDir().rmdir(Tools::pluginFolders().first());
    }

    void failedLoadIsToldAndSurvived_data()
    {
        QTest::addColumn<int>("use");
        QTest::addColumn<QByteArray>("file"); // the plugin file's bytes; empty: no file
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("why");
        QTest::newRow("statistics, no file") << int(Tools::Use::Statistics) << QByteArray()
                                             << QStringLiteral("无法加载统计模块：") << QStringLiteral("找不到");
        QTest::newRow("printing, no file") << int(Tools::Use::Printing) << QByteArray()
                                           << QStringLiteral("无法加载打印模块：") << QStringLiteral("找不到");
        QTest::newRow("spreadsheets, damaged file") << int(Tools::Use::Spreadsheets) << QByteArray("not a library")
                                                    << QStringLiteral("无法加载表格模块：")
                                                    << Tools::pluginFileName();
    }
    void failedLoadIsToldAndSurvived()
    {
        QFETCH(int, use);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QString, why);
        TestEnv env;
        if (!file.isEmpty()) {
            QVERIFY(QDir().mkpath(Tools::pluginFolders().first()));
            QFile f(pluginPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QVERIFY(!Tools::module(static_cast<Tools::Use>(use)));
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY2(env.sink.lastText().startsWith(message), qPrintable(env.sink.lastText()));
        QVERIFY2(env.sink.lastText().contains(why), qPrintable(env.sink.lastText()));
        // Asked again, it tries again (a plugin put back works without a restart).
        QVERIFY(!Tools::module(static_cast<Tools::Use>(use)));
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 2);
    }

    void installedFolderIsBesideTheProgramFolder()
    {
        const QStringList folders = Tools::pluginFolders();
        QCOMPARE(folders.size(), 2);
        QVERIFY2(folders.last().endsWith(QStringLiteral("/kaidan")), qPrintable(folders.last()));
        QVERIFY2(folders.last().contains(QStringLiteral("/lib")), qPrintable(folders.last()));
    }
};

KAIDAN_TEST(TestToolsModule)
#include "tst_ToolsModule.moc"
