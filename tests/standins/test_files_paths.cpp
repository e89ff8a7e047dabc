// The File Manager stand-in's naming: colon paths against POSIX paths, file specifications
// and their results, platform names of unusual POSIX names, directory ids, the default and
// application folders.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "files_test_support.h"
#include "QMExtensions.h"

namespace {

using files_test::FilesTest;
using files_test::Pascal;
using qm_test::ScopedEnv;
using files_test::Str255;
using qm_test::WriteFileBytes;

// Sets the root volume's name for the life of the object; the File Manager reads the name
// again when it is set and when it is put back.
class ScopedVolume {
public:
    explicit ScopedVolume(const char* name) : mEnv("QM_ROOT_VOLUME", name) { qm_testing::ReadRootVolumeNameAgain(); }
    ~ScopedVolume()
    {
        mEnv.Restore();
        qm_testing::ReadRootVolumeNameAgain();
    }

private:
    ScopedEnv mEnv;
};

struct PathPair {
    const char* colon;
    const char* posix;
};
const PathPair kBothWays[] = {
    {"Root:home:anna:a.tif", "/home/anna/a.tif"},
    {"Root:", "/"},
    {"Root:a:b:", "/a/b/"},
    {"Root:x/y.tif", "/x:y.tif"},       // ':' in a POSIX name is '/' in the colon form
    {"Root:a/b:c/d:", "/a:b/c:d/"},
    {"Root:Bild f\xC3\xBCr Seite.tif", "/Bild f\xC3\xBCr Seite.tif"},
};

TEST(ColonPaths, MapBothWaysWithSeparatorsInNames)
{
    ScopedVolume volume(nullptr);
    char out[256];
    for (const auto& c : kBothWays) {
        EXPECT_EQ(QMColonPathToPosix(c.colon, out, sizeof out), noErr) << c.colon;
        EXPECT_STREQ(out, c.posix);
        EXPECT_EQ(QMPosixToColonPath(c.posix, out, sizeof out), noErr) << c.posix;
        EXPECT_STREQ(out, c.colon);
    }
}

struct OneWay {
    const char* in;
    OSErr want;
    const char* out;
};
const OneWay kColonToPosix[] = {
    {"root:a", noErr, "/a"},              // volume names ignore ASCII case
    {"Root", noErr, "/"},
    {":a:b", bdNamErr, ""},               // relative: no volume
    {"", bdNamErr, ""},
    {"Other:a", nsvErr, ""},
    {"Root:a::b", bdNamErr, ""},          // climbing needs the disk
    {"Root:..:etc:passwd", bdNamErr, ""}, // never a way out of the tree
    {"Root:a:.:b", bdNamErr, ""},
};
const OneWay kPosixToColon[] = {
    {"/a//b/./c", noErr, "Root:a:b:c"},
    {"/a/.b/..c/.../d.", noErr, "Root:a:.b:..c:...:d."},  // names that only begin with dots
    {"/.", noErr, "Root:"},
    {"/a/.", noErr, "Root:a"},
    {"/a/./", noErr, "Root:a:"},
    {"/a/..", bdNamErr, ""},
    {"a/b", bdNamErr, ""},
    {"/a/../b", bdNamErr, ""},
};

TEST(ColonPaths, RefuseWhatTextAloneCannotMap)
{
    ScopedVolume volume(nullptr);
    char out[256];
    for (const auto& c : kColonToPosix) {
        EXPECT_EQ(QMColonPathToPosix(c.in, out, sizeof out), c.want) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    for (const auto& c : kPosixToColon) {
        EXPECT_EQ(QMPosixToColonPath(c.in, out, sizeof out), c.want) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char tiny[4];
    EXPECT_EQ(QMPosixToColonPath("/home", tiny, sizeof tiny), paramErr);
    EXPECT_STREQ(tiny, "");
}

TEST(ColonPaths, ABufferTakesThePathAndItsEndOrNothing)
{
    ScopedVolume volume(nullptr);
    // "Root:a:b:" and "/a/b/" need 10 and 6 bytes with their ends.
    struct Case {
        bool toPosix;
        const char* in;
        size_t size;
        OSErr want;
        const char* out;
    } cases[] = {
        {false, "/a/b/", 10, noErr, "Root:a:b:"}, {false, "/a/b/", 9, paramErr, ""},
        {true, "Root:a:b:", 6, noErr, "/a/b/"},   {true, "Root:a:b:", 5, paramErr, ""},
        {false, "/a/../b", 2, bdNamErr, ""},      {true, "Other:a", 1, nsvErr, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        memset(out, 'x', sizeof out);
        OSErr err = c.toPosix ? QMColonPathToPosix(c.in, out, c.size) : QMPosixToColonPath(c.in, out, c.size);
        EXPECT_EQ(err, c.want) << c.in << " in " << c.size;
        EXPECT_STREQ(out, c.out) << c.in << " in " << c.size;
        EXPECT_EQ(out[c.size], 'x') << "nothing written past the buffer";
    }
    char out[16];
    EXPECT_EQ(QMPosixToColonPath("/a", nullptr, 16), paramErr);
    EXPECT_EQ(QMColonPathToPosix("Root:a", out, 0), paramErr);
    EXPECT_EQ(QMColonPathToPosix(nullptr, out, sizeof out), paramErr);
    // A volume name outside ASCII is written in UTF-8 and read back in it.
    ScopedVolume named("F\xC3\xBCr");
    ASSERT_EQ(QMPosixToColonPath("/a", out, sizeof out), noErr);
    EXPECT_STREQ(out, "F\xC3\xBCr:a");
    char back[16];
    ASSERT_EQ(QMColonPathToPosix(out, back, sizeof back), noErr);
    EXPECT_STREQ(back, "/a");
}

// The UTF-16 unit forms of both conversions give the byte forms' answers in every room, from
// none to more than enough: the same result code, the same path, nothing written past the
// room, and no length for a path they refuse. A path with a unit or byte outside ASCII, or
// a zero unit, is handed back (false) in every room, also one that runs out before it.
TEST(ColonPaths, UnitFormsAnswerAsTheByteFormsInEveryRoom)
{
    ScopedVolume volume(nullptr);
    const char* const colonPaths[] = {
        "Root:a:b:", "Root", "Root:", "rOOT:x/y.tif:a/b", "Root:abcdef:..", "Root:abcdef::", "Root:a:.:b",
        ":a:b", "", "Other:a", "Rooty:a", "Roo:a", "Root::",
    };
    for (const char* colon : colonPaths) {
        const std::u16string units(colon, colon + strlen(colon));
        for (size_t room = 0; room <= strlen(colon) + 2; ++room) {
            SCOPED_TRACE(std::string(colon) + " in " + std::to_string(room));
            char bytes[32], fromUnits[32];
            memset(bytes, 'x', sizeof bytes);
            memset(fromUnits, 'x', sizeof fromUnits);
            const OSErr want = QMColonPathToPosix(colon, bytes, room);
            OSErr err = 1;
            ASSERT_TRUE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(units.data()), units.size(), fromUnits,
                                            room, &err));
            EXPECT_EQ(err, want);
            if (want == noErr)
                EXPECT_STREQ(fromUnits, bytes);
            EXPECT_EQ(fromUnits[room], 'x') << "nothing written past the room";
        }
    }
    const std::u16string handedBack[] = {
        u"Root:caf\u00e9", u"Root:a\u0080", u"R\u00f6ot:a", u"Root:abcdef:\u00e9", u"Root:abcdef:\u00e9:..",
        std::u16string(u"Root:a\0b", 8), std::u16string(u"Root\0:a", 7), std::u16string(u"Root:abcdef:..\0", 15),
    };
    for (const std::u16string& units : handedBack)
        for (size_t room : {0, 2, 8, 32}) {
            SCOPED_TRACE(std::to_string(units.size()) + " units in " + std::to_string(room));
            char out[32];
            OSErr err = noErr;
            EXPECT_FALSE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(units.data()), units.size(), out, room, &err));
        }
    char out[8];
    OSErr err = noErr;
    EXPECT_TRUE(QMColonUnitsToPosix(nullptr, 4, out, sizeof out, &err));
    EXPECT_EQ(err, paramErr);

