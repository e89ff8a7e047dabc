// The File Manager stand-in's forks: creating and deleting, opening in each permission with
// the deny modes, reading and writing with the end-of-file rules, positions and lengths,
// reference numbers, locks, the resource fork, and opening by file reference.
#include "files_test_support.h"

namespace {

using files_test::FilesTest;
using files_test::kTEXT;
using files_test::kZIM2;
using qm_test::ReadFileBytes;
using qm_test::WriteFileBytes;

// Drives the calls against real files in the test folder and compares result codes, counts and
// marks with what then lies on disk. A test writes a file, turns its path into a specification,
// opens one or more paths to a fork and works through their reference numbers. The tests share the
// fixture's two helpers, one that prepares a file and one that reads through a reference number.
// Tables of cases hold most of the rules, and their loops close what they open, because a path
// left open would change the answer of the next row. The last two tests hold the full-path calls
// against the two-step route through a specification.
class Forks : public FilesTest {
protected:
    // A file holding the given bytes and its specification.
    FSSpec FileWith(const std::string& name, const std::string& bytes)
    {
        WriteFileBytes(Path(name), bytes);
        return Spec(Path(name));
    }
    // Makes one read of up to want bytes from the path's current mark and hands the result code
    // out through err. With 60 bytes left and want 100 it returns 60 bytes and eofErr. The request
    // must not be negative, since it also sizes the buffer.
    static std::string ReadAll(short refNum, long want, OSErr* err)
    {
        std::string buf(size_t(want), '\0');
        long count = want;
        *err = FSRead(refNum, &count, buf.data());
        // FSRead has replaced the request with the number of bytes it delivered, so the unused
        // zeros are cut off here and a test can compare the string directly.
        buf.resize(size_t(count));
        return buf;
    }
};

TEST_F(Forks, CreateWriteReadAndPositions)
{
    FSSpec spec = Spec(Path("a.txt"));
    ASSERT_EQ(FSpCreate(&spec, kZIM2, kTEXT, smSystemScript), noErr);
    // The same call a second time finds the name taken, and the file from the first call stays
    // usable for the open below.
    EXPECT_EQ(FSpCreate(&spec, kZIM2, kTEXT, smSystemScript), dupFNErr);
    short ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    // Zero must not be a valid reference number: the full-path test further down takes a variable
    // still at zero to mean that nothing was opened.
    EXPECT_NE(ref, 0);
    long count = 11;
    EXPECT_EQ(FSWrite(ref, &count, "hello world"), noErr);
    EXPECT_EQ(count, 11);
    long value = -1;
    EXPECT_EQ(GetEOF(ref, &value), noErr);
    EXPECT_EQ(value, 11);
    // The write started at mark 0 in an empty fork, so the mark and the length both end at 11.
    EXPECT_EQ(GetFPos(ref, &value), noErr);
    EXPECT_EQ(value, 11);

    // One row is one SetFPos call on the path opened above. The rows are not independent: each
    // starts from the mark the row before it left.
    struct Move {
        short mode;
        long offset;
        OSErr want;
        long mark;   // the mark afterwards
    };
    // With 11 bytes in the fork the mark runs 6, then 6 + 2 = 8, stays 8, then 11 - 5 = 6. The two
    // refusals differ: a target before the start leaves the mark alone, one past the end still
    // moves it to 11. The last row gives a mode that is none of the four, which changes nothing.
    const Move moves[] = {
        {fsFromStart, 6, noErr, 6},
        {fsFromMark, 2, noErr, 8},
        {fsAtMark, 99, noErr, 8},        // the offset is not looked at
        {fsFromLEOF, -5, noErr, 6},
        {fsFromStart, -1, posErr, 6},    // before the start: the mark stays
        {fsFromStart, 20, eofErr, 11},   // past the end: the mark goes to the end
        {fsFromLEOF, 0, noErr, 11},
        {7, 0, paramErr, 11},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(SetFPos(ref, m.mode, m.offset), m.want) << m.mode << " " << m.offset;
        // The mark is read back after refused moves too, since the result code alone does not tell
        // whether the mark moved.
        GetFPos(ref, &value);
        EXPECT_EQ(value, m.mark) << m.mode << " " << m.offset;
    }
    SetFPos(ref, fsFromStart, 6);
    OSErr err;
    // Five bytes from mark 6 reach exactly the end at 11. A request that is met in full is noErr,
    // even when nothing is left behind it.
    EXPECT_EQ(ReadAll(ref, 5, &err), "world");
    EXPECT_EQ(err, noErr);
    // Only this next read, which finds no byte at all, reports the end.
    EXPECT_EQ(ReadAll(ref, 5, &err), "");
    EXPECT_EQ(err, eofErr);
    EXPECT_EQ(FSClose(ref), noErr);
    // Read back around the File Manager after the close, so the bytes are known to have reached
    // the file itself.
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), "hello world");
}

