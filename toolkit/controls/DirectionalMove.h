#pragma once
// Arrow keys over a picture of separate parts (the keys of the keyboard
// picture, the entries of the key function list): from one rectangle to
// the nearest one in the arrow's direction, preferring a part straight
// ahead over a nearer one off to the side, so that Down goes to the key
// below and Right to the next key of the same row.
// Thread-safety: none needed (pure function).
#include <span>

#include "toolkit/core/Types.h"

// The index of the rectangle the arrow `vk` (VirtualKey::Left, Up, Right,
// Down) leads to from rects[from]; `from` itself when none lies that way,
// and 0 (the first part) when `from` is not an index of rects.  -1 for an
// empty span or a key that is no arrow.
int MoveInDirection(std::span<const CRect> rects, int from, unsigned vk);