    const char* const posixPaths[] = {"/a/b/", "/", "//", "/x:y.tif/a:b", "/a/./b/.", "/abcdef/..", "/abc/../d",
                                      "a/b", ""};
    for (const char* posix : posixPaths)
        for (size_t room = 0; room <= strlen(posix) + 6; ++room) {
            SCOPED_TRACE(std::string(posix) + " in " + std::to_string(room) + " units");
            char bytes[32];
            const OSErr want = QMPosixToColonPath(posix, bytes, room + 1);
            UniChar units[32];
            std::fill(std::begin(units), std::end(units), UniChar('x'));
            size_t length = 99;
            err = 1;
            ASSERT_TRUE(QMPosixToColonUnits(posix, units, room, &length, &err));
            EXPECT_EQ(err, want);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units), length),
                      want == noErr ? std::u16string(bytes, bytes + strlen(bytes)) : std::u16string());
            EXPECT_EQ(units[room], UniChar('x')) << "nothing written past the room";
        }
    for (const char* posix : {"/caf\xC3\xA9", "/a\x80", "/abcdef/\xC3\xA9", "/abcdef/\xC3\xA9/.."})
        for (size_t room : {0, 2, 8, 30}) {
            SCOPED_TRACE(std::string(posix) + " in " + std::to_string(room) + " units");
            UniChar units[32];
            size_t length = 99;
            err = noErr;
            const bool ascii = QMPosixToColonUnits(posix, units, room, &length, &err);
            // Refused before the byte is reached at most, never converted.
            EXPECT_TRUE(!ascii || (room < 30 && err != noErr));
            EXPECT_EQ(length, 0u);
        }
    size_t length = 99;
    UniChar units[8];
    EXPECT_TRUE(QMPosixToColonUnits(nullptr, units, 8, &length, &err));
    EXPECT_EQ(err, paramErr);
    EXPECT_EQ(length, 0u);
    // A root volume named outside ASCII hands every path back.
    ScopedVolume named("F\xC3\xBCr");
    EXPECT_FALSE(QMPosixToColonUnits("/a", units, 8, &length, &err));
    EXPECT_FALSE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(u"F\u00fcr:a"), 5, out, sizeof out, &err));
}

