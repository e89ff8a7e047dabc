// LHFileWrite.h — the steps the host's file writers share: a unique suffix for a temporary
// file's name, and a write of a whole buffer to an open file.
#pragma once
#include <cstddef>
#include <string>

namespace lh {

// Letters and digits a temporary name's suffix is made of, and how many a suffix has.
constexpr char kFileSuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kFileSuffixLength = 8;

// kFileSuffixLength random letters and digits.
std::string UniqueFileSuffix();

// Writes all size bytes at data to fd, again after an interruption. beforeWrite, when given,
// is asked before each write: a non-zero answer is taken as that write's errno. 0, or the
// errno of the write that failed.
int WriteWhole(int fd, const void* data, size_t size, int (*beforeWrite)() = nullptr);

}  // namespace lh
