// testing_text_widths.h — test face of the text measurement: give characters of the
// current font widths of their own.
#pragma once

namespace qm_testing {

void SetCharWidth(unsigned char ch, short width);
// Every byte one unit wide again.
void ResetCharWidths();

}  // namespace qm_testing
