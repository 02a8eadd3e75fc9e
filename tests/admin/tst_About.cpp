/*
 * Qt tests of the about window and the help guide. The about test replaces the desktop opener with
 * a function that records each URL and returns the case's answer. cleanup puts the opener and the
 * current language back after every test, since both are shared state the tests change.
 */
#include "AppPaths.h"
#include "DesktopOpen.h"
#include "GlobalHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmAbout.h"
#include "ufrmHelp.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using MessageSink::Kind;

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        DesktopOpen::setOpener({});
        GlobalHelper::CurrentLanguage = QStringLiteral("简体中文");
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Below 1024 the count is shown in bytes. 12800 / 1024 = 12.5 gives one decimal in KB, and
        // 3565158 / 1048576 ≈ 3.40 gives two decimals in MB.
        QTest::newRow("bytes") << qint64(512) << "512 B";
        QTest::newRow("kilobytes") << qint64(12800) << "12.5 KB";
        QTest::newRow("megabytes") << qint64(3565158) << "3.40 MB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TfrmAbout::sizeText(bytes), text);
    }

    // The window names the data folder and the database with its size, and
    // its button hands the data folder to the file manager, or says it could not.
    void showsWhereTheDataLives_data()
    {
        QTest::addColumn<bool>("desktopWorks");
        QTest::newRow("file manager opens") << true;
        QTest::newRow("no file manager") << false;
    }
    void showsWhereTheDataLives()
    {
        QFETCH(bool, desktopWorks);
        TestEnv env;
        QList<QUrl> asked;
        DesktopOpen::setOpener([&](const QUrl &url) {
            asked << url;
            return desktopWorks;
        });
        TfrmAbout w;
        w.show();
        const QString dataDir = QDir::toNativeSeparators(AppPaths::dataDir());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblDataDirValue"))->text(), dataDir);
        const QString db = w.findChild<QLabel *>(QStringLiteral("lblDatabaseValue"))->text();
        // The database label holds the path followed by a size, and the size of the test database
        // reads in KB.
        QVERIFY2(db.startsWith(QDir::toNativeSeparators(AppPaths::databaseFile())) && db.contains(QStringLiteral("KB")),
                 qPrintable(db));
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("lblVersionValue"))->text().isEmpty());
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnOpenDataFolder")), Qt::LeftButton);
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(AppPaths::dataDir())});
        // A failed open yields exactly one warning, and that warning names the folder so the user
        // can find it by hand.
        QCOMPARE(env.sink.count(Kind::Warning), desktopWorks ? 0 : 1);
        if (!desktopWorks)
            QVERIFY(env.sink.lastText().contains(dataDir));
    }

    // The guide is in the language in use and names the keys.
    void guideFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Chinese") << "简体中文"
                                 << "常用按键";
        QTest::newRow("English") << "English"
                                 << "Keys";
    }
    void guideFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        TestEnv env(false);
        // The language is set before the help window is made, so the guide text is checked as
        // built in that language.
        GlobalHelper::CurrentLanguage = language;
        TfrmHelp help;
        const QString text = help.findChild<QTextBrowser *>(QStringLiteral("txtGuide"))->toPlainText();
        QVERIFY(text.contains(heading));
        // The key names and the setting name appear unchanged in both languages.
        for (const char *key : {"Ctrl+S", "Ctrl+P", "Ctrl+Q", "AutoBackupKeep"})
            QVERIFY2(text.contains(QLatin1String(key)), key);
    }
};

KAIDAN_TEST(TestAbout)
#include "tst_About.moc"