// Names of every length around the conversions' stride (8 units, 16 bytes), with a separator
// of the other form, or a unit or byte outside ASCII, before, inside or at the end of a run:
// each converts as its rule says, in every room from none to enough, and nothing is written
// past the room.
TEST(ColonPaths, LongNamesConvertWhereverTheirMarksStand)
{
    ScopedVolume volume(nullptr);
    std::vector<std::string> names;
    for (size_t length : {1, 7, 8, 9, 15, 16, 17, 24, 33}) {
        const std::string plain = std::string("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ").substr(0, length);
        names.push_back(plain);
        for (size_t at : {size_t{0}, length / 2, length - 1})
            for (char mark : {':', '/'}) {
                std::string name = plain;
                name[at] = mark;
                names.push_back(name);
            }
    }
    auto swapped = [](std::string name, char from, char to) {
        std::replace(name.begin(), name.end(), from, to);
        return name;
    };
    for (const std::string& name : names)
        for (const std::string& second : {std::string("x.tif"), name}) {
            // The POSIX form holds the names with ':' for a '/' of the name, the colon form the
            // other way round.
            const std::string posix = "/" + swapped(name, '/', ':') + "/" + swapped(second, '/', ':');
            const std::string colon = "Root:" + swapped(name, ':', '/') + ":" + swapped(second, ':', '/');
            const std::u16string colonUnits(colon.begin(), colon.end());
            for (size_t room = 0; room <= colon.size() + 2; ++room) {
                SCOPED_TRACE(colon + " in " + std::to_string(room));
                char bytes[128];
                memset(bytes, 'x', sizeof bytes);
                const bool fits = room > posix.size();
                OSErr err = 1;
                ASSERT_TRUE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(colonUnits.data()), colonUnits.size(),
                                                bytes, room, &err));
                EXPECT_EQ(err, fits ? noErr : paramErr);
                if (room > 0)
                    EXPECT_EQ(std::string(bytes), fits ? posix : "");
                EXPECT_EQ(bytes[room], 'x') << "nothing written past the room";

                UniChar units[128];
                std::fill(std::begin(units), std::end(units), UniChar('x'));
                size_t length = 99;
                err = 1;
                ASSERT_TRUE(QMPosixToColonUnits(posix.c_str(), units, room, &length, &err));
                EXPECT_EQ(err, room >= colon.size() ? noErr : paramErr);
                EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units), length),
                          room >= colon.size() ? colonUnits : std::u16string());
                EXPECT_EQ(units[room], UniChar('x')) << "nothing written past the room";

                memset(bytes, 'x', sizeof bytes);
                EXPECT_EQ(QMPosixToColonPath(posix.c_str(), bytes, room), room > colon.size() ? noErr : paramErr);
                if (room > 0)
                    EXPECT_EQ(std::string(bytes), room > colon.size() ? colon : "");
                EXPECT_EQ(bytes[room], 'x') << "nothing written past the room";
            }
        }
    // Empty, "." and ".." names beyond the first sixteen bytes: left out, refused or kept as
    // each form's rule says, as in a short path.
    struct Case {
        const char* posix;
        OSErr want;
        const char* colon;
    } posixCases[] = {
        {"/abcdefghijklmnop/./q", noErr, "Root:abcdefghijklmnop:q"},
        {"/abcdefghijklmnop//q", noErr, "Root:abcdefghijklmnop:q"},
        {"/abcdefghijklmnop/../q", bdNamErr, ""},
        {"/abcdefghijklmnopq/.", noErr, "Root:abcdefghijklmnopq"},
        {"/abcdefghijklmnopq/", noErr, "Root:abcdefghijklmnopq:"},
        {"/abcdefghijklmno/.hidden/..x/y.", noErr, "Root:abcdefghijklmno:.hidden:..x:y."},
        {"//abcdefghijklmnopq", noErr, "Root:abcdefghijklmnopq"},
    };
    for (const Case& c : posixCases) {
        SCOPED_TRACE(c.posix);
        char bytes[64];
        EXPECT_EQ(QMPosixToColonPath(c.posix, bytes, sizeof bytes), c.want);
        EXPECT_STREQ(bytes, c.colon);
        UniChar units[64];
        size_t length = 99;
        OSErr err = 1;
        ASSERT_TRUE(QMPosixToColonUnits(c.posix, units, 64, &length, &err));
        EXPECT_EQ(err, c.want);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units), length),
                  std::u16string(c.colon, c.colon + strlen(c.colon)));
    }
    const Case colonCases[] = {
        {"", bdNamErr, "Root:abcdefghijklmnop::q"},
        {"", bdNamErr, "Root:abcdefghijklmnop:.:q"},
        {"", bdNamErr, "Root:abcdefghijklmnop:..:q"},
        {"", bdNamErr, "Root::abcdefghijklmnop"},
        {"/abcdefghijklmnop/", noErr, "Root:abcdefghijklmnop:"},
        {"/abcdefghij/.hidden/..x/y.", noErr, "Root:abcdefghij:.hidden:..x:y."},
    };
    for (const Case& c : colonCases) {
        SCOPED_TRACE(c.colon);
        const std::u16string units(c.colon, c.colon + strlen(c.colon));
        char bytes[64];
        OSErr err = 1;
        ASSERT_TRUE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(units.data()), units.size(), bytes,
                                        sizeof bytes, &err));
        EXPECT_EQ(err, c.want);
        EXPECT_STREQ(bytes, c.posix);
    }
    // A unit or byte outside ASCII anywhere in a long name hands the path back.
    for (size_t at : {0, 7, 8, 9, 15, 16, 17, 30}) {
        SCOPED_TRACE(at);
        std::u16string units = u"Root:abcdefghijklmnopqrstuvwxyz01234:x.tif";
        units[5 + at] = u'\u00e9';
        char bytes[64];
        OSErr err = noErr;
        EXPECT_FALSE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(units.data()), units.size(), bytes,
                                         sizeof bytes, &err));
        units[5 + at] = 0;
        EXPECT_FALSE(QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(units.data()), units.size(), bytes,
                                         sizeof bytes, &err));
        std::string posix = "/abcdefghijklmnopqrstuvwxyz01234/x.tif";
        posix[1 + at] = '\x80';
        UniChar out[64];
        size_t length = 99;
        EXPECT_FALSE(QMPosixToColonUnits(posix.c_str(), out, 64, &length, &err));
        EXPECT_EQ(length, 0u);
    }
}

