// ZIM_ResourceRecords.h — what the resource record classes (string lists, binary and version
// records) share: reading a record resource of the framework's resource file as a container,
// making and copying a record's container, and the record's container file.
#pragma once

class CB_LLArray;

// Reads resource (type, id) of the framework's resource file (gResNum) and parses its bytes as
// a container in stream form. 0 and a new container owned by the caller; kZIMErr_NotFound when the file
// holds no such resource (also for an id outside the 16 bits that resource ids have);
// kZIMErr_BadStream when the bytes are no container; out stays null on any failure.
short ZIM_ReadRecordResource(unsigned long type, long id, CB_LLArray*& out);

// Replaces record by the container of resource (type, id) as ZIM_ReadRecordResource reads it,
// deleting the old one: 0, or that function's code with record unchanged.
short ZIM_LoadRecordResource(unsigned long type, long id, CB_LLArray*& record);

// A new empty container for a record; null when memory runs out, traced under the caller's
// source file and line.
CB_LLArray* ZIM_NewRecordContainer(const char* sourceFile, long line);

// A new container holding a deep copy of source, made through the stream form in memory;
// null when memory runs out.
CB_LLArray* ZIM_CopyRecordContainer(CB_LLArray& source);

// The container file of a record, ":<folder>:<id>.xdlg" next to the application: its items
// appended to record (the reader's code), or record written to it, not scrambled (the
// writer's code). kZIMErr_Missing without a container.
short ZIM_ReadRecordFile(CB_LLArray* record, const char* folder, long id);
short ZIM_WriteRecordFile(CB_LLArray* record, const char* folder, long id);

// The four-character resource types of the records.
enum : unsigned long {
    kZIM_ResType_XSTR = 0x58535452ul,  // 'XSTR' string list
    kZIM_ResType_XBIN = 0x5842494Eul,  // 'XBIN' binary record
    kZIM_ResType_XVER = 0x58564552ul,  // 'XVER' version record
};
