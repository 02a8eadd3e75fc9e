#include "ExcelHelper.h"

#include "XlsRecords.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

#include <cmath>
#include <unordered_map>

namespace ExcelHelper
{

namespace
{

// No part of a workbook is inflated past this, whatever the allowances say.
constexpr qint64 MaxPartSize = 512LL * 1024 * 1024;
constexpr int MaxCellChars = 32767; // a sheet cell holds no more
constexpr qint64 ProgressStep = 256 * 1024; // bytes inflated between two reports

QString fileLabel(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// Passes the work done to the caller's progress function now and then.
class Reporter
{
public:
    Reporter(const Progress &fn, qint64 total) : m_fn(fn), m_total(qMax<qint64>(1, total)) {}
    bool start() { return !m_fn || m_fn(0, m_total); }
    bool add(qint64 n)
    {
        m_done += n;
        m_pending += n;
        if (!m_fn || m_pending < ProgressStep)
            return true;
        m_pending = 0;
        return m_fn(qMin(m_done, m_total), m_total);
    }

private:
    const Progress &m_fn;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_pending = 0;
};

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

    // Inflated size the archive states for a part (never more is inflated:
    // the reader stops there); -1 when the part is absent.
    qint64 declaredSize(const QString &name)
    {
        unz_file_info64 info;
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK ||
            unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return -1;
        return qint64(info.uncompressed_size);
    }
    bool open(const QString &name) { return declaredSize(name) >= 0 && unzOpenCurrentFile(m_zip) == UNZ_OK; }
    int read(char *buf, int size) { return unzReadCurrentFile(m_zip, buf, unsigned(size)); }
    bool close() { return unzCloseCurrentFile(m_zip) == UNZ_OK; } // false on a bad checksum

private:
    unzFile m_zip = nullptr;
};

enum class Pumped { Done, Stopped, Missing, TooLarge, Broken, Cancelled };

// Inflates one part a piece at a time through an XML reader, handing every
// token to handle(reader); handle returning false ends the read early
// (Stopped). More than limit() bytes inflated, or a part stated larger than
// any workbook needs, ends it as TooLarge.
template <class Handler, class Limit>
Pumped pump(Zip &zip, const QString &name, Reporter *reporter, Limit &&limit, Handler &&handle)
{
    const qint64 declared = zip.declaredSize(name);
    if (declared < 0)
        return Pumped::Missing;
    if (declared > MaxPartSize)
        return Pumped::TooLarge;
    if (!zip.open(name))
        return Pumped::Broken;
    auto stop = [&zip](Pumped why) {
        zip.close();
        return why;
    };
    QXmlStreamReader x;
    QByteArray buf(256 * 1024, Qt::Uninitialized);
    qint64 inflated = 0;
    bool ended = false;
    for (;;) {
        const int n = zip.read(buf.data(), int(buf.size()));
        if (n < 0)
            return stop(Pumped::Broken);
        if (n == 0)
            break;
        inflated += n;
        if (inflated > limit())
            return stop(Pumped::TooLarge);
        if (!ended) {
            x.addData(QByteArray(buf.constData(), n));
            for (;;) {
                const QXmlStreamReader::TokenType t = x.readNext();
                if (t == QXmlStreamReader::Invalid)
                    break;
                if (!handle(x))
                    return stop(Pumped::Stopped);
                if (t == QXmlStreamReader::EndDocument) {
                    ended = true;
                    break;
                }
            }
            if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return stop(Pumped::Broken);
        }
        if (reporter && !reporter->add(n))
            return stop(Pumped::Cancelled);
    }
    if (!zip.close() || !ended)
        return Pumped::Broken;
    return Pumped::Done;
}

QString joinPath(const QString &base, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(base + QLatin1Char('/') + target);
}

struct WorkbookInfo {
    QString sheetPath;
    bool date1904 = false;
};

// Path of the first worksheet inside the archive, and the date system.
WorkbookInfo workbookInfo(Zip &zip, qint64 limit)
{
    WorkbookInfo info;
    QString rid;
    const auto small = [limit] { return limit; };
    pump(zip, QStringLiteral("xl/workbook.xml"), nullptr, small, [&](QXmlStreamReader &x) {
        if (x.tokenType() != QXmlStreamReader::StartElement)
            return true;
        if (x.name() == QLatin1String("workbookPr")) {
            const QXmlStreamAttributes a = x.attributes();
            const QStringView v = a.value(QLatin1String("date1904"));
            info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            return false; // the date system comes before the sheets
        }
        return true;
    });
    if (!rid.isEmpty()) {
        pump(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), nullptr, small, [&](QXmlStreamReader &x) {
            if (x.tokenType() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Id")) == rid) {
                info.sheetPath =
                    joinPath(QStringLiteral("xl"), x.attributes().value(QLatin1String("Target")).toString());
                return false;
            }
            return true;
        });
    }
    if (info.sheetPath.isEmpty())
        info.sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    return info;
}

// For each cell style index: whether its number format shows a date.
std::vector<char> dateStyles(Zip &zip, qint64 limit)
{
    std::vector<char> out;
    QSet<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 57};
    bool inCellXfs = false;
    pump(zip, QStringLiteral("xl/styles.xml"), nullptr, [limit] { return limit; }, [&](QXmlStreamReader &x) {
        if (x.tokenType() == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("numFmt")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                if (IsDateFormatCode(x.attributes().value(QLatin1String("formatCode")).toString()))
                    dateFormats.insert(id);
                else
                    dateFormats.remove(id);
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                out.push_back(dateFormats.contains(x.attributes().value(QLatin1String("numFmtId")).toInt()));
            }
        } else if (x.tokenType() == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs")) {
            return false;
        }
        return true;
    });
    return out;
}

