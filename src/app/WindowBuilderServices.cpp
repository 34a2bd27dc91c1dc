/*
 * Adapts the builder's services to the window: prompts and message boxes belong to owner_, and
 * working_ with the cursor runs from BrowseForFolder's chosen folder until ShowMessage clears it.
 */
#include "app/WindowBuilderServices.h"

#include "app/Captions.h"
#include "app/Files.h"
#include "app/PathEntry.h"
#include "app/ProgramTitle.h"
#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Text.h"

namespace quorvane {

std::filesystem::path WindowBuilderServices::BrowseForFolder(std::string_view title) {
    std::filesystem::path folder = Files::BrowseForFolder(owner_, title, startFolder_);
    // The longest name a run writes there: a container's temporary name,
    // "lo_back_s5_im01.ozj" and a suffix ".<process>-<attempt>.part".
    constexpr std::size_t kLongestWrittenName = 40;
    // An empty folder means the prompt was cancelled and skips the check; a path too long for the
    // longest written name refuses the folder as if cancelled, so the run writes nothing.
    const std::string tooLong =
        folder.empty() ? std::string() : LongPathProblem(folder, "The folder", kLongestWrittenName, SystemTakesLongPaths());
    if (!tooLong.empty()) {
        ShowMessage(tooLong + "\n\nNo file was written.", MessageKind::Warning, kTitleLine);
        return {};
    }
    SetWorking(!folder.empty());
    return folder;
}

void WindowBuilderServices::RemoveFile(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    // A missing or unreadable file counts as not read-only; the match is a lexical path
    // comparison, so another spelling of the working image keeps its attribute.
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly && !workingImage_.empty() && file == workingImage_)
        SetFileAttributesW(file.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    BuilderServices::RemoveFile(file);
}

void WindowBuilderServices::SetWorking(bool working) {
    working_ = working;
    SetCursor(LoadCursorW(nullptr, working ? IDC_WAIT : IDC_ARROW));
}

void WindowBuilderServices::ShowMessage(std::string_view text, MessageKind kind, std::string_view title) {
    // Clearing the wait state first lets the box show with the arrow cursor.
    SetWorking(false);
    ShowMessageBox(owner_, text, kind == MessageKind::Warning ? MB_ICONEXCLAMATION : MB_ICONINFORMATION, title);
}

std::string WindowBuilderServices::SuccessMessage(const RunReport& report) {
    std::string text(kSuccessMessage);
    if (report.backup)
        text += "\n" + Utf8FromWide(ProgramCaption(ProgramText::BackupKept, language_)) + PathText(report.backup->folder);
    return text;
}

}  // namespace quorvane
