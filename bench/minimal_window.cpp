// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to put a window with a word of text on screen ("Hello", or the word
// given as its argument). Prints one line once
// the first paint has gone out, then ends at once, as the program's probe does.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace
{
class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("painted minimal\n");
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A word given on the command line instead (the second baseline paints
    // a Chinese one, so it loads a CJK font as the program does).
    QLabel window(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Hello"));
    window.resize(400, 300);
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}
