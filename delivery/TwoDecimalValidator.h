#pragma once
#include <QValidator>

// What the quantity and price editors of the entry lines take: an optional
// sign, at most twelve integer digits and two decimals, "." as separator; no
// exponent, no grouping. So a stored line, kept with two decimals, always
// multiplies out to its printed amount, and no amount the capital words
// cannot write is typed in.
class TwoDecimalValidator : public QValidator
{
    Q_OBJECT
public:
    explicit TwoDecimalValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};
