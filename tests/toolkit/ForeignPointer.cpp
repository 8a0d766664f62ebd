#include "tests/toolkit/ForeignPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

ForeignPointer::ForeignPointer() : m_display(XOpenDisplay(nullptr)) {}

ForeignPointer::~ForeignPointer() {
  if (m_display) XCloseDisplay(m_display);
}

void ForeignPointer::MoveTo(int x, int y) {
  XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
  XFlush(m_display);
}
