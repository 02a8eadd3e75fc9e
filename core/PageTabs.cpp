#include "PageTabs.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

void PageTabs::setTabCaption(int index, const QString &caption)
{
    // Through the bar: the widget's own setTabText lays out and repaints all.
    if (tabBar()->tabText(index) != caption)
        tabBar()->setTabText(index, caption);
}

bool PageTabs::event(QEvent *event)
{
    // The bar asks for a new layout whenever a caption changes. While the bar
    // and the corner widgets would keep their places, every page keeps its
    // place too and nothing but the bar needs painting, which it does itself.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        auto stays = [&](QStyle::SubElement element, const QWidget *w) {
            return !w || style()->subElementRect(element, &option, this) == w->geometry();
        };
        if (stays(QStyle::SE_TabWidgetTabBar, tabBar())
            && stays(QStyle::SE_TabWidgetLeftCorner, cornerWidget(Qt::TopLeftCorner))
            && stays(QStyle::SE_TabWidgetRightCorner, cornerWidget(Qt::TopRightCorner)))
            return true;
    }
    return QTabWidget::event(event);
}
