// The test kit's file system held to the contract of the real ones, so that
// what the reader's tests learn from it holds on every platform.

#include "kit/fake_file_system.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/file_system_contract.h"

namespace voxira {
namespace {

class FakePlace {
 public:
  bool Ready() const { return true; }
  void MakeFile(const std::string& name, const std::string& contents, bool hidden) {
    files_.AddFile(name, contents).kind.hidden = hidden;
  }
  void MakeFolder(const std::string& name) {
    FoundEntry folder;
    folder.directory = true;
    files_.AddEntry(name, folder);
  }
  FileSystem& files() { return files_; }
  std::string Native(const std::string& name) const { return name; }

 private:
  fakes::FakeFileSystem files_;
};

}  // namespace

namespace kit {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, FileSystemContractTest, FakePlace);
}  // namespace kit

}  // namespace voxira
