/*
 * Gives lines new stations, either through the general station dialogue or by walking from marker
 * to marker and asking for each one's true station. The walk stretches the points between two
 * markers linearly and keeps the results in the working copy. The store keeps the old stations
 * until the finishing step, because every stretch is computed from them and the old curve is
 * erased with them. The finishing step then writes stations and flags, and narrows the line's
 * point range if a new start or end was chosen.
 */
#include "plot/geometry_mode.h"

#include <string>

#include "plot/plot_render.h"

#include "plot/curve_editor.h"
#include "plot/station_modify.h"
#include "ui/numtext.h"

namespace plot {

// Linear map that takes s_ref to n_ref and s_mk to n; s_mk must differ from s_ref, or it divides
// by zero. With 0 mapped to 100 and 50 mapped to 200, station 25 becomes 25 * 100 / 50 + 100 =
// 150.
float MapStation(float st, float s_ref, float n_ref, float s_mk, float n) {
  return (st - s_ref) * (n - n_ref) / (s_mk - s_ref) + n_ref;
}

void RunGeometryMode(korvel::Korvel& k, PlotState& st, CurveEditor& editor) {
  store::SurveyStore& s = *k.store;
  int candidate = 1;
  for (;;) {
    bool all_lines = false;
    const int line = editor.ChooseLine(candidate, &all_lines);
    if (line == 0) return;
    bool adjusted = false;
    // Declining the marker adjustment leads to the general station dialogue for the same line.
    if (!all_lines && s.Line[static_cast<size_t>(line)].LineHasMarkers == 1) {
      k.ui.ClearRow(1, 1);
      k.pc.screen().Locate(1, 2);
      k.ui.SetColour(7, 99);
      k.pc.screen().Print("Auto adjust of fidiutial markers (Y)es/(N)o (default is N):");
      if (k.pc.WaitKey().upper() == 'Y') {
        if (!editor.AdjustMarkers(line)) return;
        adjusted = true;
      }
    }
    if (!adjusted) ModifyStations(k, st, line, all_lines);
    if (s.LineCount <= 1) return;
    // Proposes the next line and wraps round: of three lines, 2 is followed by 3 and 3 by 1.
    candidate = all_lines ? 1 : line % s.LineCount + 1;
  }
}

// Walks the cursor from the position Begin chose, with ref, s_ref and n_ref holding the last
// settled point, its stored station and its new one. Each accepted marker stretches the points
// since ref and becomes the new reference.
bool CurveEditor::AdjustMarkers(int line) {
  store::SurveyStore& s = S();
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  const char comp = l.LineComponent == 'B' ? (s.PlotComponentSel == 'I' ? 'I' : 'Q')
                                           : (l.LineComponent == 'I' ? 'I' : 'Q');
  const int16_t markers = st_.PlotMarkers;
  st_.PlotMarkers = 1;
  quiet_walk_ = true;
  new_line_ = 0;
  auto restore = [&] {
    st_.PlotMarkers = markers;
    quiet_walk_ = false;
  };
  if (!Begin(line, comp)) {
    restore();
    return false;
  }
  if (l.LineComponent == 'B' && s.PlotComponentSel != 'I')
    DrawStored(line, 2, l.LineColour[2] + 8, bottom_);

  auto store_station = [&](int i) { return s.Point[static_cast<size_t>(i)].Station; };
  auto set_station = [&](int i, float v) { wst_[static_cast<size_t>(i - first_)] = v; };
  // Leaves out the point at from, whose new station is already set, and includes the one at to. It
  // goes by index, so points the cursor skips are stretched too.
  auto map_to = [&](int from, float from_old, float from_new, int to, float n) {
    const float s_to = store_station(to);
    for (int i = from + 1; i <= to; ++i)
      set_station(i, MapStation(store_station(i), from_old, from_new, s_to, n));
  };
  auto ask = [&](const std::string& text, int column, int length) {
    RowMessage(text, column, 7);
    return ReadAnswer(k_.ui, length);
  };
  auto refuse = [&](const char* text, bool two_tones) {
    if (two_tones) {
      k_.pc.Tone(200, 1);
      k_.pc.Tone(100, 1);
    } else {
      k_.pc.Beep();
    }
    RowMessage(text, 1, 7);
    WaitKey();
  };
  const std::string esc(1, platform::kEsc);

  // The new first and last point are the line's own until an answer moves
  // them, so that the line keeps its points however the walk ends.
  int new_first = first_, new_last = last_;
  int ref = first_;
  float s_ref = store_station(first_), n_ref = s_ref, interval = 0;
  // handled also counts a marker on the first point, which settles the start without a question;
  // asked counts answered markers and decides the default.
  int handled = 0, asked = 0, previous_marker = -2;
  enum class End { kWalk, kEsc, kFinal } end = End::kWalk;

  for (int p = cur_;;) {
    const int16_t flag = WFlag(p);
    if (flag == 1 || flag == 3) {
      // A run of adjacent marker points counts as one marker: of points 10, 11 and 12, only 10 is
      // asked about.
      if (p == previous_marker + 1) {
        // Directly after the marker before it: passed over.
      } else if (p == first_) {
        ++handled;
      } else if (store_station(p) == s_ref) {
        // No stretch can take the reference's station to another one: the
        // marker is passed over.
        refuse("Can't be equal to former marker, press any key ...", false);
      } else {
        if (handled == 0) {
          const std::string answer = ask(
              "Enter start of the line (default is" + ui::NumPrint(store_station(first_)) + ") :",
              3, 12);
          float v = 0;
          if (ParseNumber(answer, v)) {
            set_station(first_, v);
            n_ref = v;
          }
        }
        const float s_mk = store_station(p);
        for (;;) {
          // The first marker defaults to its stored station, later ones to the previous answer
          // plus the last spacing: a start at 0 and a first answer of 25 make the next default 50.
          const float fallback = asked == 0 ? s_mk : n_ref + interval;
          k_.ui.ClearRow(1, 1);
          k_.ui.SetColour(14, 99);
          scr_.Print("Mkr:" + ui::NumText(static_cast<int32_t>(handled + 1)) + " St:" +
                     ui::NumPrint(s_mk));
          scr_.Locate(1, 25);
          k_.ui.SetColour(7, 99);
          scr_.Print("New,(S)tart,(F)in,<Esc>quit (default" + ui::NumPrint(fallback) + "):");
          const std::string answer = ReadAnswer(k_.ui, 7);
          if (answer == esc) {
            end = End::kEsc;
            break;
          }
          const char first_char = answer.empty() ? 0 : platform::Key::Char(
                                      static_cast<uint8_t>(answer[0])).upper();
          float n = fallback;
          // S makes this marker the line's first point, with the number after it as its station:
          // S40 starts the line at 40. Nothing is stretched, since the points before it drop out.
          if (first_char == 'S') {
            if (!ParseNumber(answer.substr(1), n)) n = s_mk;
            set_station(p, n);
            new_first = p;
            ref = p;
            s_ref = s_mk;
            n_ref = n;
            ++handled;
            ++asked;
            break;
          }
          if (first_char == 'F') {
            if (!ParseNumber(answer.substr(1), n)) n = fallback;
          } else if (!answer.empty() && !ParseNumber(answer, n)) {
            k_.pc.Tone(50, 0.5);
            continue;
          }
          // An equal station would collapse the whole stretch onto one place.
          if (n == n_ref) {
            refuse("Can't be equal to the former marker or start station, press any key...", true);
            continue;
          }
          map_to(ref, s_ref, n_ref, p, n);
          ++handled;
          ++asked;
          // F stretches up to this marker like a plain answer, then ends the line here, so no
          // final station is asked for.
          if (first_char == 'F') {
            new_last = p;
            end = End::kFinal;
            break;
          }
          wflag_[static_cast<size_t>(p - first_)] = 3;
          // The spacing has to be taken before n_ref moves on to the new station.
          interval = n - n_ref;
          ref = p;
          s_ref = s_mk;
          n_ref = n;
          break;
        }
        if (end != End::kWalk) break;
      }
      previous_marker = p;
    }
    // The next point the cursor can stand on.
    int j = p + 1;
    while (InLine(j) && (WFlag(j) == store::kCommentMarkerFlag || WVal(j) > store::kSkippedAbove))
      ++j;
    if (!InLine(j) || !InRange(WStation(j))) break;
    PlaceCursor(j);
    p = j;
  }

  RemoveCursor();
  // Stays true after Esc: the markers answered so far are kept, and the points after the last
  // reference retain their stored stations.
  bool change = true;
  if (end == End::kWalk) {
    k_.pc.Tone(100, 1);
    k_.pc.Tone(50, 1);
    k_.pc.Beep();
    if (handled == 0) {
      RowMessage("No markers within the line, use other options of F4, press any key", 3, 7);
      WaitKey();
      // After a walk that reached the end, points beyond the last reference still need a station
      // to be stretched to; Esc leaves them as stored.
      change = false;
    } else if (ref < last_) {
      const float fallback = store_station(last_);
      if (fallback == s_ref) {
        // The points after the reference share its station: there is
        // nothing to stretch them to, and the adjustment ends here.
        refuse("Can't be equal to former marker, press any key ...", false);
      } else {
        for (;;) {
          const std::string answer =
              ask("Enter final station (default is" + ui::NumPrint(fallback) + "):", 3, 7);
          if (answer == esc) break;
          float n = fallback;
          if (!answer.empty() && !ParseNumber(answer, n)) {
            k_.pc.Tone(50, 0.5);
            continue;
          }
          map_to(ref, s_ref, n_ref, last_, n);
          break;
        }
      }
    }
  }

  // Finishing: the working stations and flags of the kept points go into
  // the store; the readings stay.
  if (s.LineCount > 1) {
    // The highlight of the set-up and the stored curves go, at the stations
    // they were drawn with.
    float from = 0, to = 0;
    DrawCurve(scr_, s, line, values_, st_.StationScale, scale_, from_, bottom_, l.LineStyle[1], 0,
              st_.PlotMarkers, s.PlotGaps, from, to);
    if (l.LineComponent != 'Q') DrawStored(line, 2, 0, bottom_);
    if (l.LineComponent != 'I') DrawStored(line, 1, 0, bottom_);
  }
  // Must follow the erasing above, which reads the old stations from the store. Points outside
  // new_first to new_last stay in the point array but no longer belong to the line.
  if (change) {
    for (int i = new_first; i <= new_last; ++i) {
      store::SurveyPoint& pt = s.Point[static_cast<size_t>(i)];
      pt.Station = WStation(i);
      pt.PointFlag = WFlag(i);
    }
    store::ProfileLine& ml = s.Line[static_cast<size_t>(line)];
    ml.LinePointRange[1] = static_cast<int16_t>(new_first);
    ml.LinePointRange[2] = static_cast<int16_t>(new_last);
    ml.LineHasMarkers = store::HasMarkers(s, line);
  }
  // The marker setting goes back only now, because erasing had to match the forced setting while
  // the redraw uses the user's own.
  restore();
  DrawLineCurves(line, bottom_, 0);
  k_.ui.ClearRow(1, 1);
  cur_ = 0;  // no cursor until the next line is set up
  return true;
}

}  // namespace plot
