/*
 * Checks the delivery-number helpers from outside. Each row of a table writes a prefix, a date
 * switch and a counter into the settings through writeNumbering, under a chosen clock. The row is
 * then run through MakeDeliveryNO, GetDeliveryNOBeginNum and IncDeliveryNOBeginNum, and the
 * composed number and the advanced counter are compared with the row. Further tables feed
 * NextCounterText and the CheckPrefixText/CheckCounterText validators directly. Two more tests
 * look at WriteDeliveryNOSettings and at writes that are refused or cannot reach the file. Tests
 * that touch the settings build their own TestEnv first.
 */
#include "AppPaths.h"
#include "DeliveryNumber.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "NumberingFixture.h"

using namespace GlobalHelper;

namespace
{
using NumberingFixture::Missing;
using NumberingFixture::writeNumbering;
} // namespace

// Qt test object: each private slot is a test case, and each slot ending in _data supplies the
// rows of the slot named without that suffix.
class TestDeliveryNumber : public QObject
{
    Q_OBJECT
private slots:
    // (prefix, date switch, counter, today) → number, and the counter after
    // one advance ("<unchanged>" when it cannot advance).
    // clang-format off
    void numbering_data()
    {
        QTest::addColumn<QString>("prefix");
        // The raw stored text of the date switch. In the rows, -1, True and a nonzero number such
        // as 2 turn the date part on; 0, false in any letter case, garbage such as yes, and a
        // missing key leave it off.
        QTest::addColumn<QString>("preDate");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("next");
        const QDate aug25(2016, 8, 25);
        // Sentinel compared by text in numbering() to mark rows whose counter must refuse to
        // advance.
        const QString unchanged = QStringLiteral("<unchanged>");
        // Worked example: prefix A, then the pinned day as yymmdd, then the counter as stored,
        // giving A + 160825 + 0000001; one advance gives 0000002.
        QTest::newRow("prefix and date") << "A" << "-1" << "0000001" << aug25 << "A1608250000001" << "0000002";
        QTest::newRow("prefix only") << "A" << "0" << "0000001" << aug25 << "A0000001" << "0000002";
        QTest::newRow("date only") << "" << "-1" << "0000001" << aug25 << "1608250000001" << "0000002";
        QTest::newRow("counter only") << "" << "0" << "0000001" << aug25 << "0000001" << "0000002";
        QTest::newRow("new year") << "SH" << "True" << "0000001" << QDate(2017, 1, 1) << "SH1701010000001"
                                  << "0000002";
        // Advancing keeps the counter's width with its leading zeros, so 0099 becomes 0100 and not
        // 100.
        QTest::newRow("0099 carries") << "" << "0" << "0099" << aug25 << "0099" << "0100";
        QTest::newRow("0000099") << "" << "0" << "0000099" << aug25 << "0000099" << "0000100";
        QTest::newRow("09") << "" << "0" << "09" << aug25 << "09" << "10";
        // Only when every digit is 9 does the counter grow by one digit, 9999 to 10000.
        QTest::newRow("9999 grows") << "" << "0" << "9999" << aug25 << "9999" << "10000";
        QTest::newRow("999 grows") << "" << "0" << "999" << aug25 << "999" << "1000";
        QTest::newRow("7") << "" << "0" << "7" << aug25 << "7" << "8";
        // Counters past the 32- and 64-bit limits still advance by one, so the increment cannot
        // rest on a fixed-size integer.
        QTest::newRow("beyond 32 bits") << "" << "0" << "2147483647" << aug25 << "2147483647" << "2147483648";
        QTest::newRow("beyond 64 bits") << "" << "0" << "99999999999999999999" << aug25 << "99999999999999999999"
                                        << "100000000000000000000";
        QTest::newRow("chinese prefix") << "送" << "false" << "01" << aug25 << "送01" << "02";
        QTest::newRow("date switch missing") << "A" << Missing << "0000042" << aug25 << "A0000042" << "0000043";
        QTest::newRow("date switch garbage") << "A" << "yes" << "0000042" << aug25 << "A0000042" << "0000043";
        QTest::newRow("date switch any number") << "A" << "2" << "1" << aug25 << "A1608251" << "2";
        QTest::newRow("date switch FALSE") << "A" << "FALSE" << "1" << aug25 << "A1" << "2";
        // With an empty counter the number is the prefix alone, and the advance is refused.
        QTest::newRow("empty counter") << "A" << "0" << "" << aug25 << "A" << unchanged;
        // With a missing counter and the date on, the number is prefix plus date; the advance
        // fails and must not create the key.
        QTest::newRow("counter missing") << "A" << "-1" << Missing << aug25 << "A160825" << unchanged;
        // Letters or a sign in the counter still compose into the number as typed, but the counter
        // cannot be advanced.
        QTest::newRow("counter with letters") << "A" << "0" << "12a" << aug25 << "A12a" << unchanged;
        QTest::newRow("counter with sign") << "A" << "0" << "-5" << aug25 << "A-5" << unchanged;
    }
    // clang-format on
    void numbering()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, preDate);
        QFETCH(QString, counter);
        QFETCH(QDate, today);
        QFETCH(QString, number);
        QFETCH(QString, next);
        // The clock is set to the last second of the row's day, so a date part read from it must
        // still be that day.
        TestEnv env(false, QDateTime(today, QTime(23, 59, 59)));
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Missing as a value leaves that key out of the settings, which the later reads and
        // KeyExists check depend on.
        writeNumbering(prefix, preDate, counter);

        QCOMPARE(MakeDeliveryNO(), number);
        // A missing counter key reads back as an empty string.
        QCOMPARE(GetDeliveryNOBeginNum(), counter == Missing ? QString() : counter);
        const bool advances = next != QLatin1String("<unchanged>");
        // IncDeliveryNOBeginNum reports whether it advanced; the row's next column decides what is
        // expected.
        QCOMPARE(IncDeliveryNOBeginNum(), advances);
        // On refusal nothing may change: the same number is composed, and a missing key stays
        // missing.
        if (!advances) {
            QCOMPARE(MakeDeliveryNO(), number);
            QCOMPARE(IniHelper::KeyExists(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum")),
                     counter != Missing);
            return;
        }
        QCOMPARE(GetDeliveryNOBeginNum(), next);
        // What the store composes for a counter it picked itself matches.
        const DeliveryNOSettings s = ReadDeliveryNOSettings();
        // The store's own composition, from the settings and the counter after counter, must match
        // what MakeDeliveryNO builds from the advanced setting; NextCounterText is dereferenced
        // only on rows known to advance.
        QCOMPARE(ComposeDeliveryNO(s, *NextCounterText(counter), today), MakeDeliveryNO());
        QVERIFY(MakeDeliveryNO().endsWith(next));
    }

    // clang-format off
    void nextCounterRefusesNonDigits_data()
    {
        QTest::addColumn<QString>("counter");
        // NextCounterText accepts ASCII 0-9 only: empty text, blanks anywhere, full-width digits,
        // a decimal point and a plus sign all give no value.
        QTest::newRow("empty") << "";
        QTest::newRow("blank inside") << "1 2";
        QTest::newRow("leading blank") << " 1";
        QTest::newRow("full-width digits") << QStringLiteral("０１");
        QTest::newRow("decimal") << "1.5";
        QTest::newRow("plus") << "+1";
    }
    // clang-format on
    void nextCounterRefusesNonDigits()
    {
        QFETCH(QString, counter);
        QVERIFY(!NextCounterText(counter).has_value());
    }

    // clang-format off
    void checks_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << "A" << "0000001" << "";
        QTest::newRow("no prefix") << "" << "0" << "";
        QTest::newRow("dash and chinese") << QStringLiteral("SH-送") << "1" << "";
        // The prefix limit is 20 characters: 20 X pass, and 21 give the length message.
        QTest::newRow("longest prefix") << QString(20, QLatin1Char('X')) << "1" << "";
        QTest::newRow("prefix too long") << QString(21, QLatin1Char('X')) << "1" << "提示: 前缀最多 20 个字符！";
        const QString blank = QStringLiteral("提示: 前缀不能包含空白！");
        QTest::newRow("blank in prefix") << "A B" << "1" << blank;
        // The ideographic space U+3000 and a tab count as blanks just as an ASCII space does.
        QTest::newRow("ideographic blank") << QStringLiteral("A\u3000") << "1" << blank;
        QTest::newRow("tab in prefix") << "A\tB" << "1" << blank;
        QTest::newRow("brackets") << "[A]" << "1" << QStringLiteral("提示: 前缀不能包含字符“[”！");
        QTest::newRow("quote") << "A\"" << "1" << QStringLiteral("提示: 前缀不能包含字符“\"”！");
        QTest::newRow("slash") << "A/B" << "1" << QStringLiteral("提示: 前缀不能包含字符“/”！");
        QTest::newRow("control character") << "A\x01" << "1" << QStringLiteral("提示: 前缀含有不可见的控制字符！");
        QTest::newRow("empty counter") << "A" << "" << "提示: 起始数不能为空！";
        QTest::newRow("letters in counter") << "A" << "12ab" << "提示: 起始数只能由数字 0-9 组成！";
    }
    // clang-format on
    void checks()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, counter);
        QFETCH(QString, message);
        // The prefix is checked first and the counter only when the prefix passes; an empty
        // message means both are accepted.
        QString got = CheckPrefixText(prefix);
        if (got.isEmpty())
            got = CheckCounterText(counter);
        QCOMPARE(got, message);
    }

    void settingsWrittenTogether()
    {
        TestEnv env(false);
        // Fields are prefix, date switch and counter; a true date switch is stored as the text -1.
        QVERIFY(WriteDeliveryNOSettings({QStringLiteral("B"), true, QStringLiteral("0010")}));
        const QString file = AppPaths::configFile();
        // The default ? shows a missing key, which would fail the compare.
        QCOMPARE(IniHelper::ReadIniString("Main", "DeliveryNOPreCustom", "?", file), QStringLiteral("B"));
        QCOMPARE(IniHelper::ReadIniString("Main", "DeliveryNOPreDate", "?", file), QStringLiteral("-1"));
        QCOMPARE(IniHelper::ReadIniString("Main", "DeliveryNOBeginNum", "?", file), QStringLiteral("0010"));
        // Other keys survive the rewrite.
        QCOMPARE(IniHelper::ReadIniString("Main", "Lian1", "?", file), QStringLiteral("①存根联"));
    }

    void failedWriteLeavesCounter()
    {
        TestEnv env(false);
        writeNumbering(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("0005"));
        // Counter text with a letter is refused by the setter, and the stored 0005 stays.
        QVERIFY(!SetDeliveryNOBeginNum(QStringLiteral("12x")));
        QCOMPARE(GetDeliveryNOBeginNum(), QStringLiteral("0005"));
        // A folder in place of the settings file cannot be rewritten.
        QVERIFY(QFile::remove(AppPaths::configFile()));
        QVERIFY(QDir().mkdir(AppPaths::configFile()));
        // Both the counter advance and the full settings write report failure here.
        QVERIFY(!IncDeliveryNOBeginNum());
        QVERIFY(!WriteDeliveryNOSettings({QString(), false, QStringLiteral("1")}));
    }
};

KAIDAN_TEST(TestDeliveryNumber)
#include "tst_DeliveryNumber.moc"