TEST(ColonPaths, TheRootVolumeIsNamedBySetting)
{
    char out[256];
    {
        ScopedVolume volume("Macintosh HD");
        EXPECT_EQ(QMPosixToColonPath("/a", out, sizeof out), noErr);
        EXPECT_STREQ(out, "Macintosh HD:a");
        EXPECT_EQ(QMColonPathToPosix("Root:a", out, sizeof out), nsvErr);
    }
    {
        ScopedVolume volume("Bad:Name");   // unusable: the default stands
        EXPECT_EQ(QMPosixToColonPath("/a", out, sizeof out), noErr);
        EXPECT_STREQ(out, "Root:a");
    }
}

TEST(ColonPaths, TheVolumeSettingIsReadOnceUntilTheTestFaceAsksAgain)
{
    ScopedVolume volume("First");
    char out[64];
    ASSERT_EQ(QMPosixToColonPath("/a", out, sizeof out), noErr);
    EXPECT_STREQ(out, "First:a");
    {
        // Changed behind the File Manager's back: the name read first stands, both ways.
        ScopedEnv later("QM_ROOT_VOLUME", "Second");
        ASSERT_EQ(QMPosixToColonPath("/a", out, sizeof out), noErr);
        EXPECT_STREQ(out, "First:a");
        EXPECT_EQ(QMColonPathToPosix("Second:a", out, sizeof out), nsvErr);
        // Asked to, it reads the setting again; so does resetting the File Manager.
        qm_testing::ReadRootVolumeNameAgain();
        ASSERT_EQ(QMPosixToColonPath("/a", out, sizeof out), noErr);
        EXPECT_STREQ(out, "Second:a");
        EXPECT_EQ(QMColonPathToPosix("Second:a", out, sizeof out), noErr);
        setenv("QM_ROOT_VOLUME", "Third", 1);
        qm_testing::ResetFiles();
        FSSpec spec = {};
        EXPECT_EQ(FSpLocationFromFullPath(6, "Third:", &spec), noErr);
        EXPECT_EQ(Pascal(spec.name), "Third");
    }
}

