/*
 * Checks that date and date-time editors set up through DateForms show the current language's
 * short date with zero-padded fields. It also checks that a languageChanged broadcast sent after
 * the editors exist reformats them. The global current language is switched for the test and then
 * put back.
 */
#include "DateForms.h"
#include "GlobalHelper.h"
#include "LanguageNotifier.h"
#include "TestRunner.h"

#include <QDateEdit>
#include <QTest>

class TestDateForms : public QObject
{
    Q_OBJECT
private slots:
    // The editors read as the language's own short date, with the fields
    // padded so every date has one width.
    void editorsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zh") << QStringLiteral("简体中文") << QStringLiteral("2026/03/05");
        QTest::newRow("zh_TW") << QStringLiteral("繁體中文") << QStringLiteral("2026/03/05");
        QTest::newRow("en") << QStringLiteral("English") << QStringLiteral("03/05/2026");
    }
    void editorsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        const QString before = GlobalHelper::CurrentLanguage;
        // The editors are built under Simplified Chinese, so in the English row the form must
        // change from year-first to month-first after the signal.
        GlobalHelper::CurrentLanguage = QStringLiteral("简体中文");
        QDateEdit d(QDate(2026, 3, 5));
        DateForms::setEditorForm(&d, DateForms::Kind::Date);
        QDateTimeEdit dt(QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)));
        DateForms::setEditorForm(&dt, DateForms::Kind::DateTime);
        // A language switch reaches editors already built.
        emit LanguageNotifier::instance()->languageChanged(language);
        QCOMPARE(d.text(), shown);
        // The date-time form drops the seconds: 14:03:09 is expected to read 14:03 after the
        // language's date.
        QCOMPARE(dt.text(), shown + QStringLiteral(" 14:03"));
        GlobalHelper::CurrentLanguage = before;
    }
};

KAIDAN_TEST(TestDateForms)
#include "tst_DateForms.moc"
