// test_log_appender.cpp — the process log's appender: the configuration file with every section
// and key, the log file byte for byte (header, start-up lines, columns and their cuts, tags,
// level markers, escapes, indentation), level and source filters, the numbered fallback files,
// and the value dumps with the preferences' database logins kept out of them.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "logging_test_support.h"

using namespace log_test;

namespace {

// A log line put together from its columns by the header's rules (process right-aligned to
// 18, file to 43), with the fixed time.
std::string Line(const std::string& level, const std::string& process, const std::string& file,
                 const std::string& line, const std::string& tag, const std::string& method, const std::string& text)
{
    // A line has eight columns parted by seven tabs and ends in a carriage return. The tests add
    // that "\r" to what Lines() gives them before they compare.
    return level + "\t" + kFixedTimeText + "\t" + Pad(process, 18) + "\t" + Pad(file, 43) + "\t" + line + "\t" +
           tag + "\t" + method + "\t" + text + "\r";
}

}  // namespace

// --- Configuration ------------------------------------------------------------------------------

TEST_F(LoggingTest, ConfigurationSetsEverySectionAndKey)
{
    COS_ZIMMainLogging& appender = Configure(
        "[OUTPUT]\r"
        "FILE=:TEMP:all.log\r"
        "ACTIVE=YES\r"
        "CLEARLOG=NO\r"
        "TABSIZE=4\r"
        "MODUS=INFO\r"
        "DEBUGMODUS=DEBUG\r"
        "[FLAGS]\r"
        "DUMP_CB_LLARRAY=YES\r"
        "DUMP_CB_LLARRAY_AS_TEXT=YES\r"
        "DUMP_COS_HANDLE=YES\r"
        "[SOURCETYPE]\r"
        "DEFAULT=YES\rFILEIO=YES\rNETWORKIO=YES\rDATABASE=YES\rCINT=YES\rPLATFORMGUI=YES\rUNIVERSALGUI=YES\r"
        "USERTYPE0=YES\rUSERTYPE1=YES\rUSERTYPE2=YES\rUSERTYPE3=YES\rUSERTYPE4=YES\rUSERTYPE5=YES\r"
        "USERTYPE6=YES\rUSERTYPE7=YES\rUSERTYPE8=YES\rUSERTYPE9=YES\r");

    EXPECT_EQ(appender.LogActive(), 1);
    EXPECT_TRUE(Exists(Temp() + "/all.log"));
    EXPECT_EQ(appender.GetTabSize(), 4);
    // 0x4 comes from MODUS=INFO, 0x40 from DEBUGMODUS=DEBUG and the three highest bits below
    // 0x80000000 from the dump keys. 0x80000000 itself is present in the modes read from a
    // configuration and missing when ReadFlags is called with 0.
    EXPECT_EQ(static_cast<unsigned long>(appender.GetMode()), 0x80000000ul | 0x4 | 0x40 | 0x10000000 | 0x20000000 |
                                                                   0x40000000);
    // The seven named sources fill 0x2 to 0x80, together 0xfe. The ten user types fill 0x400000 to
    // 0x80000000, together 0xffc00000.
    EXPECT_EQ(static_cast<unsigned long>(appender.GetSourceTypeMask()), 0xffc000feul);
}

struct SourceKeyCase {
    const char* key;
    unsigned long bit;
};
// The user types do not follow their numbers: USERTYPE1 has the highest bit, 2 to 9 go down from
// there to 0x800000, and USERTYPE0 comes last at 0x400000. A bit therefore cannot be worked out by
// shifting by the number.
const SourceKeyCase kSourceKeys[] = {
    {"DEFAULT", 0x2},         {"FILEIO", 0x4},          {"NETWORKIO", 0x8},         {"DATABASE", 0x10},
    {"CINT", 0x20},           {"PLATFORMGUI", 0x40},    {"UNIVERSALGUI", 0x80},     {"USERTYPE0", 0x400000},
    {"USERTYPE1", 0x80000000}, {"USERTYPE2", 0x40000000}, {"USERTYPE3", 0x20000000}, {"USERTYPE4", 0x10000000},
    {"USERTYPE5", 0x8000000}, {"USERTYPE6", 0x4000000}, {"USERTYPE7", 0x2000000},   {"USERTYPE8", 0x1000000},
    {"USERTYPE9", 0x800000},
};

