#pragma once
#include "report/ReportModel.h"

#include <QDialog>
#include <QList>

#include <functional>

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
class ObjectTree;
class PropertyPanel;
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

    // Adds an object of the named kind ("Memo", "Picture", "Line", "Shape", "Code")
    // to the current band and selects it; returns its name.
    QString addObject(const QString &kind, const QString &text = QString());
    // The same at a place in a band (a field dropped there).
    QString addObjectAt(const QString &kind, const QString &text, const QString &band, const QPointF &pos);
    bool save();
    TfrmPreview *preview();

    // The fit warnings shown in the status line; empty when all fits.
    QString fitWarning() const;
    Designer::ObjectTree *objectTree() const { return m_objects; }
    Designer::PropertyPanel *propertyPanel() const { return m_props; }

    // Clipboard and bands, also behind the toolbar's buttons.
    void copySelected();
    void cutSelected();
    QStringList paste();
    // The selected objects printed over (front) or under (back) the others
    // of their band, as one undo step.
    void reorderSelected(bool front);
    QStringList duplicateSelected();
    QString addBand(Report::BandKind kind);
    void removeBand();
    void moveBand(int step);

public slots:
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    int fitZoom() const;
    void showContextMenu(const QPoint &at);
    void buildToolBar();
    void buildArrangeBar();
    QAction *addTool(QToolBar *bar, const QString &name, const QString &text, const QKeySequence &key,
                     const std::function<void()> &slot);
    void fillPreviewNotes();
    void checkFit();
    void placeWindow();
    void editObject(const QString &name);
    void editBand(const QString &name);
    void editPage();
    void deleteSelected();
    bool removeUnlocked(const QStringList &names);
    void updateTitle();
    void showStatus(const QString &text);

    Designer::DesignerDocument *m_doc;
    Designer::DesignerScene *m_scene;
    Designer::DesignerView *m_view;
    Designer::FieldTree *m_fields;
    Designer::ObjectTree *m_objects;
    Designer::PropertyPanel *m_props;
    QToolBar *m_toolBar, *m_bandBar, *m_arrangeBar;
    QList<QWidget *> m_viewTools; // zoom, grid and snap, shown after the alignment tools
    QComboBox *cbbZoom, *cbbGrid, *cbbPage, *cbbPreviewNote;
    QCheckBox *chkSnap;
    QLabel *lblStatus, *lblFitWarning;
    bool m_fitBaselineSet = false;
    QStringList m_fitBaseline;
    QString m_templateName;
    QString m_caption;
};
