// URescWriter.h — writing read resource sources: the 'resource' ones into one classic resource
// file, the 'file' ones as container files in their folders.
#pragma once
#include <string>
#include <vector>

#include "URescText.h"

// Writes every kResource source into a new resource file at posixPath (an old file there is
// replaced), in the order of type and id so that the same sources give the same bytes. true, or
// false with error (two sources with one type and id, or a failing write).
bool QM_WriteResourceFile(const std::string& posixPath, const std::vector<QM_ResSource*>& sources,
                          std::string& error);

// Writes every kFile source to <folder>/<source folder>/<id>.xdlg as a container file.
bool QM_WriteContainerFiles(const std::string& folder, const std::vector<QM_ResSource*>& sources,
                            std::string& error);