class FileSpecs : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        mkdir(Path("d").c_str(), 0755);
        WriteFileBytes(Path("f"), "data");
    }
};

TEST_F(FileSpecs, FullPathsGiveTheDocumentedResults)
{
    long rootId = DirIdOf(mRoot);
    FSSpec spec = {};
    EXPECT_EQ(SpecOf(Path("f"), &spec), noErr);
    EXPECT_EQ(spec.parID, rootId);
    EXPECT_EQ(Pascal(spec.name), "f");
    EXPECT_EQ(PosixOf(spec), Path("f"));

    // Only the last element missing: a usable specification that creates the file.
    EXPECT_EQ(SpecOf(Path("d/new.txt"), &spec), fnfErr);
    EXPECT_EQ(spec.parID, DirIdOf(Path("d")));
    EXPECT_EQ(Pascal(spec.name), "new.txt");
    EXPECT_EQ(FSpCreate(&spec, files_test::kZIM2, files_test::kTEXT, smSystemScript), noErr);
    EXPECT_TRUE(qm_test::Exists(Path("d/new.txt")));

    EXPECT_EQ(SpecOf(Path("missing/x"), &spec), dirNFErr);
    EXPECT_EQ(SpecOf(Path("f/x"), &spec), dirNFErr) << "a file is no folder";
    std::string other = "Elsewhere:" + Colon(Path("f")).substr(5);
    EXPECT_EQ(FSpLocationFromFullPath(short(other.size()), other.data(), &spec), nsvErr);
    std::string longName = Colon(Path("")) + std::string(64, 'n');
    EXPECT_EQ(FSpLocationFromFullPath(short(longName.size()), longName.data(), &spec), bdNamErr);
}

TEST_F(FileSpecs, TheVolumeItselfLiesInTheFolderAboveTheRoot)
{
    ScopedVolume volume(nullptr);
    FSSpec spec = {};
    for (const char* text : {"Root:", "Root"}) {
        EXPECT_EQ(FSpLocationFromFullPath(short(strlen(text)), text, &spec), noErr) << text;
        EXPECT_EQ(spec.parID, fsRtParID);
        EXPECT_EQ(Pascal(spec.name), "Root");
    }
    EXPECT_EQ(FSMakeFSSpec(0, fsRtParID, Str255("Root").data(), &spec), noErr);
    EXPECT_EQ(PosixOf(spec), "/");
    EXPECT_EQ(FSMakeFSSpec(0, fsRtParID, Str255("Nope").data(), &spec), nsvErr);
    EXPECT_EQ(FSMakeFSSpec(5, fsRtDirID, nullptr, &spec), nsvErr);
}

