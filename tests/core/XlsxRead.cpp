/*
 * Reads just enough of an .xlsx to check exports. Entries are pulled out of the zip with minizip,
 * the shared-string table is read first, and then the cells of sheet1 are walked. Each cell is
 * mapped by its reference, such as B3, to its resolved text, with numbers kept as their raw text.
 */
#include "XlsxRead.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <unzip.h>

// Gives empty bytes when the zip will not open or the entry is missing. The name match is
// case-sensitive, and data is read in 16 KB chunks until a read returns zero or less.
QByteArray zipEntry(const QString &zipPath, const char *entry)
{
    QByteArray out;
    unzFile z = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!z)
        return out;
    if (unzLocateFile(z, entry, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[16384];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

QMap<QString, XlsxCell> readFirstSheet(const QString &xlsxPath, QString *error)
{
    QMap<QString, XlsxCell> cells;
    QStringList shared;
    {
        // A missing shared-strings entry gives empty input and so an empty list. All t texts
        // inside one si are joined into one string, and its position in the list is its index.
        QXmlStreamReader x(zipEntry(xlsxPath, "xl/sharedStrings.xml"));
        QString cur;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                cur += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << cur;
                inSi = false;
            }
        }
    }
    const QByteArray sheet = zipEntry(xlsxPath, "xl/worksheets/sheet1.xml");
    if (sheet.isEmpty()) {
        if (error)
            *error = QStringLiteral("no sheet1.xml");
        return cells;
    }
    QXmlStreamReader x(sheet);
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        // The reference and type of each c are kept until its v arrives; a cell with no v is not
        // inserted.
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            XlsxCell c;
            if (type == QLatin1String("s")) {
                // For example, <c r="B3" t="s"><v>2</v> gives B3 the third shared string; an
                // out-of-range index gives empty text.
                c.text = shared.value(v.toInt());
            } else {
                c.number = true;
                c.text = v;
            }
            cells.insert(ref, c);
        }
    }
    // Only parse errors in the sheet are reported; errors in the shared strings are not.
    if (x.hasError() && error)
        *error = x.errorString();
    return cells;
}
