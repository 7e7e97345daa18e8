// Files uuencoded inside a text ("begin 644 name", the encoded lines, "end"), as older mail
// programs send them: found, sized and decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// A text names at most this many files; the rest stay text.
constexpr std::size_t kMaxUuFilesPerText = 100;

struct UuFile {
    std::string name;       // the begin line's name, reduced to its last path component
    std::size_t size = 0;   // decoded
    std::size_t begin = 0;  // where its begin line starts in the text
    std::size_t end = 0;    // after its end line and that line's end
};

// The complete blocks of the text in order: a begin line with an octal mode and a name, and an
// "end" line after it. A block without its end is no file.
std::vector<UuFile> FindUuFiles(std::string_view text);

// The decoded bytes of a block FindUuFiles found in the same text.
std::string DecodeUuFile(std::string_view text, const UuFile& file);

// The text with each block replaced by a line that names the file.
std::string WithoutUuFiles(std::string_view text, const std::vector<UuFile>& files);

}  // namespace mail
