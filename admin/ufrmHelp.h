#pragma once
#include "ToolWindow.h"

class QLabel;
class QTextBrowser;

// The help window: what ordinary users and administrators may do. A click
// anywhere or Esc closes (hides) it.
class TfrmHelp : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void FormClick();

    QLabel *lblMsg;
    QTextBrowser *txtGuide;
};