TEST_F(Forks, ReadingPastTheEndGivesThePartialCount)
{
    FSSpec spec = FileWith("sixty", std::string(60, 'x'));
    short ref;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    OSErr err;
    // A short read delivers what there is and reports eofErr as well, so a caller has to look at
    // the count and not drop the data on this error.
    EXPECT_EQ(ReadAll(ref, 100, &err).size(), 60u);
    EXPECT_EQ(err, eofErr);
    long mark;
    GetFPos(ref, &mark);
    EXPECT_EQ(mark, 60);
    SetFPos(ref, fsFromStart, 5);
    // An earlier eofErr does not stick to the path. After the mark is set to 5, ten bytes are read
    // as usual and the mark stands at 15.
    EXPECT_EQ(ReadAll(ref, 10, &err), std::string(10, 'x'));
    GetFPos(ref, &mark);
    EXPECT_EQ(mark, 15);
    // A negative count is refused as a bad parameter, so the one-byte buffer is enough here.
    long count = -1;
    char c;
    EXPECT_EQ(FSRead(ref, &count, &c), paramErr);
    FSClose(ref);
}

TEST_F(Forks, EachPermissionAllowsWhatItSays)
{
    // The two results expected on a path opened with the permission: first for a read, then for a
    // write. The refusals differ, permErr for reading and wrPermErr for writing.
    struct Case {
        SInt8 permission;
        OSErr read;
        OSErr write;
    };
    const Case cases[] = {
        {fsRdPerm, noErr, wrPermErr},
        {fsWrPerm, permErr, noErr},
        {fsRdWrPerm, noErr, noErr},
        {fsRdWrShPerm, noErr, noErr},
        {fsCurPerm, noErr, noErr},
        {SInt8(fsRdPerm | fsWrDenyPerm), noErr, wrPermErr},
    };
    for (const Case& c : cases) {
        // Written anew for each row, because a row that may write leaves the file one byte long
        // and the next read expects three.
        FSSpec spec = FileWith("p", "abc");
        short ref;
        ASSERT_EQ(FSpOpenDF(&spec, c.permission, &ref), noErr) << int(c.permission);
        char buf[3];
        long count = 3;
        EXPECT_EQ(FSRead(ref, &count, buf), c.read) << int(c.permission);
        // A refused read must also set the count to zero, so that a caller who looks only at the
        // count does not take the buffer for data.
        EXPECT_EQ(count, c.read == noErr ? 3 : 0);
        // The read may have moved the mark to 3, so the write is put back to the start for every
        // permission.
        SetFPos(ref, fsFromStart, 0);
        count = 3;
        EXPECT_EQ(FSWrite(ref, &count, "xyz"), c.write) << int(c.permission);
        // Changing the length needs the same right as writing. The casts give both arms of the
        // choice the type that SetEOF returns.
        EXPECT_EQ(SetEOF(ref, 1), c.write == noErr ? OSErr(noErr) : OSErr(wrPermErr));
        EXPECT_EQ(FSClose(ref), noErr);
    }
    FSSpec spec = Spec(Path("p"));
    short ref;
    // Neither value is a permission: 5 lies one past fsRdWrShPerm, and 0x41 is fsRdPerm with a bit
    // that belongs to neither deny mode.
    EXPECT_EQ(FSpOpenDF(&spec, 5, &ref), paramErr);
    EXPECT_EQ(FSpOpenDF(&spec, 0x41, &ref), paramErr);
}