TEST_F(LoggingTest, EachSourceTypeKeySetsItsOwnBit)
{
    for (const auto& c : kSourceKeys) {
        COS_ZIMMainLogging& appender = Configure(std::string("[SOURCETYPE]\n") + c.key + "=YES\n");
        // The whole mask is compared, not just the one bit, so this also shows that the keys left
        // out stay off.
        EXPECT_EQ(static_cast<unsigned long>(appender.GetSourceTypeMask()), c.bit) << c.key;
    }
}

struct ModusCase {
    const char* modus;
    const char* debugModus;
    unsigned long levelBits;
};
// MODUS uses the bits 0x2, 0x4 and 0x8, and DEBUGMODUS the same three shifted left by three, 0x10,
// 0x20 and 0x40. "info" with "debug" gives 0x4 | 0x40. A word that is not known, or an empty
// value, counts as ERROR for its key.
const ModusCase kModus[] = {
    {"ERROR", "ERROR", 0x2 | 0x10}, {"INFO", "INFO", 0x4 | 0x20}, {"DEBUG", "DEBUG", 0x8 | 0x40},
    {"verbose", "loud", 0x2 | 0x10}, {"info", "debug", 0x4 | 0x40}, {"", "", 0x2 | 0x10},
};

TEST_F(LoggingTest, ModusKeysSetOneLevelEach)
{
    for (const auto& c : kModus) {
        COS_ZIMMainLogging& appender =
            Configure(std::string("[OUTPUT]\nMODUS=") + c.modus + "\nDEBUGMODUS=" + c.debugModus + "\n");
        EXPECT_EQ(static_cast<unsigned long>(appender.GetMode()), 0x80000000ul | c.levelBits) << c.modus;
    }
}

// Whatever is not a single digit from 1 to 9 leaves the default of 2. "12" is not read as 1, and a
// number too large for a long does not wrap into the range.
TEST_F(LoggingTest, TabSizeIsTakenOnlyFromOneToNine)
{
    const struct {
        const char* value;
        long want;
    } cases[] = {{"0", 2}, {"12", 2}, {"9", 9}, {"1", 1}, {"x", 2}, {"", 2}, {"-3", 2}, {"99999999999999999999", 2}};
    for (const auto& c : cases) {
        COS_ZIMMainLogging& appender = Configure(std::string("[OUTPUT]\nTABSIZE=") + c.value + "\n");
        EXPECT_EQ(appender.GetTabSize(), c.want) << c.value;
    }
}

TEST_F(LoggingTest, KeysAndValuesAreReadWhateverTheirCase)
{
    COS_ZIMMainLogging& appender = Configure("[output]\nactive=yes\nmodus=debug\n[sourceType]\nDefault=Yes\n");
    EXPECT_EQ(appender.LogActive(), 1);
    EXPECT_EQ(static_cast<unsigned long>(appender.GetMode()) & 0x8, 0x8ul);
    EXPECT_EQ(appender.GetSourceTypeMask(), 0x2);
}

TEST_F(LoggingTest, LineEndsAndCommentsOfTheConfiguration)
{
    // The forms are: carriage returns, line feeds with no end after the last line, both together,
    // and comments that stand on their own line or follow a value, with blanks around the key.
    const char* configs[] = {
        "[OUTPUT]\rACTIVE=YES\rMODUS=DEBUG\r",
        "[OUTPUT]\nACTIVE=YES\nMODUS=DEBUG",
        "[OUTPUT]\r\nACTIVE=YES\r\nMODUS=DEBUG\r\n",
        "// the process log\n[OUTPUT]\n  ACTIVE=YES   // switched on\nMODUS=DEBUG\t// everything\n",
    };
    for (const char* config : configs) {
        COS_ZIMMainLogging& appender = Configure(config);
        EXPECT_EQ(appender.LogActive(), 1) << config;
        // 0xe covers the three level bits of MODUS. The result must be exactly 0x8, so the default
        // 0x2 has to be gone and not merely joined by the new level.
        EXPECT_EQ(static_cast<unsigned long>(appender.GetMode()) & 0xe, 0x8ul) << config;
    }
}

TEST_F(LoggingTest, BooleanKeysCountOnlyAWholeYes)
{
    // The value must be YES as a whole: neither a longer word, a shortened one nor a second word
    // behind it switches the key on.
    const char* values[] = {"NO", "YESS", "Y", "1", "TRUE", " YES X"};
    for (const char* value : values) {
        COS_ZIMMainLogging& appender = Configure(std::string("[OUTPUT]\nACTIVE=") + value + "\n");
        EXPECT_EQ(appender.LogActive(), 0) << value;
    }
}

