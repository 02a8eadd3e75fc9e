#pragma once
#include <QValidator>

// What the quantity and price editors of the entry lines take: any text
// up to 40 characters, nothing dropped; acceptable once Money::parseEntered
// reads it (two decimals at most, full-width digits and grouping allowed).
// So a stored line, kept with two decimals, always multiplies out to its
// printed amount, and the user sees why a number is refused.
class TwoDecimalValidator : public QValidator
{
    Q_OBJECT
public:
    explicit TwoDecimalValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};
