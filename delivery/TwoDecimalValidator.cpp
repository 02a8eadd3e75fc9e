#include "TwoDecimalValidator.h"

#include "Money.h"

TwoDecimalValidator::TwoDecimalValidator(QObject *parent) : QValidator(parent) {}

QValidator::State TwoDecimalValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // Nothing typed is dropped: a key silently swallowed turns "1e308" into
    // "1308". What is not yet a number stays on screen and the line's status
    // says why.
    if (input.size() > 40)
        return Invalid;
    if (input.trimmed().isEmpty())
        return Intermediate;
    return Money::parseEntered(input) ? Acceptable : Intermediate;
}
