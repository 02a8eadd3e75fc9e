#include "IniHelper.h"

#include "AppPaths.h"
#include "SafeWrite.h"
#include "TextCodec.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSet>

#include <climits>
#include <memory>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>

namespace IniHelper {

namespace {

constexpr int MaxValueLength = 2047;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimBlanks(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Each key's raw value, for reading without a walk through the lines. Made
// on the first read of a key, not for files that are only walked through
// (the language files), and shared by every copy of the same content.
struct Index {
    QMutex lock;
    bool built = false;
    QHash<QString, QString> values; // indexKey(section, key) → raw value
};

// The file as lines, plus how to write it back the way it came.
struct IniFile {
    QStringList lines;
    std::shared_ptr<Index> index = std::make_shared<Index>();
    TextCodec::Encoding encoding = TextCodec::Encoding::Utf8;
    bool crlf = false;
    bool exists = false;
    bool readable = true;
};

IniFile readFile(const QString &path)
{
    IniFile f;
    QFile file(path);
    if (!file.exists())
        return f;
    f.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        f.readable = false;
        return f;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        f.readable = false;
        return f;
    }
    QString text = TextCodec::decode(bytes, &f.encoding);
    f.crlf = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    f.lines = text.split(QLatin1Char('\n'));
    if (!f.lines.isEmpty() && f.lines.last().isEmpty())
        f.lines.removeLast();
    return f;
}

// Which file is on disk under a name. Every write here renames a new file
// into place, so a write changes the inode even within one clock tick.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const Stamp &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
               && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool stampOf(const QString &path, Stamp *out)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *out = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

struct Cached {
    Stamp stamp;
    IniFile file;
    bool trusted = false;
};

// A file changed in place within the file system's clock tick of an earlier
// change keeps its stamp. One read within two seconds of a change is not
// kept as the file's last word; once older, any later change shows.
bool settled(const Stamp &stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - stamp.mtime.tv_sec > 2;
}

QMutex cacheLock;
QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> c;
    return c;
}

void keep(const QString &path, const Stamp &stamp, const IniFile &f, bool trusted)
{
    QMutexLocker lock(&cacheLock);
    if (cache().size() >= 32 && !cache().contains(path))
        cache().clear();
    cache().insert(path, {stamp, f, trusted});
}

// The settings and language files are read for nearly every window and
// text; each is parsed once and again only after it changed on disk.
IniFile load(const QString &path)
{
    Stamp before;
    if (!stampOf(path, &before)) {
        // Files built into the program (the shipped language files) cannot
        // change while it runs, and the start reads them once per section.
        if (!path.startsWith(QLatin1String(":/")))
            return readFile(path);
        QMutexLocker lock(&cacheLock);
        static QHash<QString, IniFile> builtIn;
        auto it = builtIn.constFind(path);
        if (it == builtIn.constEnd())
            it = builtIn.insert(path, readFile(path));
        return *it;
    }
    {
        QMutexLocker lock(&cacheLock);
        const auto it = cache().constFind(path);
        if (it != cache().constEnd() && it->trusted && it->stamp == before)
            return it->file;
    }
    IniFile f = readFile(path);
    Stamp after;
    // A file that changed while it was read is not kept.
    if (f.readable && stampOf(path, &after) && after == before)
        keep(path, before, f, settled(before));
    return f;
}

// What was just written is what the next read would find: kept as such, so
// a value written and read back at once (the note counter) costs no read.
// Written under a new inode, it is told apart from any later write here.
void remember(const QString &path, IniFile f)
{
    Stamp now;
    if (!stampOf(path, &now))
        return;
    // Written back as UTF-8, keeping only a byte-order mark.
    if (f.encoding != TextCodec::Encoding::Utf8Bom)
        f.encoding = TextCodec::Encoding::Utf8;
    f.exists = true;
    f.readable = true;
    keep(path, now, f, true);
}

// True for a section header line; its name goes to *name.
bool sectionOf(const QString &line, QString *name)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = trimBlanks(t.mid(1, close - 1));
    return true;
}

bool keyLine(const QString &line, QString *key, QString *rawValue)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString k = trimBlanks(line.left(eq));
    if (k.isEmpty() || k.startsWith(QLatin1Char(';')))
        return false;
    *key = k;
    *rawValue = line.mid(eq + 1);
    return true;
}

QString indexKey(const QString &section, const QString &key)
{
    return section.toCaseFolded() + QChar(0x1f) + key.toCaseFolded();
}

