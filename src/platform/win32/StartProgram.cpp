/*
 * Opens a file in another program. With no program given, the shell's edit action is tried first,
 * then open. Otherwise the named executable is started directly with the file as its argument.
 * Either way a FileError is thrown when nothing could be started.
 */
#include "platform/StartProgram.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/FileSystem.h"

namespace quorvane {

void StartProgramOn(const std::filesystem::path& file, const std::optional<std::string>& program) {
    if (!program) {
        // ShellExecute answers a number above 32 on success.
        for (const wchar_t* verb : {L"edit", L"open"})
            if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32)
                return;
        // Reached only when both edit and open failed.
        throw FileError(file, "no program is set to edit or open it");
    }
    const std::filesystem::path executable = PathFromUtf8(*program);
    // Both paths are quoted so that spaces in them do not split the arguments.
    std::wstring commandLine = L"\"" + executable.wstring() + L"\" \"" + file.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence a modifiable string passed by .data().
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        throw FileError(executable, "cannot be started (error " + std::to_string(GetLastError()) + ")");
    // The started program is not waited for: both handles are closed at once and it runs on by
    // itself.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

}  // namespace quorvane
