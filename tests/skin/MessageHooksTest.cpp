/*
 * Tests MessageHooks, which subclasses a live Win32 window and passes chosen messages to a
 * HookOwner before and after the window's previous procedure, and which hands out callback entries
 * that forward raw arguments to the owner. Every test window uses a class procedure that records
 * each message it sees and answers kAsk with 42, so a test can tell whether the previous procedure
 * ran and what it returned. Errors the hooks report go through the test message-box handler into a
 * list of strings instead of onto the screen, so tests compare exact error text. TestOwner records
 * each handler call and lets a test pick the handler's answer through a replaceable function.
 */
#include "skin/MessageHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/MessageBoxes.h"

namespace quorvane {
namespace {

// Placed in the application range, so no system-defined message shares its value.
constexpr UINT kAsk = WM_APP + 1;  // the test window answers 42

// A function-local static, so the record outlives each window; SetUp clears it after creating the
// window, which drops the messages sent during creation.
std::vector<UINT>& OriginalSaw() {
    static std::vector<UINT> seen;
    return seen;
}

// Class procedure of every test window, and therefore the previous procedure that the hooks wrap;
// it records the message before answering.
LRESULT CALLBACK OriginalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OriginalSaw().push_back(message);
    if (message == kAsk) return 42;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow() {
    // The static lambda registers the class once per process, and later windows reuse it; if
    // registration fails, CreateWindowExW fails too and SetUp's ASSERT_TRUE stops the test.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OriginalProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuorvaneHookTest";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    // The window is never shown; it belongs to the calling thread, so SendMessageW runs its
    // procedure directly and synchronously.
    return CreateWindowExW(0, L"QuorvaneHookTest", L"hook test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// One record per WindowHandler call; resultOnEntry is the result handed in, which for an
// after-call is the previous procedure's return value.
struct Call {
    int ordinal;
    bool before;
    UINT message;
    LRESULT resultOnEntry;
};

// Only ordinals 1 and 3 have window handlers and only ordinal 2 has a callback handler, so tests
// that ask for ordinals 9 or 7 reach the "not found" errors.
class TestOwner : public HookOwner {
public:
    std::vector<Call> calls;
    std::function<std::optional<LRESULT>(bool before, UINT message)> react;
    std::vector<std::vector<std::uintptr_t>> callbacks;

    // This name is the prefix of every expected error, as in "Error in ClsSkinner.<method>:
    // <text>".
    const char* ClassName() const override { return "ClsSkinner"; }
    bool HasWindowHandler(int ordinal) const override { return ordinal == 1 || ordinal == 3; }
    std::optional<LRESULT> WindowHandler(int ordinal, bool before, LRESULT result, HWND, UINT message, WPARAM,
                                         LPARAM, LONG_PTR&) override {
        calls.push_back({ordinal, before, message, result});
        // With no react set, each call returns nullopt, which the hooks treat as not handled.
        if (react) return react(before, message);
        return std::nullopt;
    }
    bool HasCallbackHandler(int ordinal) const override { return ordinal == 2; }
    // The span only views the caller's arguments, so they are copied out to be checked after the
    // call returns.
    LRESULT CallbackHandler(int, std::span<const std::uintptr_t> parameters) override {
        callbacks.emplace_back(parameters.begin(), parameters.end());
        return 5;
    }
};

class MessageHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler checks that every report uses the exclamation icon and answers IDOK as if
        // the box were dismissed.
        SetMessageBoxHandlerForTesting([this](HWND, std::string_view text, int style, std::string_view title) {
            errors.push_back(std::string(title) + ": " + std::string(text));
            EXPECT_EQ(style, MB_ICONEXCLAMATION);
            return IDOK;
        });
        window = MakeWindow();
        ASSERT_TRUE(window);
        OriginalSaw().clear();
    }
    void TearDown() override {
        // Some tests destroy the window themselves; IsWindow keeps TearDown from destroying it a
        // second time.
        if (IsWindow(window)) DestroyWindow(window);
        // The handler captures this fixture, so it is cleared before the fixture and its errors
        // list go away.
        SetMessageBoxHandlerForTesting({});
    }

    TestOwner owner;
    std::vector<std::string> errors;
    HWND window = nullptr;
};

TEST_F(MessageHooksTest, BeforeAndAfterHandlersSurroundThePreviousProcedure) {
    // hooks is local to the test, so it is destroyed before TearDown runs and before the fixture's
    // owner.
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    hooks.ssc_HookMessage(window, kAsk, WHEN_BOTH);
    // Neither call handles kAsk, so the previous procedure's 42 passes through unchanged.
    EXPECT_EQ(SendMessageW(window, kAsk, 0, 0), 42);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_TRUE(owner.calls[0].before);
    EXPECT_FALSE(owner.calls[1].before);
    EXPECT_EQ(owner.calls[1].resultOnEntry, 42);  // the after-call sees the previous procedure's result

    // Handled in the before-call: neither the previous procedure nor the after-call runs.
    owner.calls.clear();
    OriginalSaw().clear();
    // The before-call returns 7, and that value becomes SendMessageW's result.
    owner.react = [](bool before, UINT) { return before ? std::optional<LRESULT>(7) : std::nullopt; };
    EXPECT_EQ(SendMessageW(window, kAsk, 0, 0), 7);
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_TRUE(OriginalSaw().empty());

    // Answered in the after-call: the previous procedure ran, its result is replaced.
    owner.calls.clear();
    owner.react = [](bool before, UINT) { return before ? std::nullopt : std::optional<LRESULT>(9); };
    EXPECT_EQ(SendMessageW(window, kAsk, 0, 0), 9);
    EXPECT_EQ(owner.calls.size(), 2u);
    EXPECT_FALSE(OriginalSaw().empty());
    // errors.front() is only evaluated when the expectation fails, which is when the list is
    // non-empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MessageHooksTest, AFailingHandlerIsReportedAndTheWindowKeepsItsOwnProcedure) {
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    hooks.ssc_HookMessage(window, kAsk, WHEN_BEFORE);
    // The throw escapes WindowHandler on every call, and the hooks must catch it inside the window
    // procedure.
    owner.react = [](bool, UINT) -> std::optional<LRESULT> { throw std::runtime_error("broken handler"); };
    EXPECT_EQ(SendMessageW(window, kAsk, 0, 0), 42);  // the failure counts as not handled
    ASSERT_EQ(errors.size(), 1u);
    // The message joins the owner's class name, the failing method and the exception's what()
    // text.
    EXPECT_EQ(errors[0], "Error in ClsSkinner.WindowHandler: broken handler");
    owner.react = nullptr;
    hooks.ssc_Unhook(window);  // the nesting count came back to zero: the unhook is immediate
    EXPECT_FALSE(hooks.IsSubclassed(window));
}

TEST_F(MessageHooksTest, SecondHookOfAWindowIsRefusedAndTheFirstKeepsWorking) {
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    // The same window cannot be subclassed twice; the refusal returns false and reports one error.
    EXPECT_FALSE(hooks.ssc_Subclass(window, 0, 1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error in ClsSkinner.ssc_Subclass: Window handle is already subclassed.");
    hooks.ssc_HookMessage(window, kAsk, WHEN_BEFORE);
    SendMessageW(window, kAsk, 0, 0);
    EXPECT_EQ(owner.calls.size(), 1u);

    // The value names no live window, so the hooks refuse it before touching the owner.
    EXPECT_FALSE(hooks.ssc_Subclass(reinterpret_cast<HWND>(0x1234), 0, 1));
    EXPECT_EQ(errors.back(), "Error in ClsSkinner.ssc_Subclass: Invalid window handle.");
    HWND other = MakeWindow();
    // A real, unhooked window, but ordinal 9 has no window handler in TestOwner.
    EXPECT_FALSE(hooks.ssc_Subclass(other, 0, 9));
    EXPECT_EQ(errors.back(), "Error in ClsSkinner.ssc_Subclass: Callback method not found.");
    // TearDown only destroys the fixture's window, so this one is destroyed here.
    DestroyWindow(other);
}

TEST_F(MessageHooksTest, MessageTablesHoldThirtyTwoDistinctEntries) {
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    // Fills the before table with the 32 distinct values 0x401 to 0x420.
    for (int m = 1; m <= 32; ++m) hooks.ssc_HookMessage(window, 0x400 + m, WHEN_BEFORE);
    EXPECT_EQ(hooks.TableCount(window, WHEN_BEFORE), 32);
    EXPECT_TRUE(errors.empty());
    // A 33rd distinct value does not fit and is reported.
    hooks.ssc_HookMessage(window, 0x500, WHEN_BEFORE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error in ClsSkinner.zAddMsg: Message table overflow. Either increase the value of Const "
                         "MSG_ENTRIES or use ALL_MESSAGES instead of specific message values.");

    // 0x405 was the fifth value added and its slot reads as slot 5, so the test counts slots from
    // 1.
    hooks.ssc_UnhookMessage(window, 0x405, WHEN_BEFORE);
    EXPECT_EQ(hooks.TableEntry(window, WHEN_BEFORE, 5), 0);
    hooks.ssc_HookMessage(window, 0x401, WHEN_BEFORE);  // already there: nothing changes
    hooks.ssc_HookMessage(window, 0x600, WHEN_BEFORE);  // takes the freed slot
    EXPECT_EQ(hooks.TableEntry(window, WHEN_BEFORE, 5), 0x600);
    // The new value fills the freed slot instead of growing the table, so the count stays at 32.
    EXPECT_EQ(hooks.TableCount(window, WHEN_BEFORE), 32);

    // The after table holds nothing yet; the error shows the value in &H hexadecimal form.
    hooks.ssc_UnhookMessage(window, 0x777, WHEN_AFTER);
    EXPECT_EQ(errors.back(), "Error in ClsSkinner.zDelMsg: Message &H777 not found in table.");

    // With ALL_MESSAGES hooked, TableCount returns ALL_MESSAGES itself as its marker instead of a
    // count.
    hooks.ssc_HookMessage(window, ALL_MESSAGES, WHEN_AFTER);
    EXPECT_EQ(hooks.TableCount(window, WHEN_AFTER), ALL_MESSAGES);
    hooks.ssc_HookMessage(window, kAsk, WHEN_AFTER);  // replaces "all" by the single message
    EXPECT_EQ(hooks.TableCount(window, WHEN_AFTER), 1);
}

TEST_F(MessageHooksTest, UnhookRestoresTheProcedureAndFreesTheKey) {
    // Read before subclassing so the restore can be compared against it.
    const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    EXPECT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
    hooks.ssc_Unhook(window);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
    // A second subclass succeeds without an "already subclassed" error, so the unhook freed the
    // key.
    EXPECT_TRUE(hooks.ssc_Subclass(window, 0, 1));  // the key is free again
    hooks.ssc_UnhookAll();
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MessageHooksTest, ReleaseRequestedInsideAHandlerWaitsForTheOutermostCall) {
    const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    hooks.ssc_HookMessage(window, kAsk, WHEN_BEFORE);
    bool stillHookedInside = false;
    // The handler unhooks while the hook procedure is still on the call stack.
    owner.react = [&](bool, UINT) {
        hooks.ssc_Unhook(window);
        // Recorded inside the handler: the procedure is still the hook's, so the release has been
        // put off.
        stillHookedInside = GetWindowLongPtrW(window, GWLP_WNDPROC) != original;
        return std::nullopt;
    };
    // The handler returns nullopt, so the previous procedure still answers 42 despite the pending
    // unhook.
    EXPECT_EQ(SendMessageW(window, kAsk, 0, 0), 42);
    EXPECT_TRUE(stillHookedInside);
    // Once the outermost call returns, the put-off release has restored the original procedure.
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
}

TEST_F(MessageHooksTest, DestroyingAHookedWindowGivesBackItsProcedure) {
    MessageHooks hooks(owner);
    ASSERT_TRUE(hooks.ssc_Subclass(window, 0, 1));
    hooks.ssc_HookMessage(window, WM_DESTROY, WHEN_BEFORE);
    // The handler claims WM_DESTROY with 0, yet OriginalSaw must still show it.
    owner.react = [](bool, UINT) { return std::optional<LRESULT>(0); };  // WM_DESTROY runs on regardless
    DestroyWindow(window);
    EXPECT_NE(std::find(OriginalSaw().begin(), OriginalSaw().end(), UINT(WM_DESTROY)), OriginalSaw().end());
    // WM_NCDESTROY comes after the hook freed itself: straight to the original procedure.
    EXPECT_NE(std::find(OriginalSaw().begin(), OriginalSaw().end(), UINT(WM_NCDESTROY)), OriginalSaw().end());
    // After the window is gone, its user data reads as 0.
    EXPECT_EQ(hooks.ssc_GetUserData(window), 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("does not exist"), std::string::npos) << errors.back();
}

TEST_F(MessageHooksTest, CallbacksReachTheOwnerThroughOneEntryPerOrdinal) {
    MessageHooks hooks(owner);
    // Asks for an entry taking 4 parameters that forwards to ordinal 2, the only ordinal with a
    // callback handler.
    void* entry = hooks.scb_SetCallbackAddr(4, 2);
    ASSERT_NE(entry, nullptr);
    // A repeated request for the same ordinal returns the same entry rather than a new one.
    EXPECT_EQ(hooks.scb_SetCallbackAddr(4, 2), entry);
    // Ordinal 7 has no callback handler, so no entry is made and an error is reported.
    EXPECT_EQ(hooks.scb_SetCallbackAddr(4, 7), nullptr);
    EXPECT_EQ(errors.back(), "Error in ClsSkinner.scb_SetCallbackAddr: Callback address not found..");

    // The entry is used as a TIMERPROC, which DispatchMessageW calls with the window, WM_TIMER,
    // the timer id and a tick count, matching the 4 parameters.
    ASSERT_NE(SetTimer(window, 17, 1, reinterpret_cast<TIMERPROC>(entry)), 0u);
    MSG msg;
    // Pumps messages up to 200 times with a 5 ms pause, about one second in all, and stops as soon
    // as the owner has been called.
    for (int i = 0; i < 200 && owner.callbacks.empty(); ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    // The timer is killed before the assertions, so a failing assertion does not leave it firing.
    KillTimer(window, 17);
    ASSERT_FALSE(owner.callbacks.empty());
    ASSERT_EQ(owner.callbacks[0].size(), 4u);
    EXPECT_EQ(owner.callbacks[0][0], reinterpret_cast<std::uintptr_t>(window));
    EXPECT_EQ(owner.callbacks[0][1], std::uintptr_t(WM_TIMER));
    // The fourth parameter is a tick count that varies from run to run, so it is not checked.
    EXPECT_EQ(owner.callbacks[0][2], 17u);

    hooks.scb_Release(2);
    // Calls the released entry directly, using the same four-argument shape the timer used.
    auto call = reinterpret_cast<LRESULT(CALLBACK*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t)>(entry);
    EXPECT_EQ(call(1, 2, 3, 4), 0);  // a released entry calls nobody
}

}  // namespace
}  // namespace quorvane
