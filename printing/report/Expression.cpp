/*
 * Expands bracketed expressions in memo text into display strings. expand scans each [ ... ] pair
 * and answers the page, total-pages and line counters itself; anything else goes to valueOf, which
 * resolves a dataset field, a Sum or PageSum over printed rows, a Count or today's date from the
 * ExprContext. The resolved value then passes through formatValue, which uses decimalText and
 * formatNumber for numeric formats, parseDate and formatDate for date formats, and plainText
 * otherwise. Numbers stay decimal text through rounding and grouping, and only the g and e styles
 * go through double. Sums add whole cents from Money before turning back into text.
 */
#include "Expression.h"

#include "DataSet.h"
#include "Money.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Report::Expression
{

namespace
{

// A number as plain decimal text, or empty when the value is none.
QString decimalText(const QVariant &v)
{
    // Floating values keep up to 15 significant digits and integer types convert directly.
    // Anything else, strings included, counts only when its trimmed text matches the decimal
    // pattern, so "12abc" yields empty text and the caller falls back to plainText.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    default: {
        static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        const QString t = v.toString().trimmed();
        if (!re.match(t).hasMatch())
            return QString();
        // Exponent forms are expanded to fixed notation with ten places, because roundDecimal and
        // groupThousands only handle digits, a dot and digits; e.g. "1.5e3" becomes
        // "1500.0000000000".
        if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            return QString::number(t.toDouble(), 'f', 10);
        return t;
    }
    }
}

QString plainText(const QVariant &v)
{
    // Floating values show at most 15 significant digits; every other type uses toString.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QDateTime parseDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // Text is tried as "yyyy-MM-dd HH:mm:ss", then as an ISO date-time, then as a bare date at the
    // start of its day. The result stays invalid when none fits, and formatValue then shows the
    // raw text.
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// Rounds decimal text to p places, halves away from zero, on the digits
// themselves so no binary fraction creeps in.
QString roundDecimal(const QString &text, int p)
{
    QString t = text;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    QString ip = t.section(QLatin1Char('.'), 0, 0);
    QString fp = t.section(QLatin1Char('.'), 1);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    // Only the digit right after the kept places decides the rounding, and it is half away from
    // zero because the sign was removed first; e.g. "2.345" at 2 places keeps "34", sees 5 and
    // rounds up.
    bool roundUp = fp.size() > p && fp.at(p) >= QLatin1Char('5');
    fp = fp.left(p).leftJustified(p, QLatin1Char('0'));
    QString digits = ip + fp;
    // The carry runs from the last digit leftwards over the integer and fraction digits together.
    // When every digit was 9 the loop ends with i at -1 and a leading 1 is added; e.g. "9.995" at
    // 2 places gives "999", then "000", then "1000", which is "10.00".
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    ip = digits.left(digits.size() - p);
    fp = digits.right(p);
    // Leading zeros from the input, as in "007.5", are stripped, but a single 0 is kept.
    while (ip.size() > 1 && ip.startsWith(QLatin1Char('0')))
        ip.remove(0, 1);
    // An all-zero result drops the minus sign, so "-0.004" at 2 places prints "0.00" rather than
    // "-0.00".
    const bool zero = !QString(ip + fp).contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString out = ip;
    if (p > 0)
        out += QLatin1Char('.') + fp;
    return (negative && !zero) ? QLatin1Char('-') + out : out;
}

QString groupThousands(const QString &text)
{
    QString sign;
    QString t = text;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        t.remove(0, 1);
    }
    QString ip = t.section(QLatin1Char('.'), 0, 0);
    const QString rest = t.contains(QLatin1Char('.')) ? QLatin1Char('.') + t.section(QLatin1Char('.'), 1) : QString();
    // Commas go into the integer part only, every three digits from the right. The loop stops
    // before position 0, so "123456" becomes "123,456" with no leading comma.
    for (int i = int(ip.size()) - 3; i > 0; i -= 3)
        ip.insert(i, QLatin1Char(','));
    return sign + ip + rest;
}

} // namespace

