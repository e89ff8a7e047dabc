// ZIM_GetVersion.h — version records: the framework's own (the 'vers' records of the core's
// resource file, and the product name of its 'XPPC' 4 record) and those of files and
// application bundles on disk (the bundle's information dictionary, else the 'vers' 1 record
// of the file's resource fork), and the comparison of the framework's version with another.
#pragma once

class CString;
class CWString;
class IOS_String;

// The long and the short version texts of the framework's 'vers' record id, as C strings,
// into the buffers that are not null (256 bytes each). 0, or the resource error when the
// record is missing (the buffers then untouched).
short ZIM_GetVersionCStrings(short id, char* shortText, char* longText);
// The numbers of the framework's 'vers' record id into the outputs that are not null; each
// given output is set to 0 first. The release is the pre-release byte's two hexadecimal
// digits read as a decimal number (0x12 gives 12). 0, or the resource error.
short ZIM_GetVersion(short id, unsigned short* major, unsigned short* minor, unsigned short* bugFix,
                     unsigned short* release);
// The product name (the name of the framework's 'XPPC' 4 record, set only when that record
// exists), the short version text of 'vers' 1 and its numbers, each output only when given.
// Always 0.
short ZIM_GetDetailVersionCStr(CString* name, CString* version, unsigned short* major, unsigned short* minor,
                               unsigned short* bugFix, unsigned short* release);
// 1 when the framework's 'vers' 1 record has these three numbers (the release is not
// compared), else 0.
short ZIM_CompareVersion(unsigned short major, unsigned short minor, unsigned short bugFix);

// The version of a file or bundle at a colon path. Every given output is set to 0 (the text
// emptied) first; major is required. A bundle answers from its information dictionary:
// "CFBundleShortVersionString" as the text, "CFBundleVersion" as the numbers (lower-cased,
// each a, b, d and r read as ".0.", so 5.1.2b3 gives 5, 1, 2, 0), "CFBundleSignature" as
// the signature. A bundle whose major number stays 0, and any other file, answers from the
// 'vers' 1 record of its resource fork. 0, kZIMErr_WrongObject (29401) when no
// file-system object can be made, the file system's error for the path, or the resource
// error when the fork has no such record.
short ZIM_GetDetailVersionFromFileCWStr(unsigned short* path, CWString* version, unsigned short* major,
                                        unsigned short* minor, unsigned short* bugFix, unsigned short* release,
                                        unsigned long* signature);
// The same from a C-string path; the version text comes back as ASCII into version.
short ZIM_GetDetailVersionFromFileCStr(char* path, IOS_String* version, unsigned short* major, unsigned short* minor,
                                       unsigned short* bugFix, unsigned short* release);
