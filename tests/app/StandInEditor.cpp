// A picture editor of the tests' own, which the Textures window's Edit
// starts on a working copy: it saves the file as an editor does, writing
// over it the bytes of the file QUORVANE_STANDIN_SAVE names, notes the file
// it was started on in the file QUORVANE_STANDIN_LOG names, and ends.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring Variable(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

bool ReadAll(const std::wstring& file, std::vector<char>& bytes) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(handle, &size);
    bytes.resize(std::size_t(size.QuadPart));
    DWORD read = 0;
    const bool ok = bytes.empty() || (ReadFile(handle, bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == bytes.size());
    CloseHandle(handle);
    return ok;
}

bool WriteAll(const std::wstring& file, const void* data, DWORD size, DWORD disposition) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (disposition == OPEN_ALWAYS) SetFilePointer(handle, 0, nullptr, FILE_END);
    DWORD written = 0;
    const bool ok = WriteFile(handle, data, size, &written, nullptr) && written == size;
    CloseHandle(handle);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::wstring log = Variable(L"QUORVANE_STANDIN_LOG");
    if (!log.empty()) {
        const std::wstring line = std::wstring(argv[1]) + L"\n";
        WriteAll(log, line.data(), DWORD(line.size() * sizeof(wchar_t)), OPEN_ALWAYS);
    }
    std::vector<char> save;
    if (!ReadAll(Variable(L"QUORVANE_STANDIN_SAVE"), save)) return 1;
    return WriteAll(argv[1], save.data(), DWORD(save.size()), CREATE_ALWAYS) ? 0 : 1;
}
