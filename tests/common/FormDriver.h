#pragma once
#include "ListGrid.h"
#include "TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

// Drives an editing window the way a user does: keys into its fields, mouse
// clicks on its buttons and list rows. Controls are found by objectName.
struct FormDriver {
    QWidget *w;

    template <typename T = QWidget> T *get(const char *name) const
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QLineEdit *edit(const char *name) const { return get<QLineEdit>(name); }
    ListGrid *grid() const { return get<ListGrid>("sgList"); }
    QString msg() const { return get<QLabel>("lblMsg")->text(); }
    bool enabled(const char *name) const { return get<QWidget>(name)->isEnabled(); }

    // Replaces the field's text by typing (select all first).
    void type(const char *name, const QString &text) const { typeInto(get<QWidget>(name), text); }
    static void typeInto(QWidget *field, const QString &text)
    {
        if (auto *combo = qobject_cast<QComboBox *>(field))
            field = combo->lineEdit();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        // Input methods deliver whole characters, CJK included.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    void click(const char *button) const { QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton); }
    void clickRow(int row) const
    {
        ListGrid *g = grid();
        const QRect r = g->visualRect(g->gridModel()->index(row - 1, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The row whose column col holds text, or -1.
    int findRow(int col, const QString &text) const
    {
        for (int r = 1; r < grid()->rows(); ++r)
            if (grid()->cell(r, col) == text)
                return r;
        return -1;
    }
    void show() const
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
    }
};

// With KAIDAN_GRAB_DIR set, saves the window as <dir>/<name>.png to look at.
inline void grabIfAsked(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// One test's data folder and window: start() in init(), end() in cleanup().
template <typename W> struct WindowSession {
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<W> form;

    QString start()
    {
        env = std::make_unique<TestEnv>();
        return env->ok() ? QString() : env->error();
    }
    FormDriver open()
    {
        form = std::make_unique<W>();
        FormDriver d{form.get()};
        d.show();
        return d;
    }
    void end()
    {
        form.reset();
        env.reset();
    }
};
