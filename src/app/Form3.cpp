#include "app/Form3.h"

#include "app/Captions.h"
#include "app/ProgramResources.h"
#include "app/ProgramWindows.h"
#include "app/ResourceIds.h"
#include "generate/InterfaceBuilder.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"

namespace quorvane {
namespace {

constexpr wchar_t kClassName[] = L"QuorvaneForm3";
constexpr int kClientWidth = 370, kClientHeight = 181;
constexpr int kPictureWidth = 304, kPictureHeight = 152;
constexpr int kExamplePictures[] = {IDR_EXAMPLE_HEADBOARD, IDR_EXAMPLE_LOADING1, IDR_EXAMPLE_LOADING2,
                                    IDR_EXAMPLE_FOOTER, IDR_EXAMPLE_LOAD};
constexpr const char* kPictureNames[] = {"ImgCabecera", "ImgLoading1", "ImgLoading2", "ImgPie", "Image1"};

// The example resampled once to the size it is shown at, smoothly (the
// system's stretching drops pixels when it shrinks a picture four times).
std::shared_ptr<const PictureObject> ShownExample(int resource) {
    const auto bytes = ResourceBytes(resource);
    const DibBitmap example = DecodePicture(bytes);
    DibBitmap shown(kPictureWidth, kPictureHeight, 24);
    ScaleOntoCanvas(example, shown, FitMode::Stretch);
    const BmpFile file = WriteBmp24(shown);
    return PictureObject::FromFile(std::span<const std::uint8_t>(file.data(), file.size()));
}

// The five examples, made once for the program's life.
const std::array<std::shared_ptr<const PictureObject>, 5>& ShownExamples() {
    static std::array<std::shared_ptr<const PictureObject>, 5> shown;
    for (int i = 0; i < 5; ++i)
        if (!shown[i]) shown[i] = ShownExample(kExamplePictures[i]);
    return shown;
}

}  // namespace

Form3::~Form3() {
    label1_.reset();
    Destroy();
}

void Form3::Open() {
    const auto& shown = ShownExamples();
    const auto closeIcon = ResourcePicture(IDR_CLOSE_ICON);
    RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW),
                        static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Create(kClassName, WS_EX_TOOLWINDOW, L"", WS_POPUP | WS_CLIPCHILDREN,
           work.left + (work.right - work.left - kClientWidth) / 2,
           work.top + (work.bottom - work.top - kClientHeight) / 2, kClientWidth, kClientHeight, nullptr, nullptr);
    // Counted open from the moment the window exists, so that its going,
    // whenever that is, is counted against its own opening and never against
    // the main window's. A window that cannot be built whole goes at once.
    ProgramWindows::Opened();
    counted_ = true;
    try {
        BuildControls(shown, closeIcon);
    } catch (...) {
        Destroy();
        throw;
    }
}

void Form3::BuildControls(const std::array<std::shared_ptr<const PictureObject>, 5>& shown,
                          const std::shared_ptr<const PictureObject>& closeIcon) {
    for (int i = 0; i < 5; ++i) {
        pictures_[i] = std::make_unique<PictureBox>(hwnd(), kPictureNames[i], 8, 24, kPictureWidth, kPictureHeight,
                                                    shown[i], PictureBox::BackgroundPainter{}, false);
    }
    // As wide as its caption: at a fixed 100 pixels "Example Loading 1"
    // would read "Example Load".
    label1_ = std::make_unique<Label>(hwnd(), "Label1", 112, 0, L"",
                                      FontDescription{"MS Sans Serif", 9.75, FW_BOLD, DEFAULT_CHARSET, false, true},
                                      RGB(0, 0, 255));
    image3_ = std::make_unique<PictureBox>(hwnd(), "Image3", 320, 144, 40, 32, closeIcon);
    image3_->SetMouseCursor(HandPointer());
    image3_->Click = [this] { Close(); };
}

void Form3::ShowExample(int example, int language) {
    if (example < 0 || example >= 5) return;
    if (!hwnd() || !label1_) {
        Destroy();
        Open();
    }
    for (int i = 0; i < 5; ++i) ShowWindow(pictures_[i]->hwnd(), i == example ? SW_SHOW : SW_HIDE);
    label1_->SetCaption(ExampleCaption(example, language));
    ShowWindow(hwnd(), SW_SHOW);
    SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd());
}

void Form3::Close() {
    if (hwnd()) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

std::array<PictureBox*, 5> Form3::Pictures() const {
    std::array<PictureBox*, 5> pictures{};
    for (int i = 0; i < 5; ++i) pictures[i] = pictures_[i].get();
    return pictures;
}

LRESULT Form3::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    // Esc closes it, as it closes the preview and the About window.
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) Close();
        return Default(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
    }
}

// Closed: the controls go with the window, and the program may end.
void Form3::OnWindowGone() {
    for (auto& picture : pictures_) picture.reset();
    label1_.reset();
    image3_.reset();
    if (counted_) {
        counted_ = false;
        ProgramWindows::Closed();
    }
}

}  // namespace quorvane
