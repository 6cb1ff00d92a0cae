// PackageArchive on packages made by Python's zipfile and Info-ZIP zip, and on broken ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestFiles.h"
#include "FileHandler.h"
#include "PackageArchive.h"
#include "SetupExceptions.h"
#include "unzip.h"

using namespace actiontest;

namespace {

// GetTimeZoneInformation reports Bias as the minutes added to local time to give UTC, so -330 puts
// local time five and a half hours ahead of UTC; every expected file time below is built from a
// local time and depends on this zone.
TEST(PackageArchive, TestsRunInAZoneEastOfUtc)
{
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    ASSERT_EQ(zone.Bias, -330) << "TZ must be Asia/Kolkata for the local-time checks";
}

// One entry to extract: the package in the test data, the entry's name inside it, the reference
// file under src that the output must match byte for byte, and the entry's stored local time.
struct EntryCase {
    const char* package;
    const char* entry;
    const char* source;
    int year, month, day, hour, minute, second; // local time of the entry
};

TEST(PackageArchive, ExtractsStoredDeflatedAndEmptyEntriesWithTheirLocalTime)
{
    // Entries from both packages, including empty and nested ones; the nested bin/tool.dll is
    // compared with bin_tool.dll because the reference folder is flat. Every expected second is
    // even, since a ZIP entry's DOS time stores seconds in steps of two.
    const EntryCase cases[] = {
        {"python.zip", "readme.txt", "readme.txt", 2001, 2, 3, 4, 5, 6},
        {"python.zip", "Stored.bin", "Stored.bin", 2010, 6, 7, 8, 9, 10},
        {"python.zip", "empty.txt", "empty.txt", 2005, 5, 5, 5, 5, 6},
        {"python.zip", "big.txt", "big.txt", 2007, 1, 2, 3, 4, 6},
        {"python.zip", "bin/tool.dll", "bin_tool.dll", 2002, 2, 2, 2, 2, 2},
        {"infozip.zip", "zreadme.txt", "zreadme.txt", 2006, 7, 8, 9, 10, 12},
        {"infozip.zip", "zdata.bin", "zdata.bin", 2008, 12, 31, 23, 59, 58},
        {"infozip.zip", "zempty.txt", "zempty.txt", 1999, 1, 1, 0, 0, 0},
        {"infozip.zip", "zbig.txt", "zbig.txt", 2011, 11, 11, 11, 11, 12},
    };
    std::string folder = freshFolder("extract");
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::string(c.package) + " " + c.entry);
        // A new archive for each case, so no current entry or status carries over from the one
        // before.
        PackageArchive archive;
        ASSERT_TRUE(archive.open(dataPath(c.package)));
        std::string target = folder + "\\" + c.source;
        // A fixed point later than every entry's stored time, so an access time after it cannot
        // have come from the entry.
        std::uint64_t before = utcTime(2020, 1, 1, 0, 0, 0);
        ASSERT_TRUE(archive.extractTo(c.entry, target));
        EXPECT_EQ(archive.status(), 0);
        EXPECT_EQ(readFile(target), readFile(dataPath("src\\" + std::string(c.source))));
        FileTimes times = fileTimes(target);
        std::uint64_t local = utcTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // The entry's time is local; subtracting the zone offset gives the UTC value the file
        // system keeps, and both write and creation time must carry it.
        EXPECT_EQ(times.write, local - zoneOffset);
        EXPECT_EQ(times.creation, local - zoneOffset);
        // The last access is the file's own, from the writing, not the entry's.
        EXPECT_GT(times.access, before);
        // The target must be an ordinary file that can be written, not a folder or a read-only
        // file.
        DWORD attributes = GetFileAttributesA(target.c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY), 0u);
    }
}

TEST(PackageArchive, LocateFoldsOnlyAsciiLettersAndRefusesLongNames)
{
    PackageArchive archive;
    ASSERT_TRUE(archive.open(dataPath("python.zip")));
    // Each name paired with whether locate must find it in python.zip; status() must be zero
    // exactly when it does. A backslash does not match the stored slash.
    struct {
        std::string name;
        bool found;
    } cases[] = {
        {"MixedCase.Txt", true},        {"mixedcase.txt", true},
        {"MIXEDCASE.TXT", true},        {"README.TXT", true},
        {"BIN/TOOL.DLL", true},         {"bin\\tool.dll", false},
        {"caf\xc3\xa9.txt", true},      {"CAF\xc3\xa9.TXT", true},
        {"caf\xc3\x89.txt", false}, // e-acute against E-acute: bytes outside a-z compare exactly
        {std::string(255, 'n'), true},  {std::string(255, 'N'), true},
        {std::string(256, 'm'), false}, // stored under exactly this name, still never found
        {"readme.tx", false},           {"", false},
    };
    for (const auto& c : cases) {
        // The name is cut to 40 bytes in the message because of the long cases.
        EXPECT_EQ(archive.locate(c.name), c.found) << c.name.substr(0, 40);
        EXPECT_EQ(archive.status() == 0, c.found);
    }
}