TEST_F(LoggingTest, WithoutTheReadBitEveryKeyKeepsItsDefault)
{
    WriteConfig("[OUTPUT]\nACTIVE=YES\nMODUS=DEBUG\n[SOURCETYPE]\nDEFAULT=YES\n");
    COS_ZIMMainLogging& appender = MakeAppender(false);
    // The file on disk would switch logging on, so the defaults checked below prove that it was
    // not used. Skipping it is not an error.
    EXPECT_EQ(appender.ReadFlags(0), 0);
    EXPECT_EQ(appender.LogActive(), 0);
    // The default is the ERROR level for both keys.
    EXPECT_EQ(appender.GetMode(), 0x2 | 0x10);
    EXPECT_EQ(appender.GetSourceTypeMask(), 0);
    EXPECT_EQ(appender.GetTabSize(), 2);
    EXPECT_EQ(std::string(appender.GetPath()), Colon(Temp()) + ":LOGGING.csv");
}

TEST_F(LoggingTest, AMissingConfigurationIsReportedAndLogsNothing)
{
    COS_ZIMMainLogging& appender = MakeAppender(false);
    // No configuration was written before this call. The error is reported here only; the Append
    // below still returns 0, so code that logs need not care whether the log is on.
    EXPECT_EQ(appender.ReadFlags(static_cast<long>(kZIMLogMode_ReadConfiguration)), fnfErr);
    EXPECT_EQ(appender.LogActive(), 0);
    EXPECT_EQ(appender.Append(0x408, T("p"), 2, T("f"), 1, T("m"), T("t")), 0);
    EXPECT_FALSE(Exists(LogPath()));
}

// The configuration is upper-cased to read its keys, but the log file's path keeps its case:
// on this platform MY.LOG would be another file than the one configured.
TEST_F(LoggingTest, TheLogFilePathKeepsItsCase)
{
    // The key itself is in lower case and must still be found, while the value behind it has to
    // keep its letters.
    COS_ZIMMainLogging& appender = Configure("[OUTPUT]\nfile=:TEMP:my.log\nactive=yes\n");
    EXPECT_EQ(appender.LogActive(), 1);
    EXPECT_TRUE(Exists(Temp() + "/my.log"));
    EXPECT_FALSE(Exists(Temp() + "/MY.LOG"));

    // An empty FILE value does not give an empty path; the log goes to the default file.
    COS_ZIMMainLogging& empty = Configure("[OUTPUT]\nFILE=\nACTIVE=YES\n");
    EXPECT_EQ(empty.LogActive(), 1);
    EXPECT_TRUE(Exists(LogPath()));
}

// --- The log file ---------------------------------------------------------------------------------

