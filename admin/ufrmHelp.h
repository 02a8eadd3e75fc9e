#pragma once
#include <QWidget>

class QLabel;

// The help window: what ordinary users and administrators may do. A click
// anywhere or Esc closes (hides) it.
class TfrmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void FormClick();

    QLabel *lblMsg;
};
