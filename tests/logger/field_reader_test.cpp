// The field reader on byte streams, cut into two reads at every position:
// the fields must not depend on how the bytes arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/link.h"

namespace {

using logger::FieldReader;

// Returns only the fields that these bytes complete. The reader is taken by reference, so an
// unfinished field stays in it and a second call can carry on from there.
std::vector<std::string> Fields(FieldReader& r, const std::string& bytes) {
  std::vector<std::string> out;
  for (char c : bytes) {
    // A plain char may be signed. The cast hands the byte FF on as 255 instead of a negative
    // number.
    if (r.Feed(static_cast<uint8_t>(c))) out.push_back(r.Take());
  }
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> fields;
};

TEST(FieldReader, SameFieldsWhereverTheStreamIsSplit) {
  const std::vector<Case> cases = {
      {"line", "HELLO\r", {"HELLO"}},
      {"comma splits a line", "AB,CD\r", {"AB", "CD"}},
      {"CR LF is one line end", "ONE\r\nTWO\r\n", {"ONE", "TWO"}},
      {"empty line is an empty field", "\r\r\n\r", {"", "", ""}},
      {"leading blanks skipped, inner and trailing kept", "   A B \r", {"A B "}},
      {"blanks only give an empty field", "    \r", {""}},
      {"LF not after CR is a character", "A\nB\r", {"A\nB"}},
      {"LF after a comma is a character", "A,\nB\r", {"A", "\nB"}},
      {"OK replies between requests", "\rOK\r\r", {"", "OK", ""}},
      {"binary bytes kept as they are", std::string("\x01\xff\x00z\r", 5), {std::string("\x01\xff\x00z", 4)}},
      {"no end yet: nothing", "PART", {}},
  };
  for (const Case& c : cases) {
    // The cut runs from 0 up to and including the size, so either half may be empty: the 6 bytes
    // of "HELLO\r" are tried in 7 ways.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      // Each cut gets a new reader, but both halves go through the same one, because a cut between
      // CR and LF must still count as one line end.
      FieldReader r;
      std::vector<std::string> got = Fields(r, c.bytes.substr(0, cut));
      std::vector<std::string> rest = Fields(r, c.bytes.substr(cut));
      got.insert(got.end(), rest.begin(), rest.end());
      EXPECT_EQ(got, c.fields) << c.name << ", cut at " << cut;
    }
  }
}

TEST(FieldReader, AnEndlessFieldIsDeliveredInPiecesOfTheLimit) {
  FieldReader r;
  // Two full pieces and three characters over: the limit delivers the first two fields, and the CR
  // ends only the remaining "xxx".
  const std::string garbage(FieldReader::kMaxField * 2 + 3, 'x');
  std::vector<std::string> got = Fields(r, garbage + "\r");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].size(), FieldReader::kMaxField);
  EXPECT_EQ(got[1].size(), FieldReader::kMaxField);
  EXPECT_EQ(got[2], "xxx");
}

}  // namespace
