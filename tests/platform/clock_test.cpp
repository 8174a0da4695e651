/*
 * Checks the two clocks, which give seconds since midnight and a date as month-day-year text. The
 * virtual one moves only when told to, so its values are compared with exact sums; the real one
 * can only be checked for range and form.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "platform/clock.h"

namespace platform {
namespace {

TEST(VirtualClock, StartsAtNineOnTheSecondOfJanuary2026) {
  VirtualClock c;
  EXPECT_DOUBLE_EQ(c.SecondsSinceMidnight(), 32400.0);
  EXPECT_EQ(c.Date(), "01-02-2026");
}

TEST(VirtualClock, MovesOnlyBySleepAndAdvanceInHundredths) {
  VirtualClock c(100.0, "12-31-1999");
  EXPECT_DOUBLE_EQ(c.SecondsSinceMidnight(), 100.0);
  c.Sleep(0.05);
  EXPECT_NEAR(c.SecondsSinceMidnight(), 100.05, 1e-9);
  c.Advance(0.004);  // less than a hundredth: not shown yet
  EXPECT_NEAR(c.SecondsSinceMidnight(), 100.05, 1e-9);
  // A sound moves the clock by its length, here a whole second.
  c.SoundPlayed(1.0);
  EXPECT_NEAR(c.SecondsSinceMidnight(), 101.05, 1e-9);
  c.Advance(-50);  // never backwards
  EXPECT_NEAR(c.SecondsSinceMidnight(), 101.05, 1e-9);
}

TEST(VirtualClock, WrapsAtMidnightKeepingTheDate) {
  VirtualClock c(86399.5);
  // 86399.5 + 1 passes 86400, so 0.5 is left.
  c.Sleep(1.0);
  EXPECT_NEAR(c.SecondsSinceMidnight(), 0.5, 1e-9);
  EXPECT_EQ(c.Date(), "01-02-2026");
}

TEST(RealClock, GivesTimeOfDayAndDate) {
  RealClock c;
  const double s = c.SecondsSinceMidnight();
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
  EXPECT_NEAR(s * 100, std::round(s * 100), 1e-6);  // whole hundredths
  const std::string d = c.Date();
  // The length must hold before single characters are indexed.
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(d[2], '-');
  EXPECT_EQ(d[5], '-');
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(d[i]))) << d;
  const int month = std::stoi(d.substr(0, 2));
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
}

}  // namespace
}  // namespace platform
