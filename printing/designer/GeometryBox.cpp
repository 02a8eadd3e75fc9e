#include "GeometryBox.h"

#include "MmSpinBox.h"

#include "FieldTree.h"
#include "report/ReportModel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

namespace Designer
{

namespace
{

// Every geometry field runs from min to 2000 mm in half-millimetre steps.
QDoubleSpinBox *spin(const QString &name, const QString &caption, double min)
{
    auto *s = new MmSpinBox(name, caption, min, 2000);
    s->setSingleStep(0.5);
    return s;
}

} // namespace

// The constructor's spin boxes give width and height a 0.5 mm minimum and left and top a -500 mm
// minimum, which allows placing an object left of or above its band's origin.
GeometryBox::GeometryBox(QWidget *parent) : QGroupBox(QStringLiteral("名称、位置和大小"), parent)
{
    setObjectName(QStringLiteral("grpGeometry"));
    setAccessibleName(title());
    m_name = named(new QLineEdit, QStringLiteral("edtName"), QStringLiteral("名称"));
    // Names are looked up by the printing code (PicLogo, mmLian): letters, digits, underscore.
    m_name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z_][A-Za-z0-9_]{0,63}")), m_name));
    m_left = spin(QStringLiteral("edtLeft"), QStringLiteral("左边位置"), -500);
    m_top = spin(QStringLiteral("edtTop"), QStringLiteral("上边位置"), -500);
    // No object of no width or height: it would vanish from the form. A
    // line is the exception (see allowFlat).
    m_width = spin(QStringLiteral("edtWidth"), QStringLiteral("宽度"), 0.5);
    m_height = spin(QStringLiteral("edtHeight"), QStringLiteral("高度"), 0.5);
    auto *g = new QGridLayout(this);
    auto label = [](const QString &name, const QString &text, QWidget *buddy) {
        auto *l = named(new QLabel(text), name, text);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label(QStringLiteral("lblName"), QStringLiteral("名称"), m_name), 0, 0);
    g->addWidget(m_name, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("lblLeft"), QStringLiteral("左"), m_left), 1, 0);
    g->addWidget(m_left, 1, 1);
    g->addWidget(label(QStringLiteral("lblTop"), QStringLiteral("上"), m_top), 1, 2);
    g->addWidget(m_top, 1, 3);
    g->addWidget(label(QStringLiteral("lblWidth"), QStringLiteral("宽"), m_width), 2, 0);
    g->addWidget(m_width, 2, 1);
    g->addWidget(label(QStringLiteral("lblHeight"), QStringLiteral("高"), m_height), 2, 2);
    g->addWidget(m_height, 2, 3);
}

// Must be called before setValues: a spin box clamps to its minimum, so a zero-height line set
// first would read back as 0.5 mm.
void GeometryBox::allowFlat()
{
    m_width->setMinimum(0);
    m_height->setMinimum(0);
}

void GeometryBox::setValues(const QString &name, const QRectF &g)
{
    // Kept so geometry() can return exact pixel values for fields the user did not change.
    m_original = g;
    m_name->setText(name);
    m_left->setValue(Report::pxToMm(g.left()));
    m_top->setValue(Report::pxToMm(g.top()));
    m_width->setValue(Report::pxToMm(g.width()));
    m_height->setValue(Report::pxToMm(g.height()));
}

QRectF GeometryBox::geometry() const
{
    // A value shown rounded to 0.1 mm and left alone keeps its exact size.
    auto pick = [](QDoubleSpinBox *s, double original) {
        // Compares the field with the original rounded to 0.1 mm; an original of 10.04 mm shows
        // 10.0, and if it still reads 10.0 the original pixels come back instead of mmToPx(10.0).
        // The 1 + offset lets qFuzzyCompare work near zero.
        return qFuzzyCompare(1 + s->value(), 1 + std::round(Report::pxToMm(original) * 10) / 10)
                   ? original
                   : Report::mmToPx(s->value());
    };
    return QRectF(pick(m_left, m_original.left()), pick(m_top, m_original.top()), pick(m_width, m_original.width()),
                  pick(m_height, m_original.height()));
}

} // namespace Designer
