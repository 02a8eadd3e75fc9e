/*
 * Formats dates as the database's fixed text, builds half-open ranges from midnight starts, and
 * escapes typed text for backslash-escaped LIKE patterns.
 */
#include "SqlText.h"

namespace SqlText {

QString dateTime(const QDateTime &t) { return t.toString(DateTimeFormat); }
QString dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0)).toString(DateTimeFormat); }

Period dayPeriod(const QDate &d) { return {dayStart(d), dayStart(d.addDays(1))}; }

Period monthPeriod(const QDate &d)
{
    const QDate first(d.year(), d.month(), 1);
    // Counting from the first of the month avoids day overflow: 2026-01-31 gives 2026-01-01
    // 00:00:00 to 2026-02-01 00:00:00.
    return {dayStart(first), dayStart(first.addMonths(1))};
}

Period daysPeriod(const QDate &first, const QDate &last)
{
    return {dayStart(first), dayStart(last.addDays(1))};
}

QString likeEscape(const QString &typed)
{
    QString out;
    out.reserve(typed.size() + 4);
    for (QChar c : typed) {
        // "50%_off" becomes "50\%\_off"; a typed backslash is escaped too, else it would escape
        // the character after it.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString &typed)
{
    return QLatin1Char('%') + likeEscape(typed) + QLatin1Char('%');
}

} // namespace SqlText