TEST_F(LoggingTest, OpeningWritesHeaderIntroAndStartupLinesByteForByte)
{
    Configure("[OUTPUT]\nACTIVE=YES\nMODUS=ERROR\n");
    std::string log = ReadFileBytes(LogPath());

    const std::string intro = std::string("\tTue Nov 14 22:13:20 2023\t         Quillmoor\t") + std::string(43, ' ') +
                              "\t....0\t??\t\t\r";
    // Four empty lines come before the header, which sets a new start apart from older lines in a
    // log that is appended to.
    const std::string header = "\r\r\r\rLEVEL\tTIME\tPROCESS\tFILE\tLINE\tINFOTAG\tMETHODE/FUNCTION\tINFOTEXT\r";
    ASSERT_GE(log.size(), header.size() + 2 * intro.size());
    EXPECT_EQ(log.substr(0, header.size() + 2 * intro.size()), header + intro + intro);

    std::vector<std::string> lines = Lines(log.substr(header.size() + 2 * intro.size()));
    // Four lines about the machine and five about versions. Their order is fixed, and the two
    // loops below depend on it.
    ASSERT_EQ(lines.size(), 9u);
    const char* patterns[] = {
        "MacOSX Version \\[[0-9a-f]+\\]", "MachineType Version \\[[0-9a-f]+\\]", "Memory \\[[0-9]+ MB\\]",
        "MaxFiles \\[[0-9]+\\]",
    };
    for (size_t i = 0; i < 4; ++i) {
        LogLine c = Columns(lines[i]);
        EXPECT_TRUE(std::regex_match(c.text, std::regex(patterns[i]))) << c.text;
        // The values differ from machine to machine, so the expected line is built from the text
        // just found. That leaves the other columns to be compared exactly.
        EXPECT_EQ(lines[i] + "\r", Line("", "Quillmoor", "", "....0", "??", "", c.text));
    }
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // The product is formed in 64 bits before the shift by 20 turns bytes into megabytes.
    // 4,194,304 pages of 4,096 bytes give 16,384 MB.
    EXPECT_EQ(Columns(lines[2]).text,
              "Memory [" + std::to_string((static_cast<unsigned long long>(pages) * pageSize) >> 20) + " MB]");
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The hard limit is what gets logged, except where it is unlimited; then the soft limit takes
    // its place.
    unsigned long files = limit.rlim_max == RLIM_INFINITY ? limit.rlim_cur : limit.rlim_max;
    EXPECT_EQ(Columns(lines[3]).text, "MaxFiles [" + std::to_string(files) + "]");

    const char* source[] = {"Compile Version [RELEASE]", "ProductNo [29022902]", "Application/Framework Type [8]",
                            "ZIM Header [30000]", "Interface [1004]"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(lines[4 + i] + "\r", Line("", "Quillmoor", "", "....0", "??", "", source[i]));
}

TEST_F(LoggingTest, WithoutAHostTheHostVersionLinesAreLeftOut)
{
    // Must be set before Configure, since opening the log already writes the start-up lines. The
    // three lines behind ProductNo then disappear, which makes ProductNo the last one.
    mOwner.mHasHost = false;
    Configure("[OUTPUT]\nACTIVE=YES\n");
    std::vector<std::string> lines = Lines(ReadFileBytes(LogPath()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Columns(lines.back()).text, "ProductNo [29022902]");
}

TEST_F(LoggingTest, ALineHasItsColumnsInTheHeadersOrder)
{
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    // The flags join 0x2000, which gives the tag "-------", and 0x8, which gives the marker "-!-".
    // "UFile.cpp" has 9 letters, so 34 blanks fill its column to 43, and 42 is filled with dots to
    // five places.
    EXPECT_EQ(appender.Append(0x2008, T("Quillmoor"), 2, T("UFile.cpp"), 42, T("CFile::Open"), T("disk full")), 0);
    std::vector<std::string> lines = LinesAfterStartup();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\r", "-!-\tTue Nov 14 22:13:20 2023\t         Quillmoor\t" + std::string(34, ' ') +
                                   "UFile.cpp\t...42\t-------\tCFile::Open\tdisk full\r");
}

struct ColumnCase {
    const char* process;
    std::string file;
    long line;
    std::string wantProcess;
    std::string wantFile;
    const char* wantLine;
};
// A cut process name keeps its last 15 characters behind the dots, 18 in all: of the 20 letters A
// to T, F to T remain. A file name keeps its last 40, so 40 characters stay whole and 41 are
// already cut. A line number keeps its last five digits, 123456 becoming 23456.
const ColumnCase kColumns[] = {
    {"Quillmoor", "a.cpp", 42, "Quillmoor", "a.cpp", "...42"},
    {"ABCDEFGHIJKLMNOPQRST", "a.cpp", 0, "...FGHIJKLMNOPQRST", "a.cpp", "....0"},
    {"ABCDEFGHIJKLMNO", "a.cpp", 123456, "ABCDEFGHIJKLMNO", "a.cpp", "23456"},
    {"Unknown ProcessName", std::string(40, 'f'), 99999, "...own ProcessName", std::string(40, 'f'),
     "99999"},
    {"", "x" + std::string(40, 'g'), 7, "", "..." + std::string(40, 'g'), "....7"},
    {"p", "", -5, "p", "", "...-5"},
};

TEST_F(LoggingTest, LongColumnsKeepTheirEndBehindThreeDots)
{
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    for (const auto& c : kColumns)
        appender.Append(0x2, T(c.process), 2, T(c.file.c_str()), c.line, T("m"), T("t"));
    std::vector<std::string> lines = LinesAfterStartup();
    // Checked before the loop, which pairs lines and cases by their index.
    ASSERT_EQ(lines.size(), std::size(kColumns));
    for (size_t i = 0; i < lines.size(); ++i) {
        const ColumnCase& c = kColumns[i];
        EXPECT_EQ(lines[i] + "\r", Line("", c.wantProcess, c.wantFile, c.wantLine, "??", "m", "t")) << c.process;
    }
}

TEST_F(LoggingTest, TagsLevelMarkersAndEscapes)
{
    // Where several tag bits are set, the lowest one decides: 0x9802 holds 0x800, 0x1000 and
    // 0x8000 and gives the tag of 0x800. Level markers behave alike: 0x18 shows the marker of 0x8,
    // while 0xa and 0x14 show none because 0x2 and 0x4 lie lower.
    const struct {
        long flags;
        const char* level;
        const char* tag;
    } cases[] = {
        {0x802, "", ">>>>>>"},   {0x1002, "", "<<<<<<"},  {0x2002, "", "-------"}, {0x4002, "", "?:?:?:"},
        {0x8002, "", "->->->"},  {0x9802, "", ">>>>>>"},  {0x6002, "", "-------"}, {0x402, "", "??"},
        {0x8, "-!-", "??"},      {0x10, "<!!>", "??"},    {0x18, "-!-", "??"},     {0xa, "", "??"},
        {0x14, "", "??"},        {0x8008, "-!-", "->->->"},
    };
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    // The text holds the three characters that would break the table, a tab between columns and
    // the two line ends. The method column is not compared, because the entry flags among the
    // cases indent it.
    for (const auto& c : cases)
        appender.Append(c.flags, T("p"), 2, T("f"), 1, T(""), T("tab\there\nline\rend"));
    std::vector<std::string> lines = LinesAfterStartup();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        LogLine c = Columns(lines[i]);
        EXPECT_EQ(c.level, cases[i].level) << std::hex << cases[i].flags;
        EXPECT_EQ(c.tag, cases[i].tag) << std::hex << cases[i].flags;
        // Each control character becomes a backslash and a letter, so one call stays one line of
        // eight columns.
        EXPECT_EQ(c.text, "tab\\there\\nline\\rend");
    }
}

