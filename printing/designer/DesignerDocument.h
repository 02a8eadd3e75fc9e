#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QUndoStack;

namespace Designer
{

// The template being designed, its file and its undo history. Every edit
// goes through a command that names the node it touches and keeps XML
// snapshots of it, so no pointer into the tree outlives one change: after
// changed() the views look their nodes up again by name.
class DesignerDocument : public QObject
{
    Q_OBJECT
public:
    DesignerDocument(std::unique_ptr<Report::Document> doc, QString path, QObject *parent = nullptr);
    ~DesignerDocument() override;

    // What the designer shows for a template that has no file yet: one page
    // (A4 unless another paper is given, in millimetres; landscape when it
    // is wider than tall) with a title, a detail and a footer band.
    static std::unique_ptr<Report::Document> emptyTemplate(const QSizeF &paperMm = QSizeF(210, 297));

    const Report::Document &document() const { return *m_doc; }
    const QString &path() const { return m_path; }
    QUndoStack *undoStack() const { return m_undo; }
    bool isModified() const;

    QList<Report::Page *> pages() const { return m_doc->pages(); }
    // Far more objects than any form needs, and a scene of that many still
    // answers at once; pasting past it is refused with a message.
    static constexpr int MaxObjects = 5000;
    int objectCount() const;
    Report::Node *node(const QString &name) const;
    Report::Page *pageOf(const QString &name) const;
    Report::Band *bandOf(const QString &objectName) const;
    // Bands of a page in the order they print.
    static QList<Report::Band *> printOrder(const Report::Page &page);
    QString uniqueName(const QString &prefix) const;
    // The stem fresh names of this kind of node start with ("Memo", "MasterData").
    static QString namePrefix(const Report::Node &node);

    // One undo step of many edits: the views are told once, when it ends,
    // so pasting or deleting hundreds of objects rebuilds the scene once.
    void beginMacro(const QString &text);
    void endMacro();
    // Undo and redo of a whole step, likewise told once.
    void undo();
    void redo();

    // --- edits, each one undo step ---
    // Runs edit on the named node; records nothing when it changed nothing.
    bool change(const QString &name, const QString &what, const std::function<void(Report::Node &)> &edit);
    void setGeometry(const QString &name, const QRectF &geometry, const QString &what);
    QString addObject(const QString &bandName, std::unique_ptr<Report::View> view);
    void removeObjects(const QStringList &names);
    // Replaces the node by an edited copy (editor dialogs); the copy may carry a new name.
    bool replace(const QString &name, const Report::Node &edited, const QString &what);

    // Writes the file atomically; the version on disk before is kept as
    // <file>.bak. On failure nothing on disk has changed.
    bool save(QString *error);

    // --- used by the undo commands only ---
    bool applySnapshot(const QString &name, const QByteArray &xml);
    bool insertSnapshot(const QString &parentName, int index, const QByteArray &xml);
    bool removeNode(const QString &name);
    QByteArray snapshot(const QString &name) const;
    // The node holding the named one, and its position there.
    Report::Node *parentOf(const QString &name, int *index) const;

signals:
    void changed();

private:
    void makeNamesUnique();
    void notify();
    void release();

    std::unique_ptr<Report::Document> m_doc;
    QString m_path;
    QUndoStack *m_undo;
    int m_hold = 0;
    bool m_pending = false;
    mutable std::optional<QSet<QString>> m_names; // names in use, kept during one step
    mutable QHash<QString, int> m_nameHints;      // where the next free number may be

};

} // namespace Designer
