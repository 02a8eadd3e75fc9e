#pragma once
#include <QTreeWidget>

namespace Designer
{

// Gives a control its object name and the name screen readers announce.
template <class W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

// The fields of the three print datasets (and the page counters) a text
// can show. A double click or Enter on a field emits its expression.
class FieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FieldTree(QWidget *parent = nullptr);

    // What a dragged field carries: its expression, UTF-8.
    static inline const QString MimeType = QStringLiteral("application/x-kaidan-field");

    // [frxDsMain."CustomerName"] for the item, empty for a dataset heading.
    static QString expressionOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *findField(const QString &dataSet, const QString &field) const;

signals:
    void fieldChosen(const QString &expression);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

} // namespace Designer
