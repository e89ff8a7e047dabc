// test_name_hash.cpp — the hash the scan's container and the search's name set give record
// names: names the fold makes equal hash alike at every length (the bytes are read a word at a
// time, with a shorter last word), every byte of a name counts, and the plain-name test finds
// a ':' or a byte beyond ASCII wherever it stands.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tracker/QMFoldedNameHash.h"

namespace {

QMNameFold LoadedFold()
{
    QMNameFold fold;
    fold.Load();
    return fold;
}

// A name of the given length, in mixed case, its bytes varying with their position.
std::string MixedName(size_t length)
{
    std::string name;
    for (size_t i = 0; i < length; ++i)
        name += static_cast<char>((i % 2 == 0 ? 'A' : 'a') + static_cast<char>(i % 26));
    return name;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

}  // namespace

TEST(FoldedNameHash, NamesEqualButForCaseHashAlikeAtEveryLength)
{
    const QMNameFold fold = LoadedFold();
    ASSERT_TRUE(fold.plainAscii);
    for (size_t length = 0; length <= 40; ++length) {
        const std::string mixed = MixedName(length);
        const std::string lower = Lower(mixed);
        EXPECT_EQ(QMFoldedNameHash(mixed.data(), length, fold), QMFoldedNameHash(lower.data(), length, fold))
            << mixed;
        EXPECT_EQ(QMFoldedNameHash(lower.data(), length, fold), QMNameHash(lower.data(), length)) << lower;
        uint64_t plain = 0;
        ASSERT_TRUE(QMPlainNameHash(mixed.data(), length, fold, &plain)) << mixed;
        EXPECT_EQ(plain, QMFoldedNameHash(lower.data(), length, fold)) << mixed;
    }
    // The letters' neighbours in ASCII are no letters: '@' and '[' stay as they are.
    const std::string edges = "@AZ[`az{";
    EXPECT_EQ(QMFoldedNameHash(edges.data(), edges.size(), fold), QMNameHash("@az[`az{", 8));
    EXPECT_NE(QMFoldedNameHash("@", 1, fold), QMFoldedNameHash("`", 1, fold));
    EXPECT_NE(QMFoldedNameHash("[", 1, fold), QMFoldedNameHash("{", 1, fold));
}

TEST(FoldedNameHash, EveryByteOfANameCounts)
{
    const QMNameFold fold = LoadedFold();
    for (size_t length = 1; length <= 24; ++length) {
        const std::string base = Lower(MixedName(length));
        std::set<uint64_t> folded, exact;
        folded.insert(QMFoldedNameHash(base.data(), length, fold));
        exact.insert(QMNameHash(base.data(), length));
        for (size_t at = 0; at < length; ++at) {
            std::string other = base;
            other[at] = '#';
            folded.insert(QMFoldedNameHash(other.data(), length, fold));
            exact.insert(QMNameHash(other.data(), length));
        }
        EXPECT_EQ(folded.size(), length + 1) << base;
        EXPECT_EQ(exact.size(), length + 1) << base;
    }
    // A name and the same name with a zero byte more are two names.
    EXPECT_NE(QMNameHash("abc\0", 4), QMNameHash("abc", 3));
}

TEST(FoldedNameHash, PlainNamesHoldNoColonAndNoByteBeyondAscii)
{
    const QMNameFold fold = LoadedFold();
    for (size_t length = 1; length <= 24; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (char odd : {':', '\x80', '\xC3', '\xFF'}) {
                std::string name = MixedName(length);
                name[at] = odd;
                uint64_t hash = 0;
                EXPECT_FALSE(QMPlainNameHash(name.data(), length, fold, &hash))
                    << length << " bytes, " << static_cast<int>(static_cast<unsigned char>(odd)) << " at " << at;
            }
        }
    }
}

// Beyond ASCII the fold is the table's, byte by byte: with a table that folds a byte beyond
// ASCII, names that differ only in that byte's case hash alike, in any word of the name.
TEST(FoldedNameHash, BytesBeyondAsciiFoldThroughTheTable)
{
    QMNameFold fold = LoadedFold();
    fold.byte[0xC4] = 0xE4;  // as a Latin-1 table folds A with diaeresis
    for (size_t at : {0u, 7u, 8u, 12u}) {
        std::string upper = MixedName(14), lower = Lower(upper);
        upper[at] = '\xC4';
        lower[at] = '\xE4';
        EXPECT_EQ(QMFoldedNameHash(upper.data(), upper.size(), fold), QMFoldedNameHash(lower.data(), lower.size(), fold))
            << at;
    }
    // A table whose ASCII fold is not plain A-Z is followed as it stands.
    QMNameFold odd = LoadedFold();
    odd.byte[static_cast<unsigned char>('I')] = 'I';
    odd.plainAscii = false;
    EXPECT_NE(QMFoldedNameHash("LONGNAMEI", 9, odd), QMFoldedNameHash("longnamei", 9, odd));
    EXPECT_EQ(QMFoldedNameHash("LONGNAMEX", 9, odd), QMFoldedNameHash("longnamex", 9, odd));
}
