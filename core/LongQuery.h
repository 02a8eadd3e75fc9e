#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Watches the statements run while it lives. Once they have taken more than
// a second it shows a progress box with 取消, keeps the window painted, and
// stops the statement when the user cancels. A wait cursor is shown meanwhile.
class LongQuery {
public:
    explicit LongQuery(const QString &label, QWidget *parent = nullptr);
    ~LongQuery();
    LongQuery(const LongQuery &) = delete;
    LongQuery &operator=(const LongQuery &) = delete;

    bool cancelled() const { return m_cancelled; }

    // True while a watched statement is being stopped at the user's request,
    // so the database layer does not report it as an error.
    static bool cancelling();

    // How long before the box shows; tests shorten it.
    static void setDelayMs(int ms);

private:
    static int onProgress(void *self);

    QString m_label;
    QPointer<QWidget> m_parent;
    QProgressDialog *m_dialog = nullptr;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
    void *m_handle = nullptr;
};