TEST_F(FileSpecs, NamesAndPartialPathsResolveAgainstAFolder)
{
    long dId = DirIdOf(Path("d"));
    long rootId = DirIdOf(mRoot);
    FSSpec spec = {};
    EXPECT_EQ(FSMakeFSSpec(0, rootId, Str255("f").data(), &spec), noErr);
    EXPECT_EQ(Pascal(spec.name), "f");
    EXPECT_EQ(FSMakeFSSpec(0, rootId, Str255(":d:x").data(), &spec), fnfErr);
    EXPECT_EQ(spec.parID, dId);
    EXPECT_EQ(FSMakeFSSpec(0, dId, Str255("::f").data(), &spec), noErr) << "each further colon climbs";
    EXPECT_EQ(spec.parID, rootId);
    // An empty name stands for the folder itself.
    EXPECT_EQ(FSMakeFSSpec(0, dId, nullptr, &spec), noErr);
    EXPECT_EQ(spec.parID, rootId);
    EXPECT_EQ(Pascal(spec.name), "d");
    EXPECT_EQ(FSMakeFSSpec(0, rootId, Str255("..").data(), &spec), bdNamErr);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255(":::").data(), &spec), dirNFErr) << "nothing above the root";
}

// A link is an entry with the facts of what it leads to; a link that leads nowhere is still
// an entry, though no folder to look into.
TEST_F(FileSpecs, LinksAreEntriesWithTheFactsOfWhatTheyLeadTo)
{
    ASSERT_EQ(symlink(Path("d").c_str(), Path("toFolder").c_str()), 0);
    ASSERT_EQ(symlink(Path("f").c_str(), Path("toFile").c_str()), 0);
    ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
    long rootId = DirIdOf(mRoot);
    long dId = DirIdOf(Path("d"));
    struct Case {
        const char* path;
        OSErr err;
        long parID;   // 0: the folder of the link is not looked into
    } const cases[] = {
        {"toFolder", noErr, 0},
        {"toFolder/x", fnfErr, dId},       // the folder the link leads to
        {"toFile", noErr, 0},
        {"toFile/x", dirNFErr, 0},         // a file, though behind a link
        {"dangling", noErr, 0},
        {"dangling/x", dirNFErr, 0},
        {"missing", fnfErr, rootId},
    };
    for (const Case& c : cases) {
        FSSpec spec = {};
        EXPECT_EQ(SpecOf(Path(c.path), &spec), c.err) << c.path;
        if (c.parID != 0)
            EXPECT_EQ(spec.parID, c.parID) << c.path;
    }
}

TEST_F(FileSpecs, DirectoryIdsStandForOneFolderAndGoStale)
{
    mkdir(Path("e").c_str(), 0755);
    long d = DirIdOf(Path("d"));
    long e = DirIdOf(Path("e"));
    EXPECT_NE(d, e);
    EXPECT_EQ(DirIdOf(Path("d")), d);
    EXPECT_GE(d, 16);
    EXPECT_LE(d, INT32_MAX);
    EXPECT_EQ(DirIdOf("/"), fsRtDirID);
    rmdir(Path("e").c_str());
    FSSpec spec = {};
    EXPECT_EQ(FSMakeFSSpec(0, e, Str255("x").data(), &spec), dirNFErr);
    // A folder moved away keeps its id and is found at its new place.
    rename(Path("d").c_str(), Path("d2").c_str());
    EXPECT_EQ(FSMakeFSSpec(0, d, nullptr, &spec), dirNFErr) << "moved outside the File Manager";
    EXPECT_EQ(DirIdOf(Path("d2")), d);
    EXPECT_EQ(FSMakeFSSpec(0, d, nullptr, &spec), noErr);
    EXPECT_EQ(PosixOf(spec), Path("d2"));
}