// Appends text to a cell's value, never past what a cell can hold, so one
// giant text node cannot take the memory.
void appendCapped(QString &to, QStringView text)
{
    if (to.size() < MaxCellChars)
        to += text.left(MaxCellChars - to.size());
}

// The cells of a worksheet part as they stream by.
class SheetReader
{
public:
    SheetReader(SheetBuilder &b, const std::vector<char> &dates, bool date1904)
        : m_b(b), m_dates(dates), m_date1904(date1904)
    {
    }

    bool token(QXmlStreamReader &x)
    {
        switch (x.tokenType()) {
        case QXmlStreamReader::StartElement:
            return start(x);
        case QXmlStreamReader::Characters:
            if (m_inV)
                appendCapped(m_value, x.text());
            else if (m_inT && !m_inRph)
                appendCapped(m_inline, x.text());
            return true;
        case QXmlStreamReader::EndElement:
            return end(x);
        default:
            return true;
        }
    }

private:
    enum class Type { Number, Shared, Inline, Text, Bool, IsoDate };

    bool start(QXmlStreamReader &x)
    {
        const QStringView n = x.name();
        if (n == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            m_col = m_nextCol;
            m_row = m_rowIndex;
            const QStringView ref = a.value(QLatin1String("r"));
            if (!ref.isEmpty()) {
                int c = 0, r = 0;
                if (ParseCellRef(ref.toString(), &c, &r)) {
                    m_col = c;
                    m_row = r;
                }
            }
            m_nextCol = m_col + 1;
            const QStringView t = a.value(QLatin1String("t"));
            m_type = t == QLatin1String("s")           ? Type::Shared
                     : t == QLatin1String("inlineStr") ? Type::Inline
                     : t == QLatin1String("str") || t == QLatin1String("e") ? Type::Text
                     : t == QLatin1String("b")                              ? Type::Bool
                     : t == QLatin1String("d")                              ? Type::IsoDate
                                                                            : Type::Number;
            m_style = a.value(QLatin1String("s")).toInt();
            m_value.clear();
            m_inline.clear();
            m_haveValue = m_formula = m_inRph = false;
        } else if (n == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            m_rowIndex = ok ? r - 1 : m_rowIndex + 1;
            m_nextCol = 0;
        } else if (n == QLatin1String("v")) {
            m_inV = true;
        } else if (n == QLatin1String("t")) {
            m_inT = true;
        } else if (n == QLatin1String("f")) {
            m_formula = true;
        } else if (n == QLatin1String("rPh")) {
            m_inRph = true; // phonetic hints are not part of the text
        }
        return true;
    }

    bool end(QXmlStreamReader &x)
    {
        const QStringView n = x.name();
        if (n == QLatin1String("v")) {
            m_inV = false;
            m_haveValue = true;
        } else if (n == QLatin1String("t")) {
            m_inT = false;
            m_haveValue = m_haveValue || !m_inRph;
        } else if (n == QLatin1String("rPh")) {
            m_inRph = false;
        } else if (n == QLatin1String("c")) {
            return cell();
        }
        return true;
    }

