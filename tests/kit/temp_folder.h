#ifndef VOXIRA_TESTS_KIT_TEMP_FOLDER_H_
#define VOXIRA_TESTS_KIT_TEMP_FOLDER_H_

#include <string>

namespace voxira {
namespace kit {

// A fresh folder of its own in the system's folder for temporary files,
// removed with everything in it when the object goes, so that every test
// starts from an empty folder and leaves nothing behind.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when no folder could be made; then path() is empty.
  bool made() const { return !path_.empty(); }

  // The folder's path with its separator at the end, so that path() + name
  // names an entry in it.
  const std::string& path() const { return path_; }

  // Writes |bytes| to the file |name| in the folder; false when that failed.
  bool Write(const std::string& name, const std::string& bytes) const;

  // Makes the folder |name| in the folder; false when that failed.
  bool MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

// While it lives, |path| is the current directory, so that relative names
// are looked up in it; the one before is restored when it goes.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  // False when the current directory could not be changed.
  bool entered() const { return entered_; }

 private:
  std::string before_;
  bool entered_ = false;
};

}  // namespace kit
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_TEMP_FOLDER_H_
