#pragma once
// What select and merge do to the panel table once the lines are picked.
#include <cstdint>
#include <vector>

#include "store/survey_store.h"

namespace lineops {

// Select, after picking ended with `key` "E" (the picked lines are shown,
// highlighted, each in its own panel), "A" (every panel is shown again) or
// "I" (the shown panels in reverse order).  "A" sets `code` to 10.
void SelectPanels(store::SurveyStore& s, char key, const std::vector<int>& picked,
                  int16_t& code);

// Merge can only work on the whole table: true when some panels are hidden
// (after a selection) and the ending key is not "U".
bool MergeNeedsAllPanels(const store::SurveyStore& s, char key);

// Merge, after picking ended with `key` "E" (the picked lines' panels are
// joined in the panel of the first picked line), "A" (every line in panel 1)
// or "U" (every panel shown again; `code` becomes 10).
void MergePanels(store::SurveyStore& s, char key, const std::vector<int>& picked,
                 int16_t& code);

}  // namespace lineops
