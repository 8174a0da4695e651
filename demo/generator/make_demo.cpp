// Writes the demo survey's data files (".R17") into a directory:
//
//   make_demo [DIR]        (default: the current directory)
//
// The survey is synthetic: ground-conductivity profiles over a conductive
// body (a clay-filled channel striking a little east of north) under ground
// of about 18 mS/m.  Lines run west to east at northings 0 to 200 m, stations
// every 5 m from 0 to 200 m.  The values come from a formula and a fixed
// pseudo-random sequence, so every run writes the same bytes.
//
//   SITE1.R17   eight lines of vertical dipoles, orientation 1, one reading
//               per station: comments (also before the first reading),
//               fiducial markers, a segment start after a gap, skipped
//               readings as "X" records and as 8000 values.
//   SITE2.R17   four lines recorded with both dipole modes ("B" in column
//               15): a vertical and a horizontal reading per station, each
//               with its own mode letter, logger placeholders ("D").
//   SITE3.R17   four lines recorded with both orientations ("B" in column
//               16), a tie line with both modes and both orientations (four
//               readings per station) and a horizontal-dipole line of
//               orientation 2.
//   LOGGER.R17  a logger header file copied under a data file's name: its
//               first record is not "RX170", so KORVEL refuses it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// ---- the ground

constexpr double kBackground = 18.0;  // mS/m

// Distance east of the channel's axis at (east, north), in metres.
double AcrossChannel(double east, double north) { return east - (95.0 + 0.25 * north); }

// Conductivity (mS/m) and inphase (ppt) for a dipole mode and orientation.
// Vertical dipoles see deeper: a broader, smaller peak; horizontal dipoles a
// narrower, larger one.  Orientation 2 reads a little higher over the
// channel, which is elongated.
struct Reading {
  double cond;
  double inph;
};

class Noise {
 public:
  // Uniform in [-1, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
  }

 private:
  uint64_t state_ = 20240917;
};

Reading Ground(double east, double north, char mode, char orient, Noise& noise) {
  const double x = AcrossChannel(east, north);
  const bool vertical = mode == 'V';
  const double width = vertical ? 18.0 : 11.0;
  const double peak = (vertical ? 38.0 : 46.0) * (orient == '2' ? 1.08 : 1.0);
  const double g = std::exp(-(x * x) / (2 * width * width));
  const double trend = 0.02 * east - 0.015 * north;  // gentle regional change
  Reading r;
  r.cond = kBackground + trend + peak * g + 0.6 * noise.Next();
  // Inphase: a small background and a swing across the channel's edges.
  r.inph = 0.8 + (vertical ? 2.2 : 3.1) * (x / width) * g + 0.9 * g + 0.08 * noise.Next();
  return r;
}

// ---- records

// A 10-column field with 3 decimals and no "0" before the point, as the
// programs write it (".500", "-.250").
std::string Field(double v) {
  if (v == 0) return "     0.000";  // a whole number keeps its digit
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  if (s == "-.000") s = ".000";
  return std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
}

std::string TwoChars(int v) {
  std::string s = (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
  return s.substr(s.size() - 2);
}

class DataFile {
 public:
  explicit DataFile(std::string name) : name_(std::move(name)) {
    std::string own = name_;
    own.resize(12, ' ');
    Record("RX170 V1.0 " + own + " PC");
  }

  // cmo: component, mode ("V", "H" or "B") and orientation ("1", "2", "B").
  void Line(const std::string& name, const std::string& cmo, char direction, int hour, int minute) {
    std::string n = name;
    n.resize(8, ' ');
    Record("L   " + n + " " + cmo + "  " + direction + "  N 0.0");
    Record("T   " + TwoChars(hour) + ":" + TwoChars(minute) + " " + TwoChars(17) + "-" +
           TwoChars(5) + "-" + TwoChars(95));
  }
  // type: "S", "N" or "R".
  void Read(char type, char mode, char orient, bool marker, double station, const Reading& r) {
    std::string rec;
    rec += type;
    rec += mode;
    rec += orient;
    rec += marker ? '1' : '0';
    Record(rec + Field(station) + Field(r.cond) + Field(r.inph));
  }
  void Skip(char orient, double station) { Record(std::string("X ") + orient + " " + Field(station)); }
  void Comment(const std::string& text) { Record("C   " + text); }
  void Placeholder() { Record("D   "); }

  bool Save(const std::string& dir) const {
    std::ofstream out(dir + "/" + name_, std::ios::binary);
    out << text_;
    return static_cast<bool>(out);
  }

 private:
  void Record(const std::string& r) { text_ += r + "\r\n"; }
  std::string name_;
  std::string text_;
};

constexpr int kStations = 41;  // 0, 5, ..., 200 m
double StationAt(int i) { return 5.0 * i; }
bool FiducialAt(double station) { return station == 50 || station == 100 || station == 150; }

std::string LineName(int north) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "L%03dN", north);
  return buf;
}

