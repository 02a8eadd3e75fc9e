#pragma once
#include "ToolWindow.h"
#include <QColor>
#include <QSet>

#include <vector>

class ListGrid;
class QLabel;
class QPushButton;

// The custom text window: every entry of the language file in use, with the
// built-in text (the key) beside the text shown instead. An edited entry is
// written at once; a double-click on the built-in text restores it. Created
// once at start, hidden on close.
class TfrmTranslate : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmTranslate(QWidget *parent = nullptr);
    ~TfrmTranslate() override;

    // The language whose entries are listed (edits go to its file).
    QString language() const { return m_language; }
    // Rows whose last write failed, still marked.
    bool isUnsaved(int row) const { return m_unsaved.contains(row); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillGrid();
    void btnRefreshClick();
    bool sgCanEditCell(int row, int col) const;
    void sgDblClickCell(int row, int col);
    void sgEditCellDone(int row, int col);
    QColor sgGetCellColor(int row, int col) const;
    Qt::Alignment sgGetAlignment(int row, int col) const;
    void saveEntry(int row, const QString &value);
    void reportUnsaved(const QString &key);

    QLabel *lbl1;
    QPushButton *btnRefresh;
    ListGrid *sg;

    QString m_language;
    // The value the file holds for each listed row (index = grid row), so
    // leaving a cell unchanged does not rewrite the file.
    std::vector<QString> m_stored;
    QSet<int> m_unsaved;
    bool m_reportPending = false;
};
