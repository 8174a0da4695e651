#pragma once
// The reading records of a conversion, written the short way: the three
// "#######.###" fields formed in integer arithmetic straight into the
// record, for every value whose number text has no exponent.  The bytes and
// the station carried on are exactly store::WriteReadingRecord's; values the
// short way does not take go through it.
#include "store/data_file.h"
#include "ui/numtext.h"

namespace logger {

// One field of ten bytes with three decimals, as ui::WriteFixed writes it
// (after the KORVEL rounding step in that variant); the two bytes after the
// field may be written over too.  False, nothing written and `value`
// untouched, for a value it does not take (one whose number text has the
// exponent form, NaN, infinities); otherwise `value` is what the field was
// formed from, as WriteFixed leaves it.
bool WriteShortField(char* dst, float& value, ui::Variant variant);

// store::WriteReadingRecord, the fields the short way where they can be;
// dst has room for store::kReadingRecordLength + 2 bytes (the last two are
// for the line end, and may be written over).
char* WriteConvertedReading(char* dst, char letter, char mode, char orient, bool marker,
                            float& station, float cond, float inph, ui::Variant variant);

}  // namespace logger
