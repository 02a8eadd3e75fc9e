/*
 * Converts amounts between integer cents and text: it parses stored or typed numbers into Money
 * with bounds and rounding, prints them as decimal text, and writes them as Chinese capital words
 * in two styles. parseEntered normalizes what a user typed (full-width characters, thousands
 * separators) and hands a canonical string to parse, which does the digit and exponent arithmetic.
 * CalcLineAndTotal runs each line's quantity and price through parseEntered, multiplies with times
 * and sums with plus. It keeps only the first problem message. The capital style comes from the
 * ini setting read by CapitalStyleSetting.
 */
#include "Money.h"

#include "ConfigKeys.h"
#include "IniHelper.h"

#include <QRegularExpression>

#include <iterator>

namespace
{

// Digit counts that size the arrays below: twelve yuan digits, so fourteen once jiao and fen are
// added; parse refuses any value needing more cent digits.
constexpr int MaxIntegerDigits = 12;
constexpr int MaxCentDigits = MaxIntegerDigits + 2;

// Only ASCII 0 to 9; QChar::isDigit would also accept decimal digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

const QChar DigitChars[10] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};

// Unit of place k (k = -2 fen ... 11), indexed by k + 2. Place 9 is 十 in
// the place-by-place form: stored notes and templates carry it that way.
const QChar PlaceUnits[MaxCentDigits] = {u'分', u'角', u'元', u'拾', u'佰', u'仟', u'万',
                                         u'拾', u'佰', u'仟', u'亿', u'十', u'佰', u'仟'};

// Every digit of the two-decimal text with the unit of its place, from the
// highest place down to the fen; the yuan digit is written even when zero.
QString placeByPlace(qint64 absCents)
{
    // The loop always yields at least three digits, so 5 cents becomes "零元零角伍分", and 1205 becomes
    // "壹拾贰元零角伍分".
    int digits[MaxCentDigits];
    int n = 0;
    for (qint64 v = absCents; v > 0 || n < 3; v /= 10)
        digits[n++] = int(v % 10);
    QString out(n * 2, Qt::Uninitialized);
    QChar *w = out.data();
    for (int i = n - 1; i >= 0; --i) {
        *w++ = DigitChars[digits[i]];
        *w++ = PlaceUnits[i];
    }
    return out;
}

// Reads the yuan in four-digit sections closed by 万 or 亿, with each run of inner zeros read as a
// single 零; for example 10005 yuan gives "壹万零伍元整". Trailing zeros of the number are never read.
QString financial(qint64 absCents)
{
    static const QChar smallUnits[4] = {QChar(), u'拾', u'佰', u'仟'};
    static const QChar sectionUnits[3] = {QChar(), u'万', u'亿'};
    const qint64 yuan = absCents / 100;
    const int jiao = int(absCents / 10 % 10);
    const int fen = int(absCents % 10);

    QString out;
    out.reserve(32);
    if (yuan > 0) {
        int digits[MaxIntegerDigits];
        int n = 0;
        for (qint64 v = yuan; v > 0; v /= 10)
            digits[n++] = int(v % 10);
        bool zeroPending = false;
        bool sectionHasDigit = false;
        for (int place = n - 1; place >= 0; --place) {
            const int d = digits[place];
            const int inSection = place % 4;
            if (d == 0) {
                // Zeros at the end of a section are not read; the section
                // unit closes it instead.
                if (inSection != 0)
                    zeroPending = true;
            } else {
                if (zeroPending)
                    out += DigitChars[0];
                zeroPending = false;
                out += DigitChars[d];
                if (inSection != 0)
                    out += smallUnits[inSection];
                sectionHasDigit = true;
            }
            // For 1200,0000 yuan, place 5 sets zeroPending, but 万 closes the section and clears
            // it, giving "壹仟贰佰万".
            if (inSection == 0 && place > 0) {
                if (sectionHasDigit) {
                    out += sectionUnits[place / 4];
                    zeroPending = false;
                } else {
                    // For 1,0000,0001 yuan this gives "壹亿零壹元".
                    zeroPending = true; // a whole empty section reads as one 零
                }
                sectionHasDigit = false;
            }
        }
        out += u'元';
    }
    // Whole yuan end in 整, and zero reads "零元整".
    if (jiao == 0 && fen == 0) {
        if (yuan == 0)
            out += QStringLiteral("零元");
        out += u'整';
        return out;
    }
    if (jiao != 0) {
        out += DigitChars[jiao];
        out += u'角';
    } else if (yuan > 0) {
        out += DigitChars[0];
    }
    if (fen != 0) {
        out += DigitChars[fen];
        out += u'分';
    } else {
        // Reached only with a non-zero jiao, so 1.50 gives "壹元伍角整".
        out += u'整';
    }
    return out;
}

