#pragma once
#include "CreditCheck.h"
#include "DeliveryNote.h"
#include "EntryColumns.h"
#include "Money.h"

#include <QWidget>

struct PickedProduct;
class EntryKeyFlow;
class ListGrid;
class ProductPicker;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class QTimer;
class QToolButton;

// The entry tab: one delivery note composed on screen — customer, number,
// date and time, fifty lines with a product picker that searches as the user
// types, and the running total in figures and capital words.
// The page wires its parts: the picker (ProductPicker), the grid's keys
// (EntryKeyFlow); its controls are laid out in DeliveryEntryLayout.cpp and
// storing and edit mode live in DeliveryEntryEditing.cpp.
class DeliveryEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryEntryPage(QWidget *parent = nullptr);

    static constexpr int LineRows = EntryColumns::LineRows;

    // Fills what depends on the data and the logged-in user; run when the
    // main window is shown.
    void prepare();

    // Loads a stored note for editing; false (after telling the user) when
    // the current user may not edit or the note is gone.
    bool loadNoteForEditing(const QString &deliveryNo);

    void ClearEntry();
    void LoadCustomerNames();
    void setDeliveryNumber(const QString &number);

    // Delivery or return (Ctrl+T switches). Switching a new note shows the
    // next number of that kind; a loaded note keeps its kind. Switching to a
    // delivery forgets the stored note a return was made from.
    NoteKind noteKind() const { return m_kind; }
    void setNoteKind(NoteKind kind);
    // Asks which lines of a stored note come back and how many, then shows
    // them as a return made from that note; false when the user cancels.
    bool startReturnFrom(const QString &sourceNo = QString());

    bool isEditMode() const { return !m_loadedNo.isEmpty(); }
    // A new note with a customer or a line typed, or a loaded note changed.
    bool hasUnsavedChanges() const;
    // True when nothing unsaved is on screen or the user agrees to drop it.
    bool confirmDiscard();
    QString loadedNumber() const { return m_loadedNo; }
    DeliveryNote collectNote() const;
    ListGrid *lineGrid() const { return m_sgAdd; }
    ListGrid *picker() const;

signals:
    void noteStored(const QString &deliveryNo, bool added); // the history list shows it
    void previewRequested(const QString &deliveryNo);    // "新增并打印"
    void numberingRequested();                           // double click on the number
    void noteKindChanged(NoteKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void InitGridHeaders();
    void cbbCustomerNameChange(const QString &text);
    void reloadRemarks();
    void sgAddClickCell(int row, int col);
    void showPicker();
    void hidePicker();
    void takeProduct();
    // Puts the product on the line with quantity 1 and the customer's price.
    void fillLine(int row, const PickedProduct &p);
    // A barcode ended with Enter in a name cell; false when it is none.
    bool scanBarcode(const QString &text);
    // The credit limit before storing a note of total: asks once, or refuses
    // with the setting; true when the note may be stored.
    bool creditAllows(const QString &customer, Money total, const QString &replacedNo);
    // The status line's warning while the note would pass the limit.
    QString creditWarning(Money total);
    void recalc();
    void showTotalWords();
    void tmrUpdateCurTimeTimer();
    void btnOnlyAddClick();
    void btnAddAndPrintClick();
    void btnEditClick();
    void btnCleanClick();
    bool addNote(QString *storedNo);
    void endEditMode();
    void setEditMode(const QString &loadedNo);
    void readyForNextNote(const QString &done);
    bool hasFilledLines() const;
    void goToFirstEmptyLine();
    QList<QLineEdit *> detailFields() const;
    void forgetFilledDetails();
    void showStoreError(const QString &message, int line, int column);
    void cleanRows(int first, int last);
    void status(const QString &message);
    void showModeLabel();
    // Fills the grid's first lines and recomputes the totals.
    void showLines(const QList<DeliveryLine> &lines);
    static QString contentKey(const DeliveryNote &n);

    QComboBox *m_cbbCustomerName;
    QToolButton *m_imgRefreshCustomer;
    QLineEdit *m_edtCustomerRealName;
    QLineEdit *m_edtCustomerPhone;
    QLineEdit *m_edtCustomerAddress;
    QLineEdit *m_edtDeliveryNO;
    QDateEdit *m_edtDeliveryDate;
    QTimeEdit *m_stmpckrDeliveryTime;
    QCheckBox *m_chkUpdateCurTime;
    QLineEdit *m_edtTotalMoneyBig;
    QLineEdit *m_edtTotalMoney;
    QComboBox *m_cbbRemarkMain;
    QToolButton *m_imgRefreshRemarkMain;
    QLineEdit *m_edtCreateRealName;
    QPushButton *m_btnOnlyAdd;
    QPushButton *m_btnAddAndPrint;
    QPushButton *m_btnClean;
    QPushButton *m_btnEdit;
    QToolButton *m_btnKindDelivery;
    QToolButton *m_btnKindReturn;
    QPushButton *m_btnReturnFromNote;
    QLabel *m_lblDeliveryNOCaption;
    QLabel *m_lblMsg;
    QLabel *m_lblEditMode;
    QTimer *m_msgTimer;
    ListGrid *m_sgAdd;
    ProductPicker *m_sgSelectProduct;
    EntryKeyFlow *m_keys;
    // The credit standing of the customer named on the page, read once per
    // name (and again after storing), not at every key.
    QString m_creditFor;
    bool m_creditRead = false;
    std::optional<CreditCheck::Standing> m_credit;
    QMenu *m_pmAdd;
    QTimer *m_tmrUpdateCurTime;

    bool m_lookingUp = false;
    QString m_loadedNo;   // the note being edited; empty in new mode
    NoteKind m_kind = NoteKind::Delivery;
    QString m_sourceNo;   // a return made from this stored note
    QStringList m_filledDetails;   // contact, phone, address as filled from a customer
    QStringList m_typedDetails;    // the same fields as they were before that fill
    CapitalStyle m_capitalStyle = CapitalStyle::Financial;
    QString m_loadedKey;  // the loaded note's content as it was read
};
