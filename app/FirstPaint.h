#pragma once
#include <functional>

class QWidget;

// Calls then once, after the window's first paint has gone to the screen:
// for work that may wait until the user sees something.
void afterFirstPaint(QWidget *window, std::function<void()> then);
