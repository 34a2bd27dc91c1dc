/*
 * Tests a tooltip object that, on Iniciar, builds a tooltips_class32 window for an owner window
 * and sends it a title, colours and delays drawn from its properties, then removes it on Terminar
 * or when the object ends. Two thread hooks watch it from outside: TipMessages records the tooltip
 * messages sent on this thread, and RefuseTooltips makes tooltip creation fail. SetUp makes a
 * fresh owner for each test. A hook is put in place just before the step whose messages matter, so
 * earlier traffic is not counted. Other checks read the tip back with TTM_GET messages, and the
 * last tests cover handle reuse, live display and leaked windows or GDI objects.
 */
#include "controls/Class1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/ControlFixtures.h"
#include "support/Win32.h"

namespace quorvane {
namespace {

using testing::Hex;

// Compares the window's class name. The buffer starts zeroed, so a failed GetClassNameW leaves an
// empty name and gives false.
bool IsTooltip(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return std::wstring(name) == L"tooltips_class32";
}

// What was sent to tooltip windows on this thread, seen through a
// WH_CALLWNDPROC hook: the title (which Wine's TTM_GETTITLE does not give
// back) and which messages a change sends at all.
class TipMessages {
public:
    // One recorded message. Only the field that fits the message is filled; the others keep their
    // empty or zero values.
    struct Sent {
        UINT message;
        WPARAM wParam;
        std::wstring text;  // TTM_SETTITLEW's title, the tool's text of TTM_UPDATETIPTEXTW
        UINT toolSize;      // cbSize of TTM_ADDTOOLW's TOOLINFO
    };

    // active_ is set before the hook goes in, because Record is a static callback with no other
    // way to reach the recorder. Only one TipMessages may live at a time, since a second would
    // take over active_.
    TipMessages() {
        active_ = this;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Record, nullptr, GetCurrentThreadId());
    }
    TipMessages(const TipMessages&) = delete;
    TipMessages& operator=(const TipMessages&) = delete;
    // Unhooks first and then clears active_, so Record never pushes into a recorder that is gone.
    ~TipMessages() {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }

    bool Hooked() const { return hook_ != nullptr; }
    // Copies every recorded entry with the given message, in the order it was sent; the result is
    // empty if there are none.
    std::vector<Sent> Of(UINT message) const {
        std::vector<Sent> found;
        for (const Sent& s : sent)
            if (s.message == message) found.push_back(s);
        return found;
    }

    std::vector<Sent> sent;

private:
    // A WH_CALLWNDPROC hook sees each SendMessage to a window of this thread before the window
    // procedure runs, so the title and tool text are read while the caller's buffers are still
    // valid. CallNextHookEx is always called, so other hooks still run.
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && active_ && IsTooltip(call->hwnd)) Remember(*call);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // The messages Class1 sends; the tip's own traffic is left out.
    static void Remember(const CWPSTRUCT& call) {
        // Fields that a message does not use stay empty or zero, so the tests can compare whole
        // tuples.
        Sent s{call.message, call.wParam, {}, 0};
        switch (call.message) {
        // A null title pointer leaves the text empty instead of being dereferenced.
        case TTM_SETTITLEW:
            if (call.lParam) s.text = reinterpret_cast<const wchar_t*>(call.lParam);
            break;
        case TTM_UPDATETIPTEXTW: s.text = reinterpret_cast<const TTTOOLINFOW*>(call.lParam)->lpszText; break;
        case TTM_ADDTOOLW: s.toolSize = reinterpret_cast<const TTTOOLINFOW*>(call.lParam)->cbSize; break;
        case TTM_SETTIPTEXTCOLOR:
        case TTM_SETTIPBKCOLOR:
        case TTM_SETDELAYTIME: break;
        // Any other message, such as the tip's own painting or timer traffic, is dropped here so
        // that it never reaches sent.
        default: return;
        }
        active_->sent.push_back(std::move(s));
    }

    // Shared by the static callbacks and the one live instance; it is null when no recorder
    // exists.
    static inline TipMessages* active_ = nullptr;
    HHOOK hook_ = nullptr;
};

