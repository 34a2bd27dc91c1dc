// The Textures window: the containers of a client folder in a list (a
// thumbnail of what the client shows, name, subfolder, kind, size and the
// client's verdict), searched, filtered and sorted; the selected one
// previewed with its facts; exported to picture files, imported back, fixed
// where the client misreads it, edited in the user's own editor, and the
// folder's last backup restored. Long work runs on a worker thread with a
// progress bar and Cancel, and the window answers input all along. Owned by
// the main window, which takes no input while it is open; its frame skinned
// like the About window's.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Captions.h"
#include "app/TextureView.h"
#include "controls/Label.h"
#include "controls/ShapeButton.h"
#include "generate/TextureCatalog.h"
#include "generate/TextureEditing.h"
#include "platform/TemporaryFolder.h"
#include "platform/win32/Window.h"
#include "skin/ClsSkinner.h"

namespace quorvane {

class TexturesWindow : public Window {
public:
    struct Context {
        std::filesystem::path programFolder;
        HWND owner = nullptr;
        int language = 1;
        // The folder to open at once (a folder dropped on the main window), if any.
        std::filesystem::path folder;
        // Where the folder prompt opens: the last folder opened here.
        std::filesystem::path lastFolder;
        // A folder was opened here: the main window remembers it.
        std::function<void(const std::filesystem::path&)> folderOpened;
    };

    // Builds the window and shows it centred on the owner, which it disables.
    explicit TexturesWindow(Context context);
    ~TexturesWindow() override;

    void Close();
    // Reads `folder` into the list, on the worker thread.
    void OpenFolder(const std::filesystem::path& folder);

    // The editor the Edit button starts on a working copy: a program's path,
    // or none for the system's editor of PNG files. Tests set their own.
    static void SetEditorForTesting(std::optional<std::string> program);

    // The window's controls, for tests and tools.
    struct Parts {
        std::unique_ptr<ShapeButton> open, exportButton, importButton, fix, restore, edit, cancel;
        std::unique_ptr<Label> folder, progressText, status, factsHeading;
        HWND search = nullptr, kind = nullptr, problems = nullptr, list = nullptr, backdrop = nullptr,
             zoom = nullptr, facts = nullptr, scopeSelected = nullptr, scopeAll = nullptr, exportForm = nullptr,
             progress = nullptr;
        std::unique_ptr<TextureView> view;
    };
    const Parts& Controls() const { return controls_; }
    const ClsSkinner* Skin() const { return skin_.get(); }
    const TextureCatalog& Catalog() const { return catalog_; }
    // The catalog's entries the list shows, in its order.
    const std::vector<std::size_t>& Shown() const { return shown_; }
    // The entry previewed, if any.
    std::optional<std::size_t> Previewed() const { return previewed_; }
    // Whether long work runs now.
    bool Busy() const { return job_ != nullptr; }
    // The working copies being edited.
    std::vector<std::filesystem::path> WorkingCopies() const;
    // The folder the working copies are in, while any are.
    std::optional<std::filesystem::path> WorkingFolder() const;
    // The thumbnail made of an entry, if it is made.
    std::optional<ThumbnailMaker::Thumbnail> ThumbnailOf(std::size_t entry) const;
    // Where a row's thumbnail is drawn in the list, in its client pixels.
    RECT ThumbnailArea(int row) const;
    // The Textures window open at this moment, if any.
    static TexturesWindow* Current();

private:
    struct Job;
    struct Editing;

    void CreateControls();
    void ApplyLanguage();
    void ShowFolderLine();

    // The list: the catalog filtered and sorted as the controls say.
    void Refilter();
    std::vector<std::size_t> SelectedEntries() const;
    std::vector<std::size_t> ChosenEntries() const;  // the selection, or every entry shown
    void SelectEntries(const std::vector<std::filesystem::path>& relatives, const std::filesystem::path& focused);
    std::optional<std::size_t> FocusedEntry() const;
    void ShowFocused();
    void Preview(std::size_t entry);
    std::wstring FactsText(const CatalogEntry& entry, const std::optional<BgraPicture>& shown,
                           const std::string& failure) const;
    void EntryChanged(std::size_t entry);

    // The buttons.
    void OnOpenClick();
    void OnExportClick();
    void OnImportClick();
    void OnFixClick();
    void OnRestoreClick();
    void OnEditClick();
    void LookAtEdits();
    void EndEdits();

    // Long work: `work` runs on the worker thread, `done` back on the
    // window's thread when it has ended.
    void StartJob(ProgramText doing, std::function<void(const FolderWork&)> work, std::function<void(bool cancelled)> done);
    void JobEnded();
    void ShowProgress();
    void EnableActions();
    void Say(const std::wstring& text);
    void Tell(const std::string& text, UINT icon);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "TexturesWindow"; }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(NMHDR* header);
    LRESULT OnListCustomDraw(NMLVCUSTOMDRAW* draw);
    void OnListDisplayInfo(NMLVDISPINFOW* info);
    LRESULT OnTimer(WPARAM timer);
    LRESULT OnDropFiles(HDROP drop);
    LRESULT OnClose();
    void OnDestroy();
    void OnWindowGone() override;

    Context context_;
    std::unique_ptr<ClsSkinner> skin_, releasedSkin_;
    Parts controls_;
    TextureCatalog catalog_;
    std::vector<std::size_t> shown_;
    CatalogView view_;
    std::optional<std::size_t> previewed_;
    std::unique_ptr<ThumbnailMaker> thumbnails_;
    std::atomic<bool> thumbnailPosted_{false};
    std::unique_ptr<Job> job_;
    std::unique_ptr<TemporaryFolder> editFolder_;
    std::vector<std::unique_ptr<Editing>> edits_;
    int editsMade_ = 0;
    HIMAGELIST rowHeight_ = nullptr;  // the list's, which destroys it
    HWND focusBeforeJob_ = nullptr;
};

}  // namespace quorvane
