#pragma once
#include <QDoubleSpinBox>

namespace Designer
{

// A size in millimetres that says so when what was typed cannot be one.
// A plain spin box drops what it does not understand while typing ("1e308"
// became 1308) and quietly puts back the old value; this one lets the text
// stand until editing ends, then refuses it with a message naming the
// field and the range, and keeps the old value.
class MmSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    MmSpinBox(const QString &name, const QString &caption, double min, double max, QWidget *parent = nullptr);

    // "宽度须为 10–2000 mm 之间的数字", for this box's caption and range.
    QString rangeMessage() const;

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    double valueFromText(const QString &text) const override;

private:
    QString m_caption;
    mutable bool m_warning = false;
};

} // namespace Designer