// Refuses the creation of every tooltip window on this thread while it lives.
class RefuseTooltips {
public:
    // Thread-local WH_CBT hook, installed on construction and removed in the destructor.
    RefuseTooltips() : hook_(SetWindowsHookExW(WH_CBT, &Filter, nullptr, GetCurrentThreadId())) {}
    RefuseTooltips(const RefuseTooltips&) = delete;
    RefuseTooltips& operator=(const RefuseTooltips&) = delete;
    ~RefuseTooltips() { UnhookWindowsHookEx(hook_); }

private:
    // On HCBT_CREATEWND a nonzero return makes CreateWindow fail, so only tooltip windows are
    // stopped and every other creation goes on to the next hook.
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
            // lpszClass may be an atom instead of a string, so IS_INTRESOURCE guards the string
            // compare.
            const LPCWSTR name = create->lpcs->lpszClass;
            if (!IS_INTRESOURCE(name) && std::wstring(name) == L"tooltips_class32") return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
};

// Every window of this thread, as returned by ThreadWindows, whose class is tooltips_class32. The
// tests count these to see whether a tip exists.
std::vector<HWND> Tooltips() {
    std::vector<HWND> found;
    for (HWND w : testing::ThreadWindows())
        if (IsTooltip(w)) found.push_back(w);
    return found;
}

// The tip's delay of the given kind (TTDT_AUTOPOP, TTDT_INITIAL, and so on), in milliseconds.
int DelayOf(HWND tip, WPARAM which) { return static_cast<int>(SendMessageW(tip, TTM_GETDELAYTIME, which, 0)); }

// Looks the tool up the way Class1 registers it, with the owner as both hwnd and uId. The buffer
// starts zeroed, so an unknown tool gives an empty string.
std::wstring TextOf(HWND tip, HWND owner) {
    wchar_t buffer[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(owner);
    tool.lpszText = buffer;
    // wParam carries the buffer's size of 256 characters, so longer text is cut short.
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return buffer;
}

class Class1Test : public ::testing::Test {
protected:
    // A 200 by 120 owner, with its first messages pumped so that it is fully shown before any tip
    // is attached.
    void SetUp() override {
        owner = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW, 200, 120, L"Owner");
        ASSERT_TRUE(owner);
        testing::PumpMessages();
    }
    void TearDown() override {
        DestroyWindow(owner);
        // Pumps once more so that destruction messages are handled before the next test creates
        // windows.
        testing::PumpMessages(1);
    }

    HWND owner = nullptr;
};

// Defaults before any Iniciar: empty strings, colours of 0, a 5000 ms duration, the rectangle
// style and no tip window.
TEST_F(Class1Test, ANewObjectHasTheDefaults) {
    const Class1 tip;
    EXPECT_EQ(tip.Icono(), TipIcon::kNone);
    EXPECT_EQ(tip.ColorFuente(), 0u);
    EXPECT_EQ(tip.Titulo(), L"");
    EXPECT_EQ(tip.ColorFondo(), 0u);
    EXPECT_EQ(tip.Texto(), L"");
    EXPECT_EQ(tip.Duracion(), 5000);
    EXPECT_EQ(tip.Estilo(), TipStyle::kRectangle);
    EXPECT_EQ(tip.TipWindow(), nullptr);
}

TEST_F(Class1Test, TituloReadsTheTitleAndTextoTheText) {
    Class1 tip;
    tip.SetTitulo(L"Salir");
    tip.SetTexto(L"Cierra el programa");
    EXPECT_EQ(tip.Titulo(), L"Salir");
    EXPECT_EQ(tip.Texto(), L"Cierra el programa");
}

// What Iniciar makes of the properties.
struct StartCase {
    const char* name;
    TipIcon icono;
    std::wstring titulo;
    ColourValue colorFuente, colorFondo;
    int duracion;
    TipStyle estilo;
    bool balloon;
    std::optional<std::pair<int, std::wstring>> title;  // icon and title sent, if any
    std::optional<COLORREF> text, back;                 // colours sent, if any
};