TEST_F(Forks, DenyModesAndWritersKeepOtherPathsOut)
{
    FSSpec spec = FileWith("shared", "abc");
    const SInt8 readDenyWriters = fsRdPerm | fsWrDenyPerm;
    // The second open is judged while the first path is still open, and want is the answer to that
    // second open.
    struct Case {
        SInt8 first;
        SInt8 second;
        OSErr want;
    };
    // Two refusals are kept apart. A deny mode on either side gives permErr, and it works
    // backwards too: a path that wants to deny is refused when one it would shut out is open
    // already. Two writers without a deny mode give opWrErr, unless both asked for fsRdWrShPerm. A
    // plain reader may join a writer.
    const Case cases[] = {
        {readDenyWriters, fsWrPerm, permErr},
        {readDenyWriters, fsRdWrPerm, permErr},
        {readDenyWriters, fsRdWrShPerm, permErr},
        {readDenyWriters, fsRdPerm, noErr},
        {readDenyWriters, readDenyWriters, noErr},
        {fsRdWrPerm, readDenyWriters, permErr},   // a writer is open already
        {fsRdWrPerm, fsRdWrPerm, opWrErr},
        {fsWrPerm, fsRdWrShPerm, opWrErr},
        {fsRdWrShPerm, fsRdWrShPerm, noErr},
        {fsRdWrShPerm, fsWrPerm, opWrErr},
        {SInt8(fsRdPerm | fsRdDenyPerm), fsRdPerm, permErr},
        {fsRdPerm, SInt8(fsRdPerm | fsRdDenyPerm), permErr},
        {fsRdWrPerm, fsRdPerm, noErr},
    };
    for (const Case& c : cases) {
        short first = 0, second = 0;
        ASSERT_EQ(FSpOpenDF(&spec, c.first, &first), noErr);
        EXPECT_EQ(FSpOpenDF(&spec, c.second, &second), c.want) << int(c.first) << " then " << int(c.second);
        // A refused open gives no path to close. One that succeeded must go before the next row,
        // or it would count as a further reader or writer there.
        if (c.want == noErr) {
            EXPECT_EQ(FSClose(second), noErr);
        }
        EXPECT_EQ(FSClose(first), noErr);
    }
    // fsCurPerm takes what is left: read only beside a path that denies writers.
    short keeper, current;
    ASSERT_EQ(FSpOpenDF(&spec, readDenyWriters, &keeper), noErr);
    // The open itself succeeds; the lost right shows only at the write below. The file needs no
    // lock for this, the other path is enough.
    ASSERT_EQ(FSpOpenDF(&spec, fsCurPerm, &current), noErr);
    long count = 1;
    EXPECT_EQ(FSWrite(current, &count, "x"), wrPermErr);
    FSClose(current);
    FSClose(keeper);
    // The data and the resource fork are separate forks.
    short data, resource;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &data), noErr);
    // The same permission twice on the data fork gave opWrErr in the table above, so success here
    // shows that writers are counted for each fork and not for the whole file.
    EXPECT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &resource), noErr);
    FSClose(resource);
    FSClose(data);
}

TEST_F(Forks, PathsKeepTheirOwnMarksAndReferenceNumbersAreNotReusedAtOnce)
{
    FSSpec spec = FileWith("m", "0123456789");
    short a, b;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &a), noErr);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &b), noErr);
    // Only the mark of one path is moved, and the other path is read first. It must still start at
    // 0 and give "01", while the moved one gives "78".
    SetFPos(a, fsFromStart, 7);
    OSErr err;
    EXPECT_EQ(ReadAll(b, 2, &err), "01");
    EXPECT_EQ(ReadAll(a, 2, &err), "78");
    // Both paths lead to the same fork, so the count is of open paths and not of distinct forks.
    EXPECT_EQ(qm_testing::OpenForkCount(), 2);
    EXPECT_EQ(FSClose(a), noErr);
    EXPECT_EQ(FSClose(a), rfNumErr) << "closing twice";
    short c;
    // Opened directly after the close, the moment at which a table that hands out its first free
    // slot would give the old number again.
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &c), noErr);
    EXPECT_NE(c, a) << "a stale number must not reach another path";
    long count = 1;
    char byte;
    // The closed number must fail although another path to the same file is open, and the count
    // has to come back as zero, not as the 1 that was asked for.
    EXPECT_EQ(FSRead(a, &count, &byte), rfNumErr);
    EXPECT_EQ(count, 0);
    short vRefNum = 0;
    EXPECT_EQ(GetVRefNum(c, &vRefNum), noErr);
    EXPECT_EQ(vRefNum, spec.vRefNum);
    EXPECT_EQ(GetVRefNum(a, &vRefNum), rfNumErr);
    FSClose(b);
    FSClose(c);
}

