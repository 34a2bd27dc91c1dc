/*
 * Counts the GDI work a piece of code does. On its first call, MeasureGdiWork rewrites the
 * program's import table so that calls to eighteen drawing, bitmap, brush and region functions of
 * gdi32, user32 and msimg32 go to counting wrappers. Each real function is kept in a g_ pointer,
 * and the wrapper forwards to it. While the work runs, g_counting points at a GdiWork that the
 * wrappers add to: drawing calls and the pixels they cover on the target surface, bitmap pixels
 * requested, pattern brushes, and rectangles in created and combined regions. Any other import
 * from those DLLs that is not known to draw nothing makes the redirection throw.
 */
#include "GdiWork.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane::fuzz {
namespace {

// The GdiWork of the innermost MeasureGdiWork in progress, or null outside one. Wrappers count
// only while it is set, but they always forward the call.
GdiWork* g_counting = nullptr;

// The real functions, filled in when the imports are redirected.
decltype(&BitBlt) g_bitBlt;
decltype(&PatBlt) g_patBlt;
decltype(&StretchBlt) g_stretchBlt;
decltype(&GdiTransparentBlt) g_gdiTransparentBlt;
decltype(&TransparentBlt) g_transparentBlt;
decltype(&GdiAlphaBlend) g_gdiAlphaBlend;
decltype(&SetPixel) g_setPixel;
decltype(&ExtTextOutW) g_extTextOutW;
decltype(&CreateCompatibleBitmap) g_createCompatibleBitmap;
decltype(&CreateDIBSection) g_createDIBSection;
decltype(&CreateBitmap) g_createBitmap;
decltype(&CreatePatternBrush) g_createPatternBrush;
decltype(&ExtCreateRegion) g_extCreateRegion;
decltype(&CombineRgn) g_combineRgn;
decltype(&FillRect) g_fillRect;
decltype(&DrawTextW) g_drawTextW;
decltype(&DrawIconEx) g_drawIconEx;
decltype(&FrameRect) g_frameRect;

// The size of what a DC draws on: its bitmap, or the screen for a DC with none.
SIZE SurfaceOf(HDC dc) {
    // GetObjectW returns the number of bytes written, so the comparison accepts only a full
    // BITMAP. The height is made absolute because a top-down DIB has a negative height.
    BITMAP bitmap{};
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    if (selected && GetObjectW(selected, sizeof bitmap, &bitmap) == sizeof bitmap)
        return SIZE{bitmap.bmWidth, std::abs(bitmap.bmHeight)};
    return SIZE{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
}

// The pixels of the rectangle that lie on the DC's surface. A negative width
// or height (a mirroring blit) covers the same pixels as its absolute value.
std::uint64_t Covered(HDC dc, long long x, long long y, long long width, long long height) {
    // A negative width or height is turned around first. Example: x=10, width=-4 becomes x=6,
    // width=4, covering columns 6 to 9.
    if (width < 0) x += width, width = -width;
    if (height < 0) y += height, height = -height;
    const SIZE surface = SurfaceOf(dc);
    // Clips to the surface in long long, so x + width cannot overflow int. Example: x=-5, width=20
    // on a surface 10 wide gives left 0, right 10, so 10 columns.
    const long long left = std::max(x, 0LL), right = std::min<long long>(x + width, surface.cx);
    const long long top = std::max(y, 0LL), bottom = std::min<long long>(y + height, surface.cy);
    // A rectangle entirely off the surface, or one with a zero side, counts as zero pixels.
    return right > left && bottom > top ? std::uint64_t(right - left) * std::uint64_t(bottom - top) : 0;
}

// Unclipped, because it measures a bitmap or region being made, not pixels drawn. A top-down DIB's
// negative height still gives a positive area.
std::uint64_t Area(long long width, long long height) { return std::uint64_t(std::llabs(width) * std::llabs(height)); }

// One call, however many pixels. The wrappers mostly test g_counting before calling Covered, which
// spares its GetObjectW query; CountSetPixel relies on the check here.
void Drew(std::uint64_t pixels) {
    if (!g_counting) return;
    ++g_counting->drawingCalls;
    g_counting->pixels += pixels;
}

std::uint64_t RectsIn(HRGN region) {
    // A null buffer makes GetRegionData return the size it needs. That size is the header plus one
    // RECT per rectangle, so with a 32-byte header, 80 bytes means 3 rectangles. A failure (0) or
    // an empty region gives 0.
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    return bytes > sizeof(RGNDATAHEADER) ? (bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT) : 0;
}

// Counts the clipped destination area only; the source size plays no part.
BOOL WINAPI CountBitBlt(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) {
    if (g_counting) Drew(Covered(dc, x, y, w, h));
    return g_bitBlt(dc, x, y, w, h, source, sx, sy, rop);
}

BOOL WINAPI CountPatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
    if (g_counting) Drew(Covered(dc, x, y, w, h));
    return g_patBlt(dc, x, y, w, h, rop);
}

// A small source stretched over a large destination counts the destination's pixels, because that
// is what gets written.
BOOL WINAPI CountStretchBlt(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
    if (g_counting) Drew(Covered(dc, x, y, w, h));
    return g_stretchBlt(dc, x, y, w, h, source, sx, sy, sw, sh, rop);
}

BOOL WINAPI CountGdiTransparentBlt(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                                   UINT key) {
    if (g_counting) Drew(Covered(dc, x, y, w, h));
    return g_gdiTransparentBlt(dc, x, y, w, h, source, sx, sy, sw, sh, key);
}

BOOL WINAPI CountTransparentBlt(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                                UINT key) {
    if (g_counting) Drew(Covered(dc, x, y, w, h));
    return g_transparentBlt(dc, x, y, w, h, source, sx, sy, sw, sh, key);
}

BOOL WINAPI CountGdiAlphaBlend(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                               BLENDFUNCTION blend) {
    if (g_counting) Drew(Covered(dc, x, y, w, h));
    return g_gdiAlphaBlend(dc, x, y, w, h, source, sx, sy, sw, sh, blend);
}

// One pixel per call, even when the point lies off the surface.
COLORREF WINAPI CountSetPixel(HDC dc, int x, int y, COLORREF colour) {
    Drew(1);
    return g_setPixel(dc, x, y, colour);
}

BOOL WINAPI CountExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* box, LPCWSTR text, UINT length,
                             const INT* advances) {
    // Without a box, the call counts with zero pixels. With a box, its clipped area counts,
    // whatever the options say.
    if (g_counting) Drew(box ? Covered(dc, box->left, box->top, box->right - box->left, box->bottom - box->top) : 0);
    return g_extTextOutW(dc, x, y, options, box, text, length, advances);
}

