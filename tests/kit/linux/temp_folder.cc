#include "kit/temp_folder.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace voxira {
namespace kit {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;  // go on with the rest whatever happened here
}

}  // namespace

TempFolder::TempFolder() {
  const char* const base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp");
  pattern += "/voxira-kit.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = std::string(name.data()) + "/";
}

TempFolder::~TempFolder() {
  // Depth first, so that each folder is empty when its turn comes; links
  // are removed, never followed.
  if (made()) nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(path_ + name, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file.flush());
}

bool TempFolder::MakeFolder(const std::string& name) const {
  return mkdir((path_ + name).c_str(), 0755) == 0;
}

CurrentFolder::CurrentFolder(const std::string& path) {
  char before[4096];
  if (getcwd(before, sizeof(before)) == nullptr) return;
  before_ = before;
  entered_ = chdir(path.c_str()) == 0;
}

CurrentFolder::~CurrentFolder() {
  if (entered_ && chdir(before_.c_str()) != 0) std::perror("restoring the current directory");
}

}  // namespace kit
}  // namespace voxira
