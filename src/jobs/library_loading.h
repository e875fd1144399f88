#pragma once

#include <string>
#include <vector>

namespace veq {

// The libraries a shared library file names as the ones it needs (its DT_NEEDED entries, such
// as "libavcodec.so.59"), in its order; names that are paths are left out. Empty for a file that
// cannot be read or is no shared library of this machine's kind.
std::vector<std::string> NeededLibraries(const std::string& path);

// Loads the library `name` the way dlopen(name, flags) does, after first loading, one by one
// and each after what it needs in turn, the libraries it needs that are not loaded yet and that
// lie in `folder`. The result is the same set of libraries; what changes is how long the
// loading takes. The dynamic loader looks each symbol of a library up through every library
// loaded with it, in order: a library that comes deep in the list of a library with a hundred
// dependencies (FFmpeg's, with their codecs' and protocols' libraries) looks its symbols up
// through most of them, where loaded on its own it finds them among its own few. A dependency
// that cannot be loaded on its own is left to load with the one that needs it, as without this.
// The handle of `name`, or nullptr as dlopen gives it.
void* OpenAfterDependencies(const std::string& folder, const std::string& name, int flags);

// The folder of the file a loaded library was loaded from; empty when not known.
std::string LoadedLibraryFolder(void* handle);

}  // namespace veq
