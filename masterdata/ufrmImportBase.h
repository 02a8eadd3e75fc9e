#pragma once
#include "ImportRun.h"
#include "ToolWindow.h"

#include <functional>

class ListGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The customer and product import windows: a workbook path, whether names
// present already are skipped or updated, the counters (saved, failed,
// repeated, updated), start and template-folder buttons,
// and below them the rows that could not be imported, with their reasons,
// which the user can save as a workbook.
class TfrmImportBase : public ToolWindow
{
    Q_OBJECT
public:
    // Stand-ins for the file dialogs and the file browser, so tests can run
    // the windows without a person at the screen.
    using OpenChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter)>;
    using SaveChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &suggested,
                                              const QString &filter)>;
    using FolderOpener = std::function<bool(const QString &dir)>;
    static void setOpenChooser(OpenChooser f);
    static void setSaveChooser(SaveChooser f);
    static void setFolderOpener(FolderOpener f);

    ImportKind kind() const { return m_kind; }
    bool isRunning() const { return m_running; }

signals:
    // After every run that read the workbook: the list windows of this kind
    // reload, as rows may have been added.
    void imported();
    // After each committed batch of a run, with the data rows done so far.
    void progressed(int done, int total);

protected:
    struct Setup {
        ImportKind kind;
        const char *formName;    // objectName of the window
        QString caption;
        QString columns;         // the last line of the instructions
        const char *pathLabel;   // lbl8 / lbl9
        const char *pathEdit;    // edtCustomerExcel / edtProductExcel
        const char *choose;      // imgSelectCustomerExcel / …
        QString chooseHint;
    };
    explicit TfrmImportBase(const Setup &setup, QWidget *parent = nullptr);

    void FormShow() override;

private:
    void btnImportClick();
    void importFile();
    void imgSelectExcelClick();
    void btnOpenFolderClick();
    void btnSaveFailListClick();
    void showCounters(int saved, int failed, int repeated, int updated);
    void showFailures(const QList<ImportFailure> &failures);
    void showResult(const QStringList &parts);
    void endRun(const QStringList &result);

    ImportKind m_kind;
    bool m_running = false;

    QLabel *lbl1;
    QLabel *lblPath;
    QLineEdit *edtExcel;
    QToolButton *imgSelectExcel;
    QLabel *lbl2;
    QLabel *lblSuccessCount;
    QLabel *lbl4;
    QLabel *lblFailCount;
    QLabel *lbl3;
    QLabel *lblRepeatCount;
    QLabel *lbl5;
    QLabel *lblUpdateCount;
    QLabel *lblExisting;
    QRadioButton *rbSkipExisting;
    QRadioButton *rbUpdateExisting;
    QPushButton *btnImport;
    QPushButton *btnOpenFolder;
    QLabel *lblResult;
    QGroupBox *gbFail;
    ListGrid *sgFail;
    QList<ImportFailure> m_failures; // as listed, for saving in the import layout
    QPushButton *btnSaveFailList;
};
