// The one form of the temporary files of whole-file rewrites, beside their target:
// "." + the target's name + "." + six letters or digits + ".tmp". Corvane reads no such name, and
// the leftover of a rewrite that died between write and rename is known for what it is and
// removed when its target is next rewritten. For the files layer's backends only.
#pragma once

#include <string>
#include <string_view>

namespace platform::temporary_files {

// A leftover older than this belongs to a rewrite that died: a live one writes, or renames, within it.
inline constexpr int kStaleAfterSeconds = 60;
inline constexpr std::size_t kUniqueLength = 6;
inline constexpr std::string_view kSuffix = ".tmp";

// The temporary name of a rewrite of the file called name, with its unique part.
std::string TemporaryNameFor(std::string_view name, std::string_view unique);
// Whether entry names a temporary file of a rewrite of the file called name.
bool IsTemporaryFileOf(std::string_view entry, std::string_view name);
// kUniqueLength random lower-case letters and digits, the same in every letter case.
std::string RandomUniquePart();

}  // namespace platform::temporary_files
