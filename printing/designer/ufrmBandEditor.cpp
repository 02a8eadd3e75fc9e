/*
 * Dialog that edits a copy of a report band and hands back a new band. The constructor clones the
 * band and fills the controls from it. Only for a master data band does it add the dataset,
 * fixed-row and rows-per-page controls. result clones the copy again and writes the controls over
 * it, so properties the dialog does not show come back unchanged.
 */
#include "ufrmBandEditor.h"

#include "DialogButtons.h"

#include "DesignerItems.h"
#include "FieldTree.h"
#include "LanguageHelper.h"
#include "SampleNote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Designer
{

// m_band owns its own clone, so the caller's band is not touched while the dialog is open.
TfrmBandEditor::TfrmBandEditor(const Report::Band &band, const QStringList &childBands, QWidget *parent)
    : QDialog(parent), m_band(static_cast<Report::Band *>(band.clone().release()))
{
    setObjectName(QStringLiteral("frmBandEditor"));
    setWindowTitle(QStringLiteral("带区属性"));
    auto *form = new QFormLayout;
    // Each label is made the buddy of its control, so the label's shortcut moves focus to that
    // control.
    auto addRow = [&](const QString &name, const QString &text, QWidget *w) {
        auto *l = named(new QLabel(text), name, text);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    auto *lblBand = named(new QLabel(BandItem::caption(band)), QStringLiteral("lblBand"), QStringLiteral("带区"));
    form->addRow(lblBand);
    edtName = named(new QLineEdit(band.name), QStringLiteral("edtName"), QStringLiteral("名称"));
    addRow(QStringLiteral("lblName"), QStringLiteral("名称"), edtName);
    edtHeight = named(new QDoubleSpinBox, QStringLiteral("edtHeight"), QStringLiteral("高度"));
    edtHeight->setRange(0, 1000);
    edtHeight->setDecimals(1);
    edtHeight->setSuffix(QStringLiteral(" mm"));
    edtHeight->setValue(Report::pxToMm(band.height));
    addRow(QStringLiteral("lblHeight"), QStringLiteral("高度"), edtHeight);
    chkVisible =
        named(new QCheckBox(QStringLiteral("打印此带区")), QStringLiteral("chkVisible"), QStringLiteral("打印此带区"));
    chkVisible->setChecked(band.visible);
    form->addRow(chkVisible);
    cbbChild = named(new QComboBox, QStringLiteral("cbbChild"), QStringLiteral("子带区"));
    cbbChild->addItem(QStringLiteral("（无）"), QString());
    // The band being edited is left out so it cannot be chosen to follow itself.
    for (const QString &c : childBands)
        if (c != band.name)
            cbbChild->addItem(c, c);
    // findData gives -1 when childName is not among the listed bands, and qMax turns that into
    // index 0, the first entry, whose data is empty.
    cbbChild->setCurrentIndex(qMax(0, cbbChild->findData(band.childName)));
    addRow(QStringLiteral("lblChild"), QStringLiteral("子带区"), cbbChild);
    if (band.kind == Report::BandKind::MasterData) {
        cbbDataSet = named(new QComboBox, QStringLiteral("cbbDataSet"), QStringLiteral("数据集"));
        cbbDataSet->addItems({SampleNote::DetailName, SampleNote::MainName, SampleNote::SettingName});
        // A band with no dataset name shows the detail set as its choice.
        cbbDataSet->setCurrentText(band.dataSetName.isEmpty() ? SampleNote::DetailName : band.dataSetName);
        addRow(QStringLiteral("lblDataSet"), QStringLiteral("数据集"), cbbDataSet);
        chkFixedRows = named(new QCheckBox(QStringLiteral("固定行数（末页用子带区补足空行）")),
                             QStringLiteral("chkFixedRows"), QStringLiteral("固定行数"));
        chkFixedRows->setChecked(band.fixedRows);
        form->addRow(chkFixedRows);
        edtPageMaxRow = named(new QSpinBox, QStringLiteral("edtPageMaxRow"), QStringLiteral("每页行数"));
        edtPageMaxRow->setRange(1, 500);
        edtPageMaxRow->setValue(band.pageMaxRow);
        // The rows-per-page box is usable only while fixed rows is checked, and it follows the
        // check box from then on.
        edtPageMaxRow->setEnabled(band.fixedRows);
        connect(chkFixedRows, &QCheckBox::toggled, edtPageMaxRow, &QWidget::setEnabled);
        addRow(QStringLiteral("lblPageMaxRow"), QStringLiteral("每页行数"), edtPageMaxRow);
    }
    m_buttons = okCancelButtons(this, QStringLiteral("btnsBand"));
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(m_buttons);
    LanguageHelper::TranslateForm(this);
}

std::unique_ptr<Report::Band> TfrmBandEditor::result() const
{
    // Each call starts from a fresh clone of the stored copy, so result can be called more than
    // once.
    std::unique_ptr<Report::Band> b(static_cast<Report::Band *>(m_band->clone().release()));
    // The box shows the height rounded to 0.1 mm. Only a changed value is converted back, so a
    // band of 12.34 mm left at 12.3 keeps its exact pixels instead of shrinking to 12.3 mm.
    if (!qFuzzyCompare(edtHeight->value(), std::round(Report::pxToMm(b->height) * 10) / 10))
        b->height = Report::mmToPx(edtHeight->value());
    // Surrounding spaces are cut; an empty name is still returned, and the caller refuses it.
    b->name = edtName->text().trimmed();
    b->visible = chkVisible->isChecked();
    b->childName = cbbChild->currentData().toString();
    // cbbDataSet exists only for master data bands; every other band keeps its dataset and row
    // settings from the clone.
    if (cbbDataSet) {
        b->dataSetName = cbbDataSet->currentText();
        b->fixedRows = chkFixedRows->isChecked();
        b->pageMaxRow = edtPageMaxRow->value();
    }
    return b;
}

} // namespace Designer