// An entry line is written at the current depth and then deepens it; an exit line steps back
// first. Entry and exit of the same method therefore stand in the same column, with two blanks for
// each level: "Inner" at 2 and "work" at 4.
TEST_F(LoggingTest, EntryAndExitLinesFrameAnIndentedBlock)
{
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    appender.Append(0x802, T("p"), 2, T("f"), 1, T("Outer"), T(""));
    appender.Append(0x802, T("p"), 2, T("f"), 2, T("Inner"), T(""));
    appender.Append(0x2, T("p"), 2, T("f"), 3, T("work"), T("x"));
    appender.Append(0x1002, T("p"), 2, T("f"), 4, T("Inner"), T(""));
    appender.Append(0x1002, T("p"), 2, T("f"), 5, T("Outer"), T(""));
    appender.Append(0x1002, T("p"), 2, T("f"), 6, T("Unbalanced"), T(""));  // nothing left to take away
    std::vector<std::string> methods;
    for (const std::string& line : LinesAfterStartup())
        methods.push_back(Columns(line).method);
    EXPECT_EQ(methods, (std::vector<std::string>{"Outer", "  Inner", "    work", "  Inner", "Outer", "Unbalanced"}));
}

TEST_F(LoggingTest, LevelAndSourceTypeDecideWhichLinesAreWritten)
{
    // Flag 0x2 needs the INFO level and 0x4 needs DEBUG, and both also need a source type that is
    // in the mask. Flags 0x8, 0x10 and 0x402 are written even at ERROR and for the source 0x100,
    // which no key switches on. The last two cases give the bit of USERTYPE1 once as a positive
    // and once as a negative long; both must match.
    const struct {
        const char* modus;
        long flags;
        long sourceType;
        bool written;
    } cases[] = {
        {"ERROR", 0x2, 2, false},   {"ERROR", 0x8, 2, true},    {"ERROR", 0x8, 0x100, true},
        {"ERROR", 0x10, 0x100, true}, {"ERROR", 0x402, 0x100, true}, {"INFO", 0x2, 2, true},
        {"INFO", 0x4, 2, false},    {"INFO", 0x2, 0x100, false}, {"INFO", 0x8, 0x100, true},
        {"DEBUG", 0x4, 2, true},    {"DEBUG", 0x4, 0x100, false}, {"DEBUG", 0x4, 0x80000000, true},
        {"DEBUG", 0x4, -2147483647L - 1, true},
    };
    for (const auto& c : cases) {
        // Clearing the log at each opening keeps the lines of earlier cases out of the count.
        COS_ZIMMainLogging& appender = Configure(std::string("[OUTPUT]\nACTIVE=YES\nCLEARLOG=YES\nMODUS=") + c.modus +
                                                 "\n[SOURCETYPE]\nDEFAULT=YES\nUSERTYPE1=YES\n");
        EXPECT_EQ(appender.Append(c.flags, T("p"), c.sourceType, T("f"), 1, T("m"), T("probe")), 0);
        std::vector<std::string> lines = LinesAfterStartup();
        EXPECT_EQ(lines.size(), c.written ? 1u : 0u) << c.modus << " flags " << std::hex << c.flags << " source "
                                                     << c.sourceType;
    }
}

