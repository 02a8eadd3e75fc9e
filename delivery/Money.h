#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Amounts in integer cents. Quantities and prices share the representation
// (hundredths), since both are kept and printed with two decimals; nothing
// here goes through binary floating point, so halves round away from zero
// exactly as written.
class Money
{
public:
    // One million million yuan: the capital-money words have no place for it,
    // so every amount stays strictly below.
    static constexpr qint64 LimitCents = 100'000'000'000'000LL;

    enum class ParseError { None, Empty, NotANumber, TooLarge };

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }

    // Decimal text with "." as separator, an optional sign and exponent and
    // blanks around it, rounded to the hundredth (half away from zero).
    // Refuses anything that is not such a number and values of LimitCents
    // and beyond.
    static std::optional<Money> parse(QStringView text, ParseError *error = nullptr);

    // A number as people type it or a sheet holds it, the one reading for
    // the entry lines, the product window and imports: ASCII or full-width
    // digits, "." as decimal point, "," between groups of three, an optional
    // sign (full-width forms of these too), blanks around. What cannot be
    // kept exactly with two decimals is refused, never rounded: a third
    // decimal that is not zero, an exponent, values of LimitCents and beyond.
    // *reason then tells why in a few words ("最多只能有两位小数").
    static std::optional<Money> parseEntered(QStringView text, QString *reason = nullptr);

    // Text that is only the start of a number ("-", ".", "+.") while it is
    // being typed.
    static bool isIncompleteNumber(QStringView text);

    qint64 cents() const { return m_cents; }
    bool isZero() const { return m_cents == 0; }
    bool isNegative() const { return m_cents < 0; }

    // Two-decimal text: fixed notation, no grouping, "-" for negatives.
    QString toText() const;
    // A quantity as people write it: no trailing zeros ("2", "2.5").
    QString toQuantityText() const;

    // This price times a two-decimal quantity, rounded to the cent half away
    // from zero; empty when the result reaches the limit.
    std::optional<Money> times(Money quantity) const;
    // Empty when the sum reaches the limit.
    std::optional<Money> plus(Money other) const;

    friend bool operator==(Money a, Money b) { return a.m_cents == b.m_cents; }

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};

// The two ways of writing an amount in capital-money words.
enum class CapitalStyle {
    // Every digit with its unit, zeros included, no closing 整; for
    // pre-printed forms that have a box for every place.
    PlaceByPlace,
    // The accountants' form: one 零 per run of zeros, 万/亿 sections, 整
    // when there is no 分.
    Financial,
};

// Settings key (section Main) choosing the style for new notes: "1"
// financial (also when missing or unreadable), "0" place by place.
inline const QString CapitalStyleKey = QStringLiteral("TotalMoneyBigStyle");

struct LineText {
    QString quantity;
    QString price;
};

// Result of recomputing the entry lines: the amount of each line (empty for
// a line without a complete quantity and price), the total and its words.
struct LineTotals {
    QStringList amounts;
    Money total;
    QString totalText; // empty when the total itself is out of range
    QString words;     // empty with totalText
    // The first problem found, as a status-line message; empty when none.
    QString message;
    int problemLine = -1; // index into the lines, -1 for the total
    bool ok() const { return message.isEmpty(); }
};

namespace GlobalHelper
{

QString MoneyToChinese(Money amount, CapitalStyle style = CapitalStyle::PlaceByPlace);

// The k-th character of the amount text from its right end, "￥" just left of
// its first character, empty further out.
QString GetMoneyDigit(const QString &amountText, int position);

// Money1..Money9 of a line amount: positions 1, 2, 4..10 of its two-decimal
// text (position 3 is the decimal point).
QStringList MoneyDigitColumns(Money amount);

// Line amounts as quantity × price, the total of the lines and its words.
// Quantity and price count with two decimals, as they are stored and
// printed, so a printed line always multiplies out.
LineTotals CalcLineAndTotal(const QList<LineText> &lines, CapitalStyle style = CapitalStyle::PlaceByPlace);

CapitalStyle CapitalStyleSetting();
bool WriteCapitalStyleSetting(CapitalStyle style);

} // namespace GlobalHelper
