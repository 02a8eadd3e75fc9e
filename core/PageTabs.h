#pragma once
#include <QTabWidget>

// Tabs whose captions change often (a count in a caption) without the whole
// window being repainted each time. A plain tab widget lays itself out and
// repaints every page whenever a caption changes, even when the tab bar keeps
// its size; here that happens only when the bar's size really changes.
class PageTabs : public QTabWidget
{
public:
    explicit PageTabs(QWidget *parent = nullptr) : QTabWidget(parent) {}

    // Use instead of setTabText for captions that change while in use.
    void setTabCaption(int index, const QString &caption);

protected:
    bool event(QEvent *event) override;
};
