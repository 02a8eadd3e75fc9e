#include "WindowPlacement.h"

#include "IniHelper.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement
{

namespace
{

const QString Section = QStringLiteral("WindowGeometry");
const char *const PlacedProperty = "kaidanPlaced";

// The program's own windows; message boxes, file dialogs and menus are Qt's
// and place themselves. The main and login windows keep their own rules.
bool managed(const QWidget *w)
{
    if (!w || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
        return false;
    QString cls = QString::fromLatin1(w->metaObject()->className());
    cls = cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
    return cls.startsWith(QLatin1String("Tfrm")) && cls != QLatin1String("TfrmMain") &&
           cls != QLatin1String("TfrmLogin");
}

QString keyOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QScreen *screenFor(const QWidget *w)
{
    if (const QWidget *p = w->parentWidget(); p && p->window()->isVisible())
        return p->window()->screen();
    if (const QWidget *a = QApplication::activeWindow())
        return a->screen();
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

QRect readGeometry(const QWidget *w)
{
    const QStringList parts = IniHelper::ReadIniString(Section, keyOf(w), QString()).split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return QRect();
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

// A rectangle of this size moved as little as needed to lie inside area.
QRect keptInside(QRect r, const QRect &area)
{
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

// The frame (title bar, borders) around the client area: left, top, right,
// bottom. A window not yet mapped has no frame to ask about; the window
// manager will give it the same as the program's windows already shown, so
// borrow theirs.
QMargins frameOf(const QWidget *w)
{
    const auto extra = [](const QWidget *x) {
        const QRect f = x->frameGeometry(), g = x->geometry();
        return QMargins(std::max(0, g.left() - f.left()), std::max(0, g.top() - f.top()),
                        std::max(0, f.right() - g.right()), std::max(0, f.bottom() - g.bottom()));
    };
    QMargins frame = extra(w);
    if (!frame.isNull() || (w->windowFlags() & Qt::FramelessWindowHint))
        return frame;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == w || !other->isVisible() || (other->windowFlags() & Qt::FramelessWindowHint))
            continue;
        const QMargins m = extra(other);
        frame = QMargins(std::max(frame.left(), m.left()), std::max(frame.top(), m.top()),
                         std::max(frame.right(), m.right()), std::max(frame.bottom(), m.bottom()));
    }
    return frame;
}

QSize grown(const QMargins &m) { return QSize(m.left() + m.right(), m.top() + m.bottom()); }

class Watcher : public QObject
{
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            auto *w = qobject_cast<QWidget *>(o);
            if (managed(w)) {
                if (e->type() == QEvent::Show && !w->property(PlacedProperty).toBool())
                    place(w);
                else if (e->type() == QEvent::Hide && w->property(PlacedProperty).toBool())
                    remember(w);
            }
        }
        return false;
    }
};

} // namespace

QRect usableArea(const QRect &available)
{
    // A desktop that reports its whole screen as available leaves no room
    // for its panel; keep some at the bottom, where task bars usually are.
    QRect area = available;
    if (const QScreen *s = QGuiApplication::screenAt(available.center()); s && s->geometry() == available)
        area.setBottom(area.bottom() - TaskbarRoom);
    return area;
}

QSize fitted(const QSize &want, const QRect &area)
{
    return want.boundedTo(area.size());
}

void place(QWidget *w)
{
    w->setProperty(PlacedProperty, true);
    const QScreen *screen = screenFor(w);
    if (!screen)
        return;
    const QRect area = usableArea(screen->availableGeometry());
    const QMargins frame = frameOf(w);
    const QRect room(area.topLeft(), area.size() - grown(frame));

    // The window may never be made larger than the screen takes.
    if (w->layout())
        w->layout()->activate();
    const QSize min = w->minimumSize().expandedTo(w->minimumSizeHint());
    if (min.width() > room.width() || min.height() > room.height())
        w->setMinimumSize(fitted(min, room));
    if (w->maximumWidth() < QWIDGETSIZE_MAX || w->maximumHeight() < QWIDGETSIZE_MAX)
        w->setMaximumSize(
            w->maximumSize().expandedTo(w->minimumSize()).boundedTo(room.size()).expandedTo(w->minimumSize()));

    // The client area, as geometry() gives it and setGeometry() takes it:
    // saving one and restoring the other would move the window by its title
    // bar at every start.
    const QRect saved = readGeometry(w);
    QRect target;
    if (saved.isValid()) { // pulled back inside below if the screen has shrunk since
        target = QRect(saved.topLeft(), fitted(saved.size().expandedTo(w->minimumSize()), room));
    } else {
        target = QRect(QPoint(), fitted(w->size(), room));
        QRect over = area;
        if (const QWidget *p = w->parentWidget(); p && p->window()->isVisible())
            over = p->window()->frameGeometry();
        else if (const QWidget *a = QApplication::activeWindow(); a && a != w)
            over = a->frameGeometry();
        target.moveCenter(over.center());
    }
    // The whole frame, title bar first, on the screen.
    const QRect framed = keptInside(target.marginsAdded(frame), area);
    w->setGeometry(framed.marginsRemoved(frame));
}

void remember(QWidget *w)
{
    if (w->isMinimized() || w->isMaximized() || w->isFullScreen())
        return;
    const QRect r = w->geometry();
    const QString value = QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    if (IniHelper::ReadIniString(Section, keyOf(w), QString()) != value)
        IniHelper::WriteIniString(Section, keyOf(w), value);
}

void install()
{
    static Watcher *watcher = nullptr;
    if (watcher)
        return;
    watcher = new Watcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace WindowPlacement
