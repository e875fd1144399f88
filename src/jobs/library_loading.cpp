#include "jobs/library_loading.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

namespace veq {

namespace {

// More program headers than any real library has: a file that claims more is not read.
constexpr std::size_t kMostProgramHeaders = 256;

// The longest library name read.
constexpr std::size_t kLongestName = 4096;

// A file read in the small pieces asked for: a library's header, its program headers, its
// dynamic section and the names it needs are a few hundred bytes of a file of megabytes.
class LibraryFile {
 public:
  explicit LibraryFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~LibraryFile() {
    if (fd_ >= 0) close(fd_);
  }
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

  // `count` objects of T from `offset`; nothing when the file does not hold them.
  template <typename T>
  std::optional<std::vector<T>> Read(std::uint64_t offset, std::size_t count) const {
    std::vector<T> items(count);
    if (!ReadBytes(offset, reinterpret_cast<char*>(items.data()), count * sizeof(T))) {
      return std::nullopt;
    }
    return items;
  }

  // The text from `offset` up to its NUL, within `size` bytes; nothing when it does not end.
  std::optional<std::string> Text(std::uint64_t offset, std::uint64_t size) const {
    std::string text(std::min<std::uint64_t>(size, kLongestName), '\0');
    const ssize_t got = ReadSome(offset, text.data(), text.size());
    if (got <= 0) return std::nullopt;
    const std::size_t end = text.find('\0');
    if (end == std::string::npos || end >= static_cast<std::size_t>(got)) return std::nullopt;
    text.resize(end);
    return text;
  }

 private:
  ssize_t ReadSome(std::uint64_t offset, char* into, std::size_t size) const {
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      return -1;
    }
    ssize_t got;
    do {
      got = pread(fd_, into, size, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got;
  }

  bool ReadBytes(std::uint64_t offset, char* into, std::size_t size) const {
    while (size > 0) {
      const ssize_t got = ReadSome(offset, into, size);
      if (got <= 0) return false;
      offset += static_cast<std::uint64_t>(got);
      into += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

  const int fd_;
};

// The file offset of an address of the loaded image, through the segment that maps it.
std::optional<std::uint64_t> FileOffset(const std::vector<ElfW(Phdr)>& segments,
                                        std::uint64_t address) {
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
        address - segment.p_vaddr < segment.p_filesz) {
      return segment.p_offset + (address - segment.p_vaddr);
    }
  }
  return std::nullopt;
}

bool IsLoaded(const std::string& name) {
  return dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD) != nullptr;
}

// Loads the libraries `name` needs from `folder` before it, deepest first, then `name` itself
// when it lies there; `visited` holds the names already seen.
void LoadFromFolder(const std::filesystem::path& folder, const std::string& name, int flags,
                    std::set<std::string>& visited) {
  if (!visited.insert(name).second || IsLoaded(name)) return;
  const std::filesystem::path file = folder / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return;
  for (const std::string& needed : NeededLibraries(file.string())) {
    LoadFromFolder(folder, needed, flags, visited);
  }
  // By its name, as the library needing it names it: the loader finds the file it would find.
  dlopen(name.c_str(), flags);
}

}  // namespace

std::vector<std::string> NeededLibraries(const std::string& path) {
  const LibraryFile file(path);
  const auto header = file.Read<ElfW(Ehdr)>(0, 1);
  if (!header) return {};
  const ElfW(Ehdr)& elf = header->front();
  if (std::string_view(reinterpret_cast<const char*>(elf.e_ident), SELFMAG) != ELFMAG ||
      elf.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      elf.e_ident[EI_DATA] != (__BYTE_ORDER == __LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB) ||
      elf.e_type != ET_DYN || elf.e_phentsize != sizeof(ElfW(Phdr)) ||
      elf.e_phnum > kMostProgramHeaders) {
    return {};
  }
  const auto segments = file.Read<ElfW(Phdr)>(elf.e_phoff, elf.e_phnum);
  if (!segments) return {};
  std::optional<std::vector<ElfW(Dyn)>> dynamic;
  for (const ElfW(Phdr) & segment : *segments) {
    if (segment.p_type != PT_DYNAMIC) continue;
    dynamic = file.Read<ElfW(Dyn)>(segment.p_offset, segment.p_filesz / sizeof(ElfW(Dyn)));
    break;
  }
  if (!dynamic) return {};

  std::uint64_t namesAddress = 0;
  std::uint64_t namesSize = 0;
  std::vector<std::uint64_t> neededAt;
  for (const ElfW(Dyn) & entry : *dynamic) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_STRTAB) namesAddress = entry.d_un.d_ptr;
    if (entry.d_tag == DT_STRSZ) namesSize = entry.d_un.d_val;
    if (entry.d_tag == DT_NEEDED) neededAt.push_back(entry.d_un.d_val);
  }
  const std::optional<std::uint64_t> namesOffset = FileOffset(*segments, namesAddress);
  if (!namesOffset) return {};

  std::vector<std::string> needed;
  for (const std::uint64_t at : neededAt) {
    if (at >= namesSize) continue;
    std::optional<std::string> name = file.Text(*namesOffset + at, namesSize - at);
    if (name && !name->empty() && name->find('/') == std::string::npos) {
      needed.push_back(std::move(*name));
    }
  }
  return needed;
}

void* OpenAfterDependencies(const std::string& folder, const std::string& name, int flags) {
  if (!folder.empty()) {
    std::set<std::string> visited{name};
    const std::filesystem::path file = std::filesystem::path(folder) / name;
    for (const std::string& needed : NeededLibraries(file.string())) {
      LoadFromFolder(folder, needed, flags, visited);
    }
  }
  return dlopen(name.c_str(), flags);
}

std::string LoadedLibraryFolder(void* handle) {
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr) {
    return {};
  }
  return std::filesystem::path(map->l_name).parent_path().string();
}

}  // namespace veq
