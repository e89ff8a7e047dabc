// Fuzz target: the text parser over any bytes. Every token must lie inside the text, the
// walk must end, and the cursor functions must stay in bounds at every offset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/UZIMTxtParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    CZIMTxtParser parser(text.data(), static_cast<long>(text.size()));
    long result = parser.GenerateToken();
    if (result != 0 && result != 3 && result != 4)
        abort();
    parser.SetupTokenList();
    long cls = 0, start = 0, length = 0, count = 0, previousEnd = 0;
    while (parser.NextToken(cls, start, length)) {
        if (start < previousEnd || length < 1 || start + length > static_cast<long>(size))
            abort();
        previousEnd = start + length;
        ++count;
        CString out;
        parser.GetCurTokenText(out, 0);
        parser.GetTextBetweenToken(out, count, -1);
        parser.GetCurTokenText(out, -3);
        (void)parser.GetTokenClassFromCursor(2);
    }
    parser.SetupTokenList();
    parser.GotoTokenClassFromCursor(1004, 0);
    parser.GotoTokenClassFromCursor(1001, 0);
    return 0;
}
