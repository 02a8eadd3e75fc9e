#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>

namespace ExcelHelper
{

namespace
{

// No part of a workbook is inflated past this, whatever the allowances say.
constexpr qint64 MaxPartSize = 512LL * 1024 * 1024;
constexpr int MaxCellChars = 32767; // a sheet cell holds no more

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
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
    int sheets = 0;
};

// Path of the first worksheet inside the archive, and the date system.
WorkbookInfo workbookInfo(Zip &zip, qint64 limit)
{
    WorkbookInfo info;
    QString rid;
    const auto small = [limit] { return limit; };
    pump(zip, QStringLiteral("xl/workbook.xml"), nullptr, small, [&](QXmlStreamReader &x) {
        if (x.tokenType() == QXmlStreamReader::EndElement && x.name() == QLatin1String("sheets"))
            return false; // the date system and the sheets are read
        if (x.tokenType() != QXmlStreamReader::StartElement)
            return true;
        if (x.name() == QLatin1String("workbookPr")) {
            const QXmlStreamAttributes a = x.attributes();
            const QStringView v = a.value(QLatin1String("date1904"));
            info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            // The first sheet is the one read; the others are only counted.
            if (++info.sheets == 1)
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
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
    s.sheetCount = qMax(1, wb.sheets);
    s.ok = true;
    return s;
}

} // namespace ExcelHelper