// The largest amount still accepted, as text for the overflow messages.
QString limitText()
{
    return Money::fromCents(Money::LimitCents - 1).toText();
}

} // namespace

// A sign or point alone is what a cell holds while being typed; CalcLineAndTotal gives such a line
// no amount instead of an error.
bool Money::isIncompleteNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    return t == u"-" || t == u"+" || t == u"." || t == u"-." || t == u"+.";
}

// Accepts only ASCII: an optional sign, digits, an optional point and an optional exponent. It
// rounds to cents half away from zero. "1.2e3" gives digits "12" with shift 4, so 120000 cents;
// "1.005" gives 101 cents.
std::optional<Money> Money::parse(QStringView text, ParseError *error)
{
    auto fail = [error](ParseError e) -> std::optional<Money> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    if (error)
        *error = ParseError::None;
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return fail(ParseError::Empty);

    const qsizetype n = t.size();
    qsizetype i = 0;
    bool negative = false;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    QString digits;
    int fractionDigits = 0;
    bool anyDigit = false;
    for (; i < n && isAsciiDigit(t[i]); ++i) {
        digits += t[i];
        anyDigit = true;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        for (++i; i < n && isAsciiDigit(t[i]); ++i) {
            digits += t[i];
            ++fractionDigits;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return fail(ParseError::NotANumber);

    qint64 exponent = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            negativeExponent = t[i] == QLatin1Char('-');
            ++i;
        }
        if (i >= n || !isAsciiDigit(t[i]))
            return fail(ParseError::NotANumber);
        for (; i < n && isAsciiDigit(t[i]); ++i)
            exponent = qMin<qint64>(exponent * 10 + (t[i].unicode() - '0'), 1'000'000);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return fail(ParseError::NotANumber);

    // With leading zeros gone, digits.size() counts significant digits for the length check; an
    // all-zero value leaves digits empty and cents 0.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);

    // The value in cents is digits × 10^shift.
    const qint64 shift = exponent - fractionDigits + 2;
    qint64 cents = 0;
    if (!digits.isEmpty()) {
        if (shift >= 0) {
            // Refusing more than fourteen cent digits here keeps toLongLong and the
            // multiplications within qint64.
            if (digits.size() + shift > MaxCentDigits)
                return fail(ParseError::TooLarge);
            cents = digits.toLongLong();
            for (qint64 k = 0; k < shift; ++k)
                cents *= 10;
        } else {
            // keep is how many digits stay in the cents, and digits[keep] is the first one
            // dropped. "0.005" gives keep 0 and rounds to 1 cent. With keep below zero the value
            // is under a tenth of a cent and stays 0.
            const qint64 keep = digits.size() + shift;
            if (keep > MaxCentDigits)
                return fail(ParseError::TooLarge);
            if (keep >= 0) {
                cents = keep > 0 ? digits.left(keep).toLongLong() : 0;
                if (digits[keep] >= QLatin1Char('5'))
                    ++cents; // the first dropped digit decides: half away from zero
            }
        }
    }
    // The final bound, since fourteen digits can still reach past LimitCents.
    if (cents >= LimitCents)
        return fail(ParseError::TooLarge);
    return Money(negative ? -cents : cents);
}

// Full-width ASCII forms map down by 0xFEE0, so "１２３．５" reads as "123.5". The reason is given as
// Chinese text for the user. Unlike parse, it refuses exponents and extra decimals rather than
// rounding them.
std::optional<Money> Money::parseEntered(QStringView text, QString *reason)
{
    auto fail = [reason](const QString &why) -> std::optional<Money> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (reason)
        reason->clear();
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) // full-width forms of ASCII
            t += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000) // ideographic space
            t += QLatin1Char(' ');
        else
            t += c;
    }
    t = t.trimmed();
    if (t.isEmpty())
        return fail(QStringLiteral("未填写"));
    // Texts over 40 characters are refused before any matching.
    if (t.size() > 40)
        return fail(QStringLiteral("不是有效的数字"));

    // shape accepts a whole part either grouped correctly ("1,234,567") or plain. grouped and
    // exponent are tried only when shape fails, to pick a more specific message: "12,34" matches
    // grouped.
    static const QRegularExpression shape(QStringLiteral("^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\\.([0-9]*))?$"));
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[0-9,]+(\\.[0-9]*)?$"));
    static const QRegularExpression exponent(QStringLiteral("^[+-]?[0-9,]*\\.?[0-9]*[eE][+-]?[0-9]+$"));
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch()) {
        if (exponent.match(t).hasMatch()) {
            // Say the more useful of the two: a value too large for any
            // amount, else that the form itself is not taken.
            QString plain = t;
            plain.remove(QLatin1Char(','));
            ParseError error = ParseError::None;
            // parse runs only to tell an out-of-range exponent form from one that is merely not
            // accepted; its value is discarded.
            parse(plain, &error);
            return fail(error == ParseError::TooLarge ? QStringLiteral("超出范围")
                                                      : QStringLiteral("不能使用科学计数法"));
        }
        if (grouped.match(t).hasMatch())
            return fail(QStringLiteral("千位分隔符“,”的位置不对"));
        return fail(QStringLiteral("不是有效的数字"));
    }
    QString whole = m.captured(2);
    whole.remove(QLatin1Char(','));
    QString fraction = m.captured(3);
    // A lone point or "+." has no digits on either side.
    if (whole.isEmpty() && fraction.isEmpty())
        return fail(QStringLiteral("不是有效的数字"));
    // Zeros past the second decimal carry no value, so "1.500" is taken as 1.50, but "1.505" is
    // refused.
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > 2)
        return fail(QStringLiteral("最多只能有两位小数"));
    ParseError error = ParseError::None;
    // Rebuilds a canonical text for parse: ".5" becomes "0.5" and "-1,234." becomes "-1234.",
    // which parse accepts since the whole part supplied a digit.
    const std::optional<Money> v =
        parse(QString(m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') + fraction),
              &error);
    if (!v)
        return fail(error == ParseError::TooLarge ? QStringLiteral("超出范围") : QStringLiteral("不是有效的数字"));
    return v;
}

