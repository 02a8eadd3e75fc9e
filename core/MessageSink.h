#pragma once
#include <QString>

class QWidget;

// Every message box of the program goes through one sink, so tests can
// capture messages instead of blocking on a modal box.
namespace MessageSink {

enum class Kind { Done, Hint, Confirm, Error, Warning };

class Sink {
public:
    virtual ~Sink() = default;
    // Returns true for "Yes" on a confirm box; the value is ignored otherwise.
    virtual bool show(Kind kind, const QString &caption, const QString &text) = 0;
};

void setSink(Sink *sink);          // nullptr restores the real message boxes
Sink *sink();
bool show(Kind kind, const QString &caption, const QString &text);
// A confirm box that starts on 否 unless defaultYes, for a 是 that stores a
// copy, empties lines or throws work away (a question about deleting always
// starts on 否).
bool confirm(const QString &caption, const QString &text, bool defaultYes);

// The window that message boxes are centred on; the active window if unset.
void setParentWindow(QWidget *w);

QString programTitle();            // "砚溪开单宝"

} // namespace MessageSink