TEST_F(Forks, LengthsTruncateExtendAndPullTheMarkBack)
{
    FSSpec spec = FileWith("len", "0123456789");
    short ref;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    // The mark goes to 10 first. Cutting the fork to 4 would otherwise leave it beyond the end, so
    // SetEOF has to bring it back to 4.
    SetFPos(ref, fsFromLEOF, 0);
    EXPECT_EQ(SetEOF(ref, 4), noErr);
    long value;
    GetFPos(ref, &value);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(SetEOF(ref, 6), noErr);
    // A negative length is refused and the 6 set just before must stand, as the next two lines
    // check.
    EXPECT_EQ(SetEOF(ref, -1), paramErr);
    GetEOF(ref, &value);
    EXPECT_EQ(value, 6);
    FSClose(ref);
    // Growing from 4 to 6 fills the gap with zeros, and the old bytes "45" must not come back. The
    // length is given because the literal would otherwise end at its first zero byte.
    EXPECT_EQ(ReadFileBytes(Path("len")), std::string("0123\0\0", 6));
}

TEST_F(Forks, OpeningAndDeletingRefuseWhatIsNotThere)
{
    mkdir(Path("folder").c_str(), 0755);
    short ref = 0;
    FSSpec folder = Spec(Path("folder"));
    EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &ref), notAFileErr);
    FSSpec missing = Spec(Path("missing"));
    EXPECT_EQ(FSpOpenDF(&missing, fsRdPerm, &ref), fnfErr);
    EXPECT_EQ(FSpOpenRF(&missing, fsRdPerm, &ref), fnfErr);
    EXPECT_EQ(FSpDelete(&missing), fnfErr);

    FSSpec file = FileWith("folder/inner", "x");
    // One result code covers two reasons for refusing: a folder with something in it, and below, a
    // file with an open path. Closing the path and emptying the folder, in that order, clears
    // both.
    EXPECT_EQ(FSpDelete(&folder), fBsyErr) << "a folder that is not empty";
    ASSERT_EQ(FSpOpenDF(&file, fsRdPerm, &ref), noErr);
    EXPECT_EQ(FSpDelete(&file), fBsyErr) << "a file that is open";
    FSClose(ref);
    EXPECT_EQ(FSpDelete(&file), noErr);
    EXPECT_FALSE(qm_test::Exists(Path("folder/inner")));
    EXPECT_EQ(FSpDelete(&folder), noErr);
    EXPECT_FALSE(qm_test::Exists(Path("folder")));
}

TEST_F(Forks, ALockedFileCanBeReadButNotWrittenOrDeleted)
{
    FSSpec spec = FileWith("locked", "keep");
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    short ref;
    // Asking for write access to a locked file fails at the open with permErr, for the resource
    // fork as well as the data fork. Deleting has a code of its own, fLckdErr.
    EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), permErr);
    EXPECT_EQ(FSpOpenDF(&spec, fsWrPerm, &ref), permErr);
    EXPECT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), permErr);
    EXPECT_EQ(FSpDelete(&spec), fLckdErr);
    // fsCurPerm asks for whatever is allowed, so the open passes and the lock shows up at the
    // write.
    ASSERT_EQ(FSpOpenDF(&spec, fsCurPerm, &ref), noErr);
    long count = 1;
    EXPECT_EQ(FSWrite(ref, &count, "x"), wrPermErr) << "fsCurPerm gives read only";
    FSClose(ref);
    // Zeroed first, because an ioFDirIndex of zero is what makes the call look the item up by name
    // and directory ID instead of by position.
    CInfoPBRec pb = {};
    pb.hFileInfo.ioNamePtr = spec.name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask, kioFlAttribLockedMask);
    // Once the lock is lifted, the open and the delete that failed above have to work with the
    // same specification.
    ASSERT_EQ(FSpRstFLock(&spec), noErr);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    FSClose(ref);
    EXPECT_EQ(FSpDelete(&spec), noErr);
}

