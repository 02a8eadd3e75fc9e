/*
 * Holds the helpers the workbook readers share: the file label and the over-limit message,
 * date-format detection, number and date texts, and conversion between cell names and column and
 * row numbers.
 */
#include "SheetRead.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <cmath>

namespace ExcelHelper
{

QString fileLabel(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString limitMessage(const Limits &l, const QString &path)
{
    return QStringLiteral("工作簿的数据超出一次导入的上限（最多 %1 个单元格、%2 万个字），"
                          "请分成几个文件导入：%3")
        .arg(l.maxCells)
        .arg(l.maxTextChars / 10000)
        .arg(fileLabel(path));
}

bool IsDateFormatCode(const QString &code)
{
    // Quoted literals and [colour]/[locale] parts say nothing about dates.
    QString c;
    bool quoted = false, bracket = false;
    for (QChar ch : code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket)
            c += ch.toLower();
    }
    // Any y, d, h, m or s left after dropping quoted and bracketed parts counts as a date or time:
    // "yyyy-mm-dd" does, "0.00" does not.
    return c.contains(QLatin1Char('y')) || c.contains(QLatin1Char('d')) || c.contains(QLatin1Char('h')) ||
           c.contains(QLatin1Char('m')) || c.contains(QLatin1Char('s'));
}

QString NumberText(double v)
{
    // Whole numbers below 1e15 print as integers, such as 13800138000. Others use 15 significant
    // digits in the C locale, so the decimal mark is a point.
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
        return QString::number(qint64(v));
    return QLocale::c().toString(v, 'g', 15);
}

bool ParseCellRef(const QString &ref, int *column, int *row)
{
    int i = 0, col = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters count in base 26 with no zero digit, so "AB" is 1 × 26 + 2 = 28, which is column
        // 27 counting from 0.
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1)
        return false;
    *column = col - 1;
    *row = r - 1;
    return true;
}

QString CellName(int column, int row)
{
    QString letters;
    // Reverses ParseCellRef: column 27 gives c = 28, which yields "B" and then "A", so the name is
    // "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

QString SerialToText(double serial, bool date1904)
{
    qint64 days = qint64(std::floor(serial));
    const double frac = serial - double(days);
    QDate d;
    if (date1904) {
        d = QDate(1904, 1, 1).addDays(days);
    } else {
        // Day 0 is 1899-12-31 and the 1900 system counts a 29 February that
        // never was, so serials from 61 on are one day ahead.
        if (days >= 61)
            --days;
        d = QDate(1899, 12, 31).addDays(days);
    }
    // The fraction becomes whole seconds. A fraction that rounds up to a full day moves to the
    // next date and shows no time.
    const int secs = int(std::llround(frac * 86400.0));
    if (secs == 0 || secs == 86400)
        return d.addDays(secs == 86400 ? 1 : 0).toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, QTime(0, 0).addSecs(secs)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace ExcelHelper
