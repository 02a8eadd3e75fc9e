#pragma once
#include "report/ReportModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;

namespace Designer
{

class GeometryBox;

// Edits a picture, line, rectangle or code: name, place, size and its own few settings.
class TfrmObjectEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmObjectEditor(const Report::View &view, QWidget *parent = nullptr);

    std::unique_ptr<Report::View> result() const;
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    std::unique_ptr<Report::View> m_view;
    GeometryBox *m_geometry;
    QDoubleSpinBox *edtFrameWidth = nullptr;
    QComboBox *cbbShape = nullptr;
    QCheckBox *chkKeepAspect = nullptr, *chkCenter = nullptr;
    QComboBox *cbbCodeKind = nullptr;
    QLineEdit *edtCodeText = nullptr;
    QCheckBox *chkCodeShowText = nullptr;
    QDialogButtonBox *m_buttons;
};

} // namespace Designer
