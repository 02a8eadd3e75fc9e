/*
 * Lists every print field as a tree: one heading per SampleNote dataset, then the system
 * variables. Each leaf stores its expression under ExpressionRole, headings store nothing, and
 * expressionOf therefore returns empty for headings. A double click, Enter, or a drag carrying a
 * custom MIME type plus plain text all deliver the same expression string.
 */
#include "FieldTree.h"

#include "SampleNote.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

namespace Designer
{

namespace
{
// Data role holding a leaf's expression; it is left unset on headings.
constexpr int ExpressionRole = Qt::UserRole + 1;
}

FieldTree::FieldTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvFields"));
    setAccessibleName(QStringLiteral("数据字段"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("数据字段")});
    setToolTip(QStringLiteral("双击字段插入，或把字段拖到带区上"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    const std::pair<QString, QString> sets[] = {{SampleNote::MainName, QStringLiteral("送货单")},
                                                {SampleNote::DetailName, QStringLiteral("送货明细")},
                                                {SampleNote::SettingName, QStringLiteral("打印设置")}};
    for (const auto &[ds, caption] : sets) {
        auto *top = new QTreeWidgetItem(this, {ds + QStringLiteral("（") + caption + QStringLiteral("）")});
        for (const QString &f : SampleNote::fields(ds)) {
            const QString chinese = SampleNote::caption(ds, f);
            // Shows the caption, two spaces, then the raw field name, or just the field name when
            // SampleNote has no caption for it.
            auto *it = new QTreeWidgetItem(top, {chinese.isEmpty() ? f : chinese + QStringLiteral("  ") + f});
            // For dataset D and field F this stores [D."F"], the same form findField builds.
            it->setData(0, ExpressionRole, QStringLiteral("[%1.\"%2\"]").arg(ds, f));
            it->setToolTip(0, it->text(0));
        }
        top->setExpanded(true);
    }
    auto *sys = new QTreeWidgetItem(this, {QStringLiteral("系统变量")});
    for (const auto &[expr, caption] : {std::pair{QStringLiteral("[Page#]"), QStringLiteral("页码")},
                                        std::pair{QStringLiteral("[TotalPages#]"), QStringLiteral("总页数")}}) {
        auto *it = new QTreeWidgetItem(sys, {caption + QStringLiteral(" ") + expr});
        // System variables store the bracketed expression itself, so findField, which builds the
        // dataset form, never matches them.
        it->setData(0, ExpressionRole, expr);
    }
    sys->setExpanded(true);
    // The emptiness check makes double clicks on headings do nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        const QString e = expressionOf(it);
        if (!e.isEmpty())
            emit fieldChosen(e);
    });
}

QString FieldTree::expressionOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ExpressionRole).toString() : QString();
}

// Rebuilds the expression and scans only the children of each top-level item, returning the first
// match, or nullptr when none matches.
QTreeWidgetItem *FieldTree::findField(const QString &dataSet, const QString &field) const
{
    const QString want = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    for (int i = 0; i < topLevelItemCount(); ++i)
        for (int j = 0; j < topLevelItem(i)->childCount(); ++j)
            if (expressionOf(topLevelItem(i)->child(j)) == want)
                return topLevelItem(i)->child(j);
    return nullptr;
}

QStringList FieldTree::mimeTypes() const
{
    return {MimeType, QStringLiteral("text/plain")};
}

QMimeData *FieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first dragged item counts; a heading yields nullptr, which gives Qt no data and so
    // no drag.
    const QString e = expressionOf(items.value(0));
    if (e.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(MimeType, e.toUtf8());
    // Plain text too, so the expression can also be dropped into ordinary text editors.
    data->setText(e);
    return data;
}

void FieldTree::keyPressEvent(QKeyEvent *e)
{
    // Enter on a heading, or with no current item, falls through to QTreeWidget's own key
    // handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !expressionOf(currentItem()).isEmpty()) {
        emit fieldChosen(expressionOf(currentItem()));
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

} // namespace Designer
