#pragma once
// The pointer moved by another X client on its own connection, as another
// program (or the user's hand) would, from any one thread at a time.
struct _XDisplay;

class ForeignPointer {
 public:
  ForeignPointer();
  ~ForeignPointer();
  ForeignPointer(const ForeignPointer&) = delete;
  ForeignPointer& operator=(const ForeignPointer&) = delete;

  bool Open() const { return m_display != nullptr; }
  // Moves the pointer to the screen point and sends the request at once.
  void MoveTo(int x, int y);

 private:
  _XDisplay* m_display = nullptr;
};