// Each case starts a fresh object. The recorder goes in after the setters and before Iniciar, so
// it holds only what Iniciar sends.
TEST_F(Class1Test, IniciarMakesTheTipOfTheProperties) {
    // The "system colours" case expects values with the high bit set to be resolved through
    // GetSysColor (COLOR_BTNTEXT, COLOR_WINDOW). A colour of 0 is not sent by Iniciar, and a
    // 100000 ms duration is expected to reach the tip as 32767. Styles 2 and -1 give no balloon.
    const StartCase cases[] = {
        {"no title, no colours", TipIcon::kNone, L"", 0, 0, 5000, TipStyle::kRectangle, false, std::nullopt,
         std::nullopt, std::nullopt},
        {"main window's close tip", TipIcon::kError, L"Salir", 0, 0xC0FFC0, 5000, TipStyle::kBalloon, true,
         std::pair{3, std::wstring(L"Salir")}, std::nullopt, 0xC0FFC0},
        {"title without icon", TipIcon::kNone, L"Nota", 0x0000FF, 0xFFFFFF, 1234, TipStyle{2}, false,
         std::pair{0, std::wstring(L"Nota")}, 0x0000FF, 0xFFFFFF},
        {"icon without title", TipIcon::kInformation, L"", 0, 0, 8000, TipStyle{-1}, false,
         std::pair{1, std::wstring()}, std::nullopt, std::nullopt},
        {"system colours", TipIcon::kWarning, L"Aviso", 0x80000012, 0x80000005, 300, TipStyle::kBalloon, true,
         std::pair{2, std::wstring(L"Aviso")}, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_WINDOW)},
        {"longer than a tip can wait", TipIcon::kNone, L"", 0, 0, 100000, TipStyle::kRectangle, false, std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Class1 tip;
        tip.SetIcono(c.icono);
        tip.SetTitulo(c.titulo);
        tip.SetColorFuente(c.colorFuente);
        tip.SetColorFondo(c.colorFondo);
        tip.SetDuracion(c.duracion);
        tip.SetEstilo(c.estilo);
        tip.SetTexto(L"Texto");
        TipMessages messages;
        ASSERT_TRUE(messages.Hooked());

        ASSERT_TRUE(tip.Iniciar(owner));
        const HWND window = tip.TipWindow();
        ASSERT_TRUE(IsTooltip(window));
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        // Both TTS_ALWAYSTIP and TTS_NOPREFIX must be set whatever the properties are; only
        // TTS_BALLOON depends on the style.
        EXPECT_EQ(style & (TTS_ALWAYSTIP | TTS_NOPREFIX), TTS_ALWAYSTIP | TTS_NOPREFIX);
        EXPECT_EQ((style & TTS_BALLOON) != 0, c.balloon);

        const auto titles = messages.Of(TTM_SETTITLEW);
        if (c.title) {
            ASSERT_EQ(titles.size(), 1u);
            // wParam of TTM_SETTITLEW is the icon number: 0 none, 1 information, 2 warning and 3
            // error, matching kNone through kError in the cases.
            EXPECT_EQ(titles[0].wParam, WPARAM(c.title->first));
            EXPECT_EQ(titles[0].text, c.title->second);
        } else {
            EXPECT_TRUE(titles.empty());
        }
        if (c.text) {
            // A sent colour is checked by reading it back from the tip, not from the hook's
            // record.
            EXPECT_EQ(Hex(SendMessageW(window, TTM_GETTIPTEXTCOLOR, 0, 0)), Hex(*c.text));
        } else {
            EXPECT_TRUE(messages.Of(TTM_SETTIPTEXTCOLOR).empty());
        }
        if (c.back) {
            EXPECT_EQ(Hex(SendMessageW(window, TTM_GETTIPBKCOLOR, 0, 0)), Hex(*c.back));
        } else {
            EXPECT_TRUE(messages.Of(TTM_SETTIPBKCOLOR).empty());
        }
        // Example: duracion 100000 gives min(100000, 32767) = 32767, while 1234 stays 1234.
        EXPECT_EQ(DelayOf(window, TTDT_AUTOPOP), std::min(c.duracion, 32767));
        // The initial delay is expected to be 400 ms in every case, whatever the duration.
        EXPECT_EQ(DelayOf(window, TTDT_INITIAL), 400);
    }
}

// Checks that Iniciar adds exactly one tool covering the whole owner. The tool is identified by
// the owner's handle (TTF_IDISHWND) and watched by subclassing (TTF_SUBCLASS), so its rect stays
// empty.
TEST_F(Class1Test, TheToolIsTheWholeOwnerWatchedBySubclassing) {
    Class1 tip;
    tip.SetTexto(L"Acerca de");
    TipMessages messages;
    ASSERT_TRUE(tip.Iniciar(owner));
    const HWND window = tip.TipWindow();

    ASSERT_EQ(SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[64] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(window, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.uFlags, UINT(TTF_IDISHWND | TTF_SUBCLASS));
    EXPECT_EQ(tool.hwnd, owner);
    EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(owner));
    EXPECT_EQ(std::wstring(text), L"Acerca de");
    const RECT empty{};
    EXPECT_TRUE(EqualRect(&tool.rect, &empty));

    TTTOOLINFOW byOwner{};
    byOwner.cbSize = sizeof byOwner;
    byOwner.hwnd = owner;
    byOwner.uId = reinterpret_cast<UINT_PTR>(owner);
    // The tool must also be found by the same owner-as-uId key that TextOf uses.
    EXPECT_TRUE(SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&byOwner)));

    const auto added = messages.Of(TTM_ADDTOOLW);
    ASSERT_EQ(added.size(), 1u);
    // TTM_ADDTOOLW must be sent with a TOOLINFO cbSize equal to TTTOOLINFOW_V3_SIZE.
    EXPECT_EQ(added[0].toolSize, TTTOOLINFOW_V3_SIZE);
}

