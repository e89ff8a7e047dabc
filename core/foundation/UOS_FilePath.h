// UOS_FilePath.h — COS_FilePath, a CString that holds a colon path and edits it in place:
// add a name, drop the suffix or the last element, read the last element, compare paths.
#pragma once
#include "foundation/UString.h"

class COS_FilePath : public CString {
public:
    COS_FilePath();
    explicit COS_FilePath(char* path);
    ~COS_FilePath() override;

    void AddFileName(char* name);   // ':' first when the text does not end with one
    void RemoveSuffix();            // cut at the last '.' when it is not the first character
    void RemoveFilename();          // drop a trailing ':', then cut after the last ':' (not the first)
    void GetFileOrFolderName(CString& out);   // the last element, a trailing ':' ignored
    // 1 when both texts are equal once every ':' is removed and letters are upper-cased;
    // it stands in for the plain comparison of the string.
    short Compare(char* path) override;
};
