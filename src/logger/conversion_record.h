#pragma once
// The reading records of a conversion, written the short way: the three
// "#######.###" fields formed in integer arithmetic straight into the
// record, for the magnitudes a reading has (below 10 000).  The bytes and
// the station carried on are exactly store::WriteReadingRecord's; values the
// short way does not take go through it.
#include "store/data_file.h"
#include "ui/numtext.h"

namespace logger {

// One field of ten bytes with three decimals, as ui::WriteFixed writes it
// (after the KORVEL rounding step in that variant): false, nothing written
// and `value` untouched, for a value it does not take (a magnitude of
// 10 000 or more, or one whose number text has the exponent form).
// Otherwise `value` is what the field was formed from, as WriteFixed
// leaves it.
bool WriteShortField(char* dst, float& value, ui::Variant variant);

// store::WriteReadingRecord, the fields the short way where they can be.
inline char* WriteConvertedReading(char* dst, char letter, char mode, char orient, bool marker,
                                   float& station, float cond, float inph, ui::Variant variant) {
  float s = station, c = cond, i = inph;
  dst[0] = letter;
  dst[1] = mode;
  dst[2] = orient;
  dst[3] = marker ? '1' : '0';
  if (WriteShortField(dst + 4, s, variant) && WriteShortField(dst + 14, c, variant) &&
      WriteShortField(dst + 24, i, variant)) {
    station = s;
    return dst + 34;
  }
  return store::WriteReadingRecord(dst, letter, mode, orient, marker, station, cond, inph, variant);
}

}  // namespace logger
