// The plotter mode: answers to the buffer query, the plot kept without the
// queries, and a query left unanswered on request.
#include "harness.h"
#include "simulator/plotter_mode.h"

namespace simtest {
namespace {

TEST(simulator_PlotterMode, AnswersTheBufferQueryWithTheFreeBytesAndKeepsThePlot) {
  Harness h(ModeKind::kPlotter);
  h.Start();
  const std::string plot = "IN;SI .12 , .18 ;\r\nSP 1 ;\r\n";
  EXPECT_EQ(h.Feed(plot + "\x1b.B;\r\n"), std::to_string(1024 - plot.size()) + "\r");
  // Only the query's own line end since the last answer; cut anywhere
  // alike.
  EXPECT_EQ(h.FeedCut("\x1b.B;\r\n", {1, 3}), "1022\r");
  // More than the buffer since the last answer: nothing free, then all.
  EXPECT_EQ(h.Feed(std::string(1500, 'x') + "\x1b.B;"), "0\r");
  EXPECT_EQ(h.Feed("\x1b.B:"), "1024\r");
  h.End();
  ASSERT_TRUE(h.memory.files.count(kPlottedFile));
  EXPECT_EQ(h.memory.files[kPlottedFile], plot + "\r\n\r\n" + std::string(1500, 'x'));
}

TEST(simulator_PlotterMode, DroppedReplyLeavesAQueryUnanswered) {
  Harness h(ModeKind::kPlotter, {}, {*ParseFault("drop-reply:2", nullptr)});
  h.Start();
  EXPECT_EQ(h.Feed("\x1b.B;"), "1024\r");
  EXPECT_EQ(h.Feed("\x1b.B;"), "");
  EXPECT_EQ(h.Feed("\x1b.B;"), "1024\r");
}

}  // namespace
}  // namespace simtest
