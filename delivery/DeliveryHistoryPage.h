#pragma once
#include <QWidget>

class DeliveryListModel;
class QComboBox;
class QLabel;
class QTimer;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// The history tab: stored notes of the chosen period, newest first, with
// print and preview for everyone, edit and delete for administrators.
class DeliveryHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryHistoryPage(QWidget *parent = nullptr);

    // Reads the filter from the settings and loads the list; run when the
    // main window is shown.
    void prepare();
    void LoadDeliveryList();
    // After the entry tab stored a note: the list from the top, the newest
    // note selected, without counting every note again. Behind its tab a
    // list of all notes takes added notes in when next shown; the caption
    // counts them at once.
    void showStoredNote(bool added);

    QString selectedNumber() const;
    QString templateName() const;
    QTableView *list() const { return m_sgList; }
    DeliveryListModel *model() const { return m_model; }
    QComboBox *templateBox() const { return m_cbbTemplate; }
    QString caption() const;

    // Reads the list again when another PC stored or changed a note since
    // it was read (a look at the newest ID); run when the page is shown and
    // every RefreshSeconds while it is visible.
    void refreshIfChanged();
    static constexpr int RefreshSeconds = 30;

signals:
    void captionChanged(const QString &caption);   // "【送货单记录：N】"
    void editRequested(const QString &deliveryNo);
    void returnRequested(const QString &deliveryNo); // "按原单退货"
    void previewRequested(const QString &deliveryNo, const QString &templateName);
    void printRequested(const QString &deliveryNo, const QString &templateName);
    // The note as pictures: every page saved as PNG, or one copied.
    void savePictureRequested(const QString &deliveryNo, const QString &templateName);
    void copyPictureRequested(const QString &deliveryNo, const QString &templateName);
    void notesDeleted();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildUi();
    void LoadTemplateNames();
    void cbbListFilterChange(int index);
    void editSelected();
    void deleteSelected();
    void deleteAll();
    void printSelected(bool preview);
    // The chosen note's number; empty after telling the user to choose one.
    QString numberToPrint();
    // Takes in the notes stored while the page was hidden.
    void takeInStored() const;

    QComboBox *m_cbbTemplate;
    QToolButton *m_imgRefreshTemplate;
    QComboBox *m_cbbListFilter;
    QComboBox *m_cbbKindFilter;
    QPushButton *m_btnPreview;
    QPushButton *m_btnPrint;
    QPushButton *m_btnRefresh;
    QLabel *m_lblListState;
    QTimer *m_tmrRefresh;
    QTableView *m_sgList;
    QMenu *m_pmList;
    DeliveryListModel *m_model;
    bool m_loadingTemplates = false;
    bool m_newestPending = false; // select the newest note when next shown
    mutable int m_storedWhileHidden = 0; // added, counted in the caption, not yet in the list
};