TEST_F(Forks, TheResourceForkIsSeparateSharedWhileOpenAndStoredOnClose)
{
    // The test looks at the stored attribute directly, so it needs a file system that keeps them.
    SKIP_WITHOUT_ATTRIBUTES();
    FSSpec spec = FileWith("r", "data fork");
    short writer, reader;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &writer), noErr);
    long eof = -1;
    EXPECT_EQ(GetEOF(writer, &eof), noErr);
    EXPECT_EQ(eof, 0) << "a file without a resource fork has an empty one";
    // Nine bytes, given with their length since the first one is zero. They also hold a byte above
    // 127, so text handling along the way would show.
    std::string bytes("\0\0\1\0rsrc\xFF", 9);
    long count = long(bytes.size());
    EXPECT_EQ(FSWrite(writer, &count, bytes.data()), noErr);
    ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &reader), noErr);
    OSErr err;
    // The reader has a mark of its own at 0, although the writer's stands at 9. Asking for 20
    // gives all nine bytes and eofErr.
    EXPECT_EQ(ReadAll(reader, 20, &err), bytes) << "paths to one fork see the same bytes";
    EXPECT_EQ(err, eofErr);
    EXPECT_EQ(files_test::Attribute(Path("r"), "user.com.apple.ResourceFork"), "<none>") << "not stored yet";
    // Flushing the volume stores the fork while both paths stay open, so a caller need not close
    // to get the bytes on disk.
    EXPECT_EQ(FlushVol(nullptr, spec.vRefNum), noErr);
    EXPECT_EQ(files_test::Attribute(Path("r"), "user.com.apple.ResourceFork"), bytes);
    EXPECT_EQ(SetEOF(writer, 4), noErr);
    // The shortened fork is checked after both paths are closed, when four bytes must be stored
    // and the data fork must be unchanged.
    EXPECT_EQ(FSClose(writer), noErr);
    EXPECT_EQ(FSClose(reader), noErr);
    EXPECT_EQ(files_test::Attribute(Path("r"), "user.com.apple.ResourceFork"), bytes.substr(0, 4));
    EXPECT_EQ(ReadFileBytes(Path("r")), "data fork");
    // With no path left open, this one has to get its bytes from the attribute.
    ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &reader), noErr);
    EXPECT_EQ(ReadAll(reader, 4, &err), bytes.substr(0, 4));
    FSClose(reader);
    // Emptied, the fork leaves no attribute behind.
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &writer), noErr);
    SetEOF(writer, 0);
    FSClose(writer);
    EXPECT_EQ(files_test::Attribute(Path("r"), "user.com.apple.ResourceFork"), "<none>");
}

TEST_F(Forks, ReferencesOpenTheForksByName)
{
    SKIP_WITHOUT_ATTRIBUTES();
    WriteFileBytes(Path("byref"), "by reference");
    FSRef ref;
    // Starts as true so that the call has to clear it for a plain file.
    Boolean isDirectory = true;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("byref").c_str()), &ref, &isDirectory), noErr);
    EXPECT_FALSE(isDirectory);
    HFSUniStr255 dataName, resourceName;
    FSGetDataForkName(&dataName);
    FSGetResourceForkName(&resourceName);
    // An empty name stands for the data fork. The name of the resource fork is RESOURCE_FORK, 8 +
    // 1 + 4 = 13 units.
    EXPECT_EQ(dataName.length, 0);
    ASSERT_EQ(resourceName.length, 13);
    FSIORefNum data, resource;
    ASSERT_EQ(FSOpenFork(&ref, dataName.length, dataName.unicode, fsRdPerm, &data), noErr);
    OSErr err;
    // The number from FSOpenFork is read through FSRead here, so both families of calls must share
    // one set of reference numbers.
    EXPECT_EQ(Forks::ReadAll(data, 2, &err), "by");
    EXPECT_EQ(FSFlushFork(data), noErr);
    EXPECT_EQ(FSCloseFork(data), noErr);
    ASSERT_EQ(FSOpenFork(&ref, resourceName.length, resourceName.unicode, fsRdWrPerm, &resource), noErr);
    long count = 3;
    FSWrite(resource, &count, "res");
    // The path stays open across the flush, so the attribute check below cannot owe its bytes to
    // the close.
    EXPECT_EQ(FSFlushFork(resource), noErr);
    EXPECT_EQ(files_test::Attribute(Path("byref"), "user.com.apple.ResourceFork"), "res");
    EXPECT_EQ(FSCloseFork(resource), noErr);
    // A name that is neither of the two fork names is a bad parameter, not a missing file.
    const UniChar other[] = {'x'};
    EXPECT_EQ(FSOpenFork(&ref, 1, other, fsRdPerm, &data), paramErr);
}

