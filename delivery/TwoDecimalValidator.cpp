#include "TwoDecimalValidator.h"

#include <QRegularExpression>

TwoDecimalValidator::TwoDecimalValidator(QObject *parent) : QValidator(parent) {}

QValidator::State TwoDecimalValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]{0,12}(\\.[0-9]{0,2})?$"));
    if (!shape.match(input).hasMatch())
        return Invalid;
    // "", "-" or "." while typing: allowed, but not yet a number.
    for (QChar c : input)
        if (c.isDigit())
            return Acceptable;
    return Intermediate;
}