// Every entry's name as the library reads it for a lookup: at most 256 bytes, up to a zero.
std::vector<std::string> storedNames(unzFile archive)
{
    std::vector<std::string> names;
    for (int result = unzGoToFirstFile(archive); result == UNZ_OK; result = unzGoToNextFile(archive)) {
        // The buffer is zeroed and one byte longer than the 256 passed, so a name that fills the
        // limit still ends in a zero, and a longer name comes back cut to 256 bytes.
        char name[257] = {};
        unzGetCurrentFileInfo(archive, nullptr, name, 256, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    // The walk ends with no entry current; going back to the first one leaves the reader on a
    // known entry before the lookups start.
    unzGoToFirstFile(archive);
    return names;
}

// What the library's current entry holds, or "(failed)".
std::string currentEntry(unzFile archive)
{
    // A failed open, a read error (a negative read) and a checksum mismatch reported at close all
    // give the same marker, so the comparison treats them alike.
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return "(failed)";
    std::string data;
    char buffer[256];
    int read;
    while ((read = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<std::size_t>(read));
    // A read of 0 means the loop stopped at the entry's end, not on an error.
    return unzCloseCurrentFile(archive) == UNZ_OK && read == 0 ? data : "(failed)";
}

// Folds only a to z; every other byte, including those of 128 and above, stays as it is.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The same lookups, one after the other, through PackageArchive and through unzLocateFile on
// a reader of its own: the same status, and the same entry current afterwards (each entry
// holds its own number), also after a lookup that failed.
TEST(PackageArchive, LocateAnswersAsTheLibrarysOwnLookup)
{
    std::string target = freshFolder("locate") + "\\current";
    for (const char* package : {"names.zip", "badrecord.zip"}) {
        SCOPED_TRACE(package);
        unzFile library = unzOpen(dataPath(package).c_str());
        ASSERT_NE(library, nullptr);
        PackageArchive archive;
        ASSERT_TRUE(archive.open(dataPath(package)));
        // Fixed probes at the edges: empty, exactly 255 and 256 bytes, longer than the name
        // buffer, an embedded zero that unzLocateFile sees only up to the zero, non-ASCII bytes in
        // either case, and the characters next to the letters in ASCII, which must not fold.
        std::vector<std::string> queries = {"file1.txt",
                                            "FILE0.TXT",
                                            "absent.txt",
                                            "",
                                            std::string(255, 'n'),
                                            std::string(256, 'm'),
                                            std::string(300, 'o'),
                                            std::string("abc\0def", 7),
                                            "ABC",
                                            "CAF\xc3\xa9.txt",
                                            "latin\xc9.txt",
                                            "LATIN\xe9.txt",
                                            "QQQQQQQQQQ",
                                            "@[`{ AZ az",
                                            "`{@[ az AZ",
                                            "file4.txt"};
        // For each stored name: exact, upper-case, lower-case, one byte longer and one byte
        // shorter, so that hits and near misses are both probed.
        for (const std::string& name : storedNames(library))
            for (const std::string& query :
                 {name, upper(name), lower(name), name + "x", name.substr(name.empty() ? 0 : 1)})
                queries.push_back(query);
        std::size_t found = 0;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            SCOPED_TRACE("lookup " + std::to_string(i) + ": " + queries[i].substr(0, 24));
            // A case sensitivity of 0 asks the library for its platform default comparison.
            int expected = unzLocateFile(library, queries[i].c_str(), 0);
            found += archive.locate(queries[i]) ? 1 : 0;
            EXPECT_EQ(archive.status(), expected);
            // Both sides turn any failure into "(failed)", so two readers with no readable current
            // entry also count as agreeing.
            EXPECT_EQ(archive.extractCurrent(target) ? readFile(target) : "(failed)", currentEntry(library));
        }
        // Found must be at least two and short of every query, so the list holds both hits and
        // misses and the agreement is not trivial.
        EXPECT_GT(found, 1u);
        EXPECT_LT(found, queries.size());
        unzClose(library);
    }
}

TEST(PackageArchive, ReadOnlyTargetIsReplacedAndLosesOnlyThatAttribute)
{
    std::string folder = freshFolder("readonly");
    std::string target = folder + "\\readme.txt";
    ASSERT_TRUE(writeFile(target, "old"));
    // Hidden is set together with read-only to show that extraction clears only the read-only bit.
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    PackageArchive archive;
    ASSERT_TRUE(archive.open(dataPath("python.zip")));
    ASSERT_TRUE(archive.extractTo("readme.txt", target));
    EXPECT_EQ(readFile(target), readFile(dataPath("src\\readme.txt")));
    DWORD attributes = GetFileAttributesA(target.c_str());
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(PackageArchive, WrongChecksumFailsAlthoughTheFileIsWritten)
{
    std::string folder = freshFolder("crc");
    PackageArchive archive;
    ASSERT_TRUE(archive.open(dataPath("python.zip")));
    std::string target = folder + "\\bad-crc.txt";
    EXPECT_FALSE(archive.extractTo("bad-crc.txt", target));
    EXPECT_EQ(archive.status(), UNZ_CRCERROR);
    // The written bytes equal the reference, so the mismatch lies in the stored checksum and not
    // in the data.
    EXPECT_EQ(readFile(target), readFile(dataPath("src\\bad-crc.txt")));
}

TEST(PackageArchive, DamagedEntryMissingEntryAndUnwritableOutputFail)
{
    std::string folder = freshFolder("damaged");
    PackageArchive damaged;
    ASSERT_TRUE(damaged.open(dataPath("damaged.zip")));
    EXPECT_FALSE(damaged.extractTo("big.txt", folder + "\\big.txt"));
    // Any negative library status is accepted for the damaged entry.
    EXPECT_LT(damaged.status(), 0);

    PackageArchive archive;
    ASSERT_TRUE(archive.open(dataPath("python.zip")));
    EXPECT_FALSE(archive.extractTo("absent.txt", folder + "\\absent.txt"));
    // A missing entry reports the library's end-of-list code and creates no file.
    EXPECT_EQ(archive.status(), UNZ_END_OF_LIST_OF_FILE);
    EXPECT_FALSE(exists(folder + "\\absent.txt"));
    EXPECT_FALSE(archive.extractTo("readme.txt", folder + "\\no-such-folder\\readme.txt"));
    // An output file that cannot be created gives -1, the same status as a failed open.
    EXPECT_EQ(archive.status(), -1);
    // The archive stays usable after failures.
    EXPECT_TRUE(archive.extractTo("readme.txt", folder + "\\readme.txt"));
}

TEST(PackageArchive, BrokenOrMissingArchivesDoNotOpen)
{
    for (const char* name : {"truncated.zip", "notzip.zip", "missing.zip"}) {
        PackageArchive archive;
        EXPECT_FALSE(archive.open(dataPath(name))) << name;
        EXPECT_EQ(archive.status(), -1);
        EXPECT_FALSE(archive.isOpen());
        // With no archive in hand, locate fails as well.
        EXPECT_FALSE(archive.locate("readme.txt"));
    }
    // Opening again closes the archive in hand first.
    PackageArchive archive;
    ASSERT_TRUE(archive.open(dataPath("python.zip")));
    ASSERT_TRUE(archive.open(dataPath("infozip.zip")));
    // readme.txt exists only in python.zip, so this miss shows that the second open replaced the
    // first.
    EXPECT_FALSE(archive.locate("readme.txt"));
    EXPECT_TRUE(archive.locate("zreadme.txt"));
}

TEST(PackageArchive, ExtractToTempLeavesNothingBehindOnFailure)
{
    PackageArchive archive;
    ASSERT_TRUE(archive.open(dataPath("python.zip")));
    // Whereas extractTo keeps a file written despite a bad checksum, extractToTemp must leave no
    // file behind for a missing entry or a checksum error.
    std::vector<std::string> before = temporaryFiles();
    EXPECT_FALSE(archive.extractToTemp("absent.txt"));
    EXPECT_FALSE(archive.extractToTemp("bad-crc.txt"));
    EXPECT_EQ(temporaryFiles(), before);

    std::optional<std::string> temp = archive.extractToTemp("Stored.bin");
    ASSERT_TRUE(temp);
    std::string name = temp->substr(temp->rfind('\\') + 1);
    EXPECT_EQ(name.substr(0, 3), "tmp");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp"); // tmp, up to four hexadecimal digits, .tmp
    // 3 bytes of "tmp", at most 4 digits and 4 bytes of ".tmp" give 11.
    EXPECT_LE(name.size(), 11u);
    EXPECT_EQ(readFile(*temp), readFile(dataPath("src\\Stored.bin")));
    // The temporary file carries the entry's time like any other target.
    EXPECT_EQ(fileTimes(*temp).write, utcTime(2010, 6, 7, 8, 9, 10) - zoneOffset);
    // The returned file is the caller's to delete.
    DeleteFileA(temp->c_str());
}

TEST(PackageArchive, FileHandlerWithoutPackageThrowsFileNotFound)
{
    std::string folder = freshFolder("nopackage");
    char previous[MAX_PATH];
    // The working directory moves to an empty folder so FileHandler finds no setup.zip; the
    // previous directory is restored at the end.
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    try {
        // Construction itself must throw, with the package's name and FileNotFound.
        FileHandler files(nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.fileName, "setup.zip");
        EXPECT_EQ(e.kind, FileNotFound);
    }
    // A truncated package counts as missing.
    ASSERT_TRUE(CopyFileA(dataPath("truncated.zip").c_str(), (folder + "\\setup.zip").c_str(), FALSE));
    EXPECT_THROW(FileHandler(nullptr, nullptr), FileException);
    SetCurrentDirectoryA(previous);
}

} // namespace
