#pragma once
// The node process that runs the WebAssembly build: what of it the program
// takes over.

namespace plorvane {

// Files are made with the node process's umask, as the native program's are
// with its own (emscripten's own mask would leave them unreadable).
void adoptNodeUmask();

}  // namespace plorvane
