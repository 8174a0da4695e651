/*
 * Builds SVG pictures by appending text to one string. A Document writes its opening tag when
 * constructed, groups and shapes add to the text in call order, and Finish closes the groups still
 * open and gives the text away, so shapes have to be added before it. PixelImageSvg leads from a
 * pixel image to such a document: it finds the commonest colour, merges equal runs of neighbouring
 * rows into rectangles and draws them, grouped by colour, over that ground.
 */
#include "svg/svg.h"

#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace svg {

std::string Number(double v, int decimals) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  std::string s(buf, end);
  // Zeros are cut only when there is a point, so "100" at no decimals keeps its own. 12.50 becomes
  // "12.5"; 12.00 becomes "12." and then "12".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // -0.001 at two decimals is "-0.00", which the trimming above turns into "-0".
  if (s == "-0") s = "0";
  return s;
}

std::string Colour(uint32_t rgb) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "#";
  for (int shift = 20; shift >= 0; shift -= 4) s += kHex[(rgb >> shift) & 0xF];
  return s;
}

Document::Document(std::string_view width, std::string_view height, double view_width,
                   double view_height) {
  text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  text_.append(width);
  text_ += "\" height=\"";
  text_.append(height);
  text_ += "\" viewBox=\"0 0 " + Number(view_width) + " " + Number(view_height) + "\">\n";
}

void Document::OpenGroup(std::string_view attributes) {
  text_ += "<g";
  if (!attributes.empty()) {
    text_ += ' ';
    text_.append(attributes);
  }
  text_ += ">\n";
  ++open_groups_;
}

void Document::CloseGroup() {
  // A close without an open group is ignored, which keeps the tags balanced.
  if (open_groups_ == 0) return;
  text_ += "</g>\n";
  --open_groups_;
}

void Document::FilledRect(double x, double y, double width, double height, uint32_t rgb) {
  text_ += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
           "\" height=\"" + Number(height) + "\" fill=\"" + Colour(rgb) + "\"/>\n";
}

void Document::Polyline(const std::vector<Point>& points) {
  if (points.size() < 2) return;
  text_ += "<polyline points=\"";
  for (size_t i = 0; i < points.size(); ++i) {
    if (i) text_ += ' ';
    text_ += Number(points[i].x);
    text_ += ',';
    text_ += Number(points[i].y);
  }
  text_ += "\"/>\n";
}

void Document::Rects(const std::vector<Rect>& rects, uint32_t rgb) {
  if (rects.empty()) return;
  text_ += "<path fill=\"" + Colour(rgb) + "\" d=\"";
  bool first = true;
  for (const Rect& r : rects) {
    if (!first) text_ += ' ';
    first = false;
    // Each rectangle on its own: moved to, drawn round, closed.
    text_ += 'M' + std::to_string(r.x) + ' ' + std::to_string(r.y) + 'h' + std::to_string(r.width) +
             'v' + std::to_string(r.height) + 'h' + std::to_string(-r.width) + 'z';
  }
  text_ += "\"/>\n";
}

std::string Document::Finish() {
  while (open_groups_ > 0) CloseGroup();
  text_ += "</svg>\n";
  std::string out;
  out.swap(text_);
  return out;
}

std::string PixelImageSvg(const platform::PixelImage& image) {
  const int w = image.width, h = image.height;
  Document doc(std::to_string(w), std::to_string(h), w, h);
  if (w <= 0 || h <= 0) return doc.Finish();

  // The commonest colour fills the picture; the runs of every other colour
  // are drawn over it, a run that goes on unchanged in the rows below
  // growing into one taller rectangle.
  std::unordered_map<uint32_t, size_t> counts;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ++counts[image.rgb(x, y)];
  uint32_t ground = 0;
  size_t most = 0;
  for (const auto& [rgb, n] : counts) {
    // A tie goes to the lower colour value: the order of an unordered_map is unspecified, and the
    // same image must give the same text.
    if (n > most || (n == most && rgb < ground)) ground = rgb, most = n;
  }

  struct Open {
    int width;
    uint32_t rgb;
    int top;
    int seen;  // the last row it was met in
  };
  // Runs of one row have different left edges, so the edge is enough as the key.
  std::map<int, Open> open;  // by left edge
  std::map<uint32_t, std::vector<Rect>> by_colour;
  auto close = [&](int x, const Open& o) {
    // Top row 3 and last row 5 give a height of 5 - 3 + 1 = 3.
    by_colour[o.rgb].push_back({x, o.top, o.width, o.seen - o.top + 1});
  };
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      const uint32_t c = image.rgb(x, y);
      int end = x + 1;
      while (end < w && image.rgb(end, y) == c) ++end;
      if (c != ground) {
        auto it = open.find(x);
        // A run grows only if edge, width and colour match and it was met in the row directly
        // above.
        if (it != open.end() && it->second.width == end - x && it->second.rgb == c &&
            it->second.seen == y - 1) {
          it->second.seen = y;
        } else {
          // A run of another width or colour at this edge is closed first; the assignment below
          // would lose it.
          if (it != open.end()) close(it->first, it->second);
          open[x] = {end - x, c, y, y};
        }
      }
      x = end;
    }
    // Runs the row did not go on with are finished.
    for (auto it = open.begin(); it != open.end();) {
      if (it->second.seen != y) {
        close(it->first, it->second);
        it = open.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Runs that reach the bottom row have no later row to close them.
  for (const auto& [x, o] : open) close(x, o);

  doc.OpenGroup("shape-rendering=\"crispEdges\"");
  // SVG paints in document order, so the ground has to come before the runs.
  doc.FilledRect(0, 0, w, h, ground);
  for (auto& [rgb, rects] : by_colour) doc.Rects(rects, rgb);
  return doc.Finish();
}

}  // namespace svg
