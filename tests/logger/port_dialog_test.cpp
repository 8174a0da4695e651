// SelectSerialPort in both programs' toolkits: the keys that choose a port,
// the tone on any other key, the rows it uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logger/port_dialog.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "session/session.h"

namespace {

using platform::Key;

struct DialogRun {
  std::string port;
  int tones = 0;
  std::vector<std::string> rows;  // rows 19-23
};

DialogRun Dialog(ui::Variant variant, logger::PortDialogForm form, const std::vector<Key>& keys,
           std::string port = "COM3") {
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
  session::Session s(pc, variant);
  pc.screen().Clear();
  for (int row = 19; row <= 23; ++row) {
    pc.screen().Locate(row, 3);
    pc.screen().Print("old text on row " + std::to_string(row));
  }
  for (const Key& k : keys) pc.keyboard().Push(k);
  DialogRun r;
  try {
    logger::SelectSerialPort(s, port, form);
  } catch (const platform::ScriptEnded&) {
    r.port = "(still asking)";
  }
  if (r.port.empty()) r.port = port;
  for (const auto& e : pc.speaker().log()) {
    if (e.kind == platform::SoundEvent::kTone && e.hz == 100 && e.ticks == 1) ++r.tones;
  }
  const auto cells = pc.screen().VisibleCells();
  for (int row = 19; row <= 23; ++row) {
    std::string bytes;
    for (int c = 0; c < 80; ++c) bytes.push_back(static_cast<char>(cells[(row - 1) * 80 + c].ch));
    r.rows.push_back(bytes);
  }
  return r;
}

const Key kUp = Key::Extended(72);

TEST(PortDialog, KeysChooseThePortAndWrongKeysSoundATone) {
  using logger::PortDialogForm;
  struct Case {
    ui::Variant variant;
    std::vector<Key> keys;
    std::string port;
    int tones;
  } cases[] = {
      {ui::Variant::kKorvel, {Key::Char('2')}, "COM2", 0},
      {ui::Variant::kKorvel, {Key::Char('4')}, "COM4", 0},
      {ui::Variant::kKorvel, {Key::Char(13)}, "COM1", 0},  // Enter: COM1 even after COM3
      {ui::Variant::kKorvel, {Key::Char('1')}, "COM1", 0},
      {ui::Variant::kKorvel, {Key::Char('5'), Key::Char('x'), Key::Char('3')}, "COM3", 2},
      // KORVEL reads one character at a time: an arrow is its 0 and its scan
      // code, two wrong keys.
      {ui::Variant::kKorvel, {kUp, Key::Char('2')}, "COM2", 2},
      {ui::Variant::kPikolan, {kUp, Key::Char('2')}, "COM2", 1},
      {ui::Variant::kPikolan, {Key::Char(27), Key::Char(13)}, "COM1", 1},
      // No valid key: the old name stays while the dialog asks.
      {ui::Variant::kKorvel, {Key::Char('9')}, "(still asking)", 1},
  };
  for (const Case& c : cases) {
    const DialogRun r = Dialog(c.variant, PortDialogForm::kKorvel, c.keys);
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.tones, c.tones) << r.port;
  }
}

TEST(PortDialog, EachFormBlanksItsRowsAndShowsItsLines) {
  using logger::PortDialogForm;
  const std::string question = "Select port COM(1), COM(2), COM(3) or COM(4) (default is 1)";
  // While asking: the question on row 21, the hint on row 22 (not in the
  // menu form); what was on rows 20-23 before is gone where the form blanks.
  const DialogRun korvel = Dialog(ui::Variant::kKorvel, PortDialogForm::kKorvel, {});
  EXPECT_NE(korvel.rows[2].find(question), std::string::npos);
  EXPECT_NE(korvel.rows[3].find("press corresponding key"), std::string::npos);
  EXPECT_EQ(korvel.rows[4].find("old text"), std::string::npos);  // row 23 blanked
  EXPECT_NE(korvel.rows[0].find("old text"), std::string::npos);  // row 19 kept

  const DialogRun slow = Dialog(ui::Variant::kPikolan, PortDialogForm::kSlowDump, {});
  EXPECT_NE(slow.rows[4].find("old text"), std::string::npos);  // row 23 kept
  EXPECT_EQ(slow.rows[1].find("old text"), std::string::npos);  // row 20 blanked

  const DialogRun menu = Dialog(ui::Variant::kPikolan, PortDialogForm::kMenuItem, {});
  EXPECT_NE(menu.rows[2].find(question), std::string::npos);
  EXPECT_EQ(menu.rows[3].find("press corresponding key"), std::string::npos);
  EXPECT_NE(menu.rows[1].find("old text"), std::string::npos);  // nothing blanked first

  // Once chosen, rows 20-22 are blank in every form.
  const DialogRun done = Dialog(ui::Variant::kPikolan, PortDialogForm::kMenuItem, {Key::Char('2')});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(done.rows[i].substr(2, 76), std::string(76, ' ')) << i;
}

}  // namespace

#include "logger/screens.h"

namespace {

TEST(LoadScreen, CountTextFollowsTheUpperCasedName) {
  struct {
    const char* name;
    std::string text;
  } cases[] = {{"RX170.720", "of 2257"}, {"rx170d.720", "of 2257"}, {"FormDL.720", "of 42"},
               {"FORMR17.720", "       "}, {"RX170.72", "       "}, {"", "       "}};
  for (const auto& c : cases) EXPECT_EQ(logger::CountText(c.name), c.text) << c.name;
}

}  // namespace
