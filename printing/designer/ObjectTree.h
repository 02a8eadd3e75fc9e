#pragma once
#include <QHash>
#include <QTreeWidget>

namespace Designer
{

class DesignerDocument;
class DesignerScene;

// The page as a list: its bands in the order they print, each with its
// objects. A click selects there what the scene selects, and the other way round.
class ObjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    ObjectTree(DesignerDocument *doc, DesignerScene *scene, QWidget *parent = nullptr);

    QTreeWidgetItem *itemFor(const QString &name) const;

public slots:
    void rebuild();

private:
    void followScene();
    void selectInScene();

    DesignerDocument *m_doc;
    DesignerScene *m_scene;
    QHash<QString, QTreeWidgetItem *> m_items; // by band or object name
    bool m_syncing = false;
};

} // namespace Designer
