// psf2cpp: turns gzip'ed PSF1/PSF2 console fonts into a C++ source file that
// defines the font tables of src/platform/fonts.h.  Runs on the build host.
//
//   psf2cpp OUT.cpp TABLE=FONT.psf.gz[,CODE=FONT2.psf.gz:SRC]... ...
//
// Every TABLE argument writes `const uint8_t TABLE[256 * height]` with the
// first 256 glyphs of FONT in code order (one byte per row, bit 7 = the
// leftmost pixel).  Each ",CODE=FONT2:SRC" replaces glyph CODE by glyph SRC
// of FONT2 (codes in C notation, such as 0x9B).  Fonts must be 8 pixels wide.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Font {
  int count = 0;
  int height = 0;
  std::vector<uint8_t> glyphs;  // count * height bytes
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buf[16384];
  for (;;) {
    const int n = gzread(f, buf, sizeof buf);
    if (n < 0) {
      gzclose(f);
      throw std::runtime_error("cannot read " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  gzclose(f);
  return data;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t(d[at + 3]) << 24);
}

Font LoadPsf(const std::string& path) {
  const std::vector<uint8_t> d = ReadGzip(path);
  Font font;
  size_t header = 0;
  int width = 8;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1
    font.count = (d[2] & 0x01) ? 512 : 256;
    font.height = d[3];
    header = 4;
  } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {  // PSF2
    header = Le32(d, 8);
    font.count = static_cast<int>(Le32(d, 16));
    const uint32_t charsize = Le32(d, 20);
    font.height = static_cast<int>(Le32(d, 24));
    width = static_cast<int>(Le32(d, 28));
    if (charsize != static_cast<uint32_t>(font.height) * ((width + 7) / 8))
      throw std::runtime_error(path + ": unexpected glyph size");
  } else {
    throw std::runtime_error(path + ": not a PSF1 or PSF2 font");
  }
  if (width != 8) throw std::runtime_error(path + ": font is not 8 pixels wide");
  if (font.count < 256) throw std::runtime_error(path + ": fewer than 256 glyphs");
  const size_t bytes = static_cast<size_t>(font.count) * font.height;
  if (d.size() < header + bytes) throw std::runtime_error(path + ": file is truncated");
  font.glyphs.assign(d.begin() + header, d.begin() + header + bytes);
  return font;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

int ParseCode(const std::string& s) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end != '\0' || v < 0 || v > 511) throw std::runtime_error("bad glyph code " + s);
  return static_cast<int>(v);
}

void WriteTable(std::ostream& out, const std::string& arg) {
  const std::vector<std::string> parts = Split(arg, ',');
  const size_t eq = parts.at(0).find('=');
  if (eq == std::string::npos) throw std::runtime_error("bad argument " + arg);
  const std::string table = parts[0].substr(0, eq);
  const std::string path = parts[0].substr(eq + 1);
  Font font = LoadPsf(path);
  out << "// " << table << ": " << path << "\n";
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t e = parts[i].find('=');
    const size_t c = parts[i].rfind(':');
    if (e == std::string::npos || c == std::string::npos || c < e)
      throw std::runtime_error("bad patch " + parts[i]);
    const int code = ParseCode(parts[i].substr(0, e));
    const std::string other_path = parts[i].substr(e + 1, c - e - 1);
    const int src = ParseCode(parts[i].substr(c + 1));
    const Font other = LoadPsf(other_path);
    if (other.height != font.height) throw std::runtime_error(other_path + ": height differs");
    if (code >= 256 || src >= other.count) throw std::runtime_error("glyph code out of range in " + parts[i]);
    std::copy(other.glyphs.begin() + src * other.height, other.glyphs.begin() + (src + 1) * other.height,
              font.glyphs.begin() + code * font.height);
    out << "//   glyph " << parts[i].substr(0, e) << " from " << other_path << " glyph " << parts[i].substr(c + 1)
        << "\n";
  }
  out << "extern const uint8_t " << table << "[256 * " << font.height << "];\n";
  out << "const uint8_t " << table << "[256 * " << font.height << "] = {\n";
  char hex[8];
  for (int g = 0; g < 256; ++g) {
    out << "  ";
    for (int r = 0; r < font.height; ++r) {
      std::snprintf(hex, sizeof hex, "0x%02X,", font.glyphs[g * font.height + r]);
      out << hex;
    }
    std::snprintf(hex, sizeof hex, "%02X", g);
    out << "  // " << hex << "\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: psf2cpp OUT.cpp TABLE=FONT.psf.gz[,CODE=FONT2.psf.gz:SRC]...\n";
    return 2;
  }
  try {
    std::ostringstream out;
    out << "// Generated by tools/psf2cpp from the console fonts; do not edit.\n"
           "#include <cstdint>\n\nnamespace platform {\n\n";
    for (int i = 2; i < argc; ++i) WriteTable(out, argv[i]);
    out << "}  // namespace platform\n";
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
      std::ofstream file(tmp, std::ios::binary);
      file << out.str();
      if (!file.flush()) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "psf2cpp: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