// The value a read finds is that of the key's first line in the first
// section of its name; sections and keys compare without case.
const QHash<QString, QString> &valuesOf(const IniFile &f)
{
    Index &index = *f.index;
    QMutexLocker lock(&index.lock);
    if (index.built)
        return index.values; // never changed once built
    QSet<QString> seen;
    QString current;
    bool counted = false;
    for (const QString &line : std::as_const(f.lines)) {
        QString sec;
        if (sectionOf(line, &sec)) {
            current = sec.toCaseFolded();
            counted = !seen.contains(current);
            seen.insert(current);
            continue;
        }
        QString k, raw;
        if (counted && keyLine(line, &k, &raw)) {
            const QString at = current + QChar(0x1f) + k.toCaseFolded();
            if (!index.values.contains(at))
                index.values.insert(at, raw);
        }
    }
    index.built = true;
    return index.values;
}

QString unquote(const QString &raw)
{
    QString v = trimBlanks(raw);
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            v = v.mid(1, v.size() - 2);
    }
    if (v.size() > MaxValueLength)
        v.truncate(MaxValueLength);
    return v;
}

// A value that would lose blanks or quotes on the way back is wrapped in one
// pair of double quotes, which a read takes off again.
QString quoteForWrite(const QString &value)
{
    if (value.isEmpty())
        return value;
    const bool edgeBlank = isBlank(value.front()) || isBlank(value.back());
    const QChar q = value.front();
    const bool wrapped = value.size() >= 2 && (q == QLatin1Char('"') || q == QLatin1Char('\''))
                         && value.back() == q;
    if (edgeBlank || wrapped)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

struct Lookup {
    int sectionLine = -1;   // header line of the first matching section
    int lastInSection = -1; // last non-blank line of that section
    int keyLine = -1;
    QString rawValue;
};

Lookup find(const IniFile &f, const QString &section, const QString &key)
{
    Lookup r;
    bool inSection = false;
    for (int i = 0; i < f.lines.size(); ++i) {
        const QString &line = f.lines[i];
        QString sec;
        if (sectionOf(line, &sec)) {
            if (inSection)
                break; // only the first matching section counts
            inSection = sec.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                r.sectionLine = i;
                r.lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimBlanks(line).isEmpty())
            r.lastInSection = i;
        QString k, raw;
        if (r.keyLine < 0 && keyLine(line, &k, &raw) && k.compare(key, Qt::CaseInsensitive) == 0) {
            r.keyLine = i;
            r.rawValue = raw;
        }
    }
    return r;
}

bool validName(const QString &s, bool isSection)
{
    if (trimBlanks(s).isEmpty())
        return false;
    for (QChar c : s) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
        if (isSection ? c == QLatin1Char(']') : c == QLatin1Char('='))
            return false;
    }
    return !(!isSection && (s.startsWith(QLatin1Char('[')) || s.startsWith(QLatin1Char(';'))));
}

void setKey(IniFile &f, const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + quoteForWrite(value);
    const Lookup l = find(f, section, key);
    if (l.keyLine >= 0) {
        f.lines[l.keyLine] = line;
    } else if (l.sectionLine >= 0) {
        f.lines.insert(l.lastInSection + 1, line);
    } else {
        if (!f.lines.isEmpty() && !trimBlanks(f.lines.last()).isEmpty())
            f.lines.append(QString());
        f.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        f.lines.append(line);
    }
    // In each case the line written is now the one a read finds. The old
    // content's index stays as it was: the cache may still hold it.
    auto next = std::make_shared<Index>();
    if (f.index->built) {
        next->values = valuesOf(f);
        next->values.insert(indexKey(section, key), quoteForWrite(value));
        next->built = true;
    }
    f.index = next;
}

QString g_lastWriteError;

// Through the one safe write path: the old file stays whole on any failure.
// Durable writes also wait for the disk; relaxed ones skip that wait, for
// values that are cheap to lose.
bool save(const IniFile &f, const QString &path, Durability durability)
{
    const QString eol = f.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = f.lines.join(eol);
    text += eol;
    const QByteArray bytes = TextCodec::encode(text, f.encoding);
    if (!SafeWrite::writeFile(path, bytes, SafeWrite::Access::KeepPrivate, &g_lastWriteError,
                              durability == Durability::Relaxed ? SafeWrite::Sync::Relaxed : SafeWrite::Sync::Full))
        return false;
    remember(path, f);
    return true;
}

bool writeValues(const QString &section, const QList<QPair<QString, QString>> &values,
                 const QString &fileName, Durability durability = Durability::Durable)
{
    g_lastWriteError = QStringLiteral("名称或内容无效");
    if (!validName(section, true))
        return false;
    for (const auto &kv : values) {
        if (!validName(kv.first, false) || kv.second.contains(QLatin1Char('\n'))
            || kv.second.contains(QLatin1Char('\r')))
            return false;
    }
    const QString path = resolvePath(fileName);
    IniFile f = load(path);
    if (!f.readable) {
        g_lastWriteError = QStringLiteral("文件无法读取");
        return false;
    }
    g_lastWriteError.clear();
    for (const auto &kv : values)
        setKey(f, section, kv.first, kv.second);
    return save(f, path, durability);
}

} // namespace

