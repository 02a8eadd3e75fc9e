#include "MmSpinBox.h"

#include "ADOHelper.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

namespace Designer
{

namespace
{

// Digits with at most one decimal point and a leading minus: no exponent,
// no grouping, nothing a user would not read as a size.
bool plainNumber(const QString &text, double *out)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d{1,6}(\\.\\d*)?|\\.\\d+)$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok && out)
        *out = v;
    return ok;
}

} // namespace

MmSpinBox::MmSpinBox(const QString &name, const QString &caption, double min, double max, QWidget *parent)
    : QDoubleSpinBox(parent), m_caption(caption)
{
    setObjectName(name);
    setAccessibleName(caption);
    setRange(min, max);
    setDecimals(1);
    setSuffix(QStringLiteral(" mm"));
}

QString MmSpinBox::rangeMessage() const
{
    return QStringLiteral("%1须为 %2–%3 mm 之间的数字")
        .arg(m_caption, QLocale::c().toString(minimum(), 'g', 6), QLocale::c().toString(maximum(), 'g', 6));
}

QValidator::State MmSpinBox::validate(QString &input, int &) const
{
    QString t = input;
    if (t.endsWith(suffix()))
        t.chop(suffix().size());
    t = t.trimmed();
    double v = 0;
    if (plainNumber(t, &v) && v >= minimum() - 1e-9 && v <= maximum() + 1e-9)
        return QValidator::Acceptable;
    // Anything else may stand while it is typed; it is judged when editing ends.
    return input.size() <= 32 ? QValidator::Intermediate : QValidator::Invalid;
}

void MmSpinBox::fixup(QString &) const
{
    // Both the edit and the spin box ask; one message is enough. The box
    // is shown after the spin box has put its old value back.
    if (m_warning)
        return;
    m_warning = true;
    QTimer::singleShot(0, this, [this] {
        ADOHelper::ShowWarningBox(rangeMessage());
        m_warning = false;
    });
}

double MmSpinBox::valueFromText(const QString &text) const
{
    QString t = text;
    if (t.endsWith(suffix()))
        t.chop(suffix().size());
    double v = value();
    plainNumber(t.trimmed(), &v);
    return v;
}

} // namespace Designer
