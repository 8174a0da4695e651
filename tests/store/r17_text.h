#pragma once
// Builders for data file texts in tests: records with their columns in the
// right places, joined with a chosen line end.
#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace r17 {

inline const std::string kHeader = "RX170 V1.0 TEST.R17    PC";

// A 10-column number field with 3 decimals.
inline std::string Field(double v) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << std::setw(10) << v;
  return out.str();
}

// head: type, mode, orientation and marker digit, such as "SV10".
inline std::string Reading(std::string_view head, double station, double cond, double inph) {
  return std::string(head) + Field(station) + Field(cond) + Field(inph);
}

// cmo: component, mode and orientation, such as "QV1".
inline std::string LineRec(std::string_view name, std::string_view cmo, char direction = 'N') {
  std::string n(name.substr(0, 8));
  n.resize(8, ' ');
  return "L   " + n + " " + std::string(cmo) + "  " + direction + "  N 0.0";
}

inline const std::string kTime = "T   10:30 05-06-95";

inline std::string Skip(char orient, double station) {
  return std::string("X ") + orient + " " + Field(station);
}

inline std::string Comment(std::string_view text) { return "C   " + std::string(text); }

inline std::string Join(const std::vector<std::string>& records, std::string_view eol = "\r\n",
                        bool last_eol = true) {
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    out += records[i];
    if (i + 1 < records.size() || last_eol) out += eol;
  }
  return out;
}

// A whole file: the header, then the records.
inline std::string File(std::vector<std::string> records, std::string_view eol = "\r\n") {
  records.insert(records.begin(), kHeader);
  return Join(records, eol);
}

// A line group of `points` readings at stations 0, 1, 2, ...
inline std::vector<std::string> Group(std::string_view name, int points,
                                      std::string_view cmo = "QV1", double first_station = 0) {
  std::vector<std::string> out{LineRec(name, cmo), kTime};
  for (int i = 0; i < points; ++i) out.push_back(Reading("SV10", first_station + i, 20, 1));
  return out;
}

inline void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace r17
