// IMAC_DateTime.h — the date-time service (object identifier 34): one absolute moment,
// seconds since 2001-01-01 00:00:00 UTC (0.0: not set), given as local calendar parts, as
// the classic local second count since 1904 or as text in the user's locale.
#pragma once
#include <CoreFoundation/CFDate.h>

#include "IOS_DateTime.h"
#include "foundation/UZIM_Debug.h"

class IMAC_DateTime : public IOS_DateTime, public virtual CZIM_Debug {
public:
    IMAC_DateTime() = default;
    ~IMAC_DateTime() override = default;

    IMAC_DateTime(const IMAC_DateTime&) = delete;
    IMAC_DateTime& operator=(const IMAC_DateTime&) = delete;

    void Release() override;   // deletes the object
    short SetCurTime() override;
    // The platform's conversion error, else 0.
    short SetUTC(UTCDateTime& utc) override;
    // kZIMErr_DateConversion when not set (tested first), kZIMErr_DateText1 no current locale, kZIMErr_DateText2 no formatter,
    // kZIMErr_NoPathOrName no text; else 0 with the text in out.
    short ToString(IOS_WString* out, long style) override;
    // kZIMErr_DateConversion without output when not set; null pointers are skipped.
    short GetDate(long* year, long* month, long* day) override;
    short GetTime(long* hour, long* minute, long* second) override;
    // kZIMErr_DateConversion when not set; the platform's conversion error for a moment the count cannot
    // hold (before 1904, after early 2040).
    short ToUInt(unsigned long* seconds) override;

    CFAbsoluteTime GetAbsoluteTime() const { return mTime; }

protected:
    // The local calendar parts of the time; kZIMErr_DateConversion (traced) when it is not set.
    short GetLongDateRec(struct LongDateRec& parts);
    // Traces the unset time through the logging facade and answers 29402.
    short NotSet(long line);

    CFAbsoluteTime mTime = 0.0;
};
