// UPlaceableFileProbe.h — CPlaceableFileProbe: asks the host whether a file on disk reads as
// a picture it can place, and takes the file's modification date from the host's own read of
// the file. The disk search asks this of every file named like a wanted picture, so the
// host's helpers object, the request and its container are made once and kept.
#pragma once
#include "IOS_DateTime.h"
#include "IOS_LayoutHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"
#include "platform/IUNI_CB_LLArray.h"
#include "tracker/InXP_Owned.h"
#include "tracker/UPictureArray.h"

// The text of a file's modification date as CPlaceableFileProbe::DateText gives it, through
// a date object of its own.
void QM_ModifiedDateText(UTCDateTime date, CWString& text);

class CPlaceableFileProbe {
public:
    CPlaceableFileProbe() = default;
    CPlaceableFileProbe(const CPlaceableFileProbe&) = delete;
    CPlaceableFileProbe& operator=(const CPlaceableFileProbe&) = delete;

    // 1 when the host reads the file at the colon path as a picture it can place; 0 when it
    // does not, or when the host's helpers or the request cannot be had. With modified
    // given, it is emptied and then holds the file's modification date in the full style of
    // the user's locale when the host's read gave the date (it stays empty otherwise). With
    // folder (the descriptor of an open folder that holds the file under the last part of its
    // path, else -1) the host opens the file relative to it.
    ZIMBool Test(unsigned short* path, CWString* modified = nullptr, int folder = -1);
    // The same for a path held in a string, whose length the string's storage tells.
    ZIMBool Test(CWString& path, CWString* modified = nullptr, int folder = -1);
    // The host's helpers object the probe asks through, made on first use and kept with the
    // probe (null when it cannot be had): questions about many files asked through one object
    // find what the host keeps for them from file to file.
    IOS_LayoutHelpers* Helpers();
    // The text of a file's modification date as Test gives it (empty when the date object
    // cannot be had).
    void DateText(UTCDateTime date, CWString& modified);
    // A container kept for the window's questions about found files, asked through this
    // probe's helpers (CPictureArray::LoadHDPictureInformation), with the view of it that the
    // host is handed and a text for each question's date; null when the view cannot be had.
    // Each question sets its request in place and leaves its answer there until the next one,
    // which the host writes over.
    struct QuestionTree {
        QMBoxQuestion question;
        CWString date;
        // The request's items as the last question set them, in its order (kNotSet: not
        // there); valid once a question has set them all.
        static constexpr long kNotSet = -2;
        static constexpr size_t kItems = 9;
        long items[kItems] = {};
        bool itemsValid = false;
    };
    QuestionTree* KeptQuestionTree();

private:
    // The request's sub-array, made with the tree and the host's helpers on first use.
    bool Ready();
    // Test of the path's units; whole, when given, is the string that holds them.
    ZIMBool Ask(unsigned short* path, CWString* whole, CWString* modified, int folder);
    void DateOfAnswer(CWString& modified);

    InXP_Owned<IOS_LayoutHelpers> mHelpers;
    InXP_Owned<IOS_DateTime> mDate;
    CB_LLArray mTree;
    CB_LLArray* mRequest = nullptr;
    InXP_Owned<IUNI_CB_LLArray> mWrapper;
    long mWantDate = -1;  // the request's date item as last set
    bool mFolderSet = false;  // the request holds a folder item
    QuestionTree mQuestion;
};