// Counted before the call, so a request that fails still adds its width times height.
HBITMAP WINAPI CountCreateCompatibleBitmap(HDC dc, int w, int h) {
    if (g_counting) g_counting->bitmapPixels += Area(w, h);
    return g_createCompatibleBitmap(dc, w, h);
}

HBITMAP WINAPI CountCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                     DWORD offset) {
    // The DIB's size comes from its header; a null header adds nothing.
    if (g_counting && info) g_counting->bitmapPixels += Area(info->bmiHeader.biWidth, info->bmiHeader.biHeight);
    return g_createDIBSection(dc, info, usage, bits, section, offset);
}

HBITMAP WINAPI CountCreateBitmap(int w, int h, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (g_counting) g_counting->bitmapPixels += Area(w, h);
    return g_createBitmap(w, h, planes, bitsPerPixel, bits);
}

HBRUSH WINAPI CountCreatePatternBrush(HBITMAP bitmap) {
    if (g_counting) ++g_counting->patternBrushes;
    return g_createPatternBrush(bitmap);
}

HRGN WINAPI CountExtCreateRegion(const XFORM* transform, DWORD bytes, const RGNDATA* data) {
    // The rectangle count is taken from the caller's header as given; it is not checked against
    // bytes.
    if (g_counting && data) g_counting->regionRects += data->rdh.nCount;
    return g_extCreateRegion(transform, bytes, data);
}

int WINAPI CountCombineRgn(HRGN target, HRGN first, HRGN second, int mode) {
    // Adds the rectangles of both inputs before combining. The second region may be null, and then
    // only the first counts.
    if (g_counting) g_counting->mergedRects += RectsIn(first) + (second ? RectsIn(second) : 0);
    return g_combineRgn(target, first, second, mode);
}

int WINAPI CountFillRect(HDC dc, const RECT* area, HBRUSH brush) {
    if (g_counting && area) Drew(Covered(dc, area->left, area->top, area->right - area->left, area->bottom - area->top));
    return g_fillRect(dc, area, brush);
}

