#pragma once
#include <QAbstractButton>
#include <QLabel>

// The login window's pictures, drawn rather than shipped: a dusk sky over a
// winding stream for the background, an ink-stone panel, and two buttons.
namespace LoginArt
{
void paintBackground(QPainter &p, const QSize &size);
void paintPanel(QPainter &p, const QSize &size);
} // namespace LoginArt

// A picture drawn straight onto the window at its own size. The login covers
// the whole screen: a picture kept in a pixmap first would cost a second
// screen-sized buffer, and filling fresh memory is most of what a first paint
// costs.
class ArtPicture : public QLabel
{
public:
    using Painter = void (*)(QPainter &, const QSize &);
    ArtPicture(Painter paint, QWidget *parent) : QLabel(parent), m_paint(paint) {}

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter m_paint;
};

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
