#include "ExcelHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

#include <cmath>

namespace ExcelHelper
{

namespace
{

// Guards against a crafted archive that inflates a tiny file into gigabytes;
// a full sheet of 1,048,576 rows of five cells stays well below.
constexpr qint64 MaxPartSize = 512LL * 1024 * 1024;
constexpr int ProgressEveryRows = 2048;

QString fileLabel(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

class Zip
{
public:
    explicit Zip(const QString &path) { m_zip = unzOpen64(QFile::encodeName(path).constData()); }
    ~Zip()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }

    // The part's bytes; false when it is absent, unreadable, too large or
    // the progress function asked to stop (*stopped then set).
    bool read(const QString &name, QByteArray *out, const Progress &progress = {}, bool *stopped = nullptr)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (qint64(info.uncompressed_size) > MaxPartSize)
            return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        out->clear();
        out->reserve(qsizetype(info.uncompressed_size));
        char buf[65536];
        int n = 0;
        qint64 chunks = 0;
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            out->append(buf, n);
            if (out->size() > MaxPartSize) {
                unzCloseCurrentFile(m_zip);
                return false;
            }
            // Inflating counts as the first half of the work.
            if (progress && ++chunks % 64 == 0 &&
                !progress(out->size(), 2 * qMax<qint64>(qint64(info.uncompressed_size), out->size()))) {
                unzCloseCurrentFile(m_zip);
                if (stopped)
                    *stopped = true;
                return false;
            }
        }
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        return n == 0 && crcOk;
    }

private:
    unzFile m_zip = nullptr;
};

QString joinPath(const QString &base, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(base + QLatin1Char('/') + target);
}

// Path of the first worksheet inside the archive.
QString firstSheetPath(Zip &zip)
{
    QByteArray wb, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &wb))
        return QString();
    QString rid;
    QXmlStreamReader x(wb);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            break;
        }
    }
    if (!rid.isEmpty() && zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)) {
        QXmlStreamReader r(rels);
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship") &&
                r.attributes().value(QLatin1String("Id")) == rid)
                return joinPath(QStringLiteral("xl"), r.attributes().value(QLatin1String("Target")).toString());
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QStringList sharedStrings(Zip &zip)
{
    QStringList out;
    QByteArray bytes;
    if (!zip.read(QStringLiteral("xl/sharedStrings.xml"), &bytes))
        return out;
    QXmlStreamReader x(bytes);
    QString cur;
    bool inSi = false, inRuby = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                inRuby = true; // phonetic hints are not part of the text
            } else if (x.name() == QLatin1String("t") && inSi && !inRuby) {
                cur += x.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("si")) {
                out << cur;
                inSi = false;
            } else if (x.name() == QLatin1String("rPh")) {
                inRuby = false;
            }
        }
    }
    return out;
}

bool isDateFormatCode(const QString &code)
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
    return c.contains(QLatin1Char('y')) || c.contains(QLatin1Char('d')) || c.contains(QLatin1Char('h')) ||
           c.contains(QLatin1Char('m')) || c.contains(QLatin1Char('s'));
}

// For each cell style index: whether its number format shows a date.
QList<bool> dateStyles(Zip &zip)
{
    QList<bool> out;
    QByteArray bytes;
    if (!zip.read(QStringLiteral("xl/styles.xml"), &bytes))
        return out;
    QSet<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 57};
    QXmlStreamReader x(bytes);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("numFmt")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                if (isDateFormatCode(x.attributes().value(QLatin1String("formatCode")).toString()))
                    dateFormats.insert(id);
                else
                    dateFormats.remove(id);
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                out << dateFormats.contains(x.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return out;
}

QString numberText(double v)
{
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
        return QString::number(qint64(v));
    return QLocale::c().toString(v, 'g', 15);
}

void putCell(QList<QStringList> &rows, int row, int col, const QString &text, int maxColumns)
{
    if (row < 0 || col < 0 || row >= 1048576 || col >= 16384 || (maxColumns > 0 && col >= maxColumns))
        return;
    while (rows.size() <= row)
        rows.append(QStringList());
    QStringList &r = rows[row];
    while (r.size() <= col)
        r.append(QString());
    r[col] = text;
}

} // namespace

