#pragma once
#include "ImportRun.h"
#include "TableStore.h"
#include "ToolWindow.h"

#include <functional>
#include <memory>
#include <vector>

class ListGrid;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class StatusLine;

// The common editing form of the master-data windows: an edit group with
// the input fields, a status line and the buttons add, change, delete and
// clear; below it the list of all records, newest first, with their count in
// the group caption. A click on a row loads it into the fields and enables
// change and delete.
//
// On its own it edits a name list (one name field); a derived window adds
// its fields with addField(), overrides the input hooks and ends its
// constructor with finishForm().
class TfrmBaseForm : public ToolWindow
{
    Q_OBJECT
public:
    // Stands in for the save dialog of the export, so tests run without a
    // person at the screen.
    using ExportChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &suggested)>;
    static void setExportChooser(ExportChooser f);

    // Reloads the list from the database (also called after an import).
    void LoadList();
    const TableStore &store() const { return *m_store; }

protected:
    // countText: the caption of the list group before the count.
    TfrmBaseForm(std::unique_ptr<TableStore> store, const QString &countText, QWidget *parent = nullptr);

    // Places a labelled input in the edit group, two to a line; span 2 takes
    // a whole line. extra sits right of the input (a refresh button).
    void addField(QLabel *label, QWidget *input, int span = 1, QWidget *extra = nullptr);
    void addButton(QPushButton *button); // after clear
    // A box above the list that filters the rows as the user types.
    void addSearch();
    // A button above the list that writes the rows in view (all of them, or
    // those the search box leaves) to a workbook in the import layout of
    // kind, so the file can be edited and imported back.
    void addExport(ImportKind kind);
    // Input order, then the translation; the last call of a constructor.
    void finishForm();

    // Reads and checks the inputs into the store's fields; on a problem it
    // shows the message, focuses the input and returns false.
    virtual bool readInput(QStringList *fields);
    virtual void showRecord(const QStringList &fields);
    virtual void clearInput();
    virtual QString duplicateText(const QStringList &fields) const;
    // Said before the delete confirmation (what the record still carries);
    // empty for nothing.
    virtual QString deleteNotice(const QString &) const { return QString(); }
    // Asked before a new record is added; false leaves it unadded.
    virtual bool confirmAdd(const QStringList &) { return true; }

    void FormShow() override;
    void say(const QString &message);
    // What the status line returns to after its countdown.
    void setRestingStatus(const QString &text);

    QGroupBox *grpCtrl;
    QLabel *lblName;
    QLineEdit *edtName;
    QLabel *lblMsg;
    QPushButton *btnAdd;
    QPushButton *btnUpdate;
    QPushButton *btnDelete;
    QPushButton *btnClean;
    QGroupBox *gbList;
    ListGrid *sgList;
    QLabel *lblSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QPushButton *btnExport = nullptr;
    QTimer *tmrAutoHideMsg;

private:
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnCleanClick();
    void sgListClick(int row);
    void afterChange(const QString &message);
    void sayRefusal(const QString &failed);
    void capLength(QLabel *label, QWidget *input);
    void showRows();
    void sgListHeadingClick(int col);
    void btnExportClick();

    std::unique_ptr<TableStore> m_store;
    StatusLine *m_status;
    QString m_countText;
    QString m_selectedId;
    QString m_selectedName;   // named in the delete confirmation
    std::vector<QString> m_rows; // every record as loaded, for the search box
    int m_count = 0;
    ImportKind m_exportKind = ImportKind::Customer;
    int m_sortColumn = -1; // -1: newest first, as loaded
    bool m_sortAscending = true;
    QGridLayout *m_fieldGrid;
    QHBoxLayout *m_buttonRow;
    QHBoxLayout *m_listTop;
    QList<QWidget *> m_inputs;
    int m_nextRow = 0;
    int m_nextCol = 0;
};
