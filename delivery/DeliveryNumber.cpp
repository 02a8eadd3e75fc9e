/*
 * Reads, writes and advances the note-numbering rule. When ServerNumbering is active the rule
 * comes from the shared server's numbering row; otherwise it comes from the Main section of the
 * settings file. Deliveries and returns keep separate keys, chosen by keysOf. Each public function
 * checks that switch on its own, so callers never branch on where the rule lives. A number is
 * composed as prefix, optional yyMMdd date and counter text. NextCounterText steps the counter as
 * text, and CheckCounterText and CheckPrefixText vet what a user types before it is saved.
 */
#include "DeliveryNumber.h"

#include "Clock.h"
#include "ConfigKeys.h"
#include "IniHelper.h"
#include "ServerNumbering.h"

namespace
{

// The settings-file keys of one note kind, with the fallbacks used when the prefix or counter key
// is absent.
struct Keys {
    QString preCustom, preDate, beginNum;
    QString defaultPrefix, defaultCounter;
};

// Function-local statics, built once on first call. The delivery rule falls back to an empty
// prefix and an empty counter; the return rule falls back to prefix TH and counter 0000001.
const Keys &keysOf(NoteKind kind)
{
    static const Keys delivery{QStringLiteral("DeliveryNOPreCustom"), QStringLiteral("DeliveryNOPreDate"),
                               QStringLiteral("DeliveryNOBeginNum"), QString(), QString()};
    static const Keys returns{QStringLiteral("ReturnNOPreCustom"), QStringLiteral("ReturnNOPreDate"),
                              QStringLiteral("ReturnNOBeginNum"), QStringLiteral("TH"),
                              QStringLiteral("0000001")};
    return kind == NoteKind::Return ? returns : delivery;
}

QString mainSection()
{
    return QString::fromLatin1(ConfigKeys::Main);
}

// Only the ten ASCII digits count, so every counter digit can be stepped by adding one to its
// code.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// False for the empty text, so an absent counter is never taken as a valid one.
bool isDigitText(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Brackets and quotes would be taken for expressions by the report engine;
// the path characters would break the file names a note is exported under.
const QString ForbiddenInPrefix = QStringLiteral("[]{}\"'\\/:*?<>|");

} // namespace

namespace GlobalHelper
{

DeliveryNOSettings ReadDeliveryNOSettings(NoteKind kind)
{
    // On the server a failed read yields default settings (empty prefix, no date, empty counter),
    // and the error text is dropped.
    if (ServerNumbering::active()) {
        QString error;
        return ServerNumbering::read(false, &error, kind).value_or(DeliveryNOSettings{});
    }
    const Keys &k = keysOf(kind);
    DeliveryNOSettings s;
    s.prefix = IniHelper::ReadIniString(mainSection(), k.preCustom, k.defaultPrefix);
    bool useDate = false;
    // useDate is true only when parseBoolText succeeds and reports true. A missing key reads as
    // empty text, so it means no date.
    s.useDate =
        IniHelper::parseBoolText(IniHelper::ReadIniString(mainSection(), k.preDate, QString()), &useDate) && useDate;
    s.counter = IniHelper::ReadIniString(mainSection(), k.beginNum, k.defaultCounter);
    return s;
}

bool WriteDeliveryNOSettings(const DeliveryNOSettings &settings, NoteKind kind)
{
    if (ServerNumbering::active()) {
        QString error;
        return ServerNumbering::write(settings, &error, kind);
    }
    const Keys &k = keysOf(kind);
    // The date flag is written as -1 or 0, and ReadDeliveryNOSettings reads it back through
    // parseBoolText.
    return IniHelper::WriteIniStrings(mainSection(),
                                      {{k.preCustom, settings.prefix},
                                       {k.preDate, settings.useDate ? QStringLiteral("-1") : QStringLiteral("0")},
                                       {k.beginNum, settings.counter}},
                                      IniHelper::ConfigName);
}

QString DeliveryNODatePart(const QDate &date)
{
    // Six digits, two each for year, month and day, so the date part always has the same width.
    return date.toString(QStringLiteral("yyMMdd"));
}

QString ComposeDeliveryNO(const DeliveryNOSettings &settings, const QString &counter, const QDate &date)
{
    // Prefix TH, date off and counter 0007 give TH0007; with the date on, the six date digits go
    // between prefix and counter.
    return settings.prefix + (settings.useDate ? DeliveryNODatePart(date) : QString()) + counter;
}

QString MakeDeliveryNO(NoteKind kind)
{
    // Reads the rule afresh on every call and uses its own counter. Nothing is reserved, so the
    // store still checks this number and may step past it.
    const DeliveryNOSettings s = ReadDeliveryNOSettings(kind);
    return ComposeDeliveryNO(s, s.counter, Clock::today());
}

QString GetDeliveryNOBeginNum(NoteKind kind)
{
    // On the server the counter comes from the numbering row; locally it comes straight from the
    // file, where the delivery rule's fallback is empty.
    if (ServerNumbering::active())
        return ReadDeliveryNOSettings(kind).counter;
    return IniHelper::ReadIniString(mainSection(), keysOf(kind).beginNum, keysOf(kind).defaultCounter);
}

bool SetDeliveryNOBeginNum(const QString &counter, NoteKind kind)
{
    // Anything but ASCII digits is refused before either store is touched, so a bad counter never
    // reaches the file or the server.
    if (!isDigitText(counter))
        return false;
    if (ServerNumbering::active()) {
        QString error;
        return ServerNumbering::setCounter(counter, &error, kind);
    }
    // The counter moves with every stored note. Losing its last step to a
    // power cut is harmless (the store steps over numbers already taken), so
    // it does not wait for the disk.
    return IniHelper::WriteIniString(mainSection(), keysOf(kind).beginNum, counter, IniHelper::ConfigName,
                                     IniHelper::Durability::Relaxed);
}

bool IncDeliveryNOBeginNum(NoteKind kind)
{
    // A read followed by a separate write. An unreadable or non-digit counter gives nullopt, and
    // then nothing is written.
    const std::optional<QString> next = NextCounterText(GetDeliveryNOBeginNum(kind));
    return next && SetDeliveryNOBeginNum(*next, kind);
}

std::optional<QString> NextCounterText(const QString &counter)
{
    if (!isDigitText(counter))
        return std::nullopt;
    QString s = counter;
    // Adds one from the right as on paper: each 9 becomes 0 and carries, and the first non-9 digit
    // goes up one and ends the loop. Example: 0099 → 0100.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != QLatin1Char('9')) {
            s[i] = QChar(s[i].unicode() + 1);
            return s;
        }
        s[i] = QLatin1Char('0');
    }
    // Every digit was 9 and is now 0, so a leading 1 widens the text: 999 → 1000.
    return QLatin1Char('1') + s;
}

QString CheckCounterText(const QString &counter)
{
    // Empty is checked first to get its own message, since isDigitText would reject it too.
    if (counter.isEmpty())
        return QStringLiteral("提示: 起始数不能为空！");
    if (!isDigitText(counter))
        return QStringLiteral("提示: 起始数只能由数字 0-9 组成！");
    return QString();
}

QString CheckPrefixText(const QString &prefix)
{
    // The length counts UTF-16 units, so a character outside the basic plane takes two of the
    // allowed characters.
    if (prefix.size() > MaxPrefixLength)
        return QStringLiteral("提示: 前缀最多 %1 个字符！").arg(MaxPrefixLength);
    // The first offending character decides the message. Whitespace is checked first, then the
    // forbidden set, then invisible control and format characters.
    for (QChar c : prefix) {
        if (c.isSpace())
            return QStringLiteral("提示: 前缀不能包含空白！");
        if (ForbiddenInPrefix.contains(c))
            return QStringLiteral("提示: 前缀不能包含字符“%1”！").arg(c);
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("提示: 前缀含有不可见的控制字符！");
    }
    return QString();
}

} // namespace GlobalHelper