// What a change sends to a tip that exists: every message after the change,
// in order, with the title or the tool's text it carries.
using Message = std::tuple<UINT, WPARAM, std::wstring>;

struct ChangeCase {
    const char* name;
    TipIcon icono;
    std::wstring titulo;
    std::function<void(Class1&)> change;
    std::vector<Message> sent;
};

// Each case starts a tip with the given icon and title and installs the recorder only after
// Iniciar. The list therefore holds only what the single change sends.
TEST_F(Class1Test, AChangeToAShownTipSendsOnlyWhatTheRulesAllow) {
    using enum TipIcon;
    // A title message goes out only when both an icon and a non-empty title remain after the
    // change, and it carries the current icon and title. Removing the icon or emptying the title
    // sends nothing. A colour with the high bit set is resolved before sending, and one naming no
    // system colour sends nothing. Duration and style send nothing.
    const ChangeCase cases[] = {
        {"title with an icon", kInformation, L"Uno", [](Class1& t) { t.SetTitulo(L"Dos"); },
         {{TTM_SETTITLEW, 1, L"Dos"}}},
        {"icon with a title", kInformation, L"Uno", [](Class1& t) { t.SetIcono(kWarning); },
         {{TTM_SETTITLEW, 2, L"Uno"}}},
        {"title without an icon", kNone, L"Uno", [](Class1& t) { t.SetTitulo(L"Dos"); }, {}},
        {"icon without a title", kNone, L"", [](Class1& t) { t.SetIcono(kError); }, {}},
        {"icon taken away", kInformation, L"Uno", [](Class1& t) { t.SetIcono(kNone); }, {}},
        {"title emptied", kInformation, L"Uno", [](Class1& t) { t.SetTitulo(L""); }, {}},
        {"text", kNone, L"", [](Class1& t) { t.SetTexto(L"Otro"); }, {{TTM_UPDATETIPTEXTW, 0, L"Otro"}}},
        {"text colour black", kNone, L"", [](Class1& t) { t.SetColorFuente(0); }, {{TTM_SETTIPTEXTCOLOR, 0, L""}}},
        {"background", kNone, L"", [](Class1& t) { t.SetColorFondo(0xC0FFC0); }, {{TTM_SETTIPBKCOLOR, 0xC0FFC0, L""}}},
        {"background of a system colour", kNone, L"", [](Class1& t) { t.SetColorFondo(0x80000005); },
         {{TTM_SETTIPBKCOLOR, GetSysColor(COLOR_WINDOW), L""}}},
        {"background naming no colour", kNone, L"", [](Class1& t) { t.SetColorFondo(0x800000FF); }, {}},
        {"duration", kNone, L"", [](Class1& t) { t.SetDuracion(900); }, {}},
        {"style", kNone, L"", [](Class1& t) { t.SetEstilo(TipStyle::kBalloon); }, {}},
    };
    // A new Class1 per case, so no tip from an earlier case can receive the messages.
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Class1 tip;
        tip.SetIcono(c.icono);
        tip.SetTitulo(c.titulo);
        tip.SetTexto(L"Texto");
        ASSERT_TRUE(tip.Iniciar(owner));
        TipMessages messages;
        c.change(tip);

        std::vector<Message> sent;
        for (const auto& s : messages.sent) sent.emplace_back(s.message, s.wParam, s.text);
        EXPECT_EQ(sent, c.sent);
    }
}

