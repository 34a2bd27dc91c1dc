#include "skin/MessageHooks.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Window.h"
#include "platform/win32/Text.h"

namespace quorvane {
namespace hooks_detail {

// One hooked window. Tables hold a count (−1: every message) and entries.
struct WindowHook {
    int nesting = 0;              // invocations of this hook now running
    bool releasePending = false;  // restore the previous procedure and free at the next chance
    HWND window = nullptr;
    HookOwner* owner = nullptr;
    int ordinal = 0;
    WNDPROC previous = nullptr;
    // A hook placed on a window whose procedure is already ours chains to
    // the older hook instead of to a procedure.
    WindowHook* inner = nullptr;
    int before[MSG_ENTRIES + 1] = {};
    int after[MSG_ENTRIES + 1] = {};
    LONG_PTR userValue = 0;
    std::map<HWND, WindowHook*>* registryMap = nullptr;
};

struct CallbackSlot {
    bool used = false;
    HookOwner* owner = nullptr;
    int ordinal = 0, paramCount = 0;
};

}  // namespace hooks_detail

namespace {

using hooks_detail::CallbackSlot;
using hooks_detail::WindowHook;

// The outermost hook of every hooked window, whoever hooked it: one registry
// for the whole process, as a window procedure is one for all windows of its
// class. Unguarded: windows are hooked and their messages come on the one
// thread that runs the program's windows.
std::unordered_map<HWND, WindowHook*>& OutermostHooks() {
    static std::unordered_map<HWND, WindowHook*> hooks;
    return hooks;
}

bool Matches(const int table[MSG_ENTRIES + 1], UINT message) {
    if (table[0] == ALL_MESSAGES) return true;
    for (int i = 1; i <= table[0] && i <= MSG_ENTRIES; ++i)
        if (table[i] != 0 && static_cast<UINT>(table[i]) == message) return true;
    return false;
}

LRESULT CALLBACK HookedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CallInner(WindowHook* hook, UINT message, WPARAM wParam, LPARAM lParam);

// Unlinks and frees a hook whose release is due, giving the window back the
// procedure it had before.
void FreeHook(WindowHook* hook) {
    auto& outermost = OutermostHooks();
    auto found = outermost.find(hook->window);
    if (found != outermost.end() && found->second == hook) {
        if (hook->inner) {
            found->second = hook->inner;
        } else {
            if (IsWindow(hook->window))
                SetWindowLongPtrW(hook->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->previous));
            outermost.erase(found);
        }
    } else if (found != outermost.end()) {
        for (WindowHook* outer = found->second; outer; outer = outer->inner)
            if (outer->inner == hook) {
                outer->inner = hook->inner;
                outer->previous = hook->previous;
                break;
            }
    }
    if (hook->registryMap) {
        auto entry = hook->registryMap->find(hook->window);
        if (entry != hook->registryMap->end() && entry->second == hook) hook->registryMap->erase(entry);
    }
    delete hook;
}

// The hook's boundary: an owner's failure is reported and counts as no
// answer, so the window's own procedure still runs and the nesting count
// stays right.
std::optional<LRESULT> CallOwner(WindowHook* hook, bool before, LRESULT result, HWND window, UINT message,
                                 WPARAM wParam, LPARAM lParam) {
    try {
        return hook->owner->WindowHandler(hook->ordinal, before, result, window, message, wParam, lParam,
                                          hook->userValue);
    } catch (...) {
        const std::string where = std::string(hook->owner->ClassName()) + ".WindowHandler";
        ReportWindowError(nullptr, where.c_str(), std::current_exception());
        return std::nullopt;
    }
}

// The one place where an owner's answer decides what runs. An answer before
// the window's own procedure replaces it; after it, an answer replaces its
// result. WM_DESTROY reaches the procedure whatever the answer before it.
//
// A hook is freed when the outermost of its running invocations ends with a
// release pending: after WM_DESTROY (the window gets its own procedure back
// before WM_NCDESTROY), after an unhook requested from inside a handler, and
// after a window destroyed from inside a handler of one of its own messages.
LRESULT Dispatch(WindowHook* hook, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++hook->nesting;
    std::optional<LRESULT> answer;
    if (hook->owner && Matches(hook->before, message))
        answer = CallOwner(hook, true, 0, window, message, wParam, lParam);
    if (message == WM_DESTROY) hook->releasePending = true;
    LRESULT result = answer.value_or(0);
    if (!answer || message == WM_DESTROY) {
        result = CallInner(hook, message, wParam, lParam);
        // The owner hears of WM_DESTROY afterwards too, while the window still exists.
        if (hook->owner && Matches(hook->after, message))
            result = CallOwner(hook, false, result, window, message, wParam, lParam).value_or(result);
    }
    if (--hook->nesting == 0 && hook->releasePending) FreeHook(hook);
    return result;
}

LRESULT CallInner(WindowHook* hook, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hook->inner) return Dispatch(hook->inner, hook->window, message, wParam, lParam);
    return CallWindowProcW(hook->previous, hook->window, message, wParam, lParam);
}

