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
#include <malloc.h>

int main(int argc, char** argv) {
    quorvane::RunStopActionsOnSignals();  // before any thread starts
    // Keep freed picture-sized buffers for reuse instead of handing them back
    // to the system: every fresh page costs a fault, and a run allocates
    // several buffers the size of the picture one after another.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 << 20);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = quorvane::RunQvn(args, std::cout, std::cerr);
    quorvane::CloseStopHandling();
    return status;
}
#endif
