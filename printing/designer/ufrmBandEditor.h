#pragma once
#include "report/ReportModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace Designer
{

// Band properties: name, height, visibility, the band printed after it and, for
// the detail band, its dataset and the fixed number of rows per page.
class TfrmBandEditor : public QDialog
{
    Q_OBJECT
public:
    // childBands: names of the page's child bands that can follow this one.
    TfrmBandEditor(const Report::Band &band, const QStringList &childBands, QWidget *parent = nullptr);

    std::unique_ptr<Report::Band> result() const;
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    std::unique_ptr<Report::Band> m_band;
    QLineEdit *edtName;
    QDoubleSpinBox *edtHeight;
    QCheckBox *chkVisible;
    QComboBox *cbbChild;
    QComboBox *cbbDataSet = nullptr;
    QCheckBox *chkFixedRows = nullptr;
    QSpinBox *edtPageMaxRow = nullptr;
    QDialogButtonBox *m_buttons;
};

} // namespace Designer
