#pragma once
#include "report/ReportModel.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolBar;
class TfrmPreview;

namespace Designer
{
class DesignerDocument;
class DesignerScene;
class DesignerView;
class FieldTree;
} // namespace Designer

// The report designer: one template on a page with rulers and a grid,
// its objects moved, resized, edited, added and deleted, every change
// undoable, a preview with a sample note and saving back to the file.
// Run modally by the template window.
class TfrmDesigner : public QDialog
{
    Q_OBJECT
public:
    // path: the file the template was read from (or will be created as).
    TfrmDesigner(std::unique_ptr<Report::Document> doc, const QString &path, QWidget *parent = nullptr);
    ~TfrmDesigner() override;

    Designer::DesignerDocument *document() const { return m_doc; }
    Designer::DesignerScene *scene() const { return m_scene; }
    Designer::DesignerView *view() const { return m_view; }
    QAction *action(const QString &objectName) const;
    QString statusText() const;

    // Adds an object of the named kind ("Memo", "Picture", "Line", "Shape")
    // to the current band and selects it; returns its name.
    QString addObject(const QString &kind, const QString &text = QString());
    bool save();
    TfrmPreview *preview();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildToolBar();
    void editObject(const QString &name);
    void editBand(const QString &name);
    void editPage();
    void deleteSelected();
    void updateTitle();
    void showStatus(const QString &text);

    Designer::DesignerDocument *m_doc;
    Designer::DesignerScene *m_scene;
    Designer::DesignerView *m_view;
    Designer::FieldTree *m_fields;
    QToolBar *m_toolBar;
    QComboBox *cbbZoom, *cbbPage;
    QCheckBox *chkSnap;
    QLabel *lblStatus;
    QString m_templateName;
    QString m_caption;
};
