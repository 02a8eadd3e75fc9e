/*
 * Builds the return-from-note dialog. A source number is looked up through
 * DeliveryStore::ReturnableOf, and its lines fill a table with read-only columns (product, unit,
 * price, delivered, returned, left) and one editable column for the quantity returned now.
 * findNote resets the dialog before each lookup and records the number it showed in m_found.
 * accept checks the quantities only while m_found still matches the typed number; otherwise it
 * looks up again. The accepted quantities become the lines of m_note, a Return-kind note carrying
 * the source number and customer details.
 */
#include "ufrmReturnFromNote.h"

#include "ADOHelper.h"
#include "DeliveryStore.h"
#include "LanguageHelper.h"
#include "Money.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmReturnFromNote::TfrmReturnFromNote(const QString &sourceNo, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReturnFromNote"));
    setWindowTitle(QStringLiteral("按原单退货"));
    auto *lblSource = new QLabel(QStringLiteral("原送货单号"));
    lblSource->setObjectName(QStringLiteral("lblSourceNO"));
    // The caller's number is shown trimmed; if it is not empty, it is looked up at the end of the
    // constructor, so the dialog opens already filled.
    edtSourceNO = new QLineEdit(sourceNo.trimmed());
    edtSourceNO->setObjectName(QStringLiteral("edtSourceNO"));
    edtSourceNO->setAccessibleName(lblSource->text());
    lblSource->setBuddy(edtSourceNO);
    btnFind = new QPushButton(QStringLiteral("查找"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnTakeAll = new QPushButton(QStringLiteral("全部退回"));
    btnTakeAll->setObjectName(QStringLiteral("btnTakeAll"));
    // Both this button and OK stay disabled until findNote loads a note that has at least one
    // line.
    btnTakeAll->setEnabled(false);
    lblCustomer = new QLabel;
    lblCustomer->setObjectName(QStringLiteral("lblCustomer"));
    sgLines = new QTableWidget(0, ColCount);
    sgLines->setObjectName(QStringLiteral("sgLines"));
    sgLines->setAccessibleName(QStringLiteral("原单明细"));
    sgLines->setHorizontalHeaderLabels({QStringLiteral("名称及规格"), QStringLiteral("单位"), QStringLiteral("单价"),
                                        QStringLiteral("送货数量"), QStringLiteral("已退数量"),
                                        QStringLiteral("可退数量"), QStringLiteral("本次退货")});
    sgLines->horizontalHeader()->setSectionResizeMode(ColProduct, QHeaderView::Stretch);
    sgLines->verticalHeader()->setDefaultSectionSize(26);
    // Typing starts editing a cell at once, but only quantity cells of lines with something left
    // keep the editable flag set in findNote.
    sgLines->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->setObjectName(QStringLiteral("btnsReturn"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblSource);
    top->addWidget(edtSourceNO, 1);
    top->addWidget(btnFind);
    top->addWidget(btnTakeAll);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(lblCustomer);
    v->addWidget(sgLines, 1);
    v->addWidget(m_buttons);
    resize(760, 420);

    connect(btnFind, &QPushButton::clicked, this, &TfrmReturnFromNote::findNote);
    // Enter in the number finds the note and goes on to the quantities; it
    // must not also press 确定, which would refuse a return with none typed yet.
    edtSourceNO->installEventFilter(this);
    connect(btnTakeAll, &QPushButton::clicked, this, &TfrmReturnFromNote::takeAll);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TfrmReturnFromNote::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    LanguageHelper::TranslateForm(this);
    if (!edtSourceNO->text().isEmpty())
        findNote();
}

void TfrmReturnFromNote::findNote()
{
    const QString no = edtSourceNO->text().trimmed();
    // Everything from an earlier lookup is cleared first, so a failed lookup leaves an empty
    // table, an empty m_found and disabled buttons; accept then looks up again rather than reading
    // stale rows.
    sgLines->setRowCount(0);
    m_found.clear();
    lblCustomer->clear();
    btnTakeAll->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    if (no.isEmpty()) {
        ADOHelper::ShowHintBox(QStringLiteral("请输入原送货单号！"));
        return;
    }
    const DeliveryStore::Returnable r = DeliveryStore::ReturnableOf(no);
    if (!r.ok) {
        ADOHelper::ShowWarningBox(r.message);
        return;
    }
    m_found = no;
    // m_note is rebuilt from scratch with only customer and source filled; its lines are added in
    // accept.
    m_note = DeliveryNote();
    m_note.kind = NoteKind::Return;
    m_note.sourceNo = no;
    m_note.customerName = r.customerName;
    m_note.customerRealName = r.customerRealName;
    m_note.customerPhone = r.customerPhone;
    m_note.customerAddress = r.customerAddress;
    lblCustomer->setText(LanguageHelper::Text(QStringLiteral("客户：%1")).arg(r.customerName));
    sgLines->setRowCount(int(r.lines.size()));
    for (int i = 0; i < r.lines.size(); ++i) {
        const DeliveryStore::ReturnableLine &l = r.lines[i];
        const QString cells[] = {l.product, l.unit, l.price.toText(), l.delivered.toQuantityText(),
                                 l.returned.toQuantityText(), l.left().toQuantityText()};
        // cells follows the Column enum up to ColQuantity; price and the three quantity columns
        // are right-aligned, while product and unit are not.
        for (int c = 0; c < ColQuantity; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= ColPrice)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgLines->setItem(i, c, item);
        }
        auto *q = new QTableWidgetItem;
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A line with zero or fewer cents left keeps an empty, read-only quantity cell, so nothing
        // can be typed into it.
        if (l.left().cents() <= 0)
            q->setFlags(q->flags() & ~Qt::ItemIsEditable);
        sgLines->setItem(i, ColQuantity, q);
    }
    btnTakeAll->setEnabled(!r.lines.isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!r.lines.isEmpty());
    // The cursor starts on the first quantity cell, ready for typing.
    if (!r.lines.isEmpty())
        sgLines->setCurrentCell(0, ColQuantity);
}

bool TfrmReturnFromNote::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter in the number field runs findNote and is swallowed by returning true, so the
    // dialog's default OK is not pressed; focus moves to the table only when a note was found.
    if (watched == edtSourceNO && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findNote();
            if (!m_found.isEmpty())
                sgLines->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmReturnFromNote::takeAll()
{
    for (int i = 0; i < sgLines->rowCount(); ++i) {
        // Each quantity cell takes the row's left text; a left shown as the text 0 leaves the cell
        // empty, so accept skips that row. For example, left 2.5 fills 2.5, and left 0 fills
        // nothing.
        const QString left = sgLines->item(i, ColLeft)->text();
        sgLines->item(i, ColQuantity)->setText(left == QLatin1String("0") ? QString() : left);
    }
}

void TfrmReturnFromNote::accept()
{
    // If nothing was found, or the number was edited after the last lookup, OK reloads instead of
    // accepting, so quantities are never checked against the lines of another note.
    if (m_found.isEmpty() || m_found != edtSourceNO->text().trimmed()) {
        findNote();
        return;
    }
    // Lines are cleared on each attempt, so the lines added before a row that was refused do not
    // carry over into the next attempt.
    m_note.lines.clear();
    for (int i = 0; i < sgLines->rowCount(); ++i) {
        const QString typed = sgLines->item(i, ColQuantity)->text().trimmed();
        if (typed.isEmpty())
            continue;
        QString why;
        const auto q = Money::parseEntered(typed, &why);
        // Left is parsed back from the table text rather than kept from the lookup; text that
        // cannot be parsed falls back to a default-constructed Money.
        const auto left = Money::parse(sgLines->item(i, ColLeft)->text()).value_or(Money());
        QString message;
        // The checks run in order: unreadable text (parseEntered's reason comes back in why), not
        // above zero, then more than left. For example, with i = 1, left 3 and typed 4, the
        // message names row 2 with 4 and 3.
        if (!q)
            message = LanguageHelper::Text(QStringLiteral("第%1行的【本次退货】%2，请改正。")).arg(i + 1).arg(why);
        else if (q->cents() <= 0)
            message = LanguageHelper::Text(QStringLiteral("第%1行的【本次退货】必须大于零，请改正。")).arg(i + 1);
        else if (q->cents() > left.cents())
            message = LanguageHelper::Text(QStringLiteral("第%1行的【本次退货】%2 超过可退数量 %3，请改正。"))
                          .arg(i + 1)
                          .arg(q->toQuantityText(), left.toQuantityText());
        // The first bad row stops the loop; its quantity cell gets the cursor and focus before the
        // warning appears.
        if (!message.isEmpty()) {
            sgLines->setCurrentCell(i, ColQuantity);
            sgLines->setFocus();
            ADOHelper::ShowWarningBox(message);
            return;
        }
        // Each line takes the product and unit texts, the quantity reformatted by toQuantityText,
        // the price text as shown and an empty last field.
        m_note.lines.append({sgLines->item(i, ColProduct)->text(), sgLines->item(i, ColUnit)->text(),
                             q->toQuantityText(), sgLines->item(i, ColPrice)->text(), QString()});
    }
    // When every quantity cell is empty, a hint is shown and the dialog stays open.
    if (m_note.lines.isEmpty()) {
        ADOHelper::ShowHintBox(QStringLiteral("请在【本次退货】中填写退回的数量！"));
        return;
    }
    QDialog::accept();
}
