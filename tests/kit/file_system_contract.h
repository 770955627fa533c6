#ifndef VOXIRA_TESTS_KIT_FILE_SYSTEM_CONTRACT_H_
#define VOXIRA_TESTS_KIT_FILE_SYSTEM_CONTRACT_H_

// What every file system promises the reader, as one table of cases run
// against each of them: the POSIX one, the Win32 one and the fake of the test
// kit. A test file instantiates the suite with a "place" for its file
// system, a class that
//   - makes the entries of the layout below by its own system's means:
//     MakeFile(name, contents, hidden), MakeFolder(name), and says with
//     Ready() whether it can;
//   - hands out the file system under test with files();
//   - turns a name written with '/' into one of its own with Native(name).
// A real file system's place is a DiskPlace.
// The layout, in a folder that is the current directory:
//   plain.txt   "Hello. World"       folder/inside.txt  "Inside."
//   second.txt  "Second."            secret/.x          "Hidden." (hidden)
//   .hidden     "Hidden." (hidden)
// What differs between the systems (letter case, links, devices, drives,
// attributes) stays in each system's own tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/temp_folder.h"
#include "reader/existing_file.h"
#include "reader/file_system.h"

namespace voxira {
namespace kit {

// The place of the file system of the platform the tests are built for: a
// temporary folder, made the current directory. The platform says how it
// hides a file.
class DiskPlace {
 public:
  explicit DiskPlace(char separator) : separator_(separator) {}
  virtual ~DiskPlace() = default;

  bool Ready() const { return folder_.made() && inside_.entered(); }
  void MakeFile(const std::string& name, const std::string& contents, bool hidden) {
    const std::string native = Native(name);
    EXPECT_TRUE(folder_.Write(native, contents)) << native;
    if (hidden) Hide(folder_.path() + native);
  }
  void MakeFolder(const std::string& name) {
    EXPECT_TRUE(folder_.MakeFolder(Native(name))) << name;
  }
  FileSystem& files() { return *files_; }
  std::string Native(std::string name) const {
    for (char& c : name) {
      if (c == '/') c = separator_;
    }
    return name;
  }

 protected:
  // Makes the file at |path| a hidden one.
  virtual void Hide(const std::string& path) = 0;

 private:
  const char separator_;
  TempFolder folder_;
  CurrentFolder inside_{folder_.path()};
  std::unique_ptr<FileSystem> files_ = FileSystem::Create();
};

template <typename Place>
class FileSystemContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(place_.Ready());
    place_.MakeFolder("folder");
    place_.MakeFolder("secret");
    place_.MakeFile("plain.txt", "Hello. World", false);
    place_.MakeFile("second.txt", "Second.", false);
    place_.MakeFile(".hidden", "Hidden.", true);
    place_.MakeFile("folder/inside.txt", "Inside.", false);
    place_.MakeFile("secret/.x", "Hidden.", true);
  }

  // Reads all of |file| a few bytes at a time, to its end.
  static std::string ReadAll(OpenFile& file) {
    std::string all;
    char buffer[5];
    int64_t got;
    while ((got = file.Read(buffer, sizeof(buffer))) > 0)
      all.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(got, 0);
    return all;
  }

  Place place_;
};

TYPED_TEST_SUITE_P(FileSystemContractTest);

