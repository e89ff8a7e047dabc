// The file-access service (identifier 35): creating a file, opening either fork with each
// permission, reading and writing at the mark, the tail of a file and partial writes with
// their real counts, sizes, and no fork left open by Release.
#include "file_services_test_support.h"

#include <signal.h>
#include <sys/resource.h>

#include "IOS_FileAccess.h"
#include "IOS_FileSystem.h"
#include "foundation/UInPtr.h"
#include "platform/ZIM_FileServiceObjects.h"

namespace {

using qm_test::Exists;
using fs_test::FileServicesTest;
using fs_test::ReadBytes;
using fs_test::Wide;
using qm_test::WriteFileBytes;

// Each test binds file-access objects to paths in the test folder and works on real forks: create,
// open, read or write at the mark, close, then compare the bytes on disk. Counts are passed by
// reference, asked for on the way in and really moved on the way out, so the tests check them
// beside the error code. A fork has to be opened before its mark, size or bytes mean anything.
class FileAccess : public FileServicesTest {
protected:
    // A file-access object bound to the path (through a file-system object it clones).
    IOS_FileAccess* On(const std::string& path)
    {
        IOS_FileSystem* fs = ZIM_NewFileSystemObject();
        Wide text(path);
        fs->Initialize(text.get(), nullptr, nullptr);
        IOS_FileAccess* access = ZIM_NewFileAccessObject();
        EXPECT_EQ(access->Initalize(fs), 0);
        fs->Release();   // the access object keeps its own clone
        return access;
    }
    // Reads up to want bytes at the mark. count comes back as the number really read and the
    // buffer is cut to it, so a short read shows in the length of the result and the reason in
    // err.
    static std::string Read(IOS_FileAccess* access, unsigned long want, short* err)
    {
        std::string buf(want, '\0');
        unsigned long count = want;
        *err = access->ReadBytes(buf.data(), count);
        buf.resize(count);
        return buf;
    }
};

TEST_F(FileAccess, CreateWriteAndReadAtTheMark)
{
    InPtr<IOS_FileAccess> access(On(Path("new.txt")));
    ASSERT_EQ(access->CreateFile(), 0);
    // The file exists by now, and a second create reports that instead of emptying it.
    EXPECT_EQ(access->CreateFile(), dupFNErr);
    ASSERT_EQ(access->OpenFork(IOS_FileAccess::kFileAccessDataFork, IOS_FileAccess::kFileAccessReadWrite), 0);
    std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned long count = bytes.size();
    ASSERT_EQ(access->WriteBytes(bytes.data(), count), 0);
    EXPECT_EQ(count, bytes.size());
    EXPECT_EQ(access->GetFPos(), bytes.size());
    EXPECT_EQ(access->GetSize(), bytes.size());

    ASSERT_EQ(access->SetFPos(5), 0);
    short err;
    // Reading 10 bytes from mark 5 leaves the mark at 15, which is where the next read begins, at
    // "f".
    EXPECT_EQ(Read(access.operator->(), 10, &err), "56789abcde");
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Read(access.operator->(), 10, &err), "fghijklmno") << "the next read goes on from the mark";

    // The file is cut from 36 bytes to 8 while the mark stands at 25, beyond the new end.
    ASSERT_EQ(access->SetSize(8), 0);
    EXPECT_EQ(access->GetSize(), 8u);
    EXPECT_EQ(access->GetFPos(), 8u) << "the mark follows the shorter end";
    EXPECT_EQ(access->FlushCache(), 0);
    EXPECT_EQ(access->Close(), 0);
    EXPECT_EQ(ReadBytes(Path("new.txt")), "01234567");

    // Binding to a path in a folder that does not exist succeeds; the error comes only from the
    // create.
    InPtr<IOS_FileAccess> nowhere(On(Path("no/such/folder/f")));
    EXPECT_EQ(nowhere->CreateFile(), fnfErr);
}

TEST_F(FileAccess, TheTailOfAFileIsReadWithItsRealCount)
{
    WriteFileBytes(Path("sixty"), std::string(60, 'x'));
    InPtr<IOS_FileAccess> access(On(Path("sixty")));
    ASSERT_EQ(access->OpenFork(1, IOS_FileAccess::kFileAccessRead), 0);
    short err;
    // A short read gives both data and eofErr, so a caller that drops the buffer on an error would
    // lose the last 60 bytes.
    EXPECT_EQ(Read(access.operator->(), 100, &err).size(), 60u) << "the 60 bytes that were there";
    EXPECT_EQ(err, eofErr);
    EXPECT_EQ(access->GetFPos(), 60u) << "the mark at the end";
    EXPECT_EQ(Read(access.operator->(), 10, &err).size(), 0u);
    EXPECT_EQ(err, eofErr);
    access->Close();
}