// Text and colours reach the live tip at once. The autopop delay and the balloon style are checked
// as unchanged until Iniciar runs again.
TEST_F(Class1Test, ChangesReachTheTipButDurationAndStyleWaitForTheNextIniciar) {
    Class1 tip;
    tip.SetTexto(L"Antes");
    ASSERT_TRUE(tip.Iniciar(owner));
    const HWND window = tip.TipWindow();

    tip.SetTexto(L"Después");
    tip.SetColorFuente(0x102030);
    tip.SetColorFondo(0xC0FFC0);
    tip.SetDuracion(900);
    tip.SetEstilo(TipStyle::kBalloon);
    EXPECT_EQ(TextOf(window, owner), L"Después");
    EXPECT_EQ(Hex(SendMessageW(window, TTM_GETTIPTEXTCOLOR, 0, 0)), Hex(0x102030));
    EXPECT_EQ(Hex(SendMessageW(window, TTM_GETTIPBKCOLOR, 0, 0)), Hex(0xC0FFC0));
    EXPECT_EQ(DelayOf(window, TTDT_AUTOPOP), 5000);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON, 0);

    // Iniciar builds a new tip window, so TipWindow() is read again, not the earlier handle.
    ASSERT_TRUE(tip.Iniciar(owner));
    EXPECT_EQ(DelayOf(tip.TipWindow(), TTDT_AUTOPOP), 900);
    EXPECT_NE(GetWindowLongW(tip.TipWindow(), GWL_STYLE) & TTS_BALLOON, 0);
}

// Every case first starts a tip on the valid owner and then calls Iniciar again with the case's
// owner. The old tip must be gone even when the second call fails.
TEST_F(Class1Test, IniciarSaysWhetherTheTipWasMade) {
    // A handle that was valid and has since been destroyed.
    HWND gone = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW);
    DestroyWindow(gone);
    struct Case {
        const char* name;
        HWND owner;
        bool refuse;
        bool made;
    } cases[] = {
        {"a window", owner, false, true},
        {"no window", nullptr, false, false},
        {"a destroyed window", gone, false, false},
        {"the system refuses the tooltip", owner, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Class1 tip;
        tip.SetTexto(L"Texto");
        ASSERT_TRUE(tip.Iniciar(owner));
        const HWND earlier = tip.TipWindow();
        std::optional<RefuseTooltips> refusal;
        // The refusal goes in only after the first Iniciar, so that only the second creation
        // fails.
        if (c.refuse) refusal.emplace();

        EXPECT_EQ(tip.Iniciar(c.owner), c.made);
        EXPECT_FALSE(IsWindow(earlier));
        // Counts every tooltip on the thread, so a failed Iniciar must leave none behind, not even
        // the earlier one.
        EXPECT_EQ(Tooltips().size(), c.made ? 1u : 0u);
        EXPECT_EQ(tip.TipWindow() != nullptr, c.made);
    }
}

