#pragma once
#include "report/ReportModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Designer
{

class DesignerDocument;
class DesignerScene;

// The common properties of the selected objects, edited in place: position
// and size in millimetres (one object), font, alignment, frame, colours,
// display format, for a picture its file and how it fills its box, for a
// code its kind and content, and whether the objects are locked in place.
// Every change is one undo step over all selected objects.
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    PropertyPanel(DesignerDocument *doc, DesignerScene *scene, QWidget *parent = nullptr);

    // Takes the picture file for the selected pictures: a file outside the
    // data folder is copied into its Pictures folder first, and the link is
    // kept relative to the data folder. False after a message box.
    bool setPictureFile(const QString &path);

    // How the picture button asks for a file: a file dialog unless tests
    // answer it themselves (an empty chooser brings the dialog back). An
    // empty answer means the user cancelled.
    using PictureChooser = std::function<QString(QWidget *parent)>;
    static void setPictureChooser(PictureChooser chooser);

public slots:
    void refresh();

private:
    void build();
    void apply(const QString &what, const std::function<void(Report::View &)> &edit);
    void applyGeometry();
    void chooseColor(const QString &what, const std::function<QString(const Report::View &)> &current,
                     const std::function<void(Report::View &, const QString &)> &set);
    void choosePicture();
    QStringList selected() const;

    DesignerDocument *m_doc;
    DesignerScene *m_scene;
    bool m_loading = false;

    QLabel *lblObject;
    QCheckBox *chkLocked;
    QDoubleSpinBox *edtLeft, *edtTop, *edtWidth, *edtHeight;
    QWidget *m_textBox, *m_frameBox, *m_pictureBox, *m_codeBox;
    QComboBox *cbbCodeKind;
    QLineEdit *edtCodeText;
    QCheckBox *chkCodeShowText;
    QFontComboBox *cbbFont;
    QDoubleSpinBox *edtFontSize, *edtFrameWidth;
    QCheckBox *chkBold, *chkItalic, *chkUnderline, *chkWordWrap;
    QComboBox *cbbHAlign, *cbbVAlign, *cbbFormat;
    QLineEdit *edtFormat;
    QCheckBox *chkFrame[4];
    QPushButton *btnTextColor, *btnFillColor, *btnNoFill, *btnFrameColor;
    QPushButton *btnPicture;
    QLabel *lblPicture;
    QComboBox *cbbPictureFit;
};

} // namespace Designer
