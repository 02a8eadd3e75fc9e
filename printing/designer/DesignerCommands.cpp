/*
 * Undo commands that change the designer's tree only through DesignerDocument, by node name and
 * serialised XML. SnapshotCommand switches a node between two serialised versions of itself.
 * InsertRemoveCommand puts a serialised node at a position in a named parent, or takes it out by
 * name. Its undo does the opposite of its redo.
 */
#include "DesignerCommands.h"

#include "DesignerDocument.h"

namespace Designer
{

SnapshotCommand::SnapshotCommand(DesignerDocument *doc, QString nameBefore, QByteArray before, QString nameAfter,
                                 QByteArray after, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_nameBefore(std::move(nameBefore)), m_nameAfter(std::move(nameAfter)),
      m_before(std::move(before)), m_after(std::move(after))
{
}

void SnapshotCommand::undo()
{
    // Finds the node by the name it carries after the edit, because that is the name in the tree
    // now, and then restores the earlier version.
    m_doc->applySnapshot(m_nameAfter, m_before);
}

void SnapshotCommand::redo()
{
    m_doc->applySnapshot(m_nameBefore, m_after);
}

InsertRemoveCommand::InsertRemoveCommand(DesignerDocument *doc, bool insert, QString parentName, int index,
                                         QString name, QByteArray xml, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_insert(insert), m_parent(std::move(parentName)), m_name(std::move(name)),
      m_index(index), m_xml(std::move(xml))
{
}

void InsertRemoveCommand::apply(bool insert)
{
    if (insert)
        m_doc->insertSnapshot(m_parent, m_index, m_xml);
    else
        m_doc->removeNode(m_name);
}

} // namespace Designer