TEST_F(LoggingTest, ClearLogEmptiesTheFileWhileOtherwiseLinesAreAppended)
{
    Configure("[OUTPUT]\nACTIVE=YES\n");
    // The size of one start-up block. Time and process name are fixed, so each opening writes
    // equally many bytes and the sizes can be compared as multiples: appending gives two blocks,
    // clearing brings it back to one.
    size_t once = ReadFileBytes(LogPath()).size();
    Configure("[OUTPUT]\nACTIVE=YES\n");
    EXPECT_EQ(ReadFileBytes(LogPath()).size(), 2 * once);
    Configure("[OUTPUT]\nACTIVE=YES\nCLEARLOG=YES\n");
    EXPECT_EQ(ReadFileBytes(LogPath()).size(), once);
}

TEST_F(LoggingTest, CloseEndsTheLogAndLaterLinesAreNotWritten)
{
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    EXPECT_EQ(appender.Close(), 0);
    EXPECT_EQ(appender.LogActive(), 0);
    size_t size = ReadFileBytes(LogPath()).size();
    // These flags pass at the ERROR level and for sources outside the mask, so a missing line can
    // only be due to the closing.
    EXPECT_EQ(appender.Append(0x408, T("p"), 2, T("f"), 1, T("m"), T("t")), 0);
    EXPECT_EQ(appender.WriteEndInfo(), 0);
    EXPECT_EQ(ReadFileBytes(LogPath()).size(), size);
    // Closing a log that is already closed is not an error.
    EXPECT_EQ(appender.Close(), 0);
}

TEST_F(LoggingTest, WriteEndInfoWritesOneEmptyIntroLine)
{
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    appender.WriteEndInfo();
    std::vector<std::string> lines = LinesAfterStartup();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\r", Line("", "Quillmoor", "", "....0", "??", "", ""));
}

TEST_F(LoggingTest, ATextThatLooksLikeAFormatIsWrittenAsItStands)
{
    COS_ZIMMainLogging& appender = Configure(kDebugConfig);
    // Each text column gets something that would be replaced or read as an argument if it were
    // ever used as a format, "%LF%TIME" included. The columns must come out unchanged apart from
    // their padding.
    appender.Append(0x2, T("%s%n"), 2, T("%x%x"), 1, T("%LF%TIME"), T("100% %s %n %ld"));
    LogLine c = Columns(LinesAfterStartup().at(0));
    EXPECT_EQ(c.process, Pad("%s%n", 18));
    EXPECT_EQ(c.file, Pad("%x%x", 43));
    EXPECT_EQ(c.method, "%LF%TIME");
    EXPECT_EQ(c.text, "100% %s %n %ld");
}

// --- Numbered alternatives ------------------------------------------------------------------------

TEST_F(LoggingTest, ALogFileInUseIsReplacedByTheNextNumberedFile)
{
    WriteFileBytes(LogPath(), "");
    // Keeps the log file open for reading and writing while the appender starts, so the appender's
    // own attempt at that name fails and it goes on to ".0".
    CFile holder(T((Colon(Temp()) + ":LOGGING.csv").c_str()));
    ASSERT_EQ(holder.Open(kZIMPerm_ReadWrite), 0);

    COS_ZIMMainLogging& appender = Configure("[OUTPUT]\nACTIVE=YES\n");
    EXPECT_EQ(appender.LogActive(), 1);
    EXPECT_EQ(std::string(appender.GetPath()), Colon(Temp()) + ":LOGGING.csv.0");
    EXPECT_NE(ReadFileBytes(LogPath() + ".0").find("LEVEL\tTIME"), std::string::npos);
    // The file in use must stay as it was; the start-up lines belong in the numbered file alone.
    EXPECT_EQ(ReadFileBytes(LogPath()), "");
    holder.Close();
}