    bool cell()
    {
        // A formula saved without its result (as scripts often write them)
        // shows nothing we could import.
        if (m_formula && (!m_haveValue || (m_value.isEmpty() && m_type != Type::Text)))
            return m_b.addUnreadable(m_row, m_col);
        if (!m_haveValue)
            return true;
        switch (m_type) {
        case Type::Shared: {
            bool ok = false;
            const uint idx = m_value.toUInt(&ok);
            return ok ? m_b.addShared(m_row, m_col, idx) : m_b.addText(m_row, m_col, QStringView());
        }
        case Type::Inline:
            return m_b.addText(m_row, m_col, m_inline);
        case Type::Text:
        case Type::IsoDate:
            return m_b.addText(m_row, m_col, m_value);
        case Type::Bool:
            return m_b.addText(m_row, m_col,
                               m_value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        case Type::Number:
            break;
        }
        bool ok = false;
        const double v = QLocale::c().toDouble(m_value, &ok);
        if (!ok)
            return m_b.addText(m_row, m_col, m_value);
        const bool date = m_style >= 0 && size_t(m_style) < m_dates.size() && m_dates[size_t(m_style)];
        return m_b.addText(m_row, m_col, date ? SerialToText(v, m_date1904) : NumberText(v));
    }

    SheetBuilder &m_b;
    const std::vector<char> &m_dates;
    bool m_date1904;
    int m_rowIndex = -1, m_nextCol = 0, m_row = 0, m_col = 0, m_style = 0;
    Type m_type = Type::Number;
    bool m_inV = false, m_inT = false, m_inRph = false, m_haveValue = false, m_formula = false;
    QString m_value, m_inline;
};

// The shared strings a sheet uses, read in index order up to the last one
// it needs; the rest of the part is never inflated.
class SharedStringReader
{
public:
    explicit SharedStringReader(SheetBuilder &b) : m_b(b), m_used(b.sharedUsed()) {}

    bool token(QXmlStreamReader &x)
    {
        if (m_next >= m_used.size())
            return false;
        switch (x.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (x.name() == QLatin1String("si")) {
                m_wanted = m_used[m_next] == m_index;
                m_text.clear();
            } else if (x.name() == QLatin1String("t")) {
                m_inT = true;
            } else if (x.name() == QLatin1String("rPh")) {
                m_inRph = true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (m_wanted && m_inT && !m_inRph)
                appendCapped(m_text, x.text());
            break;
        case QXmlStreamReader::EndElement:
            if (x.name() == QLatin1String("t")) {
                m_inT = false;
            } else if (x.name() == QLatin1String("rPh")) {
                m_inRph = false;
            } else if (x.name() == QLatin1String("si")) {
                if (m_wanted) {
                    if (!m_b.resolveShared(m_index, m_text))
                        return false;
                    ++m_next;
                }
                m_wanted = false;
                ++m_index;
            }
            break;
        default:
            break;
        }
        return true;
    }
    bool complete() const { return m_next >= m_used.size(); }

private:
    SheetBuilder &m_b;
    const std::vector<quint32> &m_used;
    size_t m_next = 0;
    quint32 m_index = 0;
    bool m_wanted = false, m_inT = false, m_inRph = false;
    QString m_text;
};

QString limitMessage(const Limits &l, const QString &path)
{
    return QStringLiteral("工作簿的数据超出一次导入的上限（最多 %1 个单元格、%2 万个字），"
                          "请分成几个文件导入：%3")
        .arg(l.maxCells)
        .arg(l.maxTextChars / 10000)
        .arg(fileLabel(path));
}

// Cancelled, or past a limit of what is kept: *s says so and the read ends.
bool ended(Pumped p, const SheetBuilder &b, const Limits &limits, const QString &path, Sheet *s)
{
    if (p == Pumped::Cancelled)
        s->cancelled = true;
    else if (b.overLimit())
        s->error = limitMessage(limits, path);
    else
        return false;
    return true;
}

} // namespace

// --- free functions -------------------------------------------------------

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
    return c.contains(QLatin1Char('y')) || c.contains(QLatin1Char('d')) || c.contains(QLatin1Char('h')) ||
           c.contains(QLatin1Char('m')) || c.contains(QLatin1Char('s'));
}

QString NumberText(double v)
{
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
        return QString::number(qint64(v));
    return QLocale::c().toString(v, 'g', 15);
}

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

