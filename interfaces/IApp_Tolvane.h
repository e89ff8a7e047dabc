// IApp_Tolvane.h — the link service: an outside component that answers object identifier 20
// (kZIMObjTolvApp) through the core's factory when a registered host or a framework plug-in
// module supplies it. The plug-in asks it about links, table and frame flags, picture loading
// and file-name completion. Whoever includes this header sees the same 22 slots; places this
// system does not call keep their position only. Never reorder.
#pragma once

class IOS_String;

class IApp_Tolvane {
public:
    virtual void Release() = 0;                                                       // slot 0
    virtual long Reserved1() = 0;                                                     // slot 1
    virtual long Reserved2() = 0;                                                     // slot 2
    virtual long Reserved3() = 0;                                                     // slot 3
    // The value of a named item into value ("$iODBCversion$" and others).
    virtual void GetNamedValue(char* name, IOS_String* value) = 0;                    // slot 4
    // 0 when text and state of the link were found.
    virtual short QueryLink(long kind, long p1, long p2, long p3, IOS_String* text, short* state) = 0;  // slot 5
    // Non-zero when the flags of the object were read.
    virtual short ReadLinkFlags(long uid, long* flags) = 0;                           // slot 6
    virtual long Reserved7() = 0;                                                     // slot 7
    // Non-zero when the picture was loaded into the frame.
    virtual short LoadPictureIntoBox(long frameUID, char* fileOrCellText, long flags) = 0;  // slot 8
    // 0: refresh a table's contents only.
    virtual short RebuildTableWanted() = 0;                                           // slot 9
    virtual void ReadExtendedInfo(long uid, IOS_String* text) = 0;                    // slot 10
    // Non-zero when name now holds the file's full name.
    virtual short CompleteFileName(IOS_String* name) = 0;                             // slot 11
    virtual long Reserved12() = 0;                                                    // slot 12
    // Non-zero: fit a reloaded cell picture.
    virtual short FitReloadedPicture() = 0;                                           // slot 13
    // Non-zero: the deletion of that text range may go ahead.
    virtual short MayDeleteHiddenRange(long frameUID, long start, long end) = 0;     // slot 14
    virtual long Reserved15() = 0;                                                    // slot 15
    // 1: threaded table frames are adjusted.
    virtual short AdjustThreadedTableFrames() = 0;                                    // slot 16
    // 1: QueryLink may be asked about p1.
    virtual short IsLinkKnown(long p1) = 0;                                           // slot 17
    virtual void NoteUnknownLink(long p1) = 0;                                        // slot 18
    // Non-zero: alert on a failed tagged-text import.
    virtual short AlertsWanted() = 0;                                                 // slot 19
    virtual void LogError(short level, long code, char* text) = 0;                    // slot 20
    virtual long Reserved21() = 0;                                                    // slot 21

protected:
    ~IApp_Tolvane() = default;
};