LRESULT CALLBACK HookedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = OutermostHooks().find(window);
    if (found == OutermostHooks().end()) return DefWindowProcW(window, message, wParam, lParam);
    return Dispatch(found->second, window, message, wParam, lParam);
}

// Callback entry points: compiled trampolines, each bound to one slot. The
// slots are one table for the whole process, shared by every registry (a
// trampoline is a fixed function, so its slot cannot belong to an owner).
constexpr std::size_t kCallbackSlots = 64;
std::array<CallbackSlot, kCallbackSlots>& CallbackSlots() {
    static std::array<CallbackSlot, kCallbackSlots> slots;
    return slots;
}

using Trampoline = LRESULT(CALLBACK*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);

template <std::size_t Slot>
LRESULT CALLBACK CallbackTrampoline(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, std::uintptr_t d) {
    const CallbackSlot& slot = CallbackSlots()[Slot];
    if (!slot.used || !slot.owner) return 0;
    const std::uintptr_t parameters[4] = {a, b, c, d};
    try {
        return slot.owner->CallbackHandler(slot.ordinal, std::span<const std::uintptr_t>(parameters, slot.paramCount));
    } catch (...) {
        const std::string where = std::string(slot.owner->ClassName()) + ".CallbackHandler";
        ReportWindowError(nullptr, where.c_str(), std::current_exception());
        return 0;
    }
}

template <std::size_t... Slots>
constexpr std::array<Trampoline, sizeof...(Slots)> MakeTrampolines(std::index_sequence<Slots...>) {
    return {&CallbackTrampoline<Slots>...};
}
constexpr auto kTrampolines = MakeTrampolines(std::make_index_sequence<kCallbackSlots>());

}  // namespace

std::size_t HookedWindowCount() { return OutermostHooks().size(); }

MessageHooks::MessageHooks(HookOwner& owner) : owner_(owner) {}

MessageHooks::~MessageHooks() {
    ssc_UnhookAll();
    scb_ReleaseAll();
}

void MessageHooks::zReportError(const char* routine, const std::string& message) {
    const std::string where = std::string(owner_.ClassName()) + "." + routine;
    if (HANDLE log = RegisterEventSourceW(nullptr, L"Quorvane")) {
        const std::wstring entry = WideFromUtf8(where + ": " + message);
        const wchar_t* strings[] = {entry.c_str()};
        ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
        DeregisterEventSource(log);
    }
    ShowMessageBox(nullptr, message + ".", MB_ICONEXCLAMATION, "Error in " + where);
}

