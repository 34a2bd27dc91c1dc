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
    // Between a chosen folder and the run's message: the window shows the
    // wait cursor while this holds.
    bool Working() const { return working_; }
    void SetWorking(bool working);

    std::filesystem::path BrowseForFolder(std::string_view title) override;
    void ShowMessage(std::string_view text, int style, std::string_view title) override;

private:
    HWND owner_;
    bool working_ = false;
};

}  // namespace quorvane