namespace
{

// Hundredths as decimal text, put together on the stack and made a string
// once: lists hold hundreds of thousands of these, and building the text
// piece by piece allocates two or three times each. Without trailing
// zeros, 1200 reads "12" and 250 "2.5".
QString hundredthsText(qint64 value, bool trimZeros)
{
    // Written from the right: two fraction digits, the point, at least one whole digit, then the
    // sign, so -5 becomes "-0.05".
    char16_t buf[32];
    char16_t *const end = buf + std::size(buf);
    char16_t *p = end;
    // Unsigned negation is defined for every qint64, the smallest one included.
    quint64 a = value < 0 ? 0 - quint64(value) : quint64(value);
    for (int i = 0; i < 2; ++i) {
        *--p = char16_t(u'0' + a % 10);
        a /= 10;
    }
    *--p = u'.';
    do {
        *--p = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a);
    if (value < 0)
        *--p = u'-';
    const char16_t *last = end;
    if (trimZeros) {
        // The point stops the zero trimming, so 0 becomes "0".
        while (last[-1] == u'0')
            --last;
        if (last[-1] == u'.')
            --last;
    }
    return QString(reinterpret_cast<const QChar *>(p), last - p);
}

} // namespace

QString Money::toText() const
{
    return hundredthsText(m_cents, false);
}

QString Money::toQuantityText() const
{
    return hundredthsText(m_cents, true);
}

std::optional<Money> Money::times(Money quantity) const
{
    // cents × hundredths gives ten-thousandths of a yuan; back to cents.
    const __int128 product = static_cast<__int128>(m_cents) * quantity.m_cents;
    const bool negative = product < 0;
    const __int128 magnitude = negative ? -product : product;
    const __int128 cents = (magnitude + 50) / 100;
    if (cents >= LimitCents)
        return std::nullopt;
    return Money(negative ? -qint64(cents) : qint64(cents));
}

std::optional<Money> Money::plus(Money other) const
{
    const qint64 sum = m_cents + other.m_cents; // both below the limit: no overflow
    if (sum >= LimitCents || sum <= -LimitCents)
        return std::nullopt;
    return Money(sum);
}

