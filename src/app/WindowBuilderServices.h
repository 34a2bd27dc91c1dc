// The interface builder's services for the desktop program: the folder prompt
// and message boxes, owned by the main window. Once a folder is chosen the
// wait cursor shows until the run's message.
#pragma once

#include <windows.h>

#include "generate/InterfaceBuilder.h"

namespace quorvane {

class WindowBuilderServices : public BuilderServices {
public:
    explicit WindowBuilderServices(HWND owner) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }
    HWND Owner() const { return owner_; }
    // The window's language (0 Spanish, 1 English) for the lines the
    // program adds to a run's messages.
    void SetLanguage(int language) { language_ = language; }
    // Between a chosen folder and the run's message: the window shows the
    // wait cursor while this holds.
    bool Working() const { return working_; }
    void SetWorking(bool working);

    // The program's own working image (Data\imgtemp.tkw beside it).
    void SetWorkingImage(const std::filesystem::path& file) { workingImage_ = file; }
    // The folder the folder prompt opens at (the last one written or
    // restored); none: the system's choice.
    void SetStartFolder(const std::filesystem::path& folder) { startFolder_ = folder; }

    std::filesystem::path BrowseForFolder(std::string_view title) override;
    // A read-only working image of the program's own is no reason to keep
    // it: its attribute is cleared first. Other files are left as they are.
    void RemoveFile(const std::filesystem::path& file) override;
    void ShowMessage(std::string_view text, MessageKind kind, std::string_view title) override;
    // The success message, and a second line saying where the files the run
    // replaced were kept when it kept any.
    std::string SuccessMessage(const RunReport& report) override;

private:
    HWND owner_;
    std::filesystem::path workingImage_, startFolder_;
    int language_ = 1;
    bool working_ = false;
};

}  // namespace quorvane
