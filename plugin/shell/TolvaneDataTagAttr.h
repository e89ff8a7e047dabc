// TolvaneDataTagAttr.h — CTolvaneDataTagAttr, a persistent text attribute of the plug-in: a
// tag id and four host strings, the fourth the tag's value, plus a tag string that is not
// saved.
#pragma once
#include <cstdint>

#include "layouthost/LHHostString.h"
#include "layouthost/LHStream.h"

class CTolvaneDataTagAttr {
public:
    const lh::HostString& GetTagValue() const { return mStrings[3]; }
    void SetTagValue(const lh::HostString& value) { mStrings[3] = value; }
    const lh::HostString& GetTag() const { return mTag; }
    void SetTagID(const unsigned long& id) { mTagID = static_cast<uint32_t>(id); }
    unsigned long GetTagID() const { return mTagID; }
    const lh::HostString& GetValue() const { return mStrings[3]; }
    void SetValue(const lh::HostString& value) { mStrings[3] = value; }

    // The tag id as int32, then the four strings in the host's string form; false when a
    // read ran out of data (the attribute then holds nothing).
    bool ReadWrite(lh::Stream* stream);

private:
    uint32_t mTagID = 0;
    lh::HostString mStrings[4];
    lh::HostString mTag;
};