QString formatNumber(const QString &decimal, const QString &format)
{
    // Only the first match is replaced, and the text before and after it is kept verbatim around
    // the number.
    static const QRegularExpression formatRe(QStringLiteral("%(-?\\d*)(?:\\.(\\d+))?([nNfFdDgGmMeE])"));
    const auto m = formatRe.match(format);
    if (!m.hasMatch())
        return decimal;
    // The type letter is lower-cased, so upper- and lower-case letters format alike.
    const QChar type = m.captured(3).at(0).toLower();
    // Precision defaults to 2 and is capped at 10; e.g. "%.3f" gives 3 places and "%.25f" gives
    // 10.
    int prec = m.captured(2).isEmpty() ? 2 : qMin(m.captured(2).toInt(), 10);
    QString body;
    switch (type.unicode()) {
    case 'd':
        body = roundDecimal(decimal, 0);
        break;
    case 'g':
        // Without a precision, g uses 15 significant digits; with one, it uses at least one digit.
        body = QString::number(decimal.toDouble(), 'g', m.captured(2).isEmpty() ? 15 : qMax(prec, 1));
        break;
    case 'e':
        body = QString::number(decimal.toDouble(), 'e', prec);
        break;
    case 'n':
    case 'm':
        body = groupThousands(roundDecimal(decimal, prec));
        break;
    // Only 'f' reaches here; it rounds without grouping.
    default:
        body = roundDecimal(decimal, prec);
    }
    return format.left(m.capturedStart()) + body + format.mid(m.capturedEnd());
}

QString formatDate(const QDateTime &dt, const QString &f)
{
    QString out;
    bool afterHour = false;
    int i = 0;
    // Counts how many copies of the same letter, in either case, start at position i; the count
    // picks the short or the two-digit form.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < f.size()) {
        const QChar c = f.at(i).toLower();
        // Text between matching quotes is copied literally; an unclosed quote copies everything to
        // the end of the format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(f.at(i), i + 1);
            const int stop = end < 0 ? int(f.size()) : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int n = run(c);
        switch (c.unicode()) {
        case 'y':
            // Three or more y give the full year; one or two give its last two digits,
            // zero-padded.
            out += n >= 3 ? QString::number(dt.date().year()) : two(dt.date().year() % 100);
            afterHour = false;
            break;
        case 'm':
            // An m after an h token, with only punctuation or spaces between, means minutes. So
            // "hh:mm" prints the minute while "yyyy-mm" prints the month.
            if (afterHour)
                out += n >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
            else
                out += n >= 2 ? two(dt.date().month()) : QString::number(dt.date().month());
            afterHour = false;
            break;
        case 'd':
            out += n >= 2 ? two(dt.date().day()) : QString::number(dt.date().day());
            afterHour = false;
            break;
        case 'h':
            out += n >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour());
            afterHour = true;
            break;
        case 'n':
            out += n >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
            afterHour = false;
            break;
        case 's':
            out += n >= 2 ? two(dt.time().second()) : QString::number(dt.time().second());
            afterHour = false;
            break;
        default:
            // Any other character is a single literal, and n is reset so exactly one character is
            // consumed.
            n = 1;
            out += f.at(i);
            // separators between hours and minutes keep "mm" meaning minutes
            if (!f.at(i).isPunct() && !f.at(i).isSpace())
                afterHour = false;
        }
        i += n;
    }
    return out;
}

QString formatValue(const QVariant &value, FormatKind kind, const QString &format)
{
    // Invalid or null values print as empty text whatever the kind.
    if (!value.isValid() || value.isNull())
        return QString();
    if (kind == FormatKind::Numeric && !format.isEmpty()) {
        const QString d = decimalText(value);
        // A value that is not a number falls back to its plain text rather than to an empty
        // string.
        return d.isEmpty() ? plainText(value) : formatNumber(d, format);
    }
    if (kind == FormatKind::DateTime && !format.isEmpty()) {
        const QDateTime dt = parseDate(value);
        return dt.isValid() ? formatDate(dt, format) : plainText(value);
    }
    return plainText(value);
}