TYPED_TEST_P(FileSystemContractTest, FileTestAndOpenAnswerAlikeOnEverySystem) {
  struct Case {
    std::string name;
    bool matches;          // what the file test answers
    const char* contents;  // what the open reads; null: the open fails
  };
  const Case cases[] = {
      {"plain.txt", true, "Hello. World"},
      {"folder/inside.txt", true, "Inside."},  // relative to the current directory
      {"./plain.txt", true, "Hello. World"},
      {"folder/../plain.txt", true, "Hello. World"},
      {"missing.txt", false, nullptr},
      {"missing/plain.txt", false, nullptr},
      {"folder", false, nullptr},      // a folder is no file
      {".hidden", false, "Hidden."},   // hidden from the test, not from the open
      {"plain.txt/", false, nullptr},  // a file is no folder
      {"", false, nullptr},
      {std::string("plain.txt\0.wav", 14), false, nullptr},  // a NUL would cut the name short
      // A name ending in a separator asks for any visible plain file inside.
      {"folder/", true, nullptr},
      {"secret/", false, nullptr},
      {"missing/", false, nullptr},
      // Wildcards in the last part of the name are matched in that one
      // folder by the test; the open takes names as they stand.
      {"pl*n.txt", true, nullptr},
      {"plain.tx?", true, nullptr},
      {"*.txt", true, nullptr},
      {"*", true, nullptr},
      {".hid*", false, nullptr},            // only a hidden file matches
      {"fold*", false, nullptr},            // only a folder matches
      {"fol*/inside.txt", false, nullptr},  // no wildcards in a folder part
      {"nothing*", false, nullptr},
  };
  FileSystem& files = this->place_.files();
  for (const Case& c : cases) {
    const std::string name = this->place_.Native(c.name);
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(MatchesExistingFile(name, files), c.matches);
    std::unique_ptr<OpenFile> file = files.OpenForReading(name);
    ASSERT_EQ(file != nullptr, c.contents != nullptr);
    if (file) {
      EXPECT_EQ(this->ReadAll(*file), c.contents);
    }
  }
}

TYPED_TEST_P(FileSystemContractTest, SearchesDescribeEveryEntryTheyFind) {
  struct Found {
    bool directory, hidden, system;
    bool operator==(const Found& o) const {
      return directory == o.directory && hidden == o.hidden && system == o.system;
    }
  };
  const Found plain{false, false, false}, folder{true, false, false}, hidden{false, true, false};
  struct Case {
    std::string pattern;
    std::vector<Found> found;  // in no particular order, but here all alike
  };
  const Case cases[] = {
      {"plain.txt", {plain}},    {"folder", {folder}}, {".hidden", {hidden}},
      {"*.txt", {plain, plain}}, {"fold?r/ins*", {}},  {"folder/ins*", {plain}},
      {"missing.txt", {}},       {"missing/*", {}},
  };
  FileSystem& files = this->place_.files();
  for (const Case& c : cases) {
    const std::string pattern = this->place_.Native(c.pattern);
    SCOPED_TRACE(pattern);
    FoundEntry entry;
    entry.directory = entry.hidden = entry.system = true;
    std::unique_ptr<DirectorySearch> search = files.FindFirst(pattern, &entry);
    std::vector<Found> found;
    if (search) {
      do {
        found.push_back(Found{entry.directory, entry.hidden, entry.system});
      } while (search->Next(&entry));
      EXPECT_FALSE(search->Next(&entry)) << "the end stays the end";
    }
    EXPECT_EQ(found.size(), c.found.size());
    for (size_t i = 0; i < found.size() && i < c.found.size(); ++i) {
      EXPECT_TRUE(found[i] == c.found[i]) << i;
    }
  }
}

TYPED_TEST_P(FileSystemContractTest, ReadingHandsOutEveryByteThenStaysAtTheEnd) {
  std::string contents;
  for (int i = 0; contents.size() < 300 * 1024; ++i) contents += static_cast<char>(i * 7 % 256);
  this->place_.MakeFile("large.bin", contents, false);
  std::unique_ptr<OpenFile> file =
      this->place_.files().OpenForReading(this->place_.Native("large.bin"));
  ASSERT_NE(file, nullptr);
  std::string all;
  std::vector<char> buffer(64 * 1024 + 3);
  // Reads of a few sizes first, then of a large buffer to the end.
  for (size_t size : {size_t{1}, size_t{3}, size_t{4096}}) {
    ASSERT_EQ(file->Read(buffer.data(), size), static_cast<int64_t>(size));
    all.append(buffer.data(), size);
  }
  int64_t got;
  while ((got = file->Read(buffer.data(), buffer.size())) > 0)
    all.append(buffer.data(), static_cast<size_t>(got));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(all, contents);
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 0);
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemContractTest, FileTestAndOpenAnswerAlikeOnEverySystem,
                            SearchesDescribeEveryEntryTheyFind,
                            ReadingHandsOutEveryByteThenStaysAtTheEnd);

}  // namespace kit
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_FILE_SYSTEM_CONTRACT_H_
