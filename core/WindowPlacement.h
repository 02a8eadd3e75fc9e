#pragma once
#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows (classes named Tfrm…) appear: inside the
// screen even on 1024 × 768 with a task bar, centred on the window they were
// opened from the first time, and where the user last left them after that
// (settings file, section WindowGeometry, key = the window's object name).
namespace WindowPlacement
{

// Room kept free for a task bar or panel beside the available area a
// desktop reports (some report the whole screen).
inline constexpr int TaskbarRoom = 40;

// Watches every window of the application from now on; once, at start.
void install();

// The first-show placement of one window (what install() does for each).
void place(QWidget *window);
// The remembered geometry is written when the window hides.
void remember(QWidget *window);

// The part of a screen a window's frame may use.
QRect usableArea(const QRect &available);
// A window size that fits area: want, made smaller where needed.
QSize fitted(const QSize &want, const QRect &area);

} // namespace WindowPlacement
