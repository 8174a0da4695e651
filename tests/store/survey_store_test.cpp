/*
 * Checks the survey store's fixed tables of lines, points, comments and panel membership, all
 * counted from 1. Most tests build a store with one line through FreshStore, append points to it,
 * then read the slots, counts and ranges directly. The ranges start inverted after a reset and
 * widen as points are appended, so a reset has to come before the first append. The last test
 * fills three lines by hand and checks what an insertion moves.
 */
#include "store/survey_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using store::SurveyStore;

std::unique_ptr<SurveyStore> FreshStore(char component = 'B') {
  auto s = std::make_unique<SurveyStore>();
  store::ResetStore(*s);
  s->LineCount = 1;
  s->Line[1].LineComponent = component;
  return s;
}

TEST(SurveyStore, ResetGivesEmptyRangesAndDefaultTics) {
  SurveyStore s;
  s.LineCount = 3;
  s.PointCount = 10;
  s.CommentCount = 2;
  s.CondMin = 1;
  s.StationTicMajor = 50;
  s.GridLines = 'B';
  store::ResetStore(s);
  EXPECT_EQ(s.LineCount, 0);
  EXPECT_EQ(s.PointCount, 0);
  EXPECT_EQ(s.CommentCount, 0);
  // The minimum starts above the maximum, 9000 against -9000, so the first real reading becomes
  // both ends of the range.
  EXPECT_GT(s.CondMin, s.CondMax);  // no conductivity loaded
  EXPECT_EQ(s.CondMin, 9000);
  EXPECT_EQ(s.InphMax, -9000);
  EXPECT_EQ(s.StationMin, 1e20f);
  EXPECT_EQ(s.StationTicMajor, 1.0f);
  EXPECT_EQ(s.InphTicMinor, 0.1f);
  EXPECT_EQ(s.GridLines, 'N');
}

TEST(SurveyStore, CleanClearsNamesAndPanelsButKeepsPointSlots) {
  auto s = FreshStore();
  s->Line[1].LineName = "L100";
  s->PanelMember[1][1] = 2;
  ASSERT_TRUE(store::AppendLoadedPoint(*s, 1, 5, 20, 3, 0));
  // Starts nonzero so that the 0 expected below shows CleanStore wrote to it.
  int16_t resume = 1;
  store::CleanStore(*s, resume);
  EXPECT_EQ(resume, 0);
  EXPECT_EQ(s->LineCount, 0);
  EXPECT_EQ(s->PointCount, 0);
  EXPECT_TRUE(s->Line[1].LineName.empty());
  EXPECT_EQ(s->PanelMember[1][1], 0);
  EXPECT_EQ(s->CondMax, -9000);
  // The old slot is no longer valid but is not wiped.
  EXPECT_EQ(s->Point[1].Cond, 20);
}

struct RangeCase {
  char component;
  float cond, inph;
  bool cond_widens, inph_widens;
};

// Each case appends one point at station 125 to a fresh store, so a widened maximum equals the
// reading itself, and one left alone is still -9000.
class RangeUpdate : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeUpdate, WidensOnlyTheComponentsTheLineHolds) {
  const RangeCase c = GetParam();
  auto s = FreshStore(c.component);
  ASSERT_TRUE(store::AppendLoadedPoint(*s, 1, 125, c.cond, c.inph, 0));
  // Compared as two booleans, so a case fails both when a range should have widened and did not,
  // and when it widened but should not have.
  EXPECT_EQ(s->CondMax == c.cond, c.cond_widens);
  EXPECT_EQ(s->InphMax == c.inph, c.inph_widens);
  // The station range widens in every case, skipped readings included.
  EXPECT_EQ(s->StationMin, 125);
  EXPECT_EQ(s->StationMax, 125);
}

INSTANTIATE_TEST_SUITE_P(
    Components, RangeUpdate,
    ::testing::Values(RangeCase{'Q', 20, 3, true, false}, RangeCase{'I', 20, 3, false, true},
                      RangeCase{'B', 20, 3, true, true},
                      // a skipped reading in either field widens neither
                      RangeCase{'B', 8000, 3, false, false}, RangeCase{'B', 20, 8000, false, false},
                      // 7999 is still a reading
                      RangeCase{'B', 7999, 3, true, true}));

TEST(SurveyStore, SkippedPointWidensOnlyStations) {
  auto s = FreshStore('B');
  ASSERT_TRUE(store::AppendSkippedPoint(*s, 1, -40, 0));
  EXPECT_EQ(s->Point[1].Cond, store::kSkipped);
  EXPECT_EQ(s->Point[1].Inph, store::kSkipped);
  EXPECT_EQ(s->StationMin, -40);
  EXPECT_EQ(s->CondMin, 9000);
  EXPECT_EQ(s->InphMax, -9000);
}