bool MessageHooks::ssc_Subclass(HWND hWnd, LONG_PTR userValue, int ordinal, HookOwner* owner, bool /*ideSafety*/,
                                bool /*unicode*/) {
    if (!IsWindow(hWnd)) {
        zReportError("ssc_Subclass", "Invalid window handle");
        return false;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    if (process != GetCurrentProcessId()) {
        zReportError("ssc_Subclass", "Window handle belongs to another process");
        return false;
    }
    if (!owner) owner = &owner_;
    if (!owner->HasWindowHandler(ordinal)) {
        zReportError("ssc_Subclass", "Callback method not found");
        return false;
    }
    subclassRegistry_ = true;
    if (windows_.count(hWnd)) {
        zReportError("ssc_Subclass", "Window handle is already subclassed");
        return false;
    }
    auto hook = std::make_unique<WindowHook>();
    hook->window = hWnd;
    hook->owner = owner;
    hook->ordinal = ordinal;
    hook->userValue = userValue;
    hook->registryMap = &windows_;

    auto& outermost = OutermostHooks();
    const auto existing = outermost.find(hWnd);
    if (existing != outermost.end()) {
        // Our procedure is already installed (an older hook is still pending
        // release): chain to that hook.
        hook->inner = existing->second;
        existing->second = hook.get();
    } else {
        SetLastError(0);
        const LONG_PTR previous =
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookedWindowProc));
        if (previous == 0) {
            zReportError("ssc_Subclass", "SetWindowLong failed, error #" + std::to_string(GetLastError()));
            return false;
        }
        hook->previous = reinterpret_cast<WNDPROC>(previous);
        outermost[hWnd] = hook.get();
    }
    windows_[hWnd] = hook.release();
    return true;
}

WindowHook* MessageHooks::zMap_VFunction(HWND hWnd) {
    if (!subclassRegistry_) {
        zReportError("zMap_VFunction", "Thunk hasn't been initialized");
        return nullptr;
    }
    const auto found = windows_.find(hWnd);
    if (found == windows_.end()) {
        zReportError("zMap_VFunction", "Thunk type for ID of " +
                                           std::to_string(reinterpret_cast<std::uintptr_t>(hWnd)) +
                                           " does not exist");
        return nullptr;
    }
    return found->second;
}

void MessageHooks::zAddMsg(int message, int table[MSG_ENTRIES + 1]) {
    if (message == ALL_MESSAGES) {
        table[0] = ALL_MESSAGES;
        return;
    }
    const int count = table[0] == ALL_MESSAGES ? 0 : table[0];  // a single message replaces "all"
    int freeSlot = 0;
    for (int i = 1; i <= count; ++i) {
        if (table[i] == message) {
            table[0] = count;
            return;  // no duplicates
        }
        if (table[i] == 0 && freeSlot == 0) freeSlot = i;
    }
    // A slot freed by a removal is reused even when the table has been full.
    if (freeSlot != 0) {
        table[freeSlot] = message;
        table[0] = count;
        return;
    }
    if (count >= MSG_ENTRIES) {
        zReportError("zAddMsg", "Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                                "ALL_MESSAGES instead of specific message values");
        return;
    }
    table[count + 1] = message;
    table[0] = count + 1;
}

void MessageHooks::zDelMsg(int message, int table[MSG_ENTRIES + 1]) {
    if (message == ALL_MESSAGES) {
        table[0] = 0;
        return;
    }
    for (int i = 1; i <= table[0]; ++i)
        if (table[i] == message) {
            table[i] = 0;
            return;
        }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(message));
    zReportError("zDelMsg", std::string("Message &H") + hex + " not found in table");
}

void MessageHooks::ssc_HookMessage(HWND hWnd, int message, int when) {
    WindowHook* hook = zMap_VFunction(hWnd);
    if (!hook) return;
    if (when & WHEN_BEFORE) zAddMsg(message, hook->before);
    if (when & WHEN_AFTER) zAddMsg(message, hook->after);
}

void MessageHooks::ssc_UnhookMessage(HWND hWnd, int message, int when) {
    WindowHook* hook = zMap_VFunction(hWnd);
    if (!hook) return;
    if (when & WHEN_BEFORE) zDelMsg(message, hook->before);
    if (when & WHEN_AFTER) zDelMsg(message, hook->after);
}

