#include "StatusLine.h"

#include "LanguageHelper.h"
#include "LanguageNotifier.h"

#include <QLabel>
#include <QTimer>

StatusLine::StatusLine(QLabel *label, QTimer *timer, const QString &restingText, int countdown)
    : QObject(label), m_label(label), m_timer(timer), m_resting(restingText), m_start(countdown), m_count(countdown)
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &StatusLine::tick);
    m_timer->start();
    // The resting text reads in the language in use from the start, and
    // follows a switch.
    if (m_label->text() == m_resting)
        m_label->setText(LanguageHelper::Hint(m_resting));
    // The message up now is reworded too, not left in the old language.
    auto reword = [this] { m_label->setText(LanguageHelper::Hint(m_current.isEmpty() ? m_resting : m_current)); };
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, reword);
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this, reword);
}

void StatusLine::show(const QString &message)
{
    m_current = message;
    m_label->setText(LanguageHelper::Hint(message));
}

void StatusLine::tick()
{
    if (--m_count <= 0) {
        m_current.clear();
        m_label->setText(LanguageHelper::Hint(m_resting));
        m_count = m_start;
    }
}