TEST_F(FileSpecs, UnusualPosixNamesGetPlatformNamesThatLeadBack)
{
    WriteFileBytes(Path("a:b"), "colon");
    WriteFileBytes(Path("Bild f\xC3\xBCr Seite.tif"), "composed");
    WriteFileBytes(Path("Zu\xCC\x88rich.txt"), "decomposed");   // u + combining diaeresis
    std::string longName = std::string(70, 'L') + ".tif";
    WriteFileBytes(Path(longName), "long");
    std::string longest = std::string(59, 'M') + ".tif";   // the longest name shown as it is
    WriteFileBytes(Path(longest), "63 bytes");
    std::string oneOver = std::string(60, 'N') + ".tif";
    WriteFileBytes(Path(oneOver), "64 bytes");
    WriteFileBytes(Path("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "not in Mac Roman");

    struct Case {
        std::string posixName;
        std::string platformName;   // empty: the shortened form
        std::string content;
        std::string suffix;
    };
    const Case cases[] = {
        {"a:b", "a/b", "colon", ""},
        {"Bild f\xC3\xBCr Seite.tif", "Bild f\x9Fr Seite.tif", "composed", ""},
        {"Zu\xCC\x88rich.txt", "Z\x9Frich.txt", "decomposed", ""},
        {longName, "", "long", ".tif"},
        {longest, longest, "63 bytes", ""},
        {oneOver, "", "64 bytes", ".tif"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "", "not in Mac Roman", ".txt"},
    };
    long rootId = DirIdOf(mRoot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posixName);
        // From the POSIX side: the name the platform shows.
        FSRef ref;
        FSSpec shown = {};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(c.posixName).c_str()), &ref, nullptr), noErr);
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &shown, nullptr), noErr);
        std::string name = Pascal(shown.name);
        if (c.platformName.empty()) {
            EXPECT_LE(name.size(), 31u);
            EXPECT_NE(name.find('#'), std::string::npos) << name;
            EXPECT_EQ(name.substr(name.size() - c.suffix.size()), c.suffix) << "the suffix is kept";
        } else {
            EXPECT_EQ(name, c.platformName);
        }
        // From the platform side: that name opens the file.
        FSSpec spec = {};
        ASSERT_EQ(FSMakeFSSpec(0, rootId, Str255(name).data(), &spec), noErr) << name;
        short ref_ = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref_), noErr);
        char buf[64] = {};
        long count = sizeof buf;
        FSRead(ref_, &count, buf);
        EXPECT_EQ(std::string(buf, size_t(count)), c.content);
        FSClose(ref_);
    }
    // A new name that Mac Roman writes is created as UTF-8.
    FSSpec fresh = {};
    ASSERT_EQ(FSMakeFSSpec(0, rootId, Str255("M\x8Arz.txt").data(), &fresh), fnfErr);
    ASSERT_EQ(FSpCreate(&fresh, 0, 0, smSystemScript), noErr);
    EXPECT_TRUE(qm_test::Exists(Path("M\xC3\xA4rz.txt")));
}

// What the file at a specification holds, read through the File Manager; "<none>" when it
// cannot be opened.
std::string ContentAt(const FSSpec& spec)
{
    short ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr)
        return "<none>";
    char buf[64] = {};
    long count = sizeof buf;
    FSRead(ref, &count, buf);
    FSClose(ref);
    return std::string(buf, size_t(count));
}

// Resolving keeps the folders it has walked through; whatever happens to them afterwards,
// from outside or through the File Manager, the next resolution answers as a first one would.
TEST_F(FileSpecs, FoldersResolvedBeforeAreLookedUpAfreshOnceChanged)
{
    struct Change {
        const char* what;
        std::function<void()> change;
        OSErr want;            // for the full path of d/sub/f afterwards
        const char* content;   // what it then names
    };
    auto remake = [this](const char* content) {
        qm_test::MakeFolders(Path("d/sub"));
        WriteFileBytes(Path("d/sub/f"), content);
    };
    const Change changes[] = {
        {"renamed from outside, another made in its place",
         [&] {
             ASSERT_EQ(rename(Path("d").c_str(), Path("old").c_str()), 0);
             remake("second");
         },
         noErr, "second"},
        {"the inner folder replaced from outside",
         [&] {
             ASSERT_EQ(rename(Path("d/sub").c_str(), Path("old").c_str()), 0);
             remake("third");
         },
         noErr, "third"},
        {"replaced by a link to another folder",
         [&] {
             ASSERT_EQ(rename(Path("d").c_str(), Path("old").c_str()), 0);
             qm_test::MakeFolders(Path("other/sub"));
             WriteFileBytes(Path("other/sub/f"), "linked");
             ASSERT_EQ(symlink(Path("other").c_str(), Path("d").c_str()), 0);
         },
         noErr, "linked"},
        {"renamed through the File Manager",
         [&] {
             FSRef ref;
             ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("d").c_str()), &ref, nullptr), noErr);
             const UniChar name[] = {'o', 'l', 'd'};
             ASSERT_EQ(FSRenameUnicode(&ref, 3, name, kTextEncodingUnknown, nullptr), noErr);
         },
         dirNFErr, "<none>"},
        {"moved away from outside",
         [&] {
             ASSERT_EQ(rename(Path("d").c_str(), Path("old").c_str()), 0);
         },
         dirNFErr, "<none>"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        qm_test::RemoveTree(Path("old"));
        qm_test::RemoveTree(Path("other"));
        qm_test::RemoveTree(Path("d"));
        remake("first");
        FSSpec before = {};
        ASSERT_EQ(SpecOf(Path("d/sub/f"), &before), noErr);
        ASSERT_EQ(SpecOf(Path("d/sub/f"), &before), noErr) << "the second time from what was kept";
        ASSERT_EQ(ContentAt(before), "first");
        c.change();
        FSSpec after = {};
        EXPECT_EQ(SpecOf(Path("d/sub/f"), &after), c.want);
        if (c.want == noErr) {
            EXPECT_NE(after.parID, before.parID) << "another folder, another id";
            EXPECT_EQ(ContentAt(after), c.content);
        }
        FSSpec missing = {};
        EXPECT_EQ(SpecOf(Path("d/sub/new"), &missing), c.want == noErr ? fnfErr : dirNFErr);
        if (c.want == noErr) {
            EXPECT_EQ(missing.parID, after.parID) << "a new file goes into the folder now there";
        }
    }
}