int WINAPI CountDrawTextW(HDC dc, LPCWSTR text, int length, LPRECT box, UINT format) {
    // Measuring (DT_CALCRECT) lays the text out but covers no pixel; drawing
    // covers its box (wider only with DT_NOCLIP, which the painters do not use).
    if (g_counting && box)
        Drew(format & DT_CALCRECT ? 0 : Covered(dc, box->left, box->top, box->right - box->left, box->bottom - box->top));
    return g_drawTextW(dc, text, length, box, format);
}

BOOL WINAPI CountDrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH flicker, UINT flags) {
    // A width or height of 0 draws the icon at its own size, at most the largest icon the system makes.
    if (g_counting) Drew(Covered(dc, x, y, w ? w : 256, h ? h : 256));
    return g_drawIconEx(dc, x, y, icon, w, h, step, flicker, flags);
}

int WINAPI CountFrameRect(HDC dc, const RECT* area, HBRUSH brush) {
    // A border one pixel wide round the rectangle.
    if (g_counting && area) {
        const long long w = area->right - area->left, h = area->bottom - area->top;
        // The smaller of the clipped box and twice (w + h). Example: a 100 x 50 rectangle counts
        // 300, not 5000; a 1 x 1 rectangle counts 1, not 4.
        Drew(std::min<std::uint64_t>(Covered(dc, area->left, area->top, w, h), 2 * Area(w + h, 1)));
    }
    return g_frameRect(dc, area, brush);
}

// One redirection. dll and name are matched against an import entry, replacement is written into
// its slot, and real points at the g_ global that receives the slot's old address.
struct Counted {
    const char* dll;
    const char* name;
    void* replacement;
    void** real;
};

// Function is deduced from both the wrapper and the global, so a wrapper whose signature differs
// from the real function's fails to compile.
template <class Function>
Counted Count(const char* dll, const char* name, Function replacement, Function& real) {
    return Counted{dll, name, reinterpret_cast<void*>(replacement), reinterpret_cast<void**>(&real)};
}

const Counted kCounted[] = {
    Count("gdi32.dll", "BitBlt", &CountBitBlt, g_bitBlt),
    Count("gdi32.dll", "PatBlt", &CountPatBlt, g_patBlt),
    Count("gdi32.dll", "StretchBlt", &CountStretchBlt, g_stretchBlt),
    Count("gdi32.dll", "GdiTransparentBlt", &CountGdiTransparentBlt, g_gdiTransparentBlt),
    Count("msimg32.dll", "TransparentBlt", &CountTransparentBlt, g_transparentBlt),
    Count("gdi32.dll", "GdiAlphaBlend", &CountGdiAlphaBlend, g_gdiAlphaBlend),
    Count("gdi32.dll", "SetPixel", &CountSetPixel, g_setPixel),
    Count("gdi32.dll", "ExtTextOutW", &CountExtTextOutW, g_extTextOutW),
    Count("gdi32.dll", "CreateCompatibleBitmap", &CountCreateCompatibleBitmap, g_createCompatibleBitmap),
    Count("gdi32.dll", "CreateDIBSection", &CountCreateDIBSection, g_createDIBSection),
    Count("gdi32.dll", "CreateBitmap", &CountCreateBitmap, g_createBitmap),
    Count("gdi32.dll", "CreatePatternBrush", &CountCreatePatternBrush, g_createPatternBrush),
    Count("gdi32.dll", "ExtCreateRegion", &CountExtCreateRegion, g_extCreateRegion),
    Count("gdi32.dll", "CombineRgn", &CountCombineRgn, g_combineRgn),
    Count("user32.dll", "FillRect", &CountFillRect, g_fillRect),
    Count("user32.dll", "DrawTextW", &CountDrawTextW, g_drawTextW),
    Count("user32.dll", "DrawIconEx", &CountDrawIconEx, g_drawIconEx),
    Count("user32.dll", "FrameRect", &CountFrameRect, g_frameRect),
};

