// The alias file.
#include "corvane/alias_file.h"

#include <algorithm>

#include "text/text.h"

namespace corvane {
namespace {

constexpr std::string_view kSignature = "v1.0 Corvane Alias File.\r\n\x1A";
constexpr std::size_t kRecordSize = 2 * kAliasFieldSize;

std::string_view FieldText(std::string_view field) {
    return field.substr(0, field.find('\0'));
}

void AppendField(std::string& out, std::string_view text) {
    const std::string_view cut = text.substr(0, kAliasFieldSize);
    out.append(cut);
    out.append(kAliasFieldSize - cut.size(), '\0');
}

// Lines in alphabetical order without regard to case; of lines equal without regard to case the
// first one read stays.
void SortWithoutDuplicates(std::vector<std::string>& lines) {
    const auto less = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return text::ToUpperAscii(x) < text::ToUpperAscii(y);
        });
    };
    std::stable_sort(lines.begin(), lines.end(), less);
    lines.erase(
        std::unique(lines.begin(), lines.end(),
                    [](const std::string& a, const std::string& b) { return text::EqualsIgnoreCase(a, b); }),
        lines.end());
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace

bool ParseAliasRecords(std::string_view file, std::vector<std::string>& lines) {
    if (file.size() < kAliasHeaderSize + kRecordSize) return true;
    std::size_t position = kAliasHeaderSize;
    while (position + kAliasFieldSize <= file.size()) {
        if (position + kRecordSize > file.size()) return false;  // an alias without its address
        const std::string_view record = file.substr(position, kRecordSize);
        lines.push_back(std::string(FieldText(record.substr(0, kAliasFieldSize))) + "=" +
                        std::string(FieldText(record.substr(kAliasFieldSize))));
        position += kRecordSize;
    }
    return true;
}

std::string AliasFileBytes(const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    std::string out(kSignature);
    out.append(kAliasHeaderSize - kSignature.size(), '\0');
    out.reserve(kAliasHeaderSize + lines.size() * kRecordSize);
    for (const auto& line : lines) {
        const auto split = text::SplitAt(line, '=');
        AppendField(out, split.before);
        AppendField(out, split.after);
    }
    return out;
}

bool ReadAliasFile(const platform::Files& files, std::string_view path, std::vector<std::string>& lines,
                   std::string& bytes, std::string& error) {
    if (!files.FileExists(path)) return true;
    if (files.ReadFile(path, bytes, &error) != platform::ReadStatus::kOk) return false;
    if (ParseAliasRecords(bytes, lines)) return true;
    error = "Alias file " + std::string(path) + " is damaged";
    return false;
}

bool WriteAliasFile(const platform::Files& files, std::string_view path, const std::vector<std::string>& lines,
                    std::string& error) {
    return lines.empty() || files.ReplaceFileContents(path, AliasFileBytes(lines), &error);
}

bool CreateAlias(CorvaneContext& context, const CorvaneSettings& settings, std::string_view alias,
                 std::string_view address) {
    std::lock_guard lock(context.alias_mutex);
    const std::string& path = settings.AliasFile;
    const std::string not_created = "Unable to copy alias file; alias " + std::string(alias) + " not created";
    if (path.empty()) {
        LogMessage(context, not_created, false);
        return false;
    }

    std::vector<std::string> lines;
    std::string old_file;
    std::string error;
    if (!ReadAliasFile(context.files, path, lines, old_file, error)) {
        LogMessage(context, error + "; alias " + std::string(alias) + " not created", false);
        return false;
    }
    SortWithoutDuplicates(lines);

    const std::string name = text::Trim(alias);
    for (const auto& line : lines) {
        if (text::EqualsIgnoreCase(text::SplitAt(line, '=').before, name)) {
            LogMessage(context, "Alias error, alias " + name + " already exists", false);
            return false;
        }
    }
    lines.push_back(name + "=" + text::Trim(address));
    SortWithoutDuplicates(lines);

    // The backup is a copy of what the live file held; the live file is then replaced whole, so a
    // crash leaves either the old or the new file. A failed backup does not stop the creation.
    if (context.files.FileExists(path)) context.files.ReplaceFileContents(FolderOf(path) + "alias.bak", old_file);
    if (!WriteAliasFile(context.files, path, lines, error)) {
        LogMessage(context, error, false);
        LogMessage(context, not_created, false);
        return false;
    }
    LogMessage(context, "New alias " + std::string(alias) + " created", false);
    return true;
}

}  // namespace corvane
