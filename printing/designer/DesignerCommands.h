#pragma once
#include <QByteArray>
#include <QString>
#include <QUndoCommand>

namespace Designer
{

class DesignerDocument;

// A node replaced by another version of itself. The node is found by name
// (before and after an edit that renames it), never by pointer.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignerDocument *doc, QString nameBefore, QByteArray before, QString nameAfter, QByteArray after,
                    const QString &text);
    void undo() override;
    void redo() override;

private:
    DesignerDocument *m_doc;
    QString m_nameBefore, m_nameAfter;
    QByteArray m_before, m_after;
};

// An object placed into a band or taken out of it.
class InsertRemoveCommand : public QUndoCommand
{
public:
    InsertRemoveCommand(DesignerDocument *doc, bool insert, QString parentName, int index, QString name, QByteArray xml,
                        const QString &text);
    void undo() override { apply(!m_insert); }
    void redo() override { apply(m_insert); }

private:
    void apply(bool insert);

    DesignerDocument *m_doc;
    bool m_insert;
    QString m_parent, m_name;
    int m_index;
    QByteArray m_xml;
};

} // namespace Designer
