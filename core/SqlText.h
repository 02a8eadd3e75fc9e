#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Values as the database holds them. Dates are ISO text so they sort and
// compare as text on any engine; numbers never pass through the system locale.
namespace SqlText {

inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString dateTime(const QDateTime &t);         // "2026-12-12 08:05:00"
QString dayStart(const QDate &d);             // "2026-12-12 00:00:00"

// Half-open period [from, to): every moment of the day or month, and nothing
// of the next one, whatever the seconds or fractions stored.
struct Period { QString from; QString to; };
Period dayPeriod(const QDate &d);
Period monthPeriod(const QDate &d);
Period daysPeriod(const QDate &first, const QDate &last);

// Text for "LIKE ? ESCAPE '\'" that matches the typed text literally.
QString likeContains(const QString &typed);
QString likeEscape(const QString &typed);
inline const QString LikeEscapeClause = QStringLiteral(" ESCAPE '\\'");

} // namespace SqlText
