#pragma once
// Small logger files for tests: header records built at their columns, and
// whole header and data files in the logger's layout.
#include <string>
#include <vector>

namespace testcommon {

// One header record; each field lands in its columns (1-based), the rest
// blank, 80 characters in all.
struct HeaderFields {
  std::string date2 = "95", date1 = "07", hour = "14", minute = "30";
  std::string orient = " 1";        // 14-15
  std::string six = "RX170 ";       // 17-22
  char component = 'B';             // 24
  char mode = 'V';                  // 26
  std::string comment;              // 28-43
  std::string name;                 // 45-52
  char direction = 'N';             // 54
  char c56 = 'M';                   // 56
  std::string c58 = "1.00";         // 58-61
  std::string increment = "   10";  // 63-67
  std::string first = "  100";      // 69-73
  std::string count = "   20";      // 75-79
};

inline std::string HeaderRecordText(const HeaderFields& f) {
  std::string r(80, ' ');
  auto put = [&](size_t col, const std::string& text) { r.replace(col - 1, text.size(), text); };
  put(2, f.date2);
  put(5, f.date1);
  put(8, f.hour);
  put(11, f.minute);
  put(14, f.orient);
  put(17, f.six);
  r[23] = f.component;
  r[25] = f.mode;
  put(28, f.comment);
  put(45, f.name);
  r[53] = f.direction;
  r[55] = f.c56;
  put(58, f.c58);
  put(63, f.increment);
  put(69, f.first);
  put(75, f.count);
  return r;
}

// A line record of a line NAME.
inline std::string LineRec(const std::string& name, HeaderFields f = {}) {
  f.name = name;
  return HeaderRecordText(f);
}
// A continuation record: no name, the new increment and first station, and
// the count (0 ends the data).
inline std::string ContinuationRec(const std::string& increment, const std::string& first,
                                   const std::string& count) {
  HeaderFields f;
  f.increment = increment;
  f.first = first;
  f.count = count;
  f.comment.clear();
  return HeaderRecordText(f);
}
inline std::string CommentRec(const std::string& text) {
  HeaderFields f;
  f.comment = text;
  f.count = "    0";
  f.increment = f.first = "     ";
  return HeaderRecordText(f);
}

inline std::string DosLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A header file: "KRV", "H" + survey, the tag, the records, "&".
inline std::string HeaderFile(const std::string& survey, const std::vector<std::string>& records,
                              const std::string& tag = "@R17HDN") {
  std::vector<std::string> lines{"KRV", "H" + survey, tag};
  lines.insert(lines.end(), records.begin(), records.end());
  lines.push_back("&");
  return DosLines(lines);
}
// A data file: "KRV:" + year, "D" + survey, the tag, line 4, the records
// (each "X,Y,F" or "X,F" as given), "&".
inline std::string DataFile(const std::string& survey, const std::vector<std::string>& records,
                            const std::string& tag = "@R17DAB", const std::string& year = "1995") {
  std::vector<std::string> lines{"KRV:" + year, "D" + survey, tag, "RX170 DATA"};
  lines.insert(lines.end(), records.begin(), records.end());
  lines.push_back("&");
  return DosLines(lines);
}

}  // namespace testcommon
