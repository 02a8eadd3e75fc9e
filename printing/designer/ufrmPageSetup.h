#pragma once
#include "report/ReportModel.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QRadioButton;

namespace Designer
{

// Paper size, orientation and margins of one page.
class TfrmPageSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPageSetup(const Report::Page &page, QWidget *parent = nullptr);

    // The page with its bands, widened or narrowed to the new printable width.
    std::unique_ptr<Report::Page> result() const;
    QDialogButtonBox *buttons() const { return m_buttons; }
    // Refuses margins that leave less than 10 mm of the paper to print on.
    void accept() override;

private:
    void presetChosen(int index);
    void orientationChosen();
    void showPreset();

    std::unique_ptr<Report::Page> m_page;
    QComboBox *cbbPaper;
    QDoubleSpinBox *edtPaperWidth, *edtPaperHeight;
    QRadioButton *rbtnPortrait, *rbtnLandscape;
    QDoubleSpinBox *edtLeft, *edtTop, *edtRight, *edtBottom;
    QDialogButtonBox *m_buttons;
};

} // namespace Designer