// A log that cannot be opened is tried under 10,000 names in all: the path itself, then .0 up
// to .9998. A folder standing at a name makes that attempt fail at once, so the whole run
// stays cheap.
TEST_F(LoggingTest, NumberedAlternativesRunFromThePathToNumber9998)
{
    // -1 stands for the path without a number, so a single loop can cover all the names in the
    // order in which they are tried.
    auto Numbered = [this](long i) { return LogPath() + (i < 0 ? "" : "." + std::to_string(i)); };
    // Blocks the path itself and .0 to .9997, 9,999 names together, which leaves .9998 as the last
    // one that can still be opened.
    for (long i = -1; i < 9998; ++i)
        ASSERT_EQ(mkdir(Numbered(i).c_str(), 0755), 0) << Numbered(i);
    {
        COS_ZIMMainLogging& appender = Configure("[OUTPUT]\nACTIVE=YES\n");
        EXPECT_EQ(appender.LogActive(), 1);
        EXPECT_EQ(std::string(appender.GetPath()), Colon(LogPath()) + ".9998");
        EXPECT_NE(ReadFileBytes(Numbered(9998)).find("LEVEL\tTIME"), std::string::npos);
        // The log is closed here because its file is removed next and a folder is put in its
        // place.
        EXPECT_EQ(appender.Close(), 0);
    }

    // With the last name taken as well the log stays off, and no further name is tried.
    ASSERT_EQ(unlink(Numbered(9998).c_str()), 0);
    ASSERT_EQ(mkdir(Numbered(9998).c_str(), 0755), 0);
    COS_ZIMMainLogging& appender = Configure("[OUTPUT]\nACTIVE=YES\n");
    EXPECT_EQ(appender.LogActive(), 0);
    EXPECT_FALSE(Exists(Numbered(9999)));
    EXPECT_EQ(std::string(appender.GetPath()), Colon(LogPath())) << "a later opening starts from the path again";
}

TEST_F(LoggingTest, AFolderThatCannotHoldTheLogLeavesItOff)
{
    COS_ZIMMainLogging& appender = Configure("[OUTPUT]\nFILE=:TEMP:missing:x.log\nACTIVE=YES\n");
    // The numbered names lie in the same missing folder, so none of them can help. The folder is
    // not created either.
    EXPECT_EQ(appender.LogActive(), 0);
    EXPECT_FALSE(Exists(Temp() + "/missing"));
}

// --- Value dumps ---------------------------------------------------------------------------------

TEST_F(LoggingTest, HandleDumpsGoToNumberedFilesWithALine)
{
    COS_ZIMMainLogging& appender = Configure(std::string(kDebugConfig) + "[FLAGS]\nDUMP_COS_HANDLE=YES\n");
    // The length is passed because the bytes contain a zero; read as a C string they would end
    // after two.
    CTmpHandle bytes(T("\x01\x02\0\x03"), 4);
    // Ten dumps take the counter up to 10, the first value whose hexadecimal form differs from the
    // decimal one.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(appender.DumpValue(2, T("p"), kZIMLogDump_Handle, &bytes), 0);
    EXPECT_EQ(ReadFileBytes(Temp() + "/LOG_VALUE_1.bin"), std::string("\x01\x02\0\x03", 4));
    EXPECT_TRUE(Exists(Temp() + "/LOG_VALUE_a.bin"));  // the counter in hexadecimal

    std::vector<std::string> lines = LinesAfterStartup();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0] + "\r", Line("", "Quillmoor", "", "....0", "-------", "",
                                    "COS_Handle dump to file: [:TEMP:LOG_VALUE_1.bin]"));

    // The object is a handle passed under the container kind, so the switch must be checked before
    // it is read as a container. None of these three calls fails, writes a file or uses up a
    // number, which is why "b" must not exist.
    EXPECT_EQ(appender.DumpValue(2, T("p"), kZIMLogDump_Container, &bytes), 0);  // not switched on
    EXPECT_EQ(appender.DumpValue(2, T("p"), 7, &bytes), 0);
    EXPECT_EQ(appender.DumpValue(0x100, T("p"), kZIMLogDump_Handle, &bytes), 0);  // source type not in the mask
    EXPECT_FALSE(Exists(Temp() + "/LOG_VALUE_b.bin"));
}

TEST_F(LoggingTest, ContainerDumpsInStreamAndTextForm)
{
    COS_ZIMMainLogging& appender =
        Configure(std::string(kDebugConfig) + "[FLAGS]\nDUMP_CB_LLARRAY=YES\nDUMP_CB_LLARRAY_AS_TEXT=YES\n");
    CB_LLArray container;
    container.AddInt32(5, 42);
    container.InsCString(6, T("six"));
    // One call writes both forms, and each file takes its own number: 1 for the stream and 2 for
    // the text.
    appender.DumpValue(2, T("p"), kZIMLogDump_Container, &container);

    CB_LLArray back;
    ASSERT_EQ(back.ReadFromFile(T((Colon(Temp()) + ":LOG_VALUE_1.bin").c_str())), 0);
    // Reading the stream form back and comparing it with the source shows that the dump is
    // complete, not merely present.
    EXPECT_EQ(back.Compare(&container), 0);
    std::vector<std::string> lines = LinesAfterStartup();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Columns(lines[0]).text, "CB_LLArray dump to file: [:TEMP:LOG_VALUE_1.bin]");
    EXPECT_EQ(Columns(lines[1]).text, "CB_LLArray dump to file: [:TEMP:LOG_VALUE_2.txt]");
}

