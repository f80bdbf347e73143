#pragma once
// The geological scanner as the views draw it: whether it is on and how far
// it reaches around the player.

namespace instruments {

struct ScannerView {
  bool enabled = false;
  double radius = 0.0;  // metres; nothing to draw at 0
};

}  // namespace instruments