struct MarkerCase {
  char component;
  bool cond_is_marker, inph_is_marker;
};

class CommentMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(CommentMarker, HoldsCommentNumberInTheLinesComponents) {
  const MarkerCase c = GetParam();
  auto s = FreshStore(c.component);
  ASSERT_TRUE(store::AppendLoadedPoint(*s, 1, 75, 20, 3, 0));
  // Slot 2 gets values no marker would hold, so a component the line lacks must still read -1
  // after the append.
  s->Point[2].Cond = -1;  // old slot contents
  s->Point[2].Inph = -1;
  // The count goes up before the text is stored, so the first comment has number 1, the number the
  // marker then carries.
  s->Comment[++s->CommentCount] = "FENCE";
  ASSERT_TRUE(store::AppendCommentMarker(*s, 1, s->CommentCount));
  const auto& m = s->Point[2];
  EXPECT_EQ(m.PointFlag, -1);
  EXPECT_EQ(m.Station, 75);  // the station of the point before it
  // Comment 1 is held as 10001 in the reading itself, and MarkerComment turns that back into 1.
  EXPECT_EQ(m.Cond, c.cond_is_marker ? 10001.0f : -1.0f);
  EXPECT_EQ(m.Inph, c.inph_is_marker ? 10001.0f : -1.0f);
  EXPECT_EQ(store::MarkerComment(*s, 1, 2), 1);
  // The marker takes up a point slot but is not counted as data.
  EXPECT_EQ(s->DataPointCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Components, CommentMarker,
                         ::testing::Values(MarkerCase{'Q', true, false},
                                           MarkerCase{'I', false, true},
                                           MarkerCase{'B', true, true}));

TEST(SurveyStore, AppendsStopAtThePointCapacity) {
  auto s = FreshStore('B');
  // Sets the count without filling the slots, leaving just the last one free. The first append
  // takes it, and each later kind of append must return false and leave the count alone.
  s->PointCount = store::kMaxPoints - 1;
  EXPECT_TRUE(store::AppendLoadedPoint(*s, 1, 1, 1, 1, 0));
  EXPECT_EQ(s->PointCount, store::kMaxPoints);
  EXPECT_FALSE(store::AppendLoadedPoint(*s, 1, 2, 2, 2, 0));
  EXPECT_FALSE(store::AppendSkippedPoint(*s, 1, 2, 0));
  EXPECT_FALSE(store::AppendCommentMarker(*s, 1, 1));
  EXPECT_EQ(s->PointCount, store::kMaxPoints);
}

}  // namespace

namespace {

TEST(SurveyStore, InsertedLineMovesTheLinesAfterItWithAllTheyHold) {
  auto s = std::make_unique<SurveyStore>();
  for (int line = 1; line <= 3; ++line) {
    store::ProfileLine& l = s->Line[static_cast<size_t>(line)];
    // Every field is derived from the line's number, so after the move each value tells which line
    // it came from.
    l.LineName = "L" + std::to_string(line);
    l.LineDirection = static_cast<int16_t>(line);
    l.LineTime = {0, static_cast<int16_t>(line), 0};
    l.LineDate = {0, 1, 2, static_cast<int16_t>(line)};
    l.LineHasMarkers = static_cast<int16_t>(line == 3);
    // Line n belongs to panel n only, so a membership that failed to move with its line would
    // show.
    s->PanelMember[static_cast<size_t>(line)][static_cast<size_t>(line)] = 1;
  }
  s->LineCount = 3;
  EXPECT_EQ(store::InsertLineAfter(*s, 1), 2);
  EXPECT_EQ(s->LineCount, 4);
  EXPECT_EQ(s->Line[2].LineName, "L1");  // the copy to be made the new line
  EXPECT_EQ(s->PanelMember[1][2], 1);
  for (int moved = 3; moved <= 4; ++moved) {
    const store::ProfileLine& l = s->Line[static_cast<size_t>(moved)];
    const int was = moved - 1;
    EXPECT_EQ(l.LineName, "L" + std::to_string(was));
    EXPECT_EQ(l.LineDirection, was);
    EXPECT_EQ(l.LineTime[1], was);
    EXPECT_EQ(l.LineDate[3], was);
    EXPECT_EQ(l.LineHasMarkers, was == 3 ? 1 : 0);
    EXPECT_EQ(s->PanelMember[static_cast<size_t>(was)][static_cast<size_t>(moved)], 1);
  }
  // Slot 0 is not used for a line, so kLineSlots - 1 lines is full: the insertion returns 0
  // instead of a line number and the count stays.
  s->LineCount = store::kLineSlots - 1;
  EXPECT_EQ(store::InsertLineAfter(*s, 1), 0);
  EXPECT_EQ(s->LineCount, store::kLineSlots - 1);
}

}  // namespace