// ---- the files

DataFile Site1(Noise& noise) {
  DataFile f("SITE1.R17");
  for (int k = 0; k < 8; ++k) {
    const int north = 25 * k;
    f.Line(LineName(north), "BV1", 'E', 9 + k / 3, (k * 17) % 60);
    if (k == 0) {
      // Held before the first reading: the marker follows that reading.
      f.Comment("START AT FENCE");
      f.Comment("GRASS");
    }
    bool new_segment = false;
    for (int i = 0; i < kStations; ++i) {
      const double st = StationAt(i);
      // A building on L125N: no readings from 60 to 75 m; the line goes on
      // in a new segment at 80 m.
      if (north == 125 && st >= 60 && st <= 75) {
        new_segment = true;
        continue;
      }
      // Two stations in a pond on L150N: skipped readings ("X" records).
      if (north == 150 && (st == 120 || st == 125)) {
        f.Skip('1', st);
        continue;
      }
      Reading r = Ground(st, north, 'V', '1', noise);
      // Readings lost on L175N, written as skipped values.
      if (north == 175 && st == 40) r = {8000, 8000};
      f.Read(new_segment ? 'N' : 'S', 'V', '1', FiducialAt(st), st, r);
      new_segment = false;
      if (north == 100 && st == 135) f.Comment("CREEK");
      if (north == 50 && st == 20) f.Comment("POWER LINE");
    }
  }
  return f;
}

DataFile Site2(Noise& noise) {
  DataFile f("SITE2.R17");
  for (int k = 0; k < 4; ++k) {
    const int north = 50 * k;
    f.Line(LineName(north), "BB1", 'E', 13 + k / 2, (k * 23) % 60);
    if (k == 1) f.Comment("WET GROUND");
    for (int i = 0; i < kStations; ++i) {
      const double st = StationAt(i);
      // L100N was stopped at a fence at 90 m and restarted beyond it.
      const char type = (north == 100 && st == 95) ? 'N' : 'S';
      f.Read(type, 'V', '1', FiducialAt(st), st, Ground(st, north, 'V', '1', noise));
      f.Read('R', 'H', '1', FiducialAt(st), st, Ground(st, north, 'H', '1', noise));
      if (north == 100 && st == 90) f.Comment("FENCE");
      if (i % 10 == 9) f.Placeholder();
    }
  }
  return f;
}

DataFile Site3(Noise& noise) {
  DataFile f("SITE3.R17");
  for (int k = 0; k < 4; ++k) {
    const int north = 25 + 50 * k;
    f.Line(LineName(north), "BVB", 'W', 10 + k, (k * 11) % 60);
    if (k == 2) f.Comment("ROAD CROSSING");
    // Walked from east to west.
    for (int i = kStations - 1; i >= 0; --i) {
      const double st = StationAt(i);
      f.Read('S', 'V', '1', FiducialAt(st), st, Ground(st, north, 'V', '1', noise));
      f.Read('R', 'V', '2', FiducialAt(st), st, Ground(st, north, 'V', '2', noise));
    }
  }
  // A tie line along the 100 m station line, south to north: both modes and
  // both orientations, four readings per station.
  f.Line("T100E", "BBB", 'N', 15, 40);
  for (int i = 0; i < kStations; ++i) {
    const double north = StationAt(i);
    for (char orient : {'1', '2'}) {
      for (char mode : {'V', 'H'}) {
        const char type = (orient == '1' && mode == 'V') ? 'S' : 'R';
        f.Read(type, mode, orient, north == 100, north, Ground(100, north, mode, orient, noise));
      }
    }
    if (north == 60) f.Comment("TRACK");
  }
  // Horizontal dipoles with the instrument turned (orientation 2).
  f.Line("L200N", "BH2", 'E', 16, 25);
  for (int i = 0; i < kStations; ++i) {
    const double st = StationAt(i);
    f.Read('S', 'H', '2', FiducialAt(st), st, Ground(st, 200, 'H', '2', noise));
  }
  return f;
}

std::string LoggerCopy() {
  // The start of a logger header file ("H" file), which is no data file.
  return "KRV:95\r\nHSITE1\r\n@R17HDN\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  Noise noise;
  bool ok = Site1(noise).Save(dir) && Site2(noise).Save(dir) && Site3(noise).Save(dir);
  std::ofstream logger(dir + "/LOGGER.R17", std::ios::binary);
  logger << LoggerCopy();
  ok = ok && static_cast<bool>(logger);
  if (!ok) {
    std::cerr << "make_demo: cannot write the demo files into " << dir << "\n";
    return 1;
  }
  return 0;
}
