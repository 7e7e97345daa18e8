// The Win32 backend's reader of an open file, which sends to a connection with TransmitFile.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/win32/unique_handle.h"

namespace platform::win32 {

// Reads up to size bytes at the file pointer; returns ERROR_SUCCESS or the failure, with got set to
// what arrived (fewer at the end of the file).
DWORD ReadUpTo(HANDLE file, char* into, std::size_t size, std::size_t& got);

std::unique_ptr<FileReader> MakeFileReader(UniqueHandle file, std::uint64_t size);

}  // namespace platform::win32
