/*
 * Checks two things an installed build depends on. The first is when AppPaths picks a portable
 * Data folder beside the executable. The second is whether QtTranslations loads Qt's own
 * catalogue, so that standard dialog buttons follow the language chosen in the program. cleanup
 * clears the search path and installs English after each test, so no test inherits another's
 * translator.
 */
#include "AppPaths.h"
#include "LanguageHelper.h"
#include "QtTranslations.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// What an installed program relies on: where its data goes, and Qt's own
// dialogs speaking the user's language.
class TestInstall : public QObject
{
    Q_OBJECT
private:
    // Builds a fresh message box on each call, so the Yes text reflects whatever translator is
    // installed at that moment.
    static QString yesText()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("？"),
                        QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    }

private slots:
    void cleanup()
    {
        QtTranslations::setSearchPath(QString());
        QtTranslations::install(QStringLiteral("English"));
    }

    void portableFolder_data()
    {
        QTest::addColumn<QString>("exeDir");
        QTest::addColumn<bool>("makeData");
        QTest::addColumn<bool>("portable");
        // An empty exeDir means a new temporary folder. Only a Data subfolder beside the program
        // makes it portable; the two system bin folders, without Data, are not.
        QTest::newRow("beside a program with Data/") << QString() << true << true;
        QTest::newRow("no Data/ beside it") << QString() << false << false;
        QTest::newRow("installed in /usr/bin") << "/usr/bin" << false << false;
        QTest::newRow("installed in /usr/local/bin") << "/usr/local/bin" << false << false;
    }
    void portableFolder()
    {
        QFETCH(QString, exeDir);
        QFETCH(bool, makeData);
        QFETCH(bool, portable);
        QTemporaryDir tmp;
        if (exeDir.isEmpty())
            exeDir = tmp.path();
        if (makeData)
            QVERIFY(QDir(exeDir).mkpath(QStringLiteral("Data")));
        const QString got = AppPaths::portableDataDir(exeDir);
        QCOMPARE(got.isEmpty(), !portable);
        if (portable)
            QCOMPARE(got, QDir(exeDir).absoluteFilePath(QStringLiteral("Data")));
    }

    // The standard buttons of message boxes (and Qt's file and print
    // dialogs) follow the language chosen in the program.
    void qtDialogsInChinese()
    {
        const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
        // Skips rather than fails when Qt's Chinese catalogue is absent, since there is then
        // nothing to check.
        if (!QFile::exists(qm))
            QSKIP("Qt's Chinese catalogue (qt6-translations-l10n) is not installed");
        QVERIFY(QtTranslations::install(LanguageHelper::DefaultLanguage));
        QVERIFY2(yesText().contains(QStringLiteral("是")), qPrintable(yesText()));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));

        // Switching to English takes Qt's catalogue away again.
        QVERIFY(!QtTranslations::install(QStringLiteral("English")));
        QCOMPARE(yesText(), QStringLiteral("&Yes"));
    }

    void missingCatalogueIsNoError()
    {
        QTemporaryDir empty;
        // An empty folder as the search path: install reports false and the dialogs stay in
        // English.
        QtTranslations::setSearchPath(empty.path());
        QVERIFY(!QtTranslations::install(LanguageHelper::DefaultLanguage));
        QCOMPARE(yesText(), QStringLiteral("&Yes"));
    }
};

KAIDAN_TEST(TestInstall)
#include "tst_Install.moc"
