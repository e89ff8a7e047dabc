// Opening only regular files: the call every reader of outside files goes through, and the
// stand-in's readers (image sources, PDF documents, XML documents, property lists, resource
// files, forks, movies, nibs, bundle information) meeting a FIFO where a file should be.
#include "files_test_support.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <functional>

#include <CoreFoundation/CFBundleInfo.h>
#include <CoreFoundation/CFURLFileRefs.h>
#include <CoreGraphics/CGPDFDocument.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSXMLDocument.h>
#include <HIToolbox/IBCarbonRuntime.h>
#include <HIToolbox/testing_classic.h>
#include <ImageIO/CGImageSource.h>
#include <QuickTime/Movies.h>

#include "fifo_guard.h"

namespace {

using files_test::FilesTest;
using qm_test::FifoGuard;
using qm_test::MakeFolders;
using qm_test::WriteFileBytes;

// Adds nothing to FilesTest. It gives these tests a suite name of their own and still inherits the
// base fixture's setup.
class RegularFileOpen : public FilesTest {};

TEST_F(RegularFileOpen, OpensRegularFilesOnlyWhateverStandsAtThePath)
{
    WriteFileBytes(Path("plain"), "bytes");
    ASSERT_EQ(symlink(Path("plain").c_str(), Path("link").c_str()), 0);
    MakeFolders(Path("folder"));
    // One guard serves the four cases that reach the pipe, directly or through the link. Whether
    // it fired is therefore asked after the loop, not inside it.
    FifoGuard pipe(Path("pipe"));
    ASSERT_TRUE(pipe.Made());
    ASSERT_EQ(symlink(Path("pipe").c_str(), Path("link-to-pipe").c_str()), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string sockPath = Path("sock");
    // The comparison is strict because the copy below leaves out the terminating zero. The zeroed
    // address supplies it, which needs at least one spare byte.
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    memcpy(address.sun_path, sockPath.c_str(), sockPath.size());
    // bind() is what puts the socket's entry in the folder. No listen() is needed, since the entry
    // just has to be there when the open is tried.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // A wantErrno of 0 means the open must succeed. Any other value means it must return -1 with
    // exactly that errno.
    const struct {
        const char* name;
        int flags;
        int wantErrno;
    } cases[] = {
        {"plain", O_RDONLY, 0},
        {"plain", O_RDWR, 0},
        {"link", O_RDONLY, 0},                 // a link to a regular file is followed
        {"link", O_RDONLY | O_NOFOLLOW, ELOOP},  // unless the caller forbids it
        {"folder", O_RDONLY, EISDIR},
        {"pipe", O_RDONLY, ENXIO},
        {"pipe", O_RDWR, ENXIO},
        {"pipe", O_WRONLY, ENXIO},
        {"link-to-pipe", O_RDONLY, ENXIO},
        {"sock", O_RDONLY, ENXIO},
        {"missing", O_RDONLY, ENOENT},
    };
    for (const auto& c : cases) {
        // Cleared on each pass so that an errno left by the case before cannot pass for this
        // one's.
        errno = 0;
        int fd = QMOpenRegularFile(Path(c.name).c_str(), c.flags);
        if (c.wantErrno == 0) {
            EXPECT_GE(fd, 0) << c.name << ": " << strerror(errno);
        } else {
            EXPECT_EQ(fd, -1) << c.name;
            EXPECT_EQ(errno, c.wantErrno) << c.name << ": " << strerror(errno);
        }
        // Tested apart from the expectation above, so a descriptor that was wrongly handed out is
        // closed too.
        if (fd >= 0)
            close(fd);
    }
    close(sock);
    EXPECT_FALSE(pipe.Fired()) << "an open waited on the FIFO";

    // A device is no file either; /dev/null opens without waiting, so no guard is needed.
    errno = 0;
    EXPECT_EQ(QMOpenRegularFile("/dev/null", O_RDONLY), -1);
    EXPECT_EQ(errno, ENXIO);
    // The predicate takes an errno, not a path. ENXIO and EISDIR are what the opens above gave for
    // things that are not regular files, while ENOENT and EACCES say nothing about the kind of
    // file.
    EXPECT_TRUE(QMIsNotRegularFileError(ENXIO));
    EXPECT_TRUE(QMIsNotRegularFileError(EISDIR));
    EXPECT_FALSE(QMIsNotRegularFileError(ENOENT));
    EXPECT_FALSE(QMIsNotRegularFileError(EACCES));
}

TEST_F(RegularFileOpen, TheDescriptorBlocksAndClosesOnExecUnlessAskedOtherwise)
{
    WriteFileBytes(Path("plain"), "bytes");
    int fd = QMOpenRegularFile(Path("plain").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // O_NONBLOCK is a status flag, read with F_GETFL. Close-on-exec is a descriptor flag and needs
    // F_GETFD, hence two different queries.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor must block again";
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char buffer[8] = {};
    // Eight bytes are asked for and "bytes" has five, so a count of 5 shows that the whole file
    // was read from its start.
    EXPECT_EQ(read(fd, buffer, sizeof buffer), 5);
    close(fd);

    // The same flag must survive when the caller passes it. Clearing it without looking at the
    // request would pass the check above and fail here.
    fd = QMOpenRegularFile(Path("plain").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the caller asked for a descriptor that does not block";
    close(fd);
}

TEST_F(RegularFileOpen, OpensRelativeToAFolderAndAsAStream)
{
    MakeFolders(Path("dir"));
    WriteFileBytes(Path("dir/plain"), "text");
    int dir = open(Path("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // The name is resolved against dir, so dir has to stay open until both relative opens are
    // done.
    int fd = QMOpenRegularFileAt(dir, "plain", O_RDONLY);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        close(fd);
    FifoGuard pipe(Path("dir/pipe"));
    ASSERT_TRUE(pipe.Made());
    EXPECT_EQ(QMOpenRegularFileAt(dir, "pipe", O_RDONLY), -1);
    EXPECT_EQ(errno, ENXIO);
    close(dir);

    FILE* stream = QMOpenRegularFileToRead(Path("dir/plain").c_str());
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    // With an item size of 1, fread counts bytes: 4 of the 8 asked for. The zeroed buffer ends the
    // text for the string comparison that follows.
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, stream), 4u);
    EXPECT_STREQ(buffer, "text");
    fclose(stream);
    // The stream variant reports a refusal as null and must leave errno as the open set it, so
    // errno is checked straight after each call.
    EXPECT_EQ(QMOpenRegularFileToRead(Path("dir/pipe").c_str()), nullptr);
    EXPECT_EQ(errno, ENXIO);
    EXPECT_EQ(QMOpenRegularFileToRead(Path("dir").c_str()), nullptr);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(pipe.Fired()) << "an open waited on the FIFO";
}

// Returns a URL the caller owns and must release. The path is always marked as not being a folder,
// even for the bundle folder used further down.
CFURLRef FileURL(const std::string& posix)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, posix.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    return url;
}

// Each reader is handed a FIFO named like the file it reads, and must refuse it at once.
TEST_F(RegularFileOpen, EveryReaderRefusesAFifoWithoutWaiting)
{
    // Each entry pairs a file name with a function that tries one reader and returns true when
    // that reader refused. A source, document or nib that is unexpectedly returned is still
    // released, so a failure does not also leak.
    const struct {
        const char* name;  // the FIFO's name under the test's folder
        std::function<bool(const std::string& path)> refused;
    } readers[] = {
        {"picture.png",
         [](const std::string& path) {
             CFURLRef url = FileURL(path);
             CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
             CFRelease(url);
             // CFRelease must not be given null, so the release is guarded. CGPDFDocumentRelease
             // accepts null and needs no such guard in the next entry.
             if (source != nullptr)
                 CFRelease(source);
             return source == nullptr;
         }},
        {"page.pdf",
         [](const std::string& path) {
             CFURLRef url = FileURL(path);
             CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
             CFRelease(url);
             CGPDFDocumentRelease(document);
             return document == nullptr;
         }},
        {"data.xml",
         [](const std::string& path) {
             CFURLRef url = FileURL(path);
             NSXMLDocument* document = NSXMLDocument::alloc()->initWithContentsOfURL(url, 0, nullptr);
             CFRelease(url);
             if (document != nullptr)
                 document->release();
             return document == nullptr;
         }},
        {"prefs.plist",
         [](const std::string& path) {
             CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
             // The dictionary comes from a convenience constructor and is not owned here, so it is
             // not released.
             CFDictionaryRef dict = NSDictionary::dictionaryWithContentsOfFile(text);
             CFRelease(text);
             return dict == nullptr;
         }},
        {"res.rsrc", [](const std::string& path) { return QMOpenResFileAtPath(path.c_str(), fsRdPerm) == -1; }},
        {"fork.txt",
         [](const std::string& path) {
             short refNum = 0;
             FSSpec spec = Spec(path);
             // The expected code differs by reader: notAFileErr here, but fnfErr from the movie
             // and nib calls below.
             return FSpOpenDF(&spec, fsRdPerm, &refNum) == notAFileErr;
         }},
        {"clip.mov",
         [](const std::string& path) {
             short refNum = 0;
             FSSpec spec = Spec(path);
             return OpenMovieFile(&spec, &refNum, fsRdPerm) == fnfErr;
         }},
        {"Menus.nib",
         [](const std::string& path) {
             // The nib is looked up by folder and bare name, so the file name is cut off the path
             // and "Menus" is passed without its extension.
             qm_testing::SetNibFolder(path.substr(0, path.rfind('/')));
             IBNibRef nib = nullptr;
             OSStatus err = CreateNibReference(CFSTR("Menus"), &nib);
             // The folder setting outlives this call, so it is emptied before the function returns
             // and does not point later lookups at this test's folder.
             qm_testing::SetNibFolder("");
             if (nib != nullptr)
                 DisposeNibReference(nib);
             return err == fnfErr;
         }},
    };
    for (const auto& reader : readers) {
        // The guard lives for one pass, so a wait is charged to the reader that caused it.
        FifoGuard fifo(Path(reader.name));
        ASSERT_TRUE(fifo.Made()) << reader.name;
        EXPECT_TRUE(reader.refused(fifo.Path())) << reader.name;
        EXPECT_FALSE(fifo.Fired()) << reader.name << ": the reader waited on the FIFO";
    }
}

TEST_F(RegularFileOpen, ABundleWhoseInfoPlistIsAFifoHasNoDictionary)
{
    MakeFolders(Path("Stuck.app/Contents"));
    // The FIFO stands where the property list belongs, so the call has to get past a real folder
    // structure before it meets it.
    FifoGuard fifo(Path("Stuck.app/Contents/Info.plist"));
    ASSERT_TRUE(fifo.Made());
    CFURLRef url = FileURL(Path("Stuck.app"));
    CFDictionaryRef info = CFBundleCopyInfoDictionaryInDirectory(url);
    CFRelease(url);
    EXPECT_EQ(info, nullptr);
    if (info != nullptr)
        CFRelease(info);
    EXPECT_FALSE(fifo.Fired());
}

}  // namespace
