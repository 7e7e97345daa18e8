// corvane-standin [DIR] [options]: plays Corvane for the installation in DIR, for the tests and
// the demo: the command pipe, the files Corvane keeps, its reload mail and its core log, and on
// Windows its windows, its menu commands and its service; or prints what Corvane reads from the
// files the server wrote.
#include <iostream>
#include <string>
#include <vector>

#include "alias_file.h"
#include "installation.h"
#include "mailbox_report.h"
#include "options.h"
#include "platform/files.h"
#include "play.h"

namespace {

// --show-mailbox and --show-aliases: what Corvane would read back from the files the server wrote.
int Show(const standin::Options& options) {
    const platform::Files files;
    std::string error;
    const auto installation = standin::ReadInstallation(files, options.folder, error);
    if (!installation) {
        std::cerr << "corvane-standin: " << error << '\n';
        return 1;
    }
    const auto report = options.show_mailbox
                            ? standin::ShowMailbox(files, installation->settings, *options.show_mailbox)
                            : standin::ShowAliases(files, installation->alias_file);
    if (!report) {
        std::cerr << "corvane-standin: "
                  << (options.show_mailbox ? "no mailbox " + *options.show_mailbox
                                           : "cannot read the alias file " + installation->alias_file)
                  << '\n';
        return 1;
    }
    std::cout << *report << std::flush;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = standin::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (options && !options->help && options->folder.empty()) {
        options->folder = standin::DefaultFolder();
        if (options->folder.empty()) error = "the installation folder is missing";
    }
    if (!options || (!options->help && options->folder.empty())) {
        std::cerr << "corvane-standin: " << error << '\n' << standin::kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << standin::kUsage;
        return 0;
    }
    if (options->show_mailbox || options->show_aliases) return Show(*options);
    return standin::Play(*options);
}
