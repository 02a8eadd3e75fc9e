/*
 * Sends every message of the program through one replaceable sink, which falls back to a built-in
 * sink that shows a QMessageBox. show hands the call to the installed sink or to the built-in one.
 * confirm sets a file-level flag for the length of one call so the built-in sink can choose the
 * default button, then clears it. A sink set through setSink never reads that flag, so with such a
 * sink defaultYes has no effect.
 */
#include "MessageSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace MessageSink {

namespace {

// Held in a QPointer, so a window destroyed after setParentWindow reads as null and the active
// window is used instead.
QPointer<QWidget> g_parent;
bool g_confirmNo = false; // the confirm box being shown starts on 否

class DialogSink : public Sink {
public:
    bool show(Kind kind, const QString &caption, const QString &text) override
    {
        QWidget *parent = g_parent ? g_parent.data() : QApplication::activeWindow();
        // Stored texts break lines with a bare CR, which a label does not honour.
        QString shown = text;
        // CRLF is replaced first so it becomes one newline: "a\r\nb" gives "a\nb", whereas
        // replacing the bare CR first would give "a\n\nb".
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
            box.setDefaultButton(g_confirmNo || text.contains(QStringLiteral("删除")) ? QMessageBox::No
                                                                                 : QMessageBox::Yes);
            box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
            box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
            // A confirm box returns here and never gets the 确定 button below; only 是 yields true.
            return box.exec() == QMessageBox::Yes;
        case Kind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Kind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
        // Every kind but Confirm returns false, whichever button closed the box.
        return false;
    }
};

DialogSink g_dialogs;
Sink *g_sink = nullptr;

} // namespace

void setSink(Sink *s) { g_sink = s; }
// With no sink set, or after setSink(nullptr), the built-in dialog sink is used.
Sink *sink() { return g_sink ? g_sink : &g_dialogs; }
bool show(Kind kind, const QString &caption, const QString &text) { return sink()->show(kind, caption, text); }
bool confirm(const QString &caption, const QString &text, bool defaultYes)
{
    // The flag lasts for this one call only, so a later direct show(Kind::Confirm) starts on 是
    // again unless its text mentions 删除.
    g_confirmNo = !defaultYes;
    const bool yes = show(Kind::Confirm, caption, text);
    g_confirmNo = false;
    return yes;
}
void setParentWindow(QWidget *w) { g_parent = w; }
QString programTitle() { return QStringLiteral("砚溪开单宝"); }

} // namespace MessageSink
