#include "XlsRecords.h"

#include "SheetRead.h"

#include <QByteArray>
#include <QSet>

#include <cstring>

namespace XlsRecords
{

namespace
{

// Record numbers of the binary format (BIFF8).
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecString = 0x0207,
    RecArray = 0x0221,
    RecTable = 0x0236,
    RecFormat = 0x041E,
    RecSharedFormula = 0x04BC,
    RecBof = 0x0809,
};

quint16 u16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

struct Record {
    quint16 type = 0;
    const uchar *data = nullptr;
    quint32 size = 0;
};

class Records
{
public:
    explicit Records(const QByteArray &stream)
        : m_p(reinterpret_cast<const uchar *>(stream.constData())), m_size(size_t(stream.size()))
    {
    }
    bool seek(size_t pos)
    {
        m_pos = pos;
        return pos < m_size;
    }
    bool next(Record *r)
    {
        if (m_pos + 4 > m_size)
            return false;
        r->type = u16(m_p + m_pos);
        r->size = u16(m_p + m_pos + 2);
        if (m_pos + 4 + r->size > m_size)
            return false;
        r->data = m_p + m_pos + 4;
        m_pos += 4 + r->size;
        return true;
    }
    // The record after the current one, without moving on.
    bool peek(Record *r)
    {
        const size_t keep = m_pos;
        const bool ok = next(r);
        m_pos = keep;
        return ok;
    }

private:
    const uchar *m_p;
    size_t m_size;
    size_t m_pos = 0;
};

// A string whose characters may go on in CONTINUE records; each of those
// starts with a fresh byte saying whether its characters are one byte or two.
class StringReader
{
public:
    void add(const Record &r) { m_parts.push_back(r); }
    // XLUnicodeString with a 16-bit length at byte `at` of the first part.
    bool read(size_t at, QString *out)
    {
        if (m_parts.empty() || m_parts[0].size < at + 3)
            return false;
        const uchar *p = m_parts[0].data + at;
        quint32 left = u16(p);
        bool wide = p[2] & 1;
        size_t part = 0, pos = at + 3;
        out->clear();
        out->reserve(qsizetype(left));
        while (left > 0) {
            const Record &r = m_parts[part];
            const size_t avail = r.size - pos;
            const quint32 n = quint32(qMin<size_t>(left, avail / (wide ? 2 : 1)));
            for (quint32 i = 0; i < n; ++i)
                out->append(QChar(wide ? u16(r.data + pos + 2 * i) : r.data[pos + i]));
            pos += n * (wide ? 2 : 1);
            left -= n;
            if (left == 0)
                break;
            if (++part >= m_parts.size() || m_parts[part].size < 1)
                return false;
            wide = m_parts[part].data[0] & 1;
            pos = 1;
        }
        return true;
    }

private:
    std::vector<Record> m_parts;
};

QString errorText(uchar code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

} // namespace

Scan ScanFirstSheet(const QString &path)
{
    Scan scan;
    QByteArray stream;
    if (!ReadWorkbookStream(path, &stream))
        return scan;
    Records recs(stream);
    Record r;
    if (!recs.next(&r) || r.type != RecBof || r.size < 4)
        return scan;
    const bool biff8 = u16(r.data) == 0x0600;
    scan.ok = true;

    // Workbook globals: password, date system, formats and the first sheet.
    QSet<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 57};
    std::vector<int> xfFormats;
    qint64 firstSheet = -1;
    while (recs.next(&r) && r.type != RecEof) {
        switch (r.type) {
        case RecFilePass:
            scan.encrypted = true; // what follows cannot be read
            return scan;
        case RecDateMode:
            scan.date1904 = r.size >= 2 && u16(r.data) == 1;
            break;
        case RecFormat:
            if (biff8 && r.size >= 5) {
                StringReader s;
                s.add(r);
                QString code;
                if (s.read(2, &code)) {
                    if (ExcelHelper::IsDateFormatCode(code))
                        dateFormats.insert(u16(r.data));
                    else
                        dateFormats.remove(u16(r.data));
                }
            }
            break;
        case RecXf:
            if (r.size >= 4)
                xfFormats.push_back(u16(r.data + 2));
            break;
        case RecBoundSheet:
            if (firstSheet < 0 && r.size >= 4)
                firstSheet = u32(r.data);
            break;
        default:
            break;
        }
    }
    if (!biff8 || firstSheet < 0 || !recs.seek(size_t(firstSheet)) || !recs.next(&r) || r.type != RecBof)
        return scan;

    auto isDate = [&](int xf) {
        return xf >= 0 && size_t(xf) < xfFormats.size() && dateFormats.contains(xfFormats[size_t(xf)]);
    };
    while (recs.next(&r) && r.type != RecEof) {
        if (r.type != RecFormula || r.size < 14)
            continue;
        Formula f;
        f.row = u16(r.data);
        f.col = u16(r.data + 2);
        const uchar *v = r.data + 6;
        if (u16(v + 6) != 0xFFFF) {
            f.kind = Formula::Number;
            std::memcpy(&f.number, v, sizeof f.number); // little-endian IEEE, as the format stores it
            f.date = isDate(u16(r.data + 4));
        } else if (v[0] == 1) {
            f.kind = Formula::Text;
            f.text = v[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (v[0] == 2) {
            f.kind = Formula::Text;
            f.text = errorText(v[2]);
        } else if (v[0] == 3) {
            f.kind = Formula::Text; // an empty text
        } else if (v[0] == 0) {
            // The text follows in a STRING record, after any shared or array
            // formula that belongs to the cell.
            Record next;
            while (recs.peek(&next) &&
                   (next.type == RecSharedFormula || next.type == RecArray || next.type == RecTable))
                recs.next(&next);
            if (recs.peek(&next) && next.type == RecString) {
                recs.next(&next);
                StringReader s;
                s.add(next);
                Record more;
                while (recs.peek(&more) && more.type == RecContinue) {
                    recs.next(&more);
                    s.add(more);
                }
                if (s.read(0, &f.text))
                    f.kind = Formula::Text;
            }
        }
        scan.formulas.push_back(std::move(f));
    }
    return scan;
}

} // namespace XlsRecords