// Checks that Terminar and the end of the object both destroy the tip, and that the owner is left
// alive.
TEST_F(Class1Test, TerminarAndTheEndOfTheObjectRemoveTheTip) {
    HWND window = nullptr;
    {
        Class1 tip;
        ASSERT_TRUE(tip.Iniciar(owner));
        window = tip.TipWindow();
        tip.Terminar();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(tip.TipWindow(), nullptr);
        ASSERT_TRUE(tip.Iniciar(owner));
        window = tip.TipWindow();
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(Tooltips().empty());
    EXPECT_TRUE(IsWindow(owner));

    // The main window's object ends after the window it belongs to.
    HWND shortLived = testing::MakeTestWindow(WS_OVERLAPPEDWINDOW);
    {
        Class1 tip;
        ASSERT_TRUE(tip.Iniciar(shortLived));
        window = tip.TipWindow();
        // The owner is destroyed while the object still holds its tip. The tip window must outlive
        // it until the object itself ends.
        DestroyWindow(shortLived);
        EXPECT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
}

// The system hands a destroyed window's handle value to a later window. A
// Wine user handle is a slot of one table in its low word and the slot's
// generation in its high word, counted 1 to 0xFFFE and round again, and a
// freed slot is the next one taken. Menus (cheap handles of the same table)
// take the tip's slot until its generation is one short of the tip's; the
// next window then receives the tip's old value. Terminar and Iniciar must
// leave that window alone.
TEST_F(Class1Test, AWindowGivenTheOldTipsHandleSurvivesTerminarAndIniciar) {
    // Steps: take the tip's handle value, free it with Terminar, then make and destroy menus until
    // the next window is due to receive that value.
    Class1 tip;
    ASSERT_TRUE(tip.Iniciar(owner));
    const auto old = reinterpret_cast<std::uintptr_t>(tip.TipWindow());
    tip.Terminar();

    // 0x10000 tries covers a full round of generations. The test stops at a menu in the same slot
    // whose generation is one below the tip's, wrapping 0xFFFE back to 1. Example: the tip's
    // generation is 5 and the menu's is 4, so 4 % 0xFFFE + 1 = 5; a menu at 0xFFFE matches a tip
    // at 1.
    for (int i = 0; i < 0x10000; ++i) {
        HMENU menu = CreateMenu();
        ASSERT_TRUE(menu);
        const auto value = reinterpret_cast<std::uintptr_t>(menu);
        DestroyMenu(menu);
        if ((value & 0xFFFF) == (old & 0xFFFF) && (value >> 16) % 0xFFFE + 1 == (old >> 16)) break;
    }
    // A message-only STATIC window that should receive the tip's old handle value.
    HWND heir = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(heir), old) << "the old handle value was not given out again";

    // A second Terminar and a new Iniciar must both leave the new owner of the old value
    // untouched.
    tip.Terminar();
    EXPECT_TRUE(IsWindow(heir));
    ASSERT_TRUE(tip.Iniciar(owner));
    EXPECT_TRUE(IsWindow(heir));
    DestroyWindow(heir);
}

// A live display test. The cursor is parked at (0, 0), away from the owner, so the tip starts
// hidden. Resting the cursor over the owner must then show it, and new text must replace the old
// while the tip stays shown.
TEST_F(Class1Test, TheTipAppearsWhenTheCursorRestsOverItsOwnerAndTakesNewText) {
    Class1 tip;
    tip.SetEstilo(TipStyle::kBalloon);
    tip.SetIcono(TipIcon::kInformation);
    tip.SetTitulo(L"Acerca de");
    tip.SetTexto(L"Antes");
    tip.SetColorFondo(0xC0FFC0);
    SetCursorPos(0, 0);
    testing::PumpMessages();
    ASSERT_TRUE(tip.Iniciar(owner));
    const HWND window = tip.TipWindow();
    EXPECT_FALSE(IsWindowVisible(window));

    const auto start = std::chrono::steady_clock::now();
    testing::MoveCursorTo(owner, 100, 60);
    // Waits by pumping messages until the tip becomes visible, and fails if PumpUntil gives up.
    // The time taken is only printed, not checked.
    ASSERT_TRUE(testing::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
    std::printf("tip shown %lld ms after the cursor came to rest\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count()));

    tip.SetTexto(L"Después");
    testing::PumpMessages();
    EXPECT_EQ(TextOf(window, owner), L"Después");
    EXPECT_TRUE(IsWindowVisible(window));

    tip.Terminar();
    EXPECT_FALSE(IsWindow(window));
    // Moves the cursor away again so that later tests do not start with it over a window.
    SetCursorPos(0, 0);
    testing::PumpMessages();
}

// Runs Iniciar, a text change and Terminar 100 times. The counts of GDI objects and thread windows
// must be the same before and after.
TEST_F(Class1Test, LeavesNoWindowAndNoGdiObjectBehind) {
    auto cycle = [&](int times) {
        Class1 tip;
        tip.SetEstilo(TipStyle::kBalloon);
        tip.SetIcono(TipIcon::kError);
        tip.SetTitulo(L"Salir");
        tip.SetTexto(L"Cierra el programa");
        tip.SetColorFondo(0xC0FFC0);
        tip.SetColorFuente(0x202020);
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(tip.Iniciar(owner));
            tip.SetTexto(L"Otro texto");
            tip.Terminar();
        }
        testing::PumpMessages(2);
    };
    // One cycle first, so that objects created once on first use are not counted as leaks.
    cycle(1);  // the class's first use may keep shared objects (fonts, icons) for good
    const int gdiBefore = testing::GdiObjectCapacity();
    const std::size_t windowsBefore = testing::ThreadWindows().size();
    cycle(100);
    const int gdiAfter = testing::GdiObjectCapacity();
    const std::size_t windowsAfter = testing::ThreadWindows().size();
    std::printf("GDI capacity %d -> %d, thread windows %zu -> %zu\n", gdiBefore, gdiAfter, windowsBefore,
                windowsAfter);
    EXPECT_EQ(gdiAfter, gdiBefore);
    EXPECT_EQ(windowsAfter, windowsBefore);
}

}  // namespace
}  // namespace quorvane