bool ParseCellRef(const QString &ref, int *column, int *row)
{
    int i = 0, col = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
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

QString SerialToText(double serial)
{
    // Day 0 is 1899-12-31 and the 1900 system counts a 29 February that
    // never was, so serials from 61 on are one day ahead.
    qint64 days = qint64(std::floor(serial));
    const double frac = serial - double(days);
    QDate base(1899, 12, 31);
    if (days >= 61)
        --days;
    const QDate d = base.addDays(days);
    const int secs = int(std::llround(frac * 86400.0));
    if (secs == 0 || secs == 86400)
        return d.addDays(secs == 86400 ? 1 : 0).toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, QTime(0, 0).addSecs(secs)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Sheet ReadXlsx(const QString &path, const ReadOptions &options)
{
    Sheet s;
    Zip zip(path);
    if (!zip.isOpen()) {
        s.error = QStringLiteral("无法打开工作簿（不是有效的 .xlsx 文件）：%1").arg(fileLabel(path));
        return s;
    }
    const QString sheetPath = firstSheetPath(zip);
    QByteArray bytes;
    if (sheetPath.isEmpty() || !zip.read(sheetPath, &bytes, options.progress, &s.cancelled)) {
        if (s.cancelled)
            return s;
        s.error = QStringLiteral("工作簿中找不到工作表，或文件已损坏：%1").arg(fileLabel(path));
        return s;
    }
    const QStringList strings = sharedStrings(zip);
    const QList<bool> dates = dateStyles(zip);

    QXmlStreamReader x(bytes);
    const qint64 size = bytes.size();
    int rowIndex = -1, nextCol = 0, rowsSeen = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("row")) {
            if (options.progress && ++rowsSeen % ProgressEveryRows == 0 &&
                !options.progress(size + x.characterOffset(), 2 * size)) {
                s.cancelled = true;
                s.rows.clear();
                return s;
            }
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            rowIndex = ok ? r - 1 : rowIndex + 1;
            nextCol = 0;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = x.attributes();
        int col = nextCol, row = rowIndex;
        if (a.hasAttribute(QLatin1String("r"))) {
            int c2 = 0, r2 = 0;
            if (ParseCellRef(a.value(QLatin1String("r")).toString(), &c2, &r2)) {
                col = c2;
                row = r2;
            }
        }
        nextCol = col + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString value, inlineText;
        bool haveValue = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("v")) {
                value = x.readElementText();
                haveValue = true;
            } else if (x.name() == QLatin1String("t")) {
                inlineText += x.readElementText();
                haveValue = true;
            }
        }
        if (!haveValue)
            continue;
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int idx = value.toInt(&ok);
            text = ok && idx >= 0 && idx < strings.size() ? strings[idx] : QString();
        } else if (type == QLatin1String("inlineStr")) {
            text = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = value;
        } else if (type == QLatin1String("b")) {
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("d")) {
            text = value; // ISO 8601 text already
        } else {
            bool ok = false;
            const double v = QLocale::c().toDouble(value, &ok);
            if (!ok)
                text = value;
            else if (style >= 0 && style < dates.size() && dates[style])
                text = SerialToText(v);
            else
                text = numberText(v);
        }
        putCell(s.rows, row, col, text, options.maxColumns);
    }
    if (x.hasError()) {
        s.error = QStringLiteral("工作表内容已损坏：%1（%2）").arg(fileLabel(path), x.errorString());
        s.rows.clear();
        return s;
    }
    s.ok = true;
    return s;
}

Sheet ReadXls(const QString &path, const ReadOptions &options)
{
    Sheet s;
    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        s.error = QStringLiteral("无法打开工作簿（不是有效的 .xls 文件）：%1").arg(fileLabel(path));
        return s;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        s.error = QStringLiteral("工作簿设有密码保护，无法读取：%1\n请在 Excel 中取消密码后另存，再导入。")
                      .arg(fileLabel(path));
        return s;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
        freexl_close(handle);
        s.error = QStringLiteral("工作簿中找不到工作表：%1").arg(fileLabel(path));
        return s;
    }
    const unsigned short usedCols =
        options.maxColumns > 0 ? qMin<unsigned short>(cols, (unsigned short)options.maxColumns) : cols;
    for (unsigned int r = 0; r < rows; ++r) {
        if (options.progress && r % ProgressEveryRows == ProgressEveryRows - 1 && !options.progress(r, rows)) {
            freexl_close(handle);
            s.cancelled = true;
            s.rows.clear();
            return s;
        }
        QStringList line;
        for (unsigned short c = 0; c < usedCols; ++c) {
            FreeXL_CellValue v;
            QString text;
            if (freexl_get_cell_value(handle, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = numberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
            line << text;
        }
        s.rows << line;
    }
    freexl_close(handle);
    s.ok = true;
    return s;
}

Sheet ReadFirstSheet(const QString &path, const ReadOptions &options)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        Sheet s;
        s.error = QStringLiteral("无法读取文件：%1").arg(fileLabel(path));
        return s;
    }
    const QByteArray magic = f.read(8);
    if (magic.startsWith("PK")) {
        f.close();
        return ReadXlsx(path, options);
    }
    if (magic.startsWith("\xD0\xCF\x11\xE0")) {
        // Excel saves a password-protected .xlsx as a compound file holding
        // an encrypted package; FreeXL would only call it broken.
        const QByteArray head = f.read(8 * 1024 * 1024);
        f.close();
        static const QByteArray encrypted = QByteArray::fromRawData(
            reinterpret_cast<const char *>(u"EncryptedPackage"), sizeof(u"EncryptedPackage") - 2);
        if (head.contains(encrypted)) {
            Sheet s;
            s.error = QStringLiteral("工作簿设有打开密码，无法读取：%1\n请在 Excel 中取消密码后另存，再导入。")
                          .arg(fileLabel(path));
            return s;
        }
        return ReadXls(path, options);
    }
    f.close();
    Sheet s;
    s.error = QStringLiteral("不是 Excel 工作簿（.xls 或 .xlsx）：%1").arg(fileLabel(path));
    return s;
}

} // namespace ExcelHelper