// The preferences hold the database logins in sub-array -4. A dump of the preferences (or of
// any container that holds them) is written as a copy without that sub-array; a dump of the
// logins themselves, or of anything inside them, is not written at all.
class LoginDumpTest : public LoggingTest {
protected:
    // Builds mOuter with the preferences at 2, which hold -1, -4 with the logins, and -5. The
    // preferences are thus both a container of their own and part of a larger one, the two ways in
    // which the logins could reach a dump.
    void SetUp() override
    {
        LoggingTest::SetUp();
        mOuter.AddInt32(1, 11);
        mPrefs = mOuter.InsArray(2, 0);
        mPrefs->InsArray(-1, 0)->AddInt32(7, 70);
        mLogins = mPrefs->InsArray(-4, 0);
        mLogin = mLogins->InsArray(1, 0);
        mLogin->InsCString(1, T("dbadmin"));
        mLogin->InsCString(2, T("s3cret-password"));
        // An item numbered -4 one level further down, which is a plain number and not the logins.
        mPrefs->InsArray(-5, 0)->AddInt32(-4, 1);
        // Tells the owner which container is the preferences. A container that is not known to it
        // in this way may use -4 for anything, as the last check of the test shows.
        mOwner.mPreferences = mPrefs;
    }

    // mDumps follows the appender's own counter, so this is only for dumps that do write a file;
    // calls expected to be refused go to DumpValue directly. The number is decimal here and
    // hexadecimal in the file name, so the two agree only up to 9, and only while the text form is
    // off.
    std::string Dump(CB_LLArray* container)
    {
        mAppender->DumpValue(2, T("p"), kZIMLogDump_Container, container);
        return ReadFileBytes(Temp() + "/LOG_VALUE_" + std::to_string(++mDumps) + ".bin");
    }

    CB_LLArray mOuter;
    // These three point into mOuter, which holds the arrays, so they are not deleted and must not
    // be used after it is gone.
    CB_LLArray* mPrefs = nullptr;
    CB_LLArray* mLogins = nullptr;
    CB_LLArray* mLogin = nullptr;
    int mDumps = 0;
};

TEST_F(LoginDumpTest, DumpsNeverCarryTheDatabaseLogins)
{
    Configure(std::string(kDebugConfig) + "[FLAGS]\nDUMP_CB_LLARRAY=YES\n");

    std::string prefs = Dump(mPrefs);
    // An empty result would pass both searches below without proving anything.
    ASSERT_FALSE(prefs.empty());
    EXPECT_EQ(prefs.find("s3cret-password"), std::string::npos);
    EXPECT_EQ(prefs.find("dbadmin"), std::string::npos);
    CB_LLArray back;
    ASSERT_EQ(back.ReadFromFile(T((Colon(Temp()) + ":LOG_VALUE_1.bin").c_str())), 0);
    EXPECT_EQ(back.GetItem(-4), nullptr);
    // The neighbours on either side of the removed sub-array must still be there, so that the
    // filter takes out the logins and nothing else.
    ASSERT_NE(back.GetAsArray(-1), nullptr);
    EXPECT_EQ(back.GetAsArray(-1)->GetValue<long>(7, 0), 70);
    ASSERT_NE(back.GetAsArray(-5), nullptr);

    std::string outer = Dump(&mOuter);  // the preferences one level down
    ASSERT_FALSE(outer.empty());
    EXPECT_EQ(outer.find("s3cret-password"), std::string::npos);

    // The containers themselves keep the logins.
    EXPECT_EQ(mPrefs->GetAsArray(-4), mLogins);
    EXPECT_STREQ(mLogin->GetAsChar(2), "s3cret-password");

    // Refusing is not an error for the caller. It covers the array of logins as well as a single
    // login inside it, and neither call takes a number, so the next dump gets 3.
    EXPECT_EQ(mAppender->DumpValue(2, T("p"), kZIMLogDump_Container, mLogins), 0);
    EXPECT_EQ(mAppender->DumpValue(2, T("p"), kZIMLogDump_Container, mLogin), 0);
    EXPECT_FALSE(Exists(Temp() + "/LOG_VALUE_3.bin"));

    CB_LLArray other;
    other.InsArray(-4, 0)->InsCString(1, T("not a login"));
    EXPECT_NE(Dump(&other).find("not a login"), std::string::npos);  // only the preferences' logins are withheld
}
