// Where the characters of a round seal stand: on a circle of centre
// (79, 79) and radius 59, from -130 to +130 degrees measured from the top,
// clockwise positive.
#pragma once

#include <vector>

#include "platform/drawing/canvas.h"

struct SealArcPlace {
  platform::drawing::PointF point;
  float angle = 0;  // degrees the character is turned by
};

// The places of n characters in text order; empty for n below 1.
std::vector<SealArcPlace> SealArcLayout(int n);
