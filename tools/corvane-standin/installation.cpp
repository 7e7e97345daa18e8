// Reading the installation with the server's own settings reader.
#include "installation.h"

#include <exception>
#include <memory>

#include "corvane/corvane_context.h"
#include "corvane/settings_reader.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "text/log_list.h"

namespace standin {

std::optional<Installation> ReadInstallation(const platform::Files& files, std::string_view folder,
                                             std::string& error) {
    platform::Files reader_files = files;
    const auto registry = platform::MakeSystemRegistry();
    const platform::SystemClock clock;
    text::LogList session_list;
    const corvane::SystemMachine machine(reader_files, *registry, clock);
    corvane::CorvaneContext context(machine.machine(), session_list);

    const std::string dir = corvane::LocateCorvane(context, files.FullPathName(folder));
    if (dir.empty()) {
        error = "no installation folder " + std::string(folder);
        return std::nullopt;
    }
    context.UpdateSettings([&](corvane::CorvaneSettings& s) { s.CorvaneDir = dir; });
    try {
        corvane::ReadCorvaneSettings(context);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    Installation installation;
    installation.settings = *context.Settings();
    installation.loaded_protocols = corvane::ReadLoadedProtocols(context, installation.settings);
    installation.alias_file =
        installation.settings.AliasFile.empty() ? dir + "ALIAS.DAT" : installation.settings.AliasFile;
    installation.pipe_name = installation.settings.HostName + ".corvane.commandPipe";
    return installation;
}

std::string InFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + std::string(name);
}

}  // namespace standin