// A folder found by its platform name rather than its POSIX form (a name composed differently)
// gives way to one that turns up under the literal form, as a first lookup would.
TEST_F(FileSpecs, AFolderMatchedByItsPlatformNameGivesWayToALiteralOne)
{
    qm_test::MakeFolders(Path("Zu\xCC\x88rich/in"));   // u + combining diaeresis
    WriteFileBytes(Path("Zu\xCC\x88rich/in/f"), "decomposed");
    std::string colon = Colon(mRoot) + ":Z\x9Frich:in:f";   // Mac Roman u-umlaut
    FSSpec spec = {};
    ASSERT_EQ(FSpLocationFromFullPath(short(colon.size()), colon.data(), &spec), noErr);
    ASSERT_EQ(FSpLocationFromFullPath(short(colon.size()), colon.data(), &spec), noErr);
    EXPECT_EQ(ContentAt(spec), "decomposed");
    qm_test::MakeFolders(Path("Z\xC3\xBCrich/in"));
    WriteFileBytes(Path("Z\xC3\xBCrich/in/f"), "composed");
    ASSERT_EQ(FSpLocationFromFullPath(short(colon.size()), colon.data(), &spec), noErr);
    EXPECT_EQ(ContentAt(spec), "composed");
}

TEST_F(FileSpecs, DefaultFolderAndApplicationFolderFollowTheProgram)
{
    std::string macos = Path("App.app/Contents/MacOS");
    qm_test::MakeFolders(macos);
    qm_testing::SetProgramFolder(macos.c_str());
    short vRefNum = 0;
    long dirID = 0;
    unsigned char volName[64] = {};
    ASSERT_EQ(HGetVol(volName, &vRefNum, &dirID), noErr);
    EXPECT_EQ(dirID, DirIdOf(macos));
    EXPECT_EQ(Pascal(volName), Colon("/").substr(0, Colon("/").size() - 1));
    FSSpec spec = {};
    EXPECT_EQ(FSMakeFSSpec(0, 0, Str255(":x").data(), &spec), fnfErr) << "vRefNum 0, dirID 0: the default folder";
    EXPECT_EQ(PosixOf(spec), macos + "/x");
    char app[4096];
    ASSERT_EQ(QMGetApplicationFolder(app, sizeof app), noErr);
    EXPECT_EQ(std::string(app), mRoot) << "three levels up from Contents/MacOS";

    qm_testing::SetProgramFolder(Path("d").c_str());
    ASSERT_EQ(QMGetApplicationFolder(app, sizeof app), noErr);
    EXPECT_EQ(std::string(app), Path("d")) << "a plain program's own folder";

    qm_testing::SetProgramFolder(nullptr);
    char exe[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string exeFolder = exe;
    exeFolder.resize(exeFolder.rfind('/'));
    ASSERT_EQ(QMGetApplicationFolder(app, sizeof app), noErr);
    EXPECT_EQ(std::string(app), exeFolder);
}

}  // namespace
