// Window message hooking for the skin engine: a hooked window's messages
// reach the owner's handler before and/or after the window's own procedure,
// and platform callbacks (the hover timer) reach an owner's handler method.
//
// Each hooked window has a hook record with a nesting count, a release-pending
// flag and two message tables of 32 entries; one static window procedure
// finds the record and dispatches. Callbacks go through a fixed set of
// compiled trampolines, one per registered callback; no code is generated at
// run time. Errors are reported to the event log and in a message box titled
// "Error in <class>.<routine>".
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quorvane {

inline constexpr int MSG_ENTRIES = 32;
inline constexpr int ALL_MESSAGES = -1;
inline constexpr int WHEN_BEFORE = 1, WHEN_AFTER = 2, WHEN_BOTH = 3;

// The object whose handlers the hooks call, by ordinal.
class HookOwner {
public:
    virtual ~HookOwner() = default;
    virtual const char* ClassName() const = 0;
    virtual bool HasWindowHandler(int ordinal) const = 0;
    // The answer to a hooked message, or nothing. Before the window's own
    // procedure (`before`), an answer replaces it: the procedure does not
    // run. After it, `result` is what the procedure answered and an answer
    // replaces that. Nothing lets the procedure run, or keeps its result.
    virtual std::optional<LRESULT> WindowHandler(int ordinal, bool before, LRESULT result, HWND window,
                                                 UINT message, WPARAM wParam, LPARAM lParam,
                                                 LONG_PTR& userValue) = 0;
    virtual bool HasCallbackHandler(int ordinal) const = 0;
    // What the platform's callback returns.
    virtual LRESULT CallbackHandler(int ordinal, std::span<const std::uintptr_t> parameters) = 0;
};

namespace hooks_detail {
struct WindowHook;
struct CallbackSlot;
}  // namespace hooks_detail

// How many windows are hooked by any owner: the process-wide count (for tests).
std::size_t HookedWindowCount();

// The registries of one owner: its hooked windows (kind 0) and its callbacks
// (kind 2). Kind 1 is reserved and never filled. They list what this owner
// placed; the hooks themselves and the callback slots live in process-wide
// tables that every owner's registries share.
class MessageHooks {
public:
    static constexpr int kSubclass = 0, kReserved = 1, kCallback = 2;

    explicit MessageHooks(HookOwner& owner);
    MessageHooks(const MessageHooks&) = delete;
    MessageHooks& operator=(const MessageHooks&) = delete;
    ~MessageHooks();  // releases every hook and callback

    // `ideSafety` and `unicode` are accepted for the callers' sake: there is
    // no development environment to guard against, and the hook always calls
    // the W entry points, which translate for ANSI windows themselves.
    bool ssc_Subclass(HWND hWnd, LONG_PTR userValue, int ordinal, HookOwner* owner = nullptr, bool ideSafety = true,
                      bool unicode = false);
    void ssc_HookMessage(HWND hWnd, int message, int when);
    void ssc_UnhookMessage(HWND hWnd, int message, int when);
    void ssc_Unhook(HWND hWnd);
    // Whether the window is still hooked through this registry (a hook frees
    // itself when its window is destroyed); reports nothing.
    bool IsSubclassed(HWND hWnd) const { return windows_.count(hWnd) != 0; }
    void ssc_UnhookAll();
    LRESULT ssc_CallPrevious(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LONG_PTR ssc_GetUserData(HWND hWnd, int kind = kSubclass);
    void ssc_SetUserData(HWND hWnd, int kind, LONG_PTR value);

    // An entry point for a platform callback of up to four pointer-sized
    // parameters (a TIMERPROC has four); the same ordinal gives the same entry.
    void* scb_SetCallbackAddr(int paramCount, int ordinal, HookOwner* owner = nullptr, bool ideSafety = true);
    void scb_Release(int id);
    void scb_ReleaseAll();

    // A hooked window's message table (WHEN_BEFORE or WHEN_AFTER): the count
    // (−1 for all messages) and the entries; for tests and diagnostics.
    int TableCount(HWND hWnd, int when);
    int TableEntry(HWND hWnd, int when, int index);

private:
    hooks_detail::WindowHook* zMap_VFunction(HWND hWnd);
    void zAddMsg(int message, int table[MSG_ENTRIES + 1]);
    void zDelMsg(int message, int table[MSG_ENTRIES + 1]);
    void zReleaseThunk(HWND hWnd);
    void zReportError(const char* routine, const std::string& message);

    HookOwner& owner_;
    bool subclassRegistry_ = false;  // created on first use
    std::map<HWND, hooks_detail::WindowHook*> windows_;
    std::map<int, hooks_detail::CallbackSlot*> callbacks_;
};

}  // namespace quorvane
