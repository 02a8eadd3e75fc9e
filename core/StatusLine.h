#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QTimer;

// The status line of an editing window: a label showing the outcome of the
// last action and a one-second timer counting down from 5; at 0 the label
// returns to its resting text and the count starts again. A new message does
// not restart the count, so it stays up between one and five seconds.
class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QLabel *label, QTimer *timer, const QString &restingText, int countdown = 5);

    void show(const QString &message);
    // Starts the count again, so the next message stays its full time.
    void restart() { m_count = m_start; }
    void setRestingText(const QString &text) { m_resting = text; }
    QString restingText() const { return m_resting; }
    int remaining() const { return m_count; }

private:
    void tick();

    QLabel *m_label;
    QTimer *m_timer;
    QString m_resting;
    QString m_current; // the message shown, as built in; empty while resting
    int m_start;
    int m_count;
};
