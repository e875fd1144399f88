#pragma once

#include <filesystem>

namespace veq::test {

// A folder in which creating or writing files fails. For an ordinary user its write
// permission is taken away; for root, which ignores permissions, a read-only tmpfs
// is mounted on it.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::filesystem::path& folder);
  ~UnwritableFolder();
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

// An existing folder made read-only with everything in it, as an installed program's
// folder is: bound read-only onto itself. Needs root (mount); `available()` is false where
// it could not be made.
class ReadOnlyBind {
 public:
  explicit ReadOnlyBind(const std::filesystem::path& folder);
  ~ReadOnlyBind();
  ReadOnlyBind(const ReadOnlyBind&) = delete;
  ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

  bool available() const { return mounted_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

// A folder on a tmpfs of the given size, to run out of space in. Needs root (mount);
// `available()` is false where it could not be made.
class TinyDisk {
 public:
  TinyDisk(const std::filesystem::path& folder, std::size_t bytes);
  ~TinyDisk();
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;

  bool available() const { return mounted_; }
  const std::filesystem::path& path() const { return path_; }
  // Takes up every byte that is left with the file "filler".
  void Fill() const;

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

}  // namespace veq::test
