#include "MessageSink.h"

#include "LanguageHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QList>
#include <QPointer>

namespace MessageSink {

namespace {

QPointer<QWidget> g_parent;
// Decided on the built-in wording, which a language file may have reworded.
bool g_defaultNo = false;
bool g_confirmNo = false; // the confirm box being shown starts on 否

// Windows the user worked in, the latest last. Right after a file dialog
// closes no window is active yet; the box then belongs to the window the
// user was in before, which is still on screen.
QList<QPointer<QWidget>> g_recent;

void followFocus()
{
    static bool following = false;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = true;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget *, QWidget *now) {
        if (!now)
            return;
        QWidget *w = now->window();
        if (qobject_cast<QMessageBox *>(w) || qobject_cast<QMenu *>(w))
            return;
        g_recent.removeAll(w);
        g_recent.removeAll(nullptr);
        g_recent.append(w);
        if (g_recent.size() > 16)
            g_recent.removeFirst();
    });
}

// The window that asked: the one the user works in. A box owned by another
// window (the main one) would have the window manager raise that owner
// with the box, and leave it over the user's window when the box closes.
QWidget *owner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *active = QApplication::activeWindow();
    if (auto *menu = qobject_cast<QMenu *>(active); menu && menu->parentWidget())
        active = menu->parentWidget()->window();
    if (active)
        return active;
    for (auto it = g_recent.crbegin(); it != g_recent.crend(); ++it)
        if (QWidget *w = it->data(); w && w->isVisible() && !w->isMinimized())
            return w;
    if (QWidget *focus = QApplication::focusWidget())
        return focus->window();
    return g_parent;
}

class DialogSink : public Sink {
public:
    bool show(Kind kind, const QString &caption, const QString &text) override
    {
        QWidget *parent = owner();
        // Stored texts break lines with a bare CR, which a label does not honour.
        QString shown = text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(shown);
        switch (kind) {
        case Kind::Done:
        case Kind::Hint:
            box.setIcon(QMessageBox::Information);
            break;
        case Kind::Confirm:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // A question about deleting starts on 否: Enter pressed out of
            // habit must not throw data away.
            box.setDefaultButton(g_confirmNo || g_defaultNo ? QMessageBox::No : QMessageBox::Yes);
            box.button(QMessageBox::Yes)->setText(LanguageHelper::Text(QStringLiteral("是(&Y)")));
            box.button(QMessageBox::No)->setText(LanguageHelper::Text(QStringLiteral("否(&N)")));
            return box.exec() == QMessageBox::Yes;
        case Kind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Kind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(LanguageHelper::Text(QStringLiteral("确定")));
        box.exec();
        return false;
    }
};

DialogSink g_dialogs;
Sink *g_sink = nullptr;

} // namespace

void setSink(Sink *s) { g_sink = s; }
Sink *sink() { return g_sink ? g_sink : &g_dialogs; }
bool show(Kind kind, const QString &caption, const QString &text)
{
    g_defaultNo = kind == Kind::Confirm && text.contains(QStringLiteral("删除"));
    // Whoever captures boxes sees them as the user would: in the language in use.
    return sink()->show(kind, LanguageHelper::Text(caption), LanguageHelper::Message(text));
}
bool confirm(const QString &caption, const QString &text, bool defaultYes)
{
    g_confirmNo = !defaultYes;
    const bool yes = show(Kind::Confirm, caption, text);
    g_confirmNo = false;
    return yes;
}
void setParentWindow(QWidget *w)
{
    g_parent = w;
    followFocus();
}
QString programTitle() { return QStringLiteral("砚溪开单宝"); }

} // namespace MessageSink
