// Station modification: the segments of a line, the start, final,
// increment, reverse and shift changes, and the dialog for one line with
// its twins or for all lines.
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "plot/station_modify.h"

namespace plottest {
namespace {

// The flag list may be shorter than the station list; readings without an entry get flag 0, an
// ordinary point.
std::vector<Pt> Readings(std::vector<float> stations, std::vector<int16_t> flags = {}) {
  std::vector<Pt> out;
  for (size_t i = 0; i < stations.size(); ++i)
    out.push_back({stations[i], 20, 2, i < flags.size() ? flags[i] : int16_t{0}});
  return out;
}

class StationModify : public EditTest {
 protected:
  int Line(std::vector<float> stations, std::vector<int16_t> flags = {}, std::string name = "L1",
           char mode = 'V') {
    return AddLine(S(), name, 'Q', mode, '1', Readings(std::move(stations), std::move(flags)));
  }
  // Keys must be queued before this call. If the dialog asks for more than were typed, the script
  // ends with an exception, which is turned into a test failure here so that the checks after the
  // call still run.
  void Modify(int line, bool all = false) {
    try {
      plot::ModifyStations(*k_, st_, line, all);
    } catch (const platform::ScriptEnded&) {
      ADD_FAILURE() << "waits for a key";
    }
  }
  // The run covers the whole line, first and last store point included, whatever segment flags lie
  // inside it.
  plot::StationRun Whole(int line) const {
    return {S().Line[line].LinePointRange[1], S().Line[line].LinePointRange[2]};
  }
  // Declaring S() here hides the one inherited from the fixture, so both forms are needed; Whole()
  // is const and can only use this one.
  const store::SurveyStore& S() const { return *k_->store; }
  store::SurveyStore& S() { return *k_->store; }
};

TEST_F(StationModify, Segments) {
  Start();
  const int plain = Line({0, 10, 20});
  const int two = Line({0, 10, 20, 30}, {0, 0, 2, 0});
  const int first_flagged = Line({0, 10, 20}, {2, 0, 3});
  auto runs = [&](int line) {
    std::string out;
    for (const plot::StationRun& r : plot::LineSegments(S(), line))
      out += std::to_string(r.first) + "-" + std::to_string(r.last) + " ";
    return out;
  };
  // Store points are numbered through all lines: the first line holds 1 to 3, the second 4 to 7,
  // the third 8 to 10. Flag 2 on point 6 starts the second segment of the second line.
  EXPECT_EQ(runs(plain), "1-3 ");
  EXPECT_EQ(runs(two), "4-5 6-7 ");
  // The flag on point 8 closes a segment that has no point yet, so its last is one less than its
  // first. Code that walks a run must accept this. Flag 3 starts a segment just as flag 2 does.
  EXPECT_EQ(runs(first_flagged), "8-7 8-9 10-10 ");  // an empty first segment
  EXPECT_EQ(plot::SegmentCount(S(), plain), 1);
  EXPECT_EQ(plot::SegmentCount(S(), two), 2);
  EXPECT_EQ(plot::SegmentCount(S(), first_flagged), 1);  // first and last not counted
}

TEST_F(StationModify, Changes) {
  struct Case {
    const char* what;
    std::vector<float> stations;
    std::vector<int16_t> flags;
    char op;
    float value;
    std::vector<float> expected;
  };
  // Final 60 scales distances from the first station: 10 becomes 0 + 10 x 60 / 30 = 20. The
  // average increment is the span over the number of steps, 30 / 3 = 10; a marker is no step, so
  // in its case it is 30 / 2 = 15. Three equal stations have no span to scale and are spread
  // evenly instead, (25 - 5) / 2 = 10 apart.
  for (const Case& c : {
           Case{"final 60", {0, 10, 20, 30}, {}, 'F', 60, {0, 20, 40, 60}},
           Case{"reverse", {0, 10, 20, 30}, {}, 'R', 0, {30, 20, 10, 0}},
           Case{"start 100", {0, 10, 20, 30}, {}, 'S', 100, {100, 110, 120, 130}},
           Case{"average increment", {0, 10, 25, 30}, {}, 'I', 0, {0, 10, 20, 30}},
           Case{"increment 5", {0, 10, 25, 30}, {}, 'I', 5, {0, 5, 10, 15}},
           Case{"marker keeps the station before it", {0, 10, 10, 30}, {0, 0, -1, 0}, 'I', 0,
                {0, 15, 15, 30}},
           Case{"equal stations spread by point", {5, 5, 5}, {}, 'F', 25, {5, 15, 25}},
           Case{"one point takes the final", {5}, {}, 'F', 25, {25}},
       }) {
    Start();
    const int line = Line(c.stations, c.flags);
    const plot::StationRun run = Whole(line);
    switch (c.op) {
      case 'F': plot::StretchStations(S(), run, c.value); break;
      case 'R': plot::ReverseStations(S(), run); break;
      // The function takes a distance, not a new start, so the present first station is
      // subtracted.
      case 'S': plot::ShiftStations(S(), run, c.value - c.stations[0]); break;
      case 'I':
        // In this table 0 stands for the average increment, which is taken from the stations
        // before they are changed.
        plot::SetIncrement(S(), run, c.value == 0 ? plot::AverageIncrement(S(), run) : c.value);
        break;
    }
    EXPECT_EQ(Stations(line), c.expected) << c.what;
  }
}

TEST_F(StationModify, StretchIsSinglePrecisionAsWritten) {
  Start();
  const int line = Line({1.5f, 3.7f, 9.1f});
  plot::StretchStations(S(), Whole(line), 7.3f);
  const float f = 1.5f, g = 9.1f, n = 7.3f, s = 3.7f;
  // The result must match to the last bit, so the product comes before the division and all
  // operands are floats; another order could round differently. The value is about 3.179.
  EXPECT_EQ(Stations(line)[1], f + (s - f) * (n - f) / (g - f));
}

TEST_F(StationModify, StartOnEitherTwinShiftsBoth) {
  Start();
  Line({0, 10, 20}, {}, "L1", 'V');
  Line({0, 10}, {}, "L2", 'V');
  Line({5, 15, 25}, {}, "L1", 'H');
  Plot();
  Type({Ch('s'), Ch('1'), Ch('0'), Ch('0'), kEnter});  // L1 V: start 100
  Type({Ch('1'), Ch('0'), Ch('0'), kEnter});            // L1 H: start 100 too
  Type({kEsc});
  WatchRow1();
  Modify(3);
  EXPECT_EQ(Stations(1), (std::vector<float>{100, 110, 120}));
  EXPECT_EQ(Stations(3), (std::vector<float>{100, 110, 120}));
  EXPECT_EQ(Stations(2), (std::vector<float>{0, 10}));
  EXPECT_TRUE(Seen("  (S)tart, (F)inal, (I)ncrement, (R)everse, <Esc>exit (default is S):"));
  EXPECT_TRUE(Seen("Line L1 Start station is 0   Enter new (<CR> to omit):"));
  EXPECT_TRUE(Seen("Line L1 Start station is 5   Enter new (<CR> to omit):"));
}

TEST_F(StationModify, OmittedAnswersKeepTheStations) {
  // Text that is not a number counts as no answer. Read as 0, it would make the final station 0
  // and squeeze all three stations together.
  for (const std::string& answer : {std::string(""), std::string("abc")}) {
    Start();
    Line({0, 10, 20});
    Plot();
    Type({Ch('f')});
    Type(answer);
    Type({kEnter, kEsc});
    Modify(1);
    EXPECT_EQ(Stations(1), (std::vector<float>{0, 10, 20})) << answer;
  }
}

TEST_F(StationModify, WrongMenuKeyAsksAgain) {
  Start();
  Line({0, 10, 20});
  Plot();
  Type({Ch('x'), Ch('h'), Ch('r'), kEsc});  // "H" is for all lines only
  Modify(1);
  EXPECT_TRUE(Heard(50, 0.5));
  // The stations are reversed exactly once, so neither rejected key changed anything.
  EXPECT_EQ(Stations(1), (std::vector<float>{20, 10, 0}));
}

TEST_F(StationModify, SegmentsOneByOne) {
  Start();
  Line({0, 10, 25, 30, 40, 50}, {0, 0, 0, 0, 2, 0});
  Plot();
  // Increment: the first segment gets its average after a tone, the second 4.
  Type({Ch('i'), kEnter});
  Type("4");
  Type({kEnter});
  // Final by segments: the second segment's last station becomes 60.
  Type({Ch('f'), Ch('s'), kEnter});
  Type("60");
  Type({kEnter, kEsc});
  WatchRow1();
  Modify(1);
  EXPECT_TRUE(Heard(100, 0.5));
  EXPECT_TRUE(Seen(" Line L1 Sgmt 1Increment : 10   Enter new (<CR> to omit):"));
  EXPECT_TRUE(Seen("  Modify (S)egments or (E)ntire profile (default is E) :"));
  // The 44 is 40 plus the increment 4 just entered, so each menu choice works on the stations as
  // the previous one left them.
  EXPECT_TRUE(Seen(" Line L1 Sgmt 2 Final st.: 44   Enter new (<CR> to omit):"));
  EXPECT_EQ(Stations(1), (std::vector<float>{0, 10, 20, 30, 40, 60}));
}

TEST_F(StationModify, EmptyFirstSegmentIsAskedAndChangesNothing) {
  Start();
  Line({0, 10, 20}, {2, 0, 0});
  Plot();
  // One Enter for each of the two segments. The second segment holds all three points, and its
  // average increment of 10 leaves them where they are.
  Type({Ch('i'), kEnter, kEnter, kEsc});
  WatchRow1();
  Modify(1);
  EXPECT_TRUE(Seen("Line L1 Sgmt 1"));
  EXPECT_TRUE(Seen("Line L1 Sgmt 2"));
  EXPECT_EQ(Stations(1), (std::vector<float>{0, 10, 20}));
}

TEST_F(StationModify, SegmentOfOneStationSpreadsByPoint) {
  Start();
  Line({0, 10, 20, 20, 20}, {0, 0, 2, 0, 0});
  Plot();
  Type({Ch('f'), Ch('s'), kEnter});  // the first segment kept
  // The second segment has three points, all at 20, so up to 40 they are set (40 - 20) / 2 = 10
  // apart.
  Type("40");
  Type({kEnter, kEsc});
  Modify(1);
  EXPECT_EQ(Stations(1), (std::vector<float>{0, 10, 20, 30, 40}));
}

TEST_F(StationModify, AllLinesShift) {
  struct Case {
    std::string shift;
    float delta;
  };
  for (const Case& c : {Case{"5", 5}, Case{"0", 0}, Case{"x", 0}}) {
    Start();
    Line({0, 10}, {}, "L1");
    Line({3, 4}, {}, "L2");
    Line({7}, {}, "L3");
    Plot();
    S().PanelMember[3][3] = 0;  // L3 is shown in no panel
    Type({Ch('h')});
    Type(c.shift);
    Type({kEnter});
    // After a real shift the menu comes back and needs Esc. A shift of 0 or an unreadable one ends
    // the dialog by itself, and Modify() would fail if it still waited for a key.
    if (c.delta != 0) Type({kEsc});
    Modify(1, true);
    EXPECT_EQ(Stations(1), (std::vector<float>{0 + c.delta, 10 + c.delta})) << c.shift;
    EXPECT_EQ(Stations(2), (std::vector<float>{3 + c.delta, 4 + c.delta})) << c.shift;
    EXPECT_EQ(Stations(3), (std::vector<float>{7})) << c.shift;
  }
}

TEST_F(StationModify, ALineInNoPanelIsLeftAlone) {
  Start();
  Line({0, 10});
  Plot();
  // The line stays in the store but belongs to no panel. No keys are queued, so any prompt would
  // make Modify() report a failure.
  S().PanelMember[1][1] = 0;
  Modify(1);  // no key is read
  EXPECT_EQ(Stations(1), (std::vector<float>{0, 10}));
}

}  // namespace
}  // namespace plottest
