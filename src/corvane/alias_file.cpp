// The alias file.
#include "corvane/alias_file.h"

#include <algorithm>

#include "text/control_characters.h"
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

// A record as its "alias=address" line, and where its alias ends: an alias may hold "=" itself,
// and a record read from the file is written back with the fields it had.
struct AliasRecord {
    std::string line;
    std::size_t alias_length = 0;
};

AliasRecord RecordOf(std::string_view alias, std::string_view address) {
    return {std::string(alias) + "=" + std::string(address), alias.size()};
}

bool ParseRecords(std::string_view file, std::vector<AliasRecord>& records) {
    if (file.size() < kAliasHeaderSize + kRecordSize) return true;
    std::size_t position = kAliasHeaderSize;
    while (position + kAliasFieldSize <= file.size()) {
        if (position + kRecordSize > file.size()) return false;  // an alias without its address
        const std::string_view record = file.substr(position, kRecordSize);
        records.push_back(RecordOf(FieldText(record.substr(0, kAliasFieldSize)),
                                   FieldText(record.substr(kAliasFieldSize))));
        position += kRecordSize;
    }
    return true;
}

std::string FileBytes(const std::vector<AliasRecord>& records) {
    if (records.empty()) return {};
    std::string out(kSignature);
    out.append(kAliasHeaderSize - kSignature.size(), '\0');
    out.reserve(kAliasHeaderSize + records.size() * kRecordSize);
    for (const auto& record : records) {
        const std::string_view line = record.line;
        AppendField(out, line.substr(0, record.alias_length));
        AppendField(out, line.substr(record.alias_length + 1));
    }
    return out;
}

bool ReadRecords(const platform::Files& files, std::string_view path, std::vector<AliasRecord>& records,
                 std::string& bytes, std::string& error) {
    if (!files.FileExists(path)) return true;
    platform::Result<std::string> read = files.ReadFile(path);
    if (!read.ok()) {
        error = read.Error().text;
        return false;
    }
    bytes = std::move(read).Value();
    if (ParseRecords(bytes, records)) return true;
    error = "Alias file " + std::string(path) + " is damaged";
    return false;
}

// Records in the alphabetical order of their lines without regard to case; of lines equal
// without regard to case the first one read stays.
void SortWithoutDuplicates(std::vector<AliasRecord>& records) {
    const auto less = [](const AliasRecord& a, const AliasRecord& b) {
        return std::lexicographical_compare(
            a.line.begin(), a.line.end(), b.line.begin(), b.line.end(),
            [](char x, char y) { return text::ToUpperAscii(x) < text::ToUpperAscii(y); });
    };
    std::stable_sort(records.begin(), records.end(), less);
    records.erase(std::unique(records.begin(), records.end(),
                              [](const AliasRecord& a, const AliasRecord& b) {
                                  return text::EqualsIgnoreCase(a.line, b.line);
                              }),
                  records.end());
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The backup is a copy of what the live file held; the live file is then replaced whole, so a
// crash leaves either the old or the new file. A failed backup does not stop the change.
bool ReplaceAliasFile(CorvaneContext& context, const std::string& path, const std::string& old_file,
                      const std::vector<AliasRecord>& records) {
    if (context.machine.files.FileExists(path))
        platform::IgnoreFailure(
            context.machine.files.ReplaceFileContents(FolderOf(path) + "alias.bak", old_file));
    if (const platform::Result<void> written =
            context.machine.files.ReplaceFileContents(path, FileBytes(records));
        !written.ok()) {
        LogMessage(context, platform::Describe(written.Error()), false);
        return false;
    }
    return true;
}

}  // namespace

bool ParseAliasRecords(std::string_view file, std::vector<std::string>& lines) {
    std::vector<AliasRecord> records;
    const bool whole = ParseRecords(file, records);
    for (auto& record : records)
        lines.push_back(std::move(record.line));
    return whole;
}

std::string AliasFileBytes(const std::vector<std::string>& lines) {
    std::vector<AliasRecord> records;
    for (const auto& line : lines) {
        const auto split = text::SplitAt(line, '=');
        records.push_back(RecordOf(split.before, split.after));
    }
    return FileBytes(records);
}