// gdi32 functions that draw nothing and make nothing the counts above
// measure: selecting, deleting, asking, setting a DC's state, fonts, solid
// brushes and plain rectangular regions (O(1) each).
constexpr std::string_view kUncountedGdi[] = {
    "CreateCompatibleDC", "CreateFontIndirectA", "CreateFontIndirectW", "CreateFontW", "CreateRectRgn",
    "CreateRectRgnIndirect", "CreateSolidBrush", "CreatePen", "DeleteDC", "DeleteObject", "GdiFlush",
    "GetCurrentObject", "GetDeviceCaps", "GetObjectW", "GetObjectA", "GetObjectType", "GetPixel", "GetRegionData",
    "GetRgnBox", "GetStockObject", "GetTextExtentPoint32W", "GetTextMetricsW", "OffsetRgn", "PtInRegion",
    "SelectObject", "SetBkColor", "SetBkMode", "SetBrushOrgEx", "SetTextColor", "GetDIBits", "RestoreDC", "SaveDC",
    "SetStretchBltMode", "GetBkColor", "GetTextColor", "GetBkMode", "EqualRgn", "SelectClipRgn", "GetClipBox",
};

// user32 functions whose names say they draw; every other user32 import
// (windows, menus, messages) is no drawing of the painters'.
bool DrawsByName(std::string_view name) {
    // Prefix matches. Example: "DrawEdge" draws by name; because it is absent from kCounted,
    // importing it makes RedirectImports throw.
    for (std::string_view prefix : {"Draw", "Fill", "FrameRect", "InvertRect", "PaintDesktop", "TabbedTextOut",
                                    "GrayString", "ScrollDC"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// DLL names are compared without regard to case, since an import table may spell them in capitals.
bool SameDll(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// Points the program's import slots of the counted functions at the
// counters; the real function each slot held is kept for the counter to call.
void RedirectImports() {
    // The base of the main executable: only its own import slots are rewritten, so calls that
    // other DLLs make through their own imports go uncounted.
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::string unknown;
    // The descriptor list ends with an entry whose Name is zero.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        const char* dll = reinterpret_cast<const char*>(base + entry->Name);
        const bool gdi = SameDll(dll, "gdi32.dll"), user = SameDll(dll, "user32.dll"), msimg = SameDll(dll, "msimg32.dll");
        if (!gdi && !user && !msimg) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk
                                                                                             : entry->FirstThunk));
        // Two parallel arrays walked in step: names gives each import's name, and slots holds the
        // address the loader filled in for it.
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name to match, so it is reported.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                unknown += std::string(" ") + dll + "#ordinal";
                continue;
            }
            const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            const Counted* counted = std::find_if(std::begin(kCounted), std::end(kCounted), [&](const Counted& c) {
                return SameDll(c.dll, dll) && std::strcmp(c.name, name) == 0;
            });
            if (counted == std::end(kCounted)) {
                // A user32 import is known unless it draws by name. A gdi32 import is known only
                // if listed in kUncountedGdi. Every other msimg32 import is unknown.
                const bool known = user ? !DrawsByName(name)
                                        : gdi && std::find(std::begin(kUncountedGdi), std::end(kUncountedGdi), name) !=
                                                     std::end(kUncountedGdi);
                if (!known) unknown += std::string(" ") + dll + "!" + name;
                continue;
            }
            DWORD previous = 0;
            // Import slots may lie in read-only pages, so the one slot is made writable here, and
            // its old protection is restored after the write.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &previous))
                throw std::runtime_error("the work counter cannot write the import table");
            *counted->real = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(counted->replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous, &previous);
        }
    }
    // Unknown imports are gathered first, so one error names all of them.
    if (!unknown.empty())
        throw std::runtime_error("the program imports functions the GDI work counter neither counts nor knows to draw "
                                 "nothing:" + unknown);
}

}  // namespace

GdiWork MeasureGdiWork(const std::function<void()>& work) {
    // A function-local static, so RedirectImports runs on the first call only; a throw from it
    // propagates to the caller.
    static const bool redirected = (RedirectImports(), true);
    (void)redirected;
    GdiWork counted;
    // Saved and restored, so nested measurements work: work inside the inner call is counted in
    // the inner GdiWork only.
    GdiWork* const outer = g_counting;
    g_counting = &counted;
    try {
        work();
    } catch (...) {
        // Restored before rethrowing, so later wrappers never write into this frame's destroyed
        // local.
        g_counting = outer;
        throw;
    }
    g_counting = outer;
    return counted;
}

}  // namespace quorvane::fuzz
