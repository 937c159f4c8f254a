#pragma once

#include <functional>
#include <string>

namespace engine {

// Called after the temp file is complete and synced, just before the rename.
// Tests use it to stand in for a crash at the worst moment: a hook that throws
// or exits leaves the temp file behind and the old file untouched.
using BeforeRenameHook = std::function<void(const std::string& tempPath)>;

// Replaces the file at `path` with `bytes` so that a crash at any moment
// leaves either the old or the new file, never a mix: the bytes go to
// "<path>.tmp" in the same folder, which is synced and renamed over `path`,
// and the folder is synced so the rename itself is durable. False, logged,
// on any failure (the temp file is then removed and `path` is untouched).
bool writeFileAtomically(const std::string& path, const std::string& bytes, const BeforeRenameHook& beforeRename = {});

// The name of the temp file writeFileAtomically uses for `path`.
std::string atomicTempPath(const std::string& path);

}  // namespace engine
