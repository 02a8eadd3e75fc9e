#pragma once
// The designer of one shipped template, shown and active, driven through
// its real view with mouse and keys; shared by the designer test classes.
#include "AppPaths.h"
#include "designer/DesignerDocument.h"
#include "designer/DesignerItems.h"
#include "designer/DesignerScene.h"
#include "designer/DesignerView.h"
#include "designer/ufrmDesigner.h"
#include "report/Fr3Io.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Designer;

inline const QString ThirdFixed = QStringLiteral("三等分（固定行数）");

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs fn on the next modal dialog of type D once it is up (editors are exec()'d).
// A dialog the answer did not close (a busy machine: a file dialog still
// listing its folder turns the first accept down) is answered again, and in
// the end turned away, so a test fails rather than waits forever.
template <class D> void retryWhileOpen(D *dialog, std::function<void(D *)> fn)
{
    QPointer<D> d(dialog);
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, d, tries] {
        if (!d || !d->isVisible()) {
            timer->stop();
            timer->deleteLater();
        } else if (++*tries <= 10) {
            fn(d.data());
        } else {
            timer->stop();
            timer->deleteLater();
            d->reject();
        }
    });
    timer->start(500);
}

template <class D> void whenModal(std::function<void(D *)> fn, bool *seen = nullptr)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, seen, tries] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (seen)
                *seen = true;
            fn(d);
            retryWhileOpen(d, fn);
        } else if (++*tries > 6000) { // a loaded machine may take seconds to show a file dialog
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

inline void clickOk(QDialogButtonBox *b)
{
    QTest::mouseClick(b->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

inline const Report::View *viewOf(const DesignerDocument *doc, const QString &name)
{
    Report::Node *n = doc->node(name);
    return n ? n->as<Report::View>() : nullptr;
}

// The designer of one template file, shown and active, with real views.
struct DesignerFixture {
    std::unique_ptr<TfrmDesigner> w;
    QString path;

    bool open(const QString &name)
    {
        path = AppPaths::templateDir() + QLatin1Char('/') + name + QStringLiteral(".fr3");
        auto loaded = Report::Fr3::loadFile(path);
        if (!loaded.ok())
            return false;
        return openDocument(std::move(loaded.document), path);
    }
    bool openDocument(std::unique_ptr<Report::Document> doc, const QString &file)
    {
        path = file;
        w = std::make_unique<TfrmDesigner>(std::move(doc), path);
        w->show();
        // The test screen is small; the designer fits it, the tests want room.
        w->resize(1400, 1000);
        QApplication::setActiveWindow(w.get());
        w->findChild<QCheckBox *>(QStringLiteral("chkSnap"))->setChecked(false);
        w->view()->setFocus();
        return QTest::qWaitForWindowActive(w.get());
    }
    DesignerDocument *doc() const { return w->document(); }
    QWidget *viewport() const { return w->view()->viewport(); }
    QPoint at(const QPointF &scenePos) const { return w->view()->mapFromScene(scenePos); }
    QPoint centerOf(const QString &name) const
    {
        return at(w->scene()->objectItem(name)->sceneBoundingRect().center());
    }
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(viewport(), Qt::LeftButton, mods, from);
        QTest::mouseMove(viewport(), (from + to) / 2);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, mods, to);
    }
    void click(const QString &toolButton)
    {
        QTest::mouseClick(w->findChild<QToolButton *>(toolButton), Qt::LeftButton);
    }
};