namespace
{

const QRegularExpression &fieldPattern()
{
    // Matches a dataset reference, optionally in angle brackets and with the field optionally
    // quoted. Capture 1 is the dataset name and capture 2 the field, e.g. <ds."Amount"> or
    // ds.Amount.
    static const QRegularExpression field(
        QStringLiteral("^<?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*\"?([^\"<>]+?)\"?\\s*>?$"));
    return field;
}

// Cents of a decimal value, half away from zero; 0 for what is no number.
qint64 centsOf(const QVariant &v)
{
    return Money::parse(decimalText(v)).value_or(Money()).cents();
}

// A value an expression names: a field, Sum/PageSum of a field, Date. The
// bool says whether the text named anything known.
std::pair<QVariant, bool> valueOf(const QString &inner, const ExprContext &ctx)
{
    static const QRegularExpression sum(QStringLiteral("^(Sum|PageSum)\\s*\\((.*)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression count(QStringLiteral("^Count\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Date is tested first. ctx.today lets a caller fix the date; otherwise the system's current
    // date is used.
    if (inner.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return {ctx.today.isValid() ? ctx.today : QDate::currentDate(), true};
    // An unknown dataset reports not known, so the bracket stays as written. A known one gives its
    // full row count, whatever has been printed.
    if (const auto m = count.match(inner); m.hasMatch()) {
        const DataSet *ds = ctx.dataSets.value(m.captured(1));
        return {ds ? ds->rowCount() : 0, ds != nullptr};
    }
    if (const auto m = sum.match(inner); m.hasMatch()) {
        const auto f = fieldPattern().match(m.captured(2).trimmed());
        const DataSet *ds = f.hasMatch() ? ctx.dataSets.value(f.captured(1)) : nullptr;
        if (!ds)
            return {QVariant(), false};
        // The summed rows run from 0 for Sum, or from the page's first row for PageSum, up to but
        // not including the rows printed so far, capped at the row count. E.g. printedRows 7 and
        // pageFirstRow 5 make PageSum add rows 5 and 6.
        const int end = qMin(ctx.printedRows.value(ds->name(), 0), ds->rowCount());
        const int from = m.captured(1).compare(QLatin1String("PageSum"), Qt::CaseInsensitive) == 0
                             ? ctx.pageFirstRow.value(ds->name(), 0)
                             : 0;
        qint64 cents = 0;
        for (int r = qMax(0, from); r < end; ++r)
            cents += centsOf(ds->value(r, f.captured(2).trimmed()));
        // The total goes out as Money text; a format applied later reads it back through
        // decimalText.
        return {Money::fromCents(cents).toText(), true};
    }
    const auto m = fieldPattern().match(inner);
    const DataSet *ds = m.hasMatch() ? ctx.dataSets.value(m.captured(1)) : nullptr;
    if (!ds)
        return {QVariant(), false};
    // A plain field reads the dataset's current row, or row 0 when the context has none for that
    // dataset.
    return {ds->value(ctx.currentRow.value(ds->name(), 0), m.captured(2).trimmed()), true};
}

} // namespace

QString expand(const QString &text, const ExprContext &ctx, FormatKind kind, const QString &format)
{
    // Capture 1 picks DateTime or Float, and capture 2 is the single-quoted format, which
    // therefore cannot hold a quote. Capture 3 is the expression handed to valueOf.
    static const QRegularExpression formatCall(
        QStringLiteral("^Format(DateTime|Float)\\s*\\(\\s*'([^']*)'\\s*,\\s*(.*)\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    int pos = 0;
    while (pos < text.size()) {
        // Brackets do not nest: each [ pairs with the next ]. A [ with no ] after it ends the
        // scan, and the rest is copied unchanged.
        const int open = text.indexOf(QLatin1Char('['), pos);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (open < 0 || close < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        const QString inner = text.mid(open + 1, close - open - 1).trimmed();
        pos = close + 1;
        if (inner.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
            out += QString::number(ctx.page);
            continue;
        }
        if (inner.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0) {
            out += TotalPagesMarker;
            continue;
        }
        if (inner.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0) {
            out += QString::number(ctx.line);
            continue;
        }
        if (const auto call = formatCall.match(inner); call.hasMatch()) {
            // The call's own format and kind replace the memo's for this bracket only.
            const auto [value, known] = valueOf(call.captured(3).trimmed(), ctx);
            const bool date = call.captured(1).compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0;
            if (known)
                out += formatValue(value, date ? FormatKind::DateTime : FormatKind::Numeric, call.captured(2));
            else
                out += text.mid(open, close - open + 1);
            continue;
        }
        const auto [value, known] = valueOf(inner, ctx);
        if (!known) {
            // An unresolved expression is copied back with its brackets.
            out += text.mid(open, close - open + 1);
            continue;
        }
        out += formatValue(value, kind, format);
    }
    return out;
}

} // namespace Report::Expression