namespace GlobalHelper
{

QString MoneyToChinese(Money amount, CapitalStyle style)
{
    // Words are built from the absolute value with 负 put in front, so -1.50 in the financial style
    // reads "负壹元伍角整".
    const qint64 a = amount.cents() < 0 ? -amount.cents() : amount.cents();
    QString words = style == CapitalStyle::Financial ? financial(a) : placeByPlace(a);
    if (amount.isNegative())
        words.prepend(u'负');
    return words;
}

// position counts characters from the right of the text, 1 being the last. One past the text gives
// ￥, and anything else gives an empty string.
QString GetMoneyDigit(const QString &amountText, int position)
{
    const int len = int(amountText.size());
    if (position >= 1 && position <= len)
        return amountText.mid(len - position, 1);
    if (position == len + 1)
        return QStringLiteral("￥");
    return QString();
}

QStringList MoneyDigitColumns(Money amount)
{
    // Position 3 is skipped because it is the point of toText. For 1234.50 the columns read 0, 5,
    // 4, 3, 2, 1, ￥ and then two empty ones.
    static const int positions[9] = {1, 2, 4, 5, 6, 7, 8, 9, 10};
    const QString text = amount.toText();
    QStringList columns;
    columns.reserve(9);
    for (int p : positions)
        columns << GetMoneyDigit(text, p);
    return columns;
}

LineTotals CalcLineAndTotal(const QList<LineText> &lines, CapitalStyle style)
{
    LineTotals r;
    r.amounts.reserve(lines.size());
    // Only the first problem is kept, with its zero-based line; the total's overflow uses line -1.
    auto report = [&r](int line, const QString &message) {
        if (r.message.isEmpty()) {
            r.message = message;
            r.problemLine = line;
        }
    };
    auto readCell = [&](int line, const QString &text, const QString &what) -> std::optional<Money> {
        QString why;
        const std::optional<Money> v = Money::parseEntered(text, &why);
        if (!v)
            report(line, QStringLiteral("提示: 第%1行的%2“%3”%4！").arg(line + 1).arg(what, text, why));
        return v;
    };

    bool totalValid = true;
    Money total;
    for (int i = 0; i < lines.size(); ++i) {
        const QString q = lines[i].quantity.trimmed();
        const QString p = lines[i].price.trimmed();
        // A line still being typed, or not filled in, has no amount yet.
        if (q.isEmpty() || p.isEmpty() || Money::isIncompleteNumber(q) || Money::isIncompleteNumber(p)) {
            // amounts always gets one entry per line, empty when the line has no amount.
            r.amounts << QString();
            continue;
        }
        // Both cells are read even when the quantity fails, though only the first message
        // survives.
        const std::optional<Money> quantity = readCell(i, q, QStringLiteral("数量"));
        const std::optional<Money> price = readCell(i, p, QStringLiteral("单价"));
        std::optional<Money> amount;
        if (quantity && price) {
            amount = price->times(*quantity);
            if (!amount)
                report(i, QStringLiteral("提示: 第%1行的金额超出上限 %2！").arg(i + 1).arg(limitText()));
        }
        if (!amount) {
            r.amounts << QString();
            continue;
        }
        r.amounts << amount->toText();
        // After the total overflows, later lines still get their amounts but stop adding.
        if (totalValid) {
            const std::optional<Money> sum = total.plus(*amount);
            if (sum)
                total = *sum;
            else
                totalValid = false;
        }
    }
    if (!totalValid) {
        report(-1, QStringLiteral("提示: 合计金额超出上限 %1！").arg(limitText()));
        // On overflow, total, totalText and words stay as LineTotals starts them.
        return r;
    }
    r.total = total;
    r.totalText = total.toText();
    r.words = MoneyToChinese(total, style);
    return r;
}

CapitalStyle CapitalStyleSetting()
{
    const QString text =
        IniHelper::ReadIniString(QString::fromLatin1(ConfigKeys::Main), CapitalStyleKey, QStringLiteral("1"));
    int v = 1;
    // Only a setting that reads as the integer 0 selects place-by-place; missing or unreadable
    // text falls back to financial.
    return IniHelper::parseInteger(text, &v) && v == 0 ? CapitalStyle::PlaceByPlace : CapitalStyle::Financial;
}

bool WriteCapitalStyleSetting(CapitalStyle style)
{
    return IniHelper::WriteIniString(QString::fromLatin1(ConfigKeys::Main), CapitalStyleKey,
                                     style == CapitalStyle::Financial ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace GlobalHelper
