// test_fifo_readers.cpp — the layout host's readers of outside files (documents, libraries,
// placed pictures and text files, image facts) meeting a FIFO where a file should be: each
// refuses it at once instead of waiting for a writer.
#include <sys/stat.h>

#include <functional>

#include "fifo_guard.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLibraries.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;
using qm_test::FifoGuard;

class FifoReaders : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mDir.Make("lhfifo", qm_test::TestTempBase()));
    }
    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
    qm_test::TempFolder mDir;
};

TEST_F(FifoReaders, ADocumentThatIsAFifoIsNotARegularFile)
{
    FifoGuard fifo(Path("stuck.lhd"));
    ASSERT_TRUE(fifo.Made());
    lh::Database db;
    std::string error;
    EXPECT_EQ(lh::ReadDocumentFile(fifo.Path(), db, &error), lh::kFailure);
    EXPECT_EQ(error, fifo.Path() + " is not a regular file");
    EXPECT_EQ(lh::Application::Get().OpenDocument(fifo.Path(), &error), nullptr);
    EXPECT_FALSE(fifo.Fired()) << "the document reader waited on the FIFO";
}

TEST_F(FifoReaders, LibrariesPicturesAndTextFilesRefuseAFifo)
{
    lh::Database* doc = lh::Application::Get().NewDocument("fifo");
    lh::UID layer = lh::Application::Get().ViewOf(doc)->ActiveSpreadLayer();
    const struct {
        const char* name;
        std::function<bool(const std::string& path)> refused;
    } readers[] = {
        {"shelf.lhl",
         [](const std::string& path) {
             std::string error;
             return lh::OpenLibraryFile(path, &error) == nullptr && !lh::IsLibraryFile(path);
         }},
        {"photo.png",
         [](const std::string& path) {
             std::vector<uint8_t> bytes;
             return !lh::ReadFileBytes(path, 1 << 20, bytes) && !lh::ProbeImageFile(path).known;
         }},
        {"notes.txt",  // neither a picture nor a text: nothing is placed
         [&](const std::string& path) {
             return lh::PlaceFileInFrame(*doc, path, layer, {10, 20, 110, 120}) == lh::kInvalidUID;
         }},
        {"words.txt",  // a text file the plug-in read and handed over, a FIFO by the time it is placed
         [&](const std::string& path) {
             const std::string read = Path("read.txt");
             qm_test::WriteFileBytes(read, "words");
             struct stat status;
             if (stat(read.c_str(), &status) != 0)
                 return false;
             const std::vector<uint8_t> bytes = {'w', 'o', 'r', 'd', 's'};
             lh::HandedFileBytes hand(path, status, bytes);
             return lh::PlaceFileInFrame(*doc, path, layer, {10, 20, 110, 120}) == lh::kInvalidUID;
         }},
    };
    for (const auto& reader : readers) {
        FifoGuard fifo(Path(reader.name));
        ASSERT_TRUE(fifo.Made()) << reader.name;
        EXPECT_TRUE(reader.refused(fifo.Path())) << reader.name;
        EXPECT_FALSE(fifo.Fired()) << reader.name << ": the reader waited on the FIFO";
    }
}

}  // namespace
