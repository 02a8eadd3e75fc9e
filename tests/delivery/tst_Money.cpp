/*
 * Checks how money values are read, rounded and written out. Strict parsing and the more lenient
 * parsing of typed input are both covered, with halves rounded away from zero on the written
 * decimal. Amounts are also checked as Chinese capital words in two styles and as nine digit
 * columns, and line quantities times prices are summed while the first problem is reported. Each
 * `_data` slot builds named rows, and the slot of the same name fetches every row and checks one
 * parsed `Money` against them. The settings tests start from a fresh `TestEnv` and write the
 * config file or key before they read `CapitalStyleSetting`.
 */
#include "AppPaths.h"
#include "IniHelper.h"
#include "Money.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QFile>
#include <QTest>

using namespace GlobalHelper;

namespace
{
// "5,4,3,2,1,￥,,," → the nine digit columns.
QStringList columns(const QString &s)
{
    // Empty parts are kept because they are not skipped, so "0,0,5,￥,,,,," still yields nine cells
    // and can be compared whole against `MoneyDigitColumns`.
    return s.split(QLatin1Char(','));
}

// Turns each "quantity|price" cell into a `LineText` of quantity then price. `value()` yields an
// empty string for a missing part, so "|" gives two empty fields and a cell without '|' gives an
// empty price.
QList<LineText> lines(const QStringList &cells)
{
    QList<LineText> out;
    for (const QString &c : cells) {
        const QStringList qp = c.split(QLatin1Char('|'));
        out.append({qp.value(0), qp.value(1)});
    }
    return out;
}
} // namespace

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    // One row per amount: typed text → two-decimal text → words in both
    // forms → Money1..Money9.
    // clang-format off
    void amountTable_data()
    {
        // The digits column holds the nine expected cells as one comma-joined string, expanded by
        // `columns()` when the row is checked.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("placeWords");
        QTest::addColumn<QString>("financialWords");
        QTest::addColumn<QString>("digits");
        // The literals hold Chinese text as UTF-8 bytes, so every cell is decoded with `fromUtf8`
        // before it goes into the row.
        auto row = [](const char *name, const char *in, const char *text, const char *place, const char *fin,
                      const char *digits) {
            QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(text) << QString::fromUtf8(place)
                                << QString::fromUtf8(fin) << QString::fromUtf8(digits);
        };
        // The reference examples.
        row("0", "0", "0.00", "零元零角零分", "零元整", "0,0,0,￥,,,,,");
        // The place-by-place form names every unit down to 分, writing 零 for each zero. The
        // financial form drops leading zero units and writes only 伍分, with no 整 because 分 is not
        // zero. The columns still carry a zero yuan digit before ￥.
        row("0.05", "0.05", "0.05", "零元零角伍分", "伍分", "5,0,0,￥,,,,,");
        // 0.125 to 0.13: the third decimal is exactly half, so it rounds away from zero.
        row("0.125 half away", "0.125", "0.13", "零元壹角叁分", "壹角叁分", "3,1,0,￥,,,,,");
        // In the financial form the zero yuan digit after 拾 vanishes, and 整 closes the words
        // because 分 is zero.
        row("10.5", "10.5", "10.50", "壹拾零元伍角零分", "壹拾元伍角整", "0,5,0,1,￥,,,,");
        row("100", "100", "100.00", "壹佰零拾零元零角零分", "壹佰元整", "0,0,0,0,1,￥,,,");
        row("123.45", "123.45", "123.45", "壹佰贰拾叁元肆角伍分", "壹佰贰拾叁元肆角伍分", "5,4,3,2,1,￥,,,");
        // Nine digits (seven whole, two decimal) fill all nine columns, so no cell is left for ￥.
        row("1234567.89", "1234567.89", "1234567.89", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分",
            "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分", "9,8,7,6,5,4,3,2,1");
        // The minus sign takes its own column between the highest digit and ￥.
        row("-12.5", "-12.5", "-12.50", "负壹拾贰元伍角零分", "负壹拾贰元伍角整", "0,5,2,1,-,￥,,,");
        // Twelve digits: the nine columns keep only the lowest nine, all zeros, and the leading 2
        // gets no column. The place-by-place words write 十 at the ten-亿 place, where the financial
        // words write 拾.
        row("2000000000 place 9 is 十", "2000000000", "2000000000.00",
            "贰十零亿零仟零佰零拾零万零仟零佰零拾零元零角零分", "贰拾亿元整", "0,0,0,0,0,0,0,0,0");
        row("5.00", "5", "5.00", "伍元零角零分", "伍元整", "0,0,5,￥,,,,,");
        row("1234567.00 no room for ￥", "1234567", "1234567.00", "壹佰贰拾叁万肆仟伍佰陆拾柒元零角零分",
            "壹佰贰拾叁万肆仟伍佰陆拾柒元整", "0,0,7,6,5,4,3,2,1");
        // Ten digits for nine columns: the leading 1 is dropped and the columns start from its
        // second digit.
        row("12345678.90 ten-million digit dropped", "12345678.9", "12345678.90",
            "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角零分", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角整", "0,9,8,7,6,5,4,3,2");
        // Negative with a zero yuan: the financial form keeps the sign and drops 零元, giving 负伍角整.
        row("-0.5", "-0.5", "-0.50", "负零元伍角零分", "负伍角整", "0,5,0,-,￥,,,,");
        // Zeros in the middle and at the ends.
        row("1001.01", "1001.01", "1001.01", "壹仟零佰零拾壹元零角壹分", "壹仟零壹元零壹分", "1,0,1,0,0,1,￥,,");
        // The zeros ending the 万 section and the yuan units are left out entirely, so the words
        // read 壹拾万元壹角整.
        row("100000.10", "100000.10", "100000.10", "壹拾零万零仟零佰零拾零元壹角零分", "壹拾万元壹角整",
            "0,1,0,0,0,0,0,1,￥");
        row("10.00", "10.00", "10.00", "壹拾零元零角零分", "壹拾元整", "0,0,0,1,￥,,,,");
        row("0.05", "0.05", "0.05", "零元零角伍分", "伍分", "5,0,0,￥,,,,,");
        row("207.00", "207.00", "207.00", "贰佰零拾柒元零角零分", "贰佰零柒元整", "0,0,7,0,2,￥,,,");
        // The zero thousands digit under 万 becomes a single 零 before 捌佰.
        row("10876.25", "10876.25", "10876.25", "壹万零仟捌佰柒拾陆元贰角伍分", "壹万零捌佰柒拾陆元贰角伍分",
            "5,2,6,7,8,0,1,￥,");
        // A whole 亿 amount with only 分 reads 壹拾亿元零壹分: zero 角 between 元 and 分 is marked by 零.
        row("1000000000.01", "1000000000.01", "1000000000.01",
            "壹十零亿零仟零佰零拾零万零仟零佰零拾零元零角壹分", "壹拾亿元零壹分", "1,0,0,0,0,0,0,0,0");
        row("10001", "10001", "10001.00", "壹万零仟零佰零拾壹元零角零分", "壹万零壹元整", "0,0,1,0,0,0,1,￥,");
        row("1000.05", "1000.05", "1000.05", "壹仟零佰零拾零元零角伍分", "壹仟元零伍分", "5,0,0,0,0,1,￥,,");
        // The 万 section is 0001, so a single 零 stands for its leading zeros.
        row("100010000 empty-free sections", "100010000", "100010000.00",
            "壹亿零仟零佰零拾壹万零仟零佰零拾零元零角零分", "壹亿零壹万元整", "0,0,0,0,0,0,1,0,0");
        // An all-zero 万 section is skipped without its unit, and one 零 bridges 亿 to the yuan
        // digit.
        row("1000000001 empty section", "1000000001", "1000000001.00",
            "壹十零亿零仟零佰零拾零万零仟零佰零拾壹元零角零分", "壹拾亿零壹元整", "0,0,1,0,0,0,0,0,0");
        // The 万 section starts with a nonzero 壹仟, so no 零 follows 亿.
        row("1010000000 zero closing a section", "1010000000", "1010000000.00",
            "壹十零亿壹仟零佰零拾零万零仟零佰零拾零元零角零分", "壹拾亿壹仟万元整", "0,0,0,0,0,0,0,0,0");
        row("101001000", "101001000", "101001000.00", "壹亿零仟壹佰零拾零万壹仟零佰零拾零元零角零分",
            "壹亿零壹佰万壹仟元整", "0,0,0,0,0,1,0,0,1");
        // 角/分 combinations.
        row("jiao only", "0.5", "0.50", "零元伍角零分", "伍角整", "0,5,0,￥,,,,,");
        row("fen only", "0.01", "0.01", "零元零角壹分", "壹分", "1,0,0,￥,,,,,");
        row("yuan and fen", "1.05", "1.05", "壹元零角伍分", "壹元零伍分", "5,0,1,￥,,,,,");
        row("negative fen", "-0.01", "-0.01", "负零元零角壹分", "负壹分", "1,0,0,-,￥,,,,");
        // The largest amount there are words for.
        row("largest", "999999999999.99", "999999999999.99", "玖仟玖佰玖十玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
            "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分", "9,9,9,9,9,9,9,9,9");
        row("most negative", "-999999999999.99", "-999999999999.99",
            "负玖仟玖佰玖十玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
            "负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分", "9,9,9,9,9,9,9,9,9");
        // Halves round away from zero on the written decimal.
        row("2.675 is a half", "2.675", "2.68", "贰元陆角捌分", "贰元陆角捌分", "8,6,2,￥,,,,,");
        row("-2.675", "-2.675", "-2.68", "负贰元陆角捌分", "负贰元陆角捌分", "8,6,2,-,￥,,,,");
        row("0.005", "0.005", "0.01", "零元零角壹分", "壹分", "1,0,0,￥,,,,,");
        // -0.004 rounds to zero and loses its sign in the text, the words and the columns.
        row("-0.004 is zero, no sign", "-0.004", "0.00", "零元零角零分", "零元整", "0,0,0,￥,,,,,");
        // Only the digits past the second decimal as a whole decide, so 0.0049999 stays below half
        // and is not first rounded to 0.005.
        row("0.0049999 rounds down", "0.0049999", "0.00", "零元零角零分", "零元整", "0,0,0,￥,,,,,");
    }
    // clang-format on
    void amountTable()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, placeWords);
        QFETCH(QString, financialWords);
        QFETCH(QString, digits);
        // Every row of the table must parse, so a failed parse stops the row before any output is
        // compared.
        const std::optional<Money> m = Money::parse(input);
        QVERIFY(m.has_value());
        QCOMPARE(m->toText(), text);
        QCOMPARE(MoneyToChinese(*m), placeWords);
        QCOMPARE(MoneyToChinese(*m, CapitalStyle::Financial), financialWords);
        QCOMPARE(MoneyDigitColumns(*m), columns(digits));
    }

    // `GetMoneyDigit` counts characters of the text from the right, the point included. In "5.00"
    // that is 0, 0, '.', 5, so position 4 is "5" and the next position is ￥. Beyond that, and at
    // position 0, the result is empty.
    void getMoneyDigitEnds()
    {
        QCOMPARE(GetMoneyDigit(QStringLiteral("5.00"), 4), QStringLiteral("5"));
        QCOMPARE(GetMoneyDigit(QStringLiteral("5.00"), 5), QStringLiteral("￥"));
        QCOMPARE(GetMoneyDigit(QStringLiteral("5.00"), 6), QString());
        QCOMPARE(GetMoneyDigit(QStringLiteral("5.00"), 0), QString());
        // With empty text, the first position is already ￥.
        QCOMPARE(GetMoneyDigit(QString(), 1), QStringLiteral("￥"));
    }

    // clang-format off
    void parse_data()
    {
        QTest::addColumn<QString>("input");
        // The error is kept as an int and compared as one, so no metatype for the enum is needed.
        QTest::addColumn<int>("error");   // Money::ParseError
        QTest::addColumn<QString>("text");
        const int ok = int(Money::ParseError::None), empty = int(Money::ParseError::Empty),
                  nan = int(Money::ParseError::NotANumber), big = int(Money::ParseError::TooLarge);
        // The strict parser allows blanks around the number, a plus sign, exponents, a lone
        // leading or trailing point and leading zeros.
        QTest::newRow("blanks around") << " 7.5 " << ok << "7.50";
        QTest::newRow("plus sign") << "+3" << ok << "3.00";
        QTest::newRow("exponent") << "1.5e2" << ok << "150.00";
        QTest::newRow("negative exponent") << "1E-2" << ok << "0.01";
        // 5e-3 is 0.005, an exact half, so it rounds up to 0.01.
        QTest::newRow("exponent half") << "5e-3" << ok << "0.01";
        QTest::newRow("leading point") << ".5" << ok << "0.50";
        QTest::newRow("trailing point") << "5." << ok << "5.00";
        QTest::newRow("leading zeros") << "007" << ok << "7.00";
        // An exponent too small to matter yields zero rather than an error.
        QTest::newRow("tiny exponent") << "1e-400" << ok << "0.00";
        QTest::newRow("just below limit") << "999999999999.994" << ok << "999999999999.99";
        // This is below the limit as typed, but it rounds to 1000000000000.00, so the limit is
        // checked after rounding.
        QTest::newRow("rounds onto limit") << "999999999999.995" << big << "";
        QTest::newRow("limit") << "1000000000000" << big << "";
        QTest::newRow("minus limit") << "-1000000000000" << big << "";
        QTest::newRow("limit by exponent") << "1e12" << big << "";
        QTest::newRow("huge exponent") << "1e400" << big << "";
        QTest::newRow("many digits") << QString(40, QLatin1Char('9')) << big << "";
        // Blank input is `Empty`. Anything else unreadable is `NotANumber`, including grouping
        // commas, full-width digits, inf, nan and hex, which `parseEntered` treats differently for
        // grouping and full-width forms.
        QTest::newRow("empty") << "" << empty << "";
        QTest::newRow("blanks only") << "   " << empty << "";
        QTest::newRow("letters") << "abc" << nan << "";
        QTest::newRow("trailing letters") << "12abc" << nan << "";
        QTest::newRow("two points") << "1.2.3" << nan << "";
        QTest::newRow("lone minus") << "-" << nan << "";
        QTest::newRow("open exponent") << "1e" << nan << "";
        QTest::newRow("grouping") << "1,000" << nan << "";
        QTest::newRow("inner blank") << "1 2" << nan << "";
        QTest::newRow("full-width digits") << QStringLiteral("１２") << nan << "";
        QTest::newRow("inf") << "inf" << nan << "";
        QTest::newRow("nan") << "nan" << nan << "";
        QTest::newRow("hex") << "0x10" << nan << "";
    }
    // clang-format on
    void parse()
    {
        QFETCH(QString, input);
        QFETCH(int, error);
        QFETCH(QString, text);
        // `e` starts as `None`, so a parse that does not report an error also leaves a value that
        // reads as success.
        Money::ParseError e = Money::ParseError::None;
        const std::optional<Money> m = Money::parse(input, &e);
        QCOMPARE(int(e), error);
        // An error and a value never come together: the optional is set exactly when the error is
        // `None`.
        QCOMPARE(m.has_value(), error == int(Money::ParseError::None));
        if (m)
            QCOMPARE(m->toText(), text);
    }

    // What people type or sheets hold, read one way for the grid, the
    // product window and imports: nothing that cannot be kept exactly.
    // clang-format off
    void parseEntered_data()
    {
        QTest::addColumn<QString>("input");
        // `reason` is the user-facing message and is expected to be empty when the input is
        // accepted.
        QTest::addColumn<QString>("text");   // empty: refused
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain") << "12.5" << "12.50" << "";
        QTest::newRow("blanks around") << " 7 " << "7.00" << "";
        QTest::newRow("trailing zeros") << "0.500" << "0.50" << "";
        // Grouping commas are accepted only in groups of three; "1,23" is refused with its own
        // message.
        QTest::newRow("grouped") << "1,234.5" << "1234.50" << "";
        QTest::newRow("grouped millions") << "-1,234,567" << "-1234567.00" << "";
        QTest::newRow("full-width digits") << QStringLiteral("１２") << "12.00" << "";
        // Full-width minus, comma and point are read like their ASCII forms.
        QTest::newRow("full-width all") << QStringLiteral("－１，２３４．５") << "-1234.50" << "";
        QTest::newRow("ideographic space") << QStringLiteral("\u3000８\u3000") << "8.00" << "";
        QTest::newRow("largest") << "999999999999.99" << "999999999999.99" << "";
        QTest::newRow("leading point") << ".5" << "0.50" << "";
        // Unlike `parse`, a third decimal is refused rather than rounded.
        QTest::newRow("third decimal") << "0.005" << "" << "最多只能有两位小数";
        QTest::newRow("too many digits") << "99999999999999.99" << "" << "超出范围";
        QTest::newRow("limit") << "1000000000000" << "" << "超出范围";
        // A huge exponent is refused as out of range, while an in-range exponent such as 1e3 is
        // refused for using scientific notation.
        QTest::newRow("huge exponent") << "1e308" << "" << "超出范围";
        QTest::newRow("small exponent") << "1e3" << "" << "不能使用科学计数法";
        QTest::newRow("bad grouping") << "1,23" << "" << "千位分隔符“,”的位置不对";
        // A comma after the point is not taken as grouping, so the whole text is invalid.
        QTest::newRow("grouping after point") << "1.234,5" << "" << "不是有效的数字";
        QTest::newRow("empty") << "  " << "" << "未填写";
        QTest::newRow("letters") << "12元" << "" << "不是有效的数字";
        QTest::newRow("lone point") << "." << "" << "不是有效的数字";
        QTest::newRow("two points") << "1.2.3" << "" << "不是有效的数字";
    }
    // clang-format on
    void parseEntered()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // `why` is preset to a marker so a call that leaves it untouched fails both success rows,
        // which expect it cleared, and refusal rows.
        QString why = QStringLiteral("unset");
        const std::optional<Money> m = Money::parseEntered(input, &why);
        // A refused input has no value, which is compared as empty text.
        QCOMPARE(m ? m->toText() : QString(), text);
        QCOMPARE(why, reason);
    }

    // Lines as "quantity|price"; amounts and total as the entry grid shows
    // them; message is the start of the status-line text of the first problem.
    // clang-format off
    void calcLineAndTotal_data()
    {
        QTest::addColumn<QStringList>("cells");
        // One expected amount per line. An empty string means the line gives no amount and adds
        // nothing to the total.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("problemLine");
        const QString none;
        QTest::newRow("2 x 3.5") << QStringList{"2|3.5"} << QStringList{"7.00"} << "7.00" << "柒元零角零分" << none << -1;
        // 0.5 × 0.25 = 0.125, so the product rounds half away from zero to 0.13.
        QTest::newRow("0.5 x 0.25 half away") << QStringList{"0.5|0.25"} << QStringList{"0.13"} << "0.13"
                                               << "零元壹角叁分" << none << -1;
        // -0.125 rounds away from zero to -0.13, and the words carry 负.
        QTest::newRow("negative quantity") << QStringList{"-0.5|0.25"} << QStringList{"-0.13"} << "-0.13"
                                           << "负零元壹角叁分" << none << -1;
        QTest::newRow("1.01 x 1.01") << QStringList{"1.01|1.01"} << QStringList{"1.02"} << "1.02" << "壹元零角贰分"
                                     << none << -1;
        // 0.05 × 0.09 = 0.0045, below half a cent, so the line is 0.00.
        QTest::newRow("product below half a cent") << QStringList{"0.05|0.09"} << QStringList{"0.00"} << "0.00"
                                                   << "零元零角零分" << none << -1;
        // The message counts rows from 1 while `problemLine` is 0-based. The refused line has no
        // amount and the total stays 0.00.
        QTest::newRow("third decimal refused") << QStringList{"3|0.333"} << QStringList{""} << "0.00"
                                               << "零元零角零分" << "提示: 第1行的单价“0.333”最多只能有两位小数！" << 0;
        // 12 × 1234.5 = 14814.00 after full-width and grouped forms are read.
        QTest::newRow("full-width and grouped") << QStringList{QStringLiteral("１２|1,234.5")} << QStringList{"14814.00"}
                                                << "14814.00" << "壹万肆仟捌佰壹拾肆元零角零分" << none << -1;
        QTest::newRow("blanks around cells") << QStringList{" 2 | 3 "} << QStringList{"6.00"} << "6.00"
                                             << "陆元零角零分" << none << -1;
        // 10.00 − 2.50 + 0.30 = 7.80; the amounts come back in the order of the lines.
        QTest::newRow("sum in row order") << QStringList{"1|10", "-1|2.5", "3|0.1"}
                                          << QStringList{"10.00", "-2.50", "0.30"} << "7.80" << "柒元捌角零分" << none
                                          << -1;
        QTest::newRow("no lines") << QStringList{} << QStringList{} << "0.00" << "零元零角零分" << none << -1;
        // Empty cells are not a problem: no amount, no message.
        QTest::newRow("empty lines") << QStringList{"|", "|"} << QStringList{"", ""} << "0.00" << "零元零角零分"
                                     << none << -1;
        QTest::newRow("emptied quantity drops the amount")
            << QStringList{"|5", "2|1"} << QStringList{"", "2.00"} << "2.00" << "贰元零角零分" << none << -1;
        // A lone "-" or "-." counts as input still being typed: it is dropped quietly instead of
        // reported.
        QTest::newRow("price being typed") << QStringList{"2|-", "1|1"} << QStringList{"", "1.00"} << "1.00"
                                           << "壹元零角零分" << none << -1;
        QTest::newRow("quantity being typed") << QStringList{"-.|3"} << QStringList{""} << "0.00" << "零元零角零分"
                                              << none << -1;
        // A bad line is reported and skipped, while the good line still adds to the total.
        QTest::newRow("letters in quantity") << QStringList{"1|1", "2x|3"} << QStringList{"1.00", ""} << "1.00"
                                             << "壹元零角零分" << "提示: 第2行的数量“2x”不是有效的数字！" << 1;
        QTest::newRow("two points in price") << QStringList{"1|1.2.3"} << QStringList{""} << "0.00"
                                             << "零元零角零分" << "提示: 第1行的单价“1.2.3”不是有效的数字！" << 0;
        QTest::newRow("first problem reported") << QStringList{"a|1", "1|b"} << QStringList{"", ""} << "0.00"
                                                << "零元零角零分" << "提示: 第1行的数量“a”不是有效的数字！" << 0;
        QTest::newRow("quantity out of range") << QStringList{"1e13|1"} << QStringList{""} << "0.00"
                                               << "零元零角零分" << "提示: 第1行的数量“1e13”超出范围！" << 0;
        QTest::newRow("largest line") << QStringList{"1|999999999999.99"} << QStringList{"999999999999.99"}
                                      << "999999999999.99"
                                      << "玖仟玖佰玖十玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分" << none << -1;
        // 1000000 × 1000000 = 1000000000000.00 exceeds the largest amount, so that line gets no
        // amount and the total uses only the line after it.
        QTest::newRow("line over the limit")
            << QStringList{"1000000|1000000", "1|2"} << QStringList{"", "2.00"} << "2.00" << "贰元零角零分"
            << "提示: 第1行的金额超出上限 999999999999.99！" << 0;
        QTest::newRow("negative line over the limit")
            << QStringList{"-1000000|1000000"} << QStringList{""} << "0.00" << "零元零角零分"
            << "提示: 第1行的金额超出上限 999999999999.99！" << 0;
        // Each line fits, but the sum is 1000000000000.00, so the total and words are empty and no
        // line is blamed (-1).
        QTest::newRow("total over the limit")
            << QStringList{"1|999999999999.99", "1|0.01"} << QStringList{"999999999999.99", "0.01"} << ""
            << "" << "提示: 合计金额超出上限 999999999999.99！" << -1;
    }
    // clang-format on
    void calcLineAndTotal()
    {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        QFETCH(QString, words);
        QFETCH(QString, message);
        QFETCH(int, problemLine);
        // Without a style argument the words come out in the place-by-place form, as every
        // expected `words` value shows.
        const LineTotals r = CalcLineAndTotal(lines(cells));
        QCOMPARE(r.amounts, amounts);
        QCOMPARE(r.totalText, total);
        QCOMPARE(r.words, words);
        QCOMPARE(r.message, message);
        // `ok()` must agree with the message: true exactly when there is no problem to report.
        QCOMPARE(r.ok(), message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(r.problemLine, problemLine);
    }

    // Line i is i × 0.01, so the last is 0.50 and the total is 0.01 × (1+…+50) = 0.01 × 1275 =
    // 12.75.
    void fiftyLinesTotal()
    {
        QStringList cells;
        for (int i = 1; i <= 50; ++i)
            cells << QStringLiteral("%1|0.01").arg(i);
        const LineTotals r = CalcLineAndTotal(lines(cells), CapitalStyle::Financial);
        QCOMPARE(r.amounts.size(), 50);
        QCOMPARE(r.amounts.last(), QStringLiteral("0.50"));
        QCOMPARE(r.totalText, QStringLiteral("12.75"));
        QCOMPARE(r.words, QStringLiteral("壹拾贰元柒角伍分"));
    }

    // The settings key choosing the words of new notes.
    // clang-format off
    void capitalStyleSetting_data()
    {
        QTest::addColumn<QString>("value");   // "<missing>" leaves the key out
        QTest::addColumn<bool>("financial");
        // The accountants' form unless the every-place form is asked for.
        QTest::newRow("missing") << "<missing>" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("garbage") << "abc" << true;
        QTest::newRow("other number") << "7" << true;
    }
    // clang-format on
    void capitalStyleSetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, financial);
        TestEnv env(false);
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // To leave the key out, the config file is overwritten with a [Main] section that lacks
        // it.
        if (value == QLatin1String("<missing>")) {
            QFile f(AppPaths::configFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[Main]\nLastLogin=admin\n");
        } else {
            QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), CapitalStyleKey, value));
        }
        QCOMPARE(CapitalStyleSetting() == CapitalStyle::Financial, financial);
    }

    // A new data folder starts with the accountants' form; a settings file
    // that already chose keeps its choice when the folder is seeded again.
    void capitalStyleDefaultOfNewFolders()
    {
        {
            TestEnv env(false);
            QVERIFY2(env.ok(), qPrintable(env.error()));
            QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), CapitalStyleKey, QStringLiteral("<none>")),
                     QStringLiteral("1"));
            // 207 in the financial form: the zero tens digit becomes 零 and the zero decimals
            // become 整.
            QCOMPARE(CalcLineAndTotal(lines({"1|207"}), CapitalStyleSetting()).words, QStringLiteral("贰佰零柒元整"));
            QVERIFY(WriteCapitalStyleSetting(CapitalStyle::PlaceByPlace));
            // Seeding the folder again must not overwrite the style already chosen.
            QVERIFY(AppPaths::seedDataDir().ok);
            QCOMPARE(CapitalStyleSetting(), CapitalStyle::PlaceByPlace);
            QCOMPARE(CalcLineAndTotal(lines({"1|207"}), CapitalStyleSetting()).words,
                     QStringLiteral("贰佰零拾柒元零角零分"));
        }
    }

    void capitalStyleRoundTrip()
    {
        TestEnv env(false);
        QVERIFY(WriteCapitalStyleSetting(CapitalStyle::Financial));
        QCOMPARE(CapitalStyleSetting(), CapitalStyle::Financial);
        // With the financial form, 100 is just 壹佰元整.
        QCOMPARE(CalcLineAndTotal(lines({"1|100"}), CapitalStyleSetting()).words, QStringLiteral("壹佰元整"));
        QVERIFY(WriteCapitalStyleSetting(CapitalStyle::PlaceByPlace));
        QCOMPARE(CapitalStyleSetting(), CapitalStyle::PlaceByPlace);
    }
};

KAIDAN_TEST(TestMoney)
#include "tst_Money.moc"
