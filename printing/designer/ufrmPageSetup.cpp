/*
 * Edits a clone of one report page: paper size, orientation and four margins, each in a millimetre
 * spin box. The paper list and the size boxes stay in step through signals. Choosing a preset
 * fills width and height for the current orientation, and flipping the orientation swaps the two
 * sides. Every size change runs showPreset to select the matching preset or the last, custom
 * entry. accept() refuses a printable area under 10 mm, and result() builds a new page from the
 * held clone, keeping original values the one-decimal boxes would round and refitting every band
 * to the printable width.
 */
#include "ufrmPageSetup.h"

#include "ADOHelper.h"
#include "MmSpinBox.h"

#include "DialogButtons.h"

#include "FieldTree.h"
#include "LanguageHelper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Designer
{

namespace
{

// Sizes are in millimetres; captions are UTF-8 and read with fromUtf8 when the list is filled.
struct Preset {
    const char *caption;
    double width, height; // portrait, millimetres
};

// The forms the shipped templates are made for; a third and a half of a
// 241 mm continuous sheet, and A4.
const Preset presets[] = {{"A4 (210×297)", 210, 297},
                          {"A5 (148×210)", 148, 210},
                          {"三等分 (241×93)", 241, 93},
                          {"二等分 (241×140)", 241, 140},
                          {"整张 (241×280)", 241, 280}};

} // namespace

TfrmPageSetup::TfrmPageSetup(const Report::Page &page, QWidget *parent)
    : QDialog(parent), m_page(static_cast<Report::Page *>(page.clone().release()))
{
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    cbbPaper = named(new QComboBox, QStringLiteral("cbbPaper"), QStringLiteral("纸张"));
    for (const Preset &p : presets)
        cbbPaper->addItem(QString::fromUtf8(p.caption));
    // This entry must stay last: showPreset falls back to count() - 1 for a size that matches no
    // preset, and presetChosen ignores indexes past the presets.
    cbbPaper->addItem(QStringLiteral("自定义"));
    edtPaperWidth = new MmSpinBox(QStringLiteral("edtPaperWidth"), QStringLiteral("纸张宽度"), 10, 2000);
    edtPaperHeight = new MmSpinBox(QStringLiteral("edtPaperHeight"), QStringLiteral("纸张高度"), 10, 2000);
    edtPaperWidth->setValue(page.paperWidth);
    edtPaperHeight->setValue(page.paperHeight);
    rbtnPortrait =
        named(new QRadioButton(QStringLiteral("纵向")), QStringLiteral("rbtnPortrait"), QStringLiteral("纵向"));
    rbtnLandscape =
        named(new QRadioButton(QStringLiteral("横向")), QStringLiteral("rbtnLandscape"), QStringLiteral("横向"));
    (page.orientation == Report::Orientation::Portrait ? rbtnPortrait : rbtnLandscape)->setChecked(true);
    edtLeft = new MmSpinBox(QStringLiteral("edtLeftMargin"), QStringLiteral("左边距"), 0, 200);
    edtTop = new MmSpinBox(QStringLiteral("edtTopMargin"), QStringLiteral("上边距"), 0, 200);
    edtRight = new MmSpinBox(QStringLiteral("edtRightMargin"), QStringLiteral("右边距"), 0, 200);
    edtBottom = new MmSpinBox(QStringLiteral("edtBottomMargin"), QStringLiteral("下边距"), 0, 200);
    edtLeft->setValue(page.leftMargin);
    edtTop->setValue(page.topMargin);
    edtRight->setValue(page.rightMargin);
    edtBottom->setValue(page.bottomMargin);

    auto label = [](const QString &name, const QString &text, QWidget *buddy) {
        auto *l = named(new QLabel(text), name, text);
        l->setBuddy(buddy);
        return l;
    };
    auto *paperBox = named(new QGroupBox(QStringLiteral("纸张")), QStringLiteral("grpPaper"), QStringLiteral("纸张"));
    auto *pg = new QGridLayout(paperBox);
    pg->addWidget(label(QStringLiteral("lblPaper"), QStringLiteral("规格"), cbbPaper), 0, 0);
    pg->addWidget(cbbPaper, 0, 1, 1, 3);
    pg->addWidget(label(QStringLiteral("lblPaperWidth"), QStringLiteral("宽度"), edtPaperWidth), 1, 0);
    pg->addWidget(edtPaperWidth, 1, 1);
    pg->addWidget(label(QStringLiteral("lblPaperHeight"), QStringLiteral("高度"), edtPaperHeight), 1, 2);
    pg->addWidget(edtPaperHeight, 1, 3);
    pg->addWidget(rbtnPortrait, 2, 1);
    pg->addWidget(rbtnLandscape, 2, 2);
    auto *marginBox =
        named(new QGroupBox(QStringLiteral("页边距")), QStringLiteral("grpMargins"), QStringLiteral("页边距"));
    auto *mg = new QGridLayout(marginBox);
    mg->addWidget(label(QStringLiteral("lblLeftMargin"), QStringLiteral("左"), edtLeft), 0, 0);
    mg->addWidget(edtLeft, 0, 1);
    mg->addWidget(label(QStringLiteral("lblRightMargin"), QStringLiteral("右"), edtRight), 0, 2);
    mg->addWidget(edtRight, 0, 3);
    mg->addWidget(label(QStringLiteral("lblTopMargin"), QStringLiteral("上"), edtTop), 1, 0);
    mg->addWidget(edtTop, 1, 1);
    mg->addWidget(label(QStringLiteral("lblBottomMargin"), QStringLiteral("下"), edtBottom), 1, 2);
    mg->addWidget(edtBottom, 1, 3);
    auto *hint = named(new QLabel(QStringLiteral("打印时的纸张方向以“打印设置”中的选择为准。")),
                       QStringLiteral("lblOrientationHint"), QStringLiteral("方向说明"));
    hint->setWordWrap(true);

    m_buttons = okCancelButtons(this, QStringLiteral("btnsPage"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(paperBox);
    lay->addWidget(marginBox);
    lay->addWidget(hint);
    lay->addWidget(m_buttons);

    showPreset();
    // activated fires only on a user's choice, not on setCurrentIndex, so showPreset selecting an
    // entry does not refill the sizes.
    connect(cbbPaper, &QComboBox::activated, this, &TfrmPageSetup::presetChosen);
    // Only the landscape button is watched: since the two buttons are exclusive, toggled fires on
    // every change of orientation in either direction, so each change swaps the sides once.
    connect(rbtnLandscape, &QRadioButton::toggled, this, &TfrmPageSetup::orientationChosen);
    // Every setValue from presetChosen or orientationChosen runs showPreset too; the pair may
    // match nothing after the first value is set, and the second call settles the entry.
    connect(edtPaperWidth, &QDoubleSpinBox::valueChanged, this, &TfrmPageSetup::showPreset);
    connect(edtPaperHeight, &QDoubleSpinBox::valueChanged, this, &TfrmPageSetup::showPreset);
    LanguageHelper::TranslateForm(this);
}

void TfrmPageSetup::showPreset()
{
    // Sides are compared shorter to shorter, so a landscape 297×210 still matches A4 (210×297).
    const double w = qMin(edtPaperWidth->value(), edtPaperHeight->value());
    const double h = qMax(edtPaperWidth->value(), edtPaperHeight->value());
    int found = cbbPaper->count() - 1;
    for (int i = 0; i < int(std::size(presets)); ++i) {
        const double pw = qMin(presets[i].width, presets[i].height), ph = qMax(presets[i].width, presets[i].height);
        // A tolerance of 0.05 mm absorbs the boxes' rounding; with no match the custom entry stays
        // selected.
        if (qAbs(pw - w) < 0.05 && qAbs(ph - h) < 0.05)
            found = i;
    }
    QSignalBlocker block(cbbPaper);
    cbbPaper->setCurrentIndex(found);
}

void TfrmPageSetup::presetChosen(int index)
{
    // The custom entry and -1 leave the sizes as they are.
    if (index < 0 || index >= int(std::size(presets)))
        return;
    // A preset is given upright; the wide forms are wide pages as they are.
    double w = presets[index].width, h = presets[index].height;
    // Swaps when the preset's shape disagrees with the checked orientation, so the result is wide
    // in landscape and tall or square in portrait. Example: A4 in landscape gives 297×210, and
    // 241×93 in portrait gives 93×241.
    if (rbtnLandscape->isChecked() == (w < h))
        std::swap(w, h);
    edtPaperWidth->setValue(w);
    edtPaperHeight->setValue(h);
}

void TfrmPageSetup::orientationChosen()
{
    // The paper is stored as laid out, so turning it swaps its sides.
    const double w = edtPaperWidth->value();
    // The first setValue briefly leaves both sides equal, which is why the width was saved before
    // it.
    edtPaperWidth->setValue(edtPaperHeight->value());
    edtPaperHeight->setValue(w);
}

void TfrmPageSetup::accept()
{
    // At least 10 mm of the paper must be left to print on, across and down.
    const double across = edtPaperWidth->value() - edtLeft->value() - edtRight->value();
    const double down = edtPaperHeight->value() - edtTop->value() - edtBottom->value();
    // Example: 210 mm paper with 100 and 101 mm side margins leaves 9 mm across and is refused.
    // When both directions fall short, the width message is shown and focus goes to the left
    // margin.
    if (across < 10 || down < 10) {
        ADOHelper::ShowWarningBox(across < 10 ? QStringLiteral("左边距与右边距之和须比纸张宽度至少小 10 mm")
                                              : QStringLiteral("上边距与下边距之和须比纸张高度至少小 10 mm"));
        (across < 10 ? edtLeft : edtTop)->setFocus();
        return;
    }
    QDialog::accept();
}

std::unique_ptr<Report::Page> TfrmPageSetup::result() const
{
    std::unique_ptr<Report::Page> p(static_cast<Report::Page *>(m_page->clone().release()));
    // Keeps the original when the box shows it rounded to tenths, so 12.34 shown as 12.3 returns
    // 12.34. Adding 1 to both sides keeps qFuzzyCompare meaningful near zero, since a margin may
    // be 0.
    auto keep = [](QDoubleSpinBox *s, double original) {
        return qFuzzyCompare(1 + s->value(), 1 + std::round(original * 10) / 10) ? original : s->value();
    };
    p->paperWidth = keep(edtPaperWidth, m_page->paperWidth);
    p->paperHeight = keep(edtPaperHeight, m_page->paperHeight);
    p->orientation = rbtnPortrait->isChecked() ? Report::Orientation::Portrait : Report::Orientation::Landscape;
    p->leftMargin = keep(edtLeft, m_page->leftMargin);
    p->topMargin = keep(edtTop, m_page->topMargin);
    p->rightMargin = keep(edtRight, m_page->rightMargin);
    p->bottomMargin = keep(edtBottom, m_page->bottomMargin);
    // Only the paper width and side margins decide the band width; a new height or top and bottom
    // margin leaves the bands alone.
    const bool sizeChanged = p->paperWidth != m_page->paperWidth || p->leftMargin != m_page->leftMargin ||
                             p->rightMargin != m_page->rightMargin;
    if (sizeChanged) {
        // Bands take the printable width in pixels, at least 1 mm: 210 mm paper with 20 mm side
        // margins gives mmToPx(170).
        const double width = Report::mmToPx(qMax(1.0, p->paperWidth - p->leftMargin - p->rightMargin));
        for (Report::Band *b : p->bands())
            b->width = width;
    }
    return p;
}

} // namespace Designer