bool ReadAliasFile(const platform::Files& files, std::string_view path, std::vector<std::string>& lines,
                   std::string& bytes, std::string& error) {
    std::vector<AliasRecord> records;
    const bool read = ReadRecords(files, path, records, bytes, error);
    for (auto& record : records)
        lines.push_back(std::move(record.line));
    return read;
}

bool WriteAliasFile(const platform::Files& files, std::string_view path,
                    const std::vector<std::string>& lines, std::string& error) {
    if (lines.empty()) return true;
    const platform::Result<void> written = files.ReplaceFileContents(path, AliasFileBytes(lines));
    if (!written.ok()) error = platform::Describe(written.Error());
    return written.ok();
}

bool CreateAlias(CorvaneContext& context, const CorvaneSettings& settings, std::string_view alias,
                 std::string_view address) {
    const std::string name = text::Trim(alias);
    const std::string target = text::Trim(address);
    // A control character would stand in the record and in Corvane's list of aliases as it is.
    if (text::HoldsControlCharacter(name) || text::HoldsControlCharacter(target)) {
        LogMessage(context, "An alias or its address holds a control character; nothing written", false);
        return false;
    }
    std::lock_guard lock(context.alias_mutex);
    const std::string& path = settings.AliasFile;
    const std::string not_created = "Unable to copy alias file; alias " + std::string(alias) + " not created";
    if (path.empty()) {
        LogMessage(context, not_created, false);
        return false;
    }

    std::vector<AliasRecord> records;
    std::string old_file;
    std::string error;
    if (!ReadRecords(context.machine.files, path, records, old_file, error)) {
        LogMessage(context, error + "; alias " + std::string(alias) + " not created", false);
        return false;
    }
    SortWithoutDuplicates(records);

    for (const auto& record : records) {
        if (text::EqualsIgnoreCase(std::string_view(record.line).substr(0, record.alias_length), name)) {
            LogMessage(context, "Alias error, alias " + name + " already exists", false);
            return false;
        }
    }
    records.push_back(RecordOf(name, target));
    SortWithoutDuplicates(records);
    if (!ReplaceAliasFile(context, path, old_file, records)) {
        LogMessage(context, not_created, false);
        return false;
    }
    LogMessage(context, "New alias " + std::string(alias) + " created", false);
    return true;
}

AliasChange ChangeAliasRecord(CorvaneContext& context, const CorvaneSettings& settings,
                              std::string_view original, std::optional<AliasReplacement> replacement) {
    std::string name;
    std::string target;
    if (replacement) {
        name = text::Trim(replacement->alias);
        target = text::Trim(replacement->address);
        if (text::HoldsControlCharacter(name) || text::HoldsControlCharacter(target))
            return AliasChange::kFailed;
    }
    std::lock_guard lock(context.alias_mutex);
    const std::string& path = settings.AliasFile;
    if (path.empty()) return AliasChange::kFailed;
    std::vector<AliasRecord> records;
    std::string old_file;
    std::string error;
    if (!ReadRecords(context.machine.files, path, records, old_file, error)) {
        LogMessage(context, error + "; alias not changed", false);
        return AliasChange::kFailed;
    }
    const auto found = std::find_if(records.begin(), records.end(), [original](const AliasRecord& record) {
        return record.line == original;
    });
    if (found == records.end()) return AliasChange::kNotFound;
    const std::string old_alias = found->line.substr(0, found->alias_length);
    records.erase(found);
    if (replacement) {
        for (const auto& record : records) {
            if (text::EqualsIgnoreCase(std::string_view(record.line).substr(0, record.alias_length), name))
                return AliasChange::kExists;
        }
        records.push_back(RecordOf(name, target));
    }
    SortWithoutDuplicates(records);
    if (!ReplaceAliasFile(context, path, old_file, records)) return AliasChange::kFailed;
    LogMessage(context, replacement ? "Alias " + old_alias + " changed" : "Alias " + old_alias + " removed",
               false);
    return AliasChange::kDone;
}

}  // namespace corvane
