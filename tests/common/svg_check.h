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
#include <regex>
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
inline std::vector<SvgPath> SvgPaths(const std::string& text) {
  std::vector<SvgPath> out;
  static const std::regex path(R"re(<path fill="([^"]*)" d="([^"]*)"/>)re");
  static const std::regex rect(R"re(M(-?\d+) (-?\d+)h(-?\d+)v(-?\d+)h(-?\d+)z)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
    SvgPath p{(*it)[1], {}};
    const std::string d = (*it)[2];
    for (auto r = std::sregex_iterator(d.begin(), d.end(), rect); r != std::sregex_iterator(); ++r) {
      const int w = std::stoi((*r)[3]);
      EXPECT_EQ(std::stoi((*r)[5]), -w) << "a rectangle that does not close: " << r->str();
      p.rects.push_back({std::stoi((*r)[1]), std::stoi((*r)[2]), w, std::stoi((*r)[4])});
    }
    out.push_back(std::move(p));
  }
  return out;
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
  static const std::regex tag(R"re(<(/?)(g|polyline)\b([^>]*)>)re");
  static const std::regex attr(R"re((\w[\w-]*)="([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    const std::string attrs = (*it)[3];
    std::map<std::string, std::string> a;
    for (auto m = std::sregex_iterator(attrs.begin(), attrs.end(), attr); m != std::sregex_iterator(); ++m)
      a[(*m)[1]] = (*m)[2];
    if (name == "g") {
      if ((*it)[1] == "/") {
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
    std::istringstream pts(a["points"]);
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
  const std::regex root("<svg\\b[^>]*\\b" + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(text, m, root) ? m[1].str() : std::string();
}

}  // namespace testcommon
