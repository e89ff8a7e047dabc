// null_link_service.h — a link service (object 20 of the factory) that answers nothing: every
// slot does nothing and gives 0, and a deletion of a text range may go ahead. A test derives
// from it and answers the slots it is about.
#pragma once
#include "IApp_Tolvane.h"

class IOS_String;

class NullLinkService : public IApp_Tolvane {
public:
    virtual ~NullLinkService() = default;
    void Release() override { delete this; }
    long Reserved1() override { return 0; }
    long Reserved2() override { return 0; }
    long Reserved3() override { return 0; }
    void GetNamedValue(char*, IOS_String*) override {}
    short QueryLink(long, long, long, long, IOS_String*, short*) override { return 1; }
    short ReadLinkFlags(long, long*) override { return 0; }
    long Reserved7() override { return 0; }
    short LoadPictureIntoBox(long, char*, long) override { return 0; }
    short RebuildTableWanted() override { return 0; }
    void ReadExtendedInfo(long, IOS_String*) override {}
    short CompleteFileName(IOS_String*) override { return 0; }
    long Reserved12() override { return 0; }
    short FitReloadedPicture() override { return 0; }
    short MayDeleteHiddenRange(long, long, long) override { return 1; }
    long Reserved15() override { return 0; }
    short AdjustThreadedTableFrames() override { return 0; }
    short IsLinkKnown(long) override { return 0; }
    void NoteUnknownLink(long) override {}
    short AlertsWanted() override { return 0; }
    void LogError(short, long, char*) override {}
    long Reserved21() override { return 0; }
};