QString resolvePath(const QString &fileName)
{
    if (fileName == ConfigName)
        return AppPaths::configFile();
    return fileName;
}

bool KeyExists(const QString &section, const QString &key, const QString &fileName)
{
    const IniFile f = load(resolvePath(fileName));
    return f.readable && valuesOf(f).contains(indexKey(section, key));
}

namespace {
enum class Found { Unreadable, Missing, Yes };

Found readValue(const QString &section, const QString &key, const QString &fileName, QString *value)
{
    const IniFile f = load(resolvePath(fileName));
    if (!f.readable)
        return Found::Unreadable;
    const QHash<QString, QString> &values = valuesOf(f);
    const auto it = values.constFind(indexKey(section, key));
    if (it == values.constEnd())
        return Found::Missing;
    *value = unquote(*it);
    return Found::Yes;
}
} // namespace

QString ReadIniString(const QString &section, const QString &key, const QString &def,
                      const QString &fileName)
{
    QString v;
    switch (readValue(section, key, fileName, &v)) {
    case Found::Unreadable: return QString();
    case Found::Missing: return def;
    case Found::Yes: break;
    }
    return v;
}

bool parseInteger(const QString &text, int *out)
{
    QString t = text.trimmed();
    bool neg = false;
    if (t.startsWith(QLatin1Char('-'))) {
        neg = true;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    }
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return false;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong s = neg ? -v : v;
    // Hexadecimal text names a 32-bit pattern, as FFFFFFFF means -1.
    if (base == 16 && !neg && v <= 0xFFFFFFFFLL) {
        *out = int(quint32(v));
        return true;
    }
    if (s < INT_MIN || s > INT_MAX)
        return false;
    *out = int(s);
    return true;
}

bool parseBoolText(const QString &text, bool *out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (ok) {
        *out = d != 0.0;
        return true;
    }
    int i = 0;
    if (parseInteger(t, &i)) {
        *out = i != 0;
        return true;
    }
    return false;
}

int ReadIniInteger(const QString &section, const QString &key, int def, const QString &fileName)
{
    QString text;
    switch (readValue(section, key, fileName, &text)) {
    case Found::Unreadable: return -1;
    case Found::Missing: return def;
    case Found::Yes: break;
    }
    int v = 0;
    return parseInteger(text, &v) ? v : def;
}

bool ReadIniBool(const QString &section, const QString &key, bool def, const QString &fileName)
{
    QString text;
    switch (readValue(section, key, fileName, &text)) {
    case Found::Unreadable: return false;
    case Found::Missing: return def;
    case Found::Yes: break;
    }
    int v = 0;
    return parseInteger(text, &v) ? v != 0 : def;
}

bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &fileName, Durability durability)
{
    return writeValues(section, {{key, value}}, fileName, durability);
}

bool WriteIniInteger(const QString &section, const QString &key, int value, const QString &fileName)
{
    return WriteIniString(section, key, QString::number(value), fileName);
}

bool WriteIniBool(const QString &section, const QString &key, bool value, const QString &fileName)
{
    return WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), fileName);
}

QList<QPair<QString, QString>> ReadSection(const QString &section, const QString &fileName)
{
    QList<QPair<QString, QString>> out;
    const IniFile f = load(resolvePath(fileName));
    if (!f.readable)
        return out;
    QSet<QString> seen;
    bool inSection = false;
    for (const QString &line : f.lines) {
        QString sec;
        if (sectionOf(line, &sec)) {
            if (inSection)
                break;
            inSection = sec.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, raw;
        if (inSection && keyLine(line, &k, &raw)) {
            const QString folded = k.toCaseFolded();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            out.append({k, unquote(raw)});
        }
    }
    return out;
}

QStringList SectionNames(const QString &fileName)
{
    QStringList out;
    const IniFile f = load(resolvePath(fileName));
    QString sec;
    for (const QString &line : f.lines)
        if (sectionOf(line, &sec) && !out.contains(sec, Qt::CaseInsensitive))
            out << sec;
    return out;
}

bool WriteIniStrings(const QString &section, const QList<QPair<QString, QString>> &values,
                     const QString &fileName)
{
    return writeValues(section, values, fileName);
}

QString FileStamp(const QString &fileName)
{
    Stamp s;
    if (!stampOf(resolvePath(fileName), &s))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(s.dev)
        .arg(s.ino)
        .arg(s.size)
        .arg(s.mtime.tv_sec)
        .arg(s.mtime.tv_nsec)
        .arg(s.ctime.tv_sec)
        .arg(s.ctime.tv_nsec);
}

QString LastWriteError()
{
    return g_lastWriteError;
}

} // namespace IniHelper
