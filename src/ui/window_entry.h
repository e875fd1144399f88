#pragma once

// The window's part of the program lives in a library of its own (libveltrano-eq-window.so,
// installed in the package's private folder), which the program loads only when the window
// is wanted: the command line then never loads or binds Qt's libraries. This is its one
// entry, a plain C function so that the program finds it by name; nothing else of the library
// is visible outside it.

// Starts the window toolkit with `argv` (the program name and Qt's own options, ended by a
// null), opens the main window with `source` as the source when it is not null, and runs the
// event loop; returns the exit status. Without a display it says so and ends the process
// with status 1.
extern "C" int veltrano_window_main(int argc, char** argv, const char* source);

namespace veq {

// The library's file name.
inline constexpr const char* kWindowLibrary = "libveltrano-eq-window.so";
inline constexpr const char* kWindowEntry = "veltrano_window_main";
using WindowEntry = decltype(&veltrano_window_main);

}  // namespace veq
