#pragma once
#include "report/ReportModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace Designer
{

class FieldTree;
class GeometryBox;

// Edits one text object: its text with fields of the three datasets,
// font, alignment, frame and display format.
class TfrmMemoEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMemoEditor(const Report::MemoView &memo, QWidget *parent = nullptr);

    // The object as the dialog's controls describe it.
    std::unique_ptr<Report::MemoView> result() const;

    QPlainTextEdit *textEdit() const { return mmText; }
    FieldTree *fieldTree() const { return m_fields; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    void insertField(const QString &expression);
    void formatKindChanged();

    std::unique_ptr<Report::MemoView> m_memo;
    GeometryBox *m_geometry;
    QPlainTextEdit *mmText;
    FieldTree *m_fields;
    QFontComboBox *cbbFont;
    QDoubleSpinBox *edtFontSize;
    QCheckBox *chkBold, *chkItalic, *chkUnderline, *chkWordWrap;
    QComboBox *cbbHAlign, *cbbVAlign, *cbbRotation, *cbbFormatKind, *cbbFormat;
    QCheckBox *chkFrameLeft, *chkFrameTop, *chkFrameRight, *chkFrameBottom;
    QDoubleSpinBox *edtFrameWidth;
    QDialogButtonBox *m_buttons;
};

} // namespace Designer
