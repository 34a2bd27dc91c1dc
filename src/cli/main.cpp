#include <iostream>
#include <string>
#include <vector>

#include "cli/Qvn.h"
#include "platform/StopSignals.h"

#ifdef _WIN32
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? size - 1 : 0, '\0');
        if (size > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    SetConsoleOutputCP(CP_UTF8);
    quorvane::RunStopActionsOnSignals();
    const int status = quorvane::RunQvn(args, std::cout, std::cerr);
    quorvane::CloseStopHandling();
    return status;
}
#else
int main(int argc, char** argv) {
    quorvane::RunStopActionsOnSignals();  // before any thread starts
    // No heap tuning: picture-sized buffers come from the large-block
    // allocator, which keeps them for reuse, and the heap gives its own large
    // blocks back, so that a big file read early does not stay to the end.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = quorvane::RunQvn(args, std::cout, std::cerr);
    quorvane::CloseStopHandling();
    return status;
}
#endif