QString CellName(int column, int row)
{
    QString letters;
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
    const Limits &limits = options.limits;
    const WorkbookInfo wb = workbookInfo(zip, limits.baseBytes);
    const qint64 sheetSize = zip.declaredSize(wb.sheetPath);
    const qint64 stringsSize = qMax<qint64>(0, zip.declaredSize(QStringLiteral("xl/sharedStrings.xml")));
    Reporter reporter(options.progress, qMax<qint64>(0, sheetSize) + stringsSize);
    if (!reporter.start()) {
        s.cancelled = true;
        return s;
    }
    const std::vector<char> dates = dateStyles(zip, limits.baseBytes);

    SheetBuilder builder(limits, options.maxColumns);
    SheetReader sheetReader(builder, dates, wb.date1904);
    qint64 sheetLimit = 0;
    const Pumped sheet = pump(
        zip, wb.sheetPath, &reporter,
        [&] { return sheetLimit = limits.baseBytes + builder.rowsWithData() * limits.bytesPerRow; },
        [&](QXmlStreamReader &x) { return sheetReader.token(x); });
    if (ended(sheet, builder, limits, path, &s))
        return s;
    switch (sheet) {
    case Pumped::Done:
        break;
    case Pumped::TooLarge:
        s.error = sheetSize > MaxPartSize
                      ? QStringLiteral("工作表过大（解压后超过 %1 MB），或文件已损坏：%2")
                            .arg(megabytes(MaxPartSize), fileLabel(path))
                      : QStringLiteral("工作表解压后超过 %1 MB，远多于其中的数据，可能是恶意构造或已损坏的文件，"
                                       "已停止读取：%2")
                            .arg(megabytes(sheetLimit), fileLabel(path));
        return s;
    case Pumped::Broken:
        s.error = QStringLiteral("工作表内容已损坏：%1").arg(fileLabel(path));
        return s;
    default:
        s.error = QStringLiteral("工作簿中找不到工作表，或文件已损坏：%1").arg(fileLabel(path));
        return s;
    }

    if (!builder.sharedUsed().empty()) {
        // The strings part may hold texts of other sheets too, but not much
        // more than this sheet uses before its last one.
        SharedStringReader strings(builder);
        const qint64 limit = limits.baseBytes + qint64(builder.sharedUsed().size()) * limits.bytesPerString;
        const Pumped read = pump(
            zip, QStringLiteral("xl/sharedStrings.xml"), &reporter, [limit] { return limit; },
            [&](QXmlStreamReader &x) { return strings.token(x); });
        if (ended(read, builder, limits, path, &s))
            return s;
        if (read == Pumped::TooLarge) {
            s.error = QStringLiteral("工作簿的共享文本解压后超过 %1 MB，远多于工作表所用，"
                                     "可能是恶意构造或已损坏的文件，已停止读取：%2")
                          .arg(megabytes(qMin(limit, MaxPartSize)), fileLabel(path));
            return s;
        }
        if (read == Pumped::Broken && !strings.complete()) {
            s.error = QStringLiteral("工作簿的共享文本已损坏：%1").arg(fileLabel(path));
            return s;
        }
    }
    s.rows = builder.finish();
    s.ok = true;
    return s;
}

Sheet ReadXls(const QString &path, const ReadOptions &options)
{
    Sheet s;
    // Formula results, the date system and a password are read from the
    // workbook stream first: FreeXL gives formulas as empty cells and fails
    // on an encrypted workbook without saying why.
    const XlsRecords::Scan scan = XlsRecords::ScanFirstSheet(path);
    if (scan.encrypted) {
        s.error = QStringLiteral("工作簿设有密码保护，无法读取：%1\n请在 Excel 中取消密码后另存，再导入。")
                      .arg(fileLabel(path));
        return s;
    }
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
    std::unordered_map<quint64, const XlsRecords::Formula *> formulas;
    for (const XlsRecords::Formula &f : scan.formulas) {
        formulas[(quint64(f.row) << 16) | f.col] = &f;
        rows = qMax(rows, unsigned(f.row) + 1);
        cols = qMax(cols, (unsigned short)(f.col + 1));
    }
    const unsigned short usedCols =
        options.maxColumns > 0 ? qMin<unsigned short>(cols, (unsigned short)options.maxColumns) : cols;
    SheetBuilder builder(options.limits, options.maxColumns);
    Reporter reporter(options.progress, qint64(rows) * 512);
    if (!reporter.start()) {
        freexl_close(handle);
        s.cancelled = true;
        return s;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        if (!reporter.add(512)) {
            freexl_close(handle);
            s.cancelled = true;
            return s;
        }
        for (unsigned short c = 0; c < usedCols; ++c) {
            FreeXL_CellValue v;
            QString text;
            bool have = false;
            if (freexl_get_cell_value(handle, r, c, &v) == FREEXL_OK) {
                have = true;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    have = false;
                    break;
                }
            }
            if (!have) {
                const auto it = formulas.find((quint64(r) << 16) | c);
                if (it != formulas.end()) {
                    const XlsRecords::Formula &f = *it->second;
                    if (f.kind == XlsRecords::Formula::Unreadable) {
                        builder.addUnreadable(int(r), c);
                        continue;
                    }
                    have = true;
                    text = f.kind == XlsRecords::Formula::Number
                               ? (f.date ? SerialToText(f.number, scan.date1904) : NumberText(f.number))
                               : f.text;
                }
            }
            if (have && !builder.addText(int(r), c, text)) {
                freexl_close(handle);
                s.error = limitMessage(options.limits, path);
                return s;
            }
        }
    }
    freexl_close(handle);
    s.rows = builder.finish();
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
