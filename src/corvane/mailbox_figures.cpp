// Mailbox figures.
#include "corvane/mailbox_figures.h"

#include <vector>

#include "text/path_component.h"
#include "text/text.h"

namespace corvane {
namespace {

bool IsVisibleFile(const platform::FolderEntry& entry) {
    return !entry.is_folder && !entry.hidden && !entry.system;
}

}  // namespace

MailboxFigures CountMailboxFiles(const platform::Files& files, std::string_view folder) {
    return FiguresOfEntries(files.ListFolder(folder).ValueOr({}));
}

MailboxFigures FiguresOfEntries(const std::vector<platform::FolderEntry>& entries) {
    MailboxFigures figures;
    for (const auto& entry : entries) {
        if (!IsVisibleFile(entry)) continue;
        ++figures.file_count;
        figures.total_bytes += entry.size;
        // The count compares the extension exactly, as Corvane writes it.
        if (entry.name.size() > 4 && entry.name.ends_with(".CNM")) ++figures.message_count;
    }
    return figures;
}

bool IsListedMessage(const platform::FolderEntry& entry) {
    return IsVisibleFile(entry) && IsMessageFileName(entry.name);
}

bool IsMessageFileName(std::string_view name) {
    return name.size() > 4 && text::EqualsIgnoreCase(name.substr(name.size() - 4), ".CNM") &&
           text::IsOnePathComponent(name);
}

}  // namespace corvane
