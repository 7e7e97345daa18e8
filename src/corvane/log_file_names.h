// Expansion of Corvane's log file name patterns (~Y year, ~M month, ~D day, ~W ISO week).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "corvane/corvane_context.h"
#include "platform/clock.h"

namespace corvane {

// The file name of pattern, periods_back periods before today (the unit is that of the first
// marker found among ~D, ~W, ~M, ~Y); the week value is the ISO week minus week_offset.
std::string ExpandLogFileName(std::string_view pattern, int periods_back, int week_offset,
                              const platform::LocalTime& today);

// The module keys that name a log, in the order the log pages list them.
std::span<const std::string_view> LogModuleKeys();

// The log file of a module key ("core", "smtps", "smtpe", "smtpc", "pop3", "imap", "maiser",
// "junkward", "holdgate", "scanmoat"), periods_back periods ago; empty for an unknown key.
std::string LogFileNameFor(const CorvaneContext& context, std::string_view module_key, int periods_back);
// The same from a request's own view of the settings and a date taken once, so the current and
// the previous period are counted from the same day.
std::string LogFileNameFor(const CorvaneSettings& settings, std::string_view module_key, int periods_back,
                           const platform::LocalTime& today);

}  // namespace corvane