TEST_F(FileAccess, APartialWriteReportsWhatReachedTheFile)
{
    WriteFileBytes(Path("f"), "");
    InPtr<IOS_FileAccess> access(On(Path("f")));
    ASSERT_EQ(access->OpenFork(1, IOS_FileAccess::kFileAccessWrite), 0);
    // A file-size limit makes the system stop the write part way.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so that the
    // write returns an error instead.
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit changes; with the hard limit untouched, the saved value can be set again
    // without privileges.
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string bytes(100, 'w');
    unsigned long count = bytes.size();
    short err = access->WriteBytes(bytes.data(), count);
    // The limit and handler go back before any check, since they hold for the whole process and
    // would affect other writes too.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(err, dskFulErr);
    EXPECT_EQ(count, 40u) << "not the 100 asked for";
    EXPECT_EQ(access->GetFPos(), 40u);
    access->Close();
    EXPECT_EQ(ReadBytes(Path("f")).size(), 40u);
}

TEST_F(FileAccess, PermissionsAndForks)
{
    WriteFileBytes(Path("f"), "data");
    InPtr<IOS_FileAccess> reader(On(Path("f")));
    InPtr<IOS_FileAccess> writer(On(Path("f")));
    ASSERT_EQ(reader->OpenFork(1, IOS_FileAccess::kFileAccessSharedRead), 0);
    // The reader's open fork blocks a writer in another object, and once the reader closes, the
    // same open succeeds.
    EXPECT_EQ(writer->OpenFork(1, IOS_FileAccess::kFileAccessWrite), permErr) << "other writers are kept out";
    short err;
    EXPECT_EQ(Read(reader.operator->(), 4, &err), "data");
    unsigned long count = 1;
    // The write is refused because of how the fork was opened, and count drops from 1 to 0.
    EXPECT_EQ(reader->WriteBytes(const_cast<char*>("x"), count), wrPermErr);
    EXPECT_EQ(count, 0u);
    reader->Close();
    ASSERT_EQ(writer->OpenFork(1, IOS_FileAccess::kFileAccessWrite), 0);
    writer->Close();

    // The resource fork: empty at first, written and read back.
    ASSERT_EQ(writer->OpenFork(0, IOS_FileAccess::kFileAccessReadWrite), 0);
    EXPECT_EQ(writer->GetSize(), 0u);
    count = 4;
    ASSERT_EQ(writer->WriteBytes(const_cast<char*>("rsrc"), count), 0);
    writer->Close();
    ASSERT_EQ(reader->OpenFork(0, IOS_FileAccess::kFileAccessRead), 0);
    EXPECT_EQ(Read(reader.operator->(), 10, &err), "rsrc");
    reader->Close();
    EXPECT_EQ(ReadBytes(Path("f")), "data") << "the data fork is untouched";

    // The default permission opens for reading and writing.
    ASSERT_EQ(reader->OpenFork(1, static_cast<IOS_FileAccess::TFileAccessPermType>(9)), 0);
    count = 1;
    EXPECT_EQ(reader->WriteBytes(const_cast<char*>("D"), count), 0);
    reader->Close();
    EXPECT_EQ(ReadBytes(Path("f")), "Data");

    InPtr<IOS_FileAccess> missing(On(Path("missing")));
    EXPECT_EQ(missing->OpenFork(1, IOS_FileAccess::kFileAccessRead), fnfErr);
}

TEST_F(FileAccess, AForkNeverOpenedAnswersAsABadReference)
{
    WriteFileBytes(Path("f"), "data");
    InPtr<IOS_FileAccess> access(On(Path("f")));
    // These two getters have no error code, so an unopened fork looks like an empty one; reading
    // or closing it gives rfNumErr.
    EXPECT_EQ(access->GetFPos(), 0u);
    EXPECT_EQ(access->GetSize(), 0u);
    short err;
    EXPECT_EQ(Read(access.operator->(), 4, &err), "");
    EXPECT_EQ(err, rfNumErr);
    EXPECT_EQ(access->Close(), rfNumErr);
    IOS_FileAccess* unbound = ZIM_NewFileAccessObject();
    EXPECT_EQ(unbound->Initalize(nullptr), fnfErr);
    // An object without a location stays usable enough to report fnfErr on open and to be
    // released.
    EXPECT_EQ(unbound->OpenFork(1, IOS_FileAccess::kFileAccessRead), fnfErr);
    unbound->Release();
}

TEST_F(FileAccess, ReleaseClosesAForkLeftOpen)
{
    WriteFileBytes(Path("f"), "data");
    IOS_FileAccess* access = On(Path("f"));
    ASSERT_EQ(access->OpenFork(1, IOS_FileAccess::kFileAccessReadWrite), 0);
    // Opening again closes the fork this object held first.
    ASSERT_EQ(access->OpenFork(1, IOS_FileAccess::kFileAccessRead), 0);
    // One open fork after two opens shows that the second open closed the first.
    EXPECT_EQ(qm_testing::OpenForkCount(), 1);
    access->Release();
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
}

}  // namespace