// A caller that opens or asks about a file by its full path has the path looked up once: the
// answers must be those of the FSSpec the path gives, for every kind of item.
TEST_F(Forks, AFullPathOpensAndAnswersAsItsSpecificationDoes)
{
    SKIP_WITHOUT_ATTRIBUTES();
    WriteFileBytes(Path("plain"), "plain bytes");
    FSSpec typedSpec = Spec(Path("typed"));
    ASSERT_EQ(FSpCreate(&typedSpec, kZIM2, kTEXT, smSystemScript), noErr);
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    struct Case {
        const char* name;
        OSErr want;   // of the Finder information
    };
    // The codes tell a missing last name (fnfErr) from a missing folder on the way (dirNFErr). A
    // folder also gives fnfErr, since this call answers for files only.
    const Case cases[] = {
        {"plain", noErr}, {"typed", noErr}, {"missing", fnfErr}, {"none/missing", dirNFErr}, {"folder", fnfErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string colon = Colon(Path(c.name));
        short length = static_cast<short>(colon.size());
        FSSpec spec = {};
        OSErr specErr = FSpLocationFromFullPath(length, colon.data(), &spec);
        FInfo viaSpec = {}, viaPath = {};
        // The expected answer is worked out with the two-step route: its lookup error if there is
        // one, else the result of the call on the specification.
        OSErr wantInfo = specErr != noErr ? specErr : FSpGetFInfo(&spec, &viaSpec);
        EXPECT_EQ(wantInfo, c.want);
        EXPECT_EQ(QMGetFInfoOfFullPath(length, colon.data(), &viaPath), wantInfo);
        EXPECT_EQ(viaPath.fdType, viaSpec.fdType);
        EXPECT_EQ(viaPath.fdCreator, viaSpec.fdCreator);

        short bySpec = 0, byPath = 0;
        OSErr wantOpen = specErr != noErr ? specErr : FSpOpenDF(&spec, fsRdPerm, &bySpec);
        // Closed before the same fork is opened by path, so both opens meet the file in the same
        // state.
        if (bySpec != 0)
            FSClose(bySpec);
        ASSERT_EQ(QMOpenForkOfFullPath(length, colon.data(), false, fsRdPerm, &byPath), wantOpen);
        if (wantOpen == noErr) {
            OSErr err;
            // Only the two files get this far: "plain" gives its text and "typed", which was
            // created without data, gives nothing.
            EXPECT_EQ(Forks::ReadAll(byPath, 64, &err), c.name == std::string("plain") ? "plain bytes" : "");
            EXPECT_EQ(FSClose(byPath), noErr);
        }
    }
    FInfo typed = {};
    std::string colon = Colon(Path("typed"));
    ASSERT_EQ(QMGetFInfoOfFullPath(static_cast<short>(colon.size()), colon.data(), &typed), noErr);
    EXPECT_EQ(typed.fdType, kTEXT);
    EXPECT_EQ(typed.fdCreator, kZIM2);
    EXPECT_EQ(QMGetFInfoOfFullPath(static_cast<short>(colon.size()), colon.data(), nullptr), paramErr);

    // The resource fork opens the same way, and an open for writing keeps writers out.
    short resource = 0;
    // The third argument picks the fork: true for the resource fork, false for the data fork.
    ASSERT_EQ(QMOpenForkOfFullPath(static_cast<short>(colon.size()), colon.data(), true, fsRdWrPerm, &resource), noErr);
    long count = 3;
    EXPECT_EQ(FSWrite(resource, &count, "res"), noErr);
    EXPECT_EQ(FSClose(resource), noErr);
    EXPECT_EQ(files_test::Attribute(Path("typed"), "user.com.apple.ResourceFork"), "res");
    // A fork too large to come in one small read is measured first and read whole.
    std::string large(200, 'r');
    // Set behind the File Manager's back while no path is open, so the next open must fetch the
    // 200 bytes and not the earlier "res".
    ASSERT_EQ(setxattr(Path("typed").c_str(), "user.com.apple.ResourceFork", large.data(), large.size(), 0), 0);
    ASSERT_EQ(QMOpenForkOfFullPath(static_cast<short>(colon.size()), colon.data(), true, fsRdPerm, &resource), noErr);
    OSErr readErr;
    EXPECT_EQ(Forks::ReadAll(resource, 400, &readErr), large);
    EXPECT_EQ(FSClose(resource), noErr);
    short writer = 0, second = 0;
    ASSERT_EQ(QMOpenForkOfFullPath(static_cast<short>(colon.size()), colon.data(), false, fsRdWrPerm, &writer), noErr);
    // The refusal must match that of FSpOpenDF for two writers, so paths opened either way come
    // under the same rules.
    EXPECT_EQ(QMOpenForkOfFullPath(static_cast<short>(colon.size()), colon.data(), false, fsRdWrPerm, &second), opWrErr);
    FSClose(writer);
}

TEST_F(Forks, AFullPathCreatesDeletesAndExchangesAsItsSpecificationDoes)
{
    SKIP_WITHOUT_ATTRIBUTES();
    // A leading slash marks a path to be used as written, without the slash: "/Nowhere:new"
    // becomes "Nowhere:new". Other names are placed in the test folder and turned into colon form.
    auto colonOf = [this](const char* name) { return name[0] == '/' ? std::string(name + 1) : Colon(Path(name)); };
    // Created: what the two steps answer, and what the lookup said on the way.
    struct CreateCase {
        const char* name;   // "/..." a colon path as it stands
        OSErr want;
        OSErr lookup;
    };
    WriteFileBytes(Path("there"), "x");
    const CreateCase creates[] = {
        {"new", noErr, fnfErr},
        {"there", dupFNErr, noErr},
        {"none/new", dirNFErr, dirNFErr},
        {"/Nowhere:new", dirNFErr, nsvErr},   // the empty specification is what gets created
    };
    for (const CreateCase& c : creates) {
        SCOPED_TRACE(c.name);
        std::string colon = colonOf(c.name);
        // Starts at a value that no row expects, so a call that leaves it unset is noticed.
        OSErr lookup = 1;
        EXPECT_EQ(QMCreateFileOfFullPath(static_cast<short>(colon.size()), colon.data(), kZIM2, kTEXT, &lookup), c.want);
        EXPECT_EQ(lookup, c.lookup);
        FSSpec spec = {};
        // Looked up after the creation, so for "new" it now finds the file. That is why its result
        // is compared with the row's lookup only in the branch where nothing was created.
        OSErr specErr = FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec);
        if (c.want == noErr) {
            FInfo info = {};
            ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
            EXPECT_EQ(info.fdType, kTEXT);
        } else {
            EXPECT_EQ(specErr, c.lookup);
            // The two-step route must refuse with the same code. For the unknown volume the lookup
            // says nsvErr, yet creating from the still zeroed specification says dirNFErr.
            EXPECT_EQ(FSpCreate(&spec, kZIM2, kTEXT, smSystemScript), c.want) << "a path that gives none leaves it empty";
        }
    }

    // Deleted: a file, not one that is open, not one that is missing.
    WriteFileBytes(Path("open"), "o");
    short ref = 0;
    std::string open = Colon(Path("open"));
    ASSERT_EQ(QMOpenForkOfFullPath(static_cast<short>(open.size()), open.data(), false, fsRdPerm, &ref), noErr);
    // The open path is read only, and even that blocks the delete.
    EXPECT_EQ(QMDeleteOfFullPath(static_cast<short>(open.size()), open.data()), fBsyErr);
    FSClose(ref);
    std::string there = Colon(Path("there"));
    EXPECT_EQ(QMDeleteOfFullPath(static_cast<short>(there.size()), there.data()), noErr);
    EXPECT_EQ(access(Path("there").c_str(), F_OK), -1);
    // Deleting the same path again has to report a missing file, so success above was not just a
    // kind answer.
    EXPECT_EQ(QMDeleteOfFullPath(static_cast<short>(there.size()), there.data()), fnfErr);

    // Exchanged: the contents swap; a missing file or a folder is refused.
    WriteFileBytes(Path("a"), "first");
    WriteFileBytes(Path("b"), "second");
    ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
    std::string a = Colon(Path("a")), b = Colon(Path("b")), dir = Colon(Path("dir")), gone = Colon(Path("gone"));
    auto exchange = [](const std::string& x, const std::string& y) {
        return QMExchangeFilesOfFullPaths(static_cast<short>(x.size()), x.data(), static_cast<short>(y.size()), y.data());
    };
    EXPECT_EQ(exchange(a, b), noErr);
    EXPECT_EQ(ReadFileBytes(Path("a")), "second");
    EXPECT_EQ(ReadFileBytes(Path("b")), "first");
    // Both refusals come after a successful swap, with the missing file as the second argument and
    // the folder as the first.
    EXPECT_EQ(exchange(a, gone), fnfErr);
    EXPECT_EQ(exchange(dir, a), notAFileErr);
}

}  // namespace