void MessageHooks::zReleaseThunk(HWND hWnd) {
    WindowHook* hook = windows_.at(hWnd);
    windows_.erase(hWnd);
    hook->registryMap = nullptr;
    hook->releasePending = true;
    hook->before[0] = hook->after[0] = 0;
    hook->owner = nullptr;  // never call a handler of an owner that may be gone
    // A message through the window lets the hook call the previous procedure
    // and free itself, unless an invocation of it is still running.
    if (IsWindow(hWnd) && hook->nesting == 0) SendMessageW(hWnd, WM_NULL, 0, 0);
    else if (!IsWindow(hWnd) && hook->nesting == 0) FreeHook(hook);
}

void MessageHooks::ssc_Unhook(HWND hWnd) {
    if (zMap_VFunction(hWnd)) zReleaseThunk(hWnd);
}

void MessageHooks::ssc_UnhookAll() {
    if (!subclassRegistry_) return;
    while (!windows_.empty()) zReleaseThunk(std::prev(windows_.end())->first);  // from the last to the first
    subclassRegistry_ = false;
}

LRESULT MessageHooks::ssc_CallPrevious(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowHook* hook = zMap_VFunction(hWnd);
    return hook ? CallInner(hook, message, wParam, lParam) : 0;
}

LONG_PTR MessageHooks::ssc_GetUserData(HWND hWnd, int kind) {
    if (kind == kCallback) return 0;
    WindowHook* hook = zMap_VFunction(hWnd);
    return hook ? hook->userValue : 0;
}

void MessageHooks::ssc_SetUserData(HWND hWnd, int kind, LONG_PTR value) {
    if (kind == kCallback) return;
    if (WindowHook* hook = zMap_VFunction(hWnd)) hook->userValue = value;
}

int MessageHooks::TableCount(HWND hWnd, int when) {
    WindowHook* hook = zMap_VFunction(hWnd);
    return hook ? (when == WHEN_AFTER ? hook->after : hook->before)[0] : 0;
}

int MessageHooks::TableEntry(HWND hWnd, int when, int index) {
    WindowHook* hook = zMap_VFunction(hWnd);
    if (!hook || index < 1 || index > MSG_ENTRIES) return 0;
    return (when == WHEN_AFTER ? hook->after : hook->before)[index];
}

void* MessageHooks::scb_SetCallbackAddr(int paramCount, int ordinal, HookOwner* owner, bool /*ideSafety*/) {
    auto& slots = CallbackSlots();
    if (const auto found = callbacks_.find(ordinal); found != callbacks_.end())
        return reinterpret_cast<void*>(kTrampolines[static_cast<std::size_t>(found->second - slots.data())]);
    if (paramCount < 0 || paramCount > 4) {
        zReportError("scb_SetCallbackAddr", "Invalid Parameter count");
        return nullptr;
    }
    if (!owner) owner = &owner_;
    if (!owner->HasCallbackHandler(ordinal)) {
        // Kept: the text's own full stop and the one the report adds make
        // "..", as users have seen and reported the message so.
        zReportError("scb_SetCallbackAddr", "Callback address not found.");
        return nullptr;
    }
    for (std::size_t i = 0; i < kCallbackSlots; ++i) {
        if (slots[i].used) continue;
        slots[i] = CallbackSlot{true, owner, ordinal, paramCount};
        callbacks_[ordinal] = &slots[i];
        return reinterpret_cast<void*>(kTrampolines[i]);
    }
    zReportError("scb_SetCallbackAddr", "No free callback entry, error: " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    return nullptr;
}

void MessageHooks::scb_Release(int id) {
    const auto found = callbacks_.find(id);
    if (found == callbacks_.end()) {
        zReportError("zMap_VFunction", "Thunk type for ID of " + std::to_string(id) + " does not exist");
        return;
    }
    *found->second = CallbackSlot{};
    callbacks_.erase(found);
}

void MessageHooks::scb_ReleaseAll() {
    while (!callbacks_.empty()) scb_Release(std::prev(callbacks_.end())->first);
}

}  // namespace quorvane
