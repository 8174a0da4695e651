#pragma once
// The conversion of a large pair a block of the data file at a time, over
// the cores (conversion_pipeline.cpp).
#include "logger/conversion.h"

namespace logger {

// Converts the pair open on the conversion's channels (nothing read from
// them yet) as ConvertLoggerFiles does, with the data file in blocks of
// tuning.block bytes; the caller closes the files.
ConversionResult ConvertOpenedPairInBlocks(platform::Files& files, ui::Variant variant,
                                           const ConvertingLineHook& on_line,
                                           const ConversionTuning& tuning);

}  // namespace logger
