#pragma once
// Looking inside the SVG pictures the programs write: well-formed XML (read
// by Python's XML parser), the rectangles of their paths and the polylines
// of their groups read back, and the picture rasterised by rsvg-convert.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png.h"

namespace testcommon {

inline std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The file read by Python's xml.dom.minidom; the parser's complaint when it
// is not well-formed.
inline ::testing::AssertionResult WellFormedXml(const std::filesystem::path& file) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0)
    return ::testing::AssertionFailure() << "python3 is needed to read the SVG";
  const std::filesystem::path err = file.string() + ".xml-errors";
  const std::string cmd = "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " +
                          ShellQuoted(file.string()) + " 2>" + ShellQuoted(err.string());
  const int raw = std::system(cmd.c_str());
  std::ifstream in(err);
  std::stringstream why;
  why << in.rdbuf();
  std::filesystem::remove(err);
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << file << " is not well-formed XML: " << why.str();
}

inline ::testing::AssertionResult WellFormedXmlText(const std::string& text) {
  char name[] = "/tmp/svg_checkXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return ::testing::AssertionFailure() << "no temporary file";
  close(fd);
  { std::ofstream(name, std::ios::binary) << text; }
  ::testing::AssertionResult r = WellFormedXml(name);
  std::filesystem::remove(name);
  return r;
}

// The picture rasterised by rsvg-convert at its own size (width > 0: at
// that width); false when it cannot be.
inline bool RasteriseSvg(const std::filesystem::path& svg, platform::PixelImage& image, int width = 0) {
  const std::filesystem::path png = svg.string() + ".rsvg.png";
  std::string cmd = "rsvg-convert ";
  if (width > 0) cmd += "-w " + std::to_string(width) + " ";
  cmd += "-o " + ShellQuoted(png.string()) + " " + ShellQuoted(svg.string()) + " 2>/dev/null";
  const bool ok = std::system(cmd.c_str()) == 0 && platform::ReadPng(png.string(), image);
  std::filesystem::remove(png);
  return ok;
}

struct SvgRect {
  int x, y, width, height;
  bool operator==(const SvgRect&) const = default;
};

// The rectangles of every <path> the writer makes ("Mx yhWvHh-Wz" each),
// path by path, with the path's fill.
struct SvgPath {
  std::string fill;
  std::vector<SvgRect> rects;
};
// The text between `open` and the next `close` after `from`; npos-safe.
inline bool TakeBetween(const std::string& text, size_t& from, const std::string& open,
                        const std::string& close, std::string& inside) {
  const size_t at = text.find(open, from);
  if (at == std::string::npos) return false;
  const size_t end = text.find(close, at + open.size());
  if (end == std::string::npos) return false;
  inside = text.substr(at + open.size(), end - at - open.size());
  from = end + close.size();
  return true;
}

// Reads "M<x> <y>h<w>v<h>h<-w>z" rectangles one after the other.
inline std::vector<SvgRect> SvgRects(const std::string& d) {
  std::vector<SvgRect> rects;
  size_t at = 0;
  const auto number = [&](char lead) {
    EXPECT_EQ(at < d.size() ? d[at] : '\0', lead) << "in path data " << d;
    ++at;
    size_t used = 0;
    const int v = std::stoi(d.substr(at), &used);
    at += used;
    return v;
  };
  for (;;) {
    while (at < d.size() && (d[at] == ' ' || d[at] == '\n')) ++at;
    if (at >= d.size()) break;
    SvgRect r{};
    r.x = number('M');
    r.y = number(' ');
    r.width = number('h');
    r.height = number('v');
    EXPECT_EQ(number('h'), -r.width) << "a rectangle that does not close: " << d;
    EXPECT_EQ(at < d.size() ? d[at] : '\0', 'z') << d;
    ++at;
    rects.push_back(r);
  }
  return rects;
}

inline std::vector<SvgPath> SvgPaths(const std::string& text) {
  std::vector<SvgPath> out;
  size_t from = 0;
  std::string fill;
  while (TakeBetween(text, from, "<path fill=\"", "\"", fill)) {
    std::string d;
    size_t after = from;
    if (text.compare(after, 4, " d=\"") != 0 || !TakeBetween(text, after, " d=\"", "\"/>", d)) continue;
    from = after;
    out.push_back({fill, SvgRects(d)});
  }
  return out;
}

// The attributes name="value" of a tag's text.
inline std::map<std::string, std::string> SvgAttributes(const std::string& attrs) {
  std::map<std::string, std::string> a;
  size_t from = 0;
  for (size_t eq; (eq = attrs.find("=\"", from)) != std::string::npos;) {
    size_t start = eq;
    while (start > 0 && attrs[start - 1] != ' ') --start;
    const size_t end = attrs.find('"', eq + 2);
    if (end == std::string::npos) break;
    a[attrs.substr(start, eq - start)] = attrs.substr(eq + 2, end - eq - 2);
    from = end + 1;
  }
  return a;
}

// The polylines in document order, each with the class and stroke of the
// nearest group around it that has them.
struct SvgPolyline {
  std::string klass, stroke;
  std::vector<std::pair<double, double>> points;
};
inline std::vector<SvgPolyline> SvgPolylines(const std::string& text) {
  std::vector<SvgPolyline> out;
  std::vector<std::map<std::string, std::string>> groups;
  for (size_t at = 0; (at = text.find('<', at)) != std::string::npos; ++at) {
    const bool closing = text.compare(at + 1, 1, "/") == 0;
    const size_t name_at = at + (closing ? 2 : 1);
    std::string name;
    if (text.compare(name_at, 8, "polyline") == 0) name = "polyline";
    else if (text.compare(name_at, 1, "g") == 0 && (text[name_at + 1] == ' ' || text[name_at + 1] == '>'))
      name = "g";
    else
      continue;
    const size_t end = text.find('>', name_at);
    if (end == std::string::npos) break;
    const std::map<std::string, std::string> a =
        SvgAttributes(text.substr(name_at + name.size(), end - name_at - name.size()));
    if (name == "g") {
      if (closing) {
        if (!groups.empty()) groups.pop_back();
      } else {
        groups.push_back(a);
      }
      continue;
    }
    SvgPolyline p;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
      if (p.klass.empty() && g->count("class")) p.klass = g->at("class");
      if (p.stroke.empty() && g->count("stroke")) p.stroke = g->at("stroke");
    }
    const auto points = a.find("points");
    std::istringstream pts(points == a.end() ? std::string() : points->second);
    std::string pair;
    while (pts >> pair) {
      const size_t comma = pair.find(',');
      p.points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    out.push_back(std::move(p));
  }
  return out;
}

// The value of an attribute of the <svg> element ("" when it has none).
inline std::string SvgRootAttribute(const std::string& text, const std::string& name) {
  const size_t at = text.find("<svg");
  if (at == std::string::npos) return {};
  const size_t end = text.find('>', at);
  const auto a = SvgAttributes(text.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
  const auto it = a.find(name);
  return it == a.end() ? std::string() : it->second;
}

}  // namespace testcommon
