// UInStyles.cpp — CInStyles: the paragraph-style runs of a box's text.
#include "InStyles.h"

#include <algorithm>
#include <string>

#include "IOS_WString.h"
#include "InLayoutQueries.h"
#include "InTextFrames.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/LHTextStyles.h"

short CInStyles::SetupNextParaStyleInBox(long box)
{
    lh::UIDRef story = inGetTextModelRefFromBox(inGetRefFromBox(box));
    if (story.IsNull())
        return 0;
    mRuns.clear();
    mPosition = 0;
    const lh::Database& db = *story.db;
    int32_t total = lh::TextModelLength(db, story.uid);
    for (int32_t pos = 0; pos < total;) {
        std::string style;
        int32_t count = 0, start = 0, span = 0;
        if (!lh::ParagraphStyleRunAt(db, story.uid, pos, &style, &count) || count <= 0)
            break;
        if (!lh::StoryThreadAt(db, story.uid, pos, &start, &span))
            break;
        // A run is cut where the thread that holds its start ends; the next run still starts
        // where the strand's run ends.
        int32_t end = pos + std::min(count, span - (pos - start));
        mRuns.push_back({lh::HostString::FromUTF8(style), pos, end});
        pos += count;
    }
    return 0;
}

short CInStyles::NextParaStyleInBox(long& start, long& end, IOS_WString* name)
{
    if (mPosition < 0 || mPosition >= static_cast<int32_t>(mRuns.size()))
        return 0;
    const CInStyleItem& run = mRuns[static_cast<size_t>(mPosition++)];
    start = run.start;
    end = run.end;
    if (name != nullptr) {
        std::u16string text = run.name.Text();
        name->Set(reinterpret_cast<unsigned short*>(text.data()), -1);
    }
    return 1;
}
