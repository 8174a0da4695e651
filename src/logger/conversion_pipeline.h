#pragma once
// The conversion of a large pair a block of the data file at a time, over
// the cores (conversion_pipeline.cpp).
#include "logger/conversion.h"

namespace logger {

// Converts the pair whose header and data files are open on the
// conversion's channels (nothing read from them yet) as ConvertLoggerFiles
// does, with the data file in blocks of tuning.block bytes.  The output is
// opened beside the first blocks' work (the host's truncation of an older
// output takes a while), at the latest as the first block is written; an
// error opening it is thrown before anything else the conversion met.  The
// caller closes the files.
ConversionResult ConvertPairInBlocks(platform::Files& files, std::string_view output_name,
                                     ui::Variant variant, const ConvertingLineHook& on_line,
                                     const ConversionTuning& tuning);

}  // namespace logger
