// The notifier's send times: the host clock's reading, made strictly increasing for sends
// that fall into one tick of the clock.
#pragma once

namespace dk::codeshell {

class SendClock {
 public:
  // Seconds between two sends in one tick of the clock.
  static constexpr double kStep = 0.000001;

  // The time of a send at this clock reading: the reading itself, or, when the clock has not
  // moved since the previous send, one step after the previous send's time.
  double Stamp(double reading);
  void Reset() { *this = SendClock(); }

 private:
  double lastReading_ = 0;
  double lastStamp_ = 0;
};

}  // namespace dk::codeshell
