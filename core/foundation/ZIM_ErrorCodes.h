// ZIM_ErrorCodes.h — the framework's own result codes (from 29000) and the platform
// error numbers the framework produces itself. 0 is success everywhere.
#pragma once

enum : short {
    kZIMErr_NoErr = 0,
    kZIMErr_ProcessNotFound = -600,
    kZIMErr_OutOfMemory = -108,
    kZIMErr_NilHandle = -109,         // a required object could not be had (no code loader)
    kZIMErr_ParamErr = -50,
    kZIMErr_FileNotFound = -43,
    kZIMErr_EndOfFile = -39,
    kZIMErr_BadName = -37,
    kZIMErr_HostFailure = -1,

    kZIMErr_ConstructFailed = 29000,
    kZIMErr_NewFailed = 29001,
    kZIMErr_Missing = 29002,
    kZIMErr_NotFound = 29003,
    kZIMErr_NoPreview = 29004,
    kZIMErr_AspectOrNoSource = 29005,
    kZIMErr_ColumnKind = 29006,
    kZIMErr_NotSupported = 29007,
    kZIMErr_AlreadyAllocated = 29009,
    kZIMErr_NegativeSize = 29010,
    kZIMErr_ReadBeyondEnd = 29011,
    kZIMErr_RouterNoResult = 29012,
    kZIMErr_CannotAdd = 29013,
    kZIMErr_Cancelled = 29014,
    kZIMErr_NotImplemented = 29015,
    kZIMErr_BadStream = 29016,
    kZIMErr_PathAboveRoot = 29022,
    kZIMErr_NoCommonFolder = 29023,
    kZIMErr_PathFormUnsupported = 29024,
    kZIMErr_NoDefaultFolder = 29025,
    kZIMErr_NoFullPath = 29026,
    kZIMErr_ModuleLoad = 29027,
    kZIMErr_EntryMissing = 29028,
    kZIMErr_PortCreate = 29029,
    kZIMErr_PortSend = 29030,
    kZIMErr_NetworkTimeout = 29034,
    kZIMErr_DownloadNotFinished = 29035,
    kZIMErr_DownloadRunning = 29036,
    kZIMErr_NoMoreItems = 29037,
    kZIMErr_AlreadyActive = 29038,
    kZIMErr_RouterUnreachable = 29040,
    kZIMErr_ConversionFailed = 29042,
    kZIMErr_FactsRefused = 29043,  // the host does not take the size a document keeps of a picture
    kZIMErr_PreviewTooLarge = 29044,  // a picture has more pixels than the host draws a preview of
    kZIMErr_NoPathOrName = 29300,
    kZIMErr_PathConversion = 29301,
    kZIMErr_TabPane = 29302,
    kZIMErr_DateText1 = 29303,
    kZIMErr_DateText2 = 29304,
    kZIMErr_NoHostApplication = 29400,
    kZIMErr_WrongObject = 29401,
    kZIMErr_DateConversion = 29402,
    kZIMErr_TreeTooDeep = 29510,   // a tree list's fill went deeper than its bound
    kZIMErr_TreeCycle = 29511,     // a tree list's database row is its own ancestor
    kZIMErr_DropRefused = 29512,   // a drop on a tree list was refused
    kZIMErr_CopyFailed = 29513,    // a tree-list row could not be copied
};

// Kinds of the entries in the application's error log.
enum : short {
    kZIMErrorKind_Error = 100,
    kZIMErrorKind_Warning = 101,
};
