#pragma once
#include <QAbstractButton>
#include <QPixmap>

// The login window's pictures, drawn rather than shipped: a dusk sky over a
// winding stream for the background, an ink-stone panel, and two buttons.
namespace LoginArt
{
QPixmap background(const QSize &size);
QPixmap panel(const QSize &size);
} // namespace LoginArt

// A picture used as a button: hand cursor, lighter when hovered, pressed look.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { Login, Close };
    PictureButton(Kind kind, QWidget *parent = nullptr);
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    bool m_hover = false;
};
